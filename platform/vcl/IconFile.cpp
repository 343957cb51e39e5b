/*
 * Reads the directory of an icon file at once and decodes its pictures on demand. IconFromFile
 * checks the header, collects the sizes and hands them with the raw bytes to a LazyIconEngine. For
 * each request the engine picks a picture by size, decodes it if it has not yet done so, and
 * scales the result. Clones share the bytes but go on with their own cache of decoded pictures.
 */
#include "IconFile.h"

#include "rtl/LittleEndian.h"

#include <QBuffer>
#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <map>
#include <memory>
#include <vector>

namespace {

int picturesDecoded = 0;

// The pictures of the file and their sizes, known from its directory without decoding any.
struct IconPictures {
    QByteArray bytes;
    // A position here is also the picture number given to the image reader. Never empty in an
    // engine made by IconFromFile, which Closest relies on when it starts from the first entry.
    std::vector<QSize> sizes; // in the file's order
};

class LazyIconEngine : public QIconEngine {
public:
    explicit LazyIconEngine(std::shared_ptr<IconPictures> pictures)
        : m_pictures(std::move(pictures))
    {
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override { return Picture(size).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Asks for device pixels, so that a 16 by 16 rectangle at a ratio of 2 is drawn from a 32
        // by 32 pixmap.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize own = m_pictures->sizes[Closest(size)];
        // Never reports more than the picture has: with sizes 16 and 32, a request for 24 gives
        // 24, and one for 64 gives 32.
        return own.width() <= size.width() && own.height() <= size.height() ? own : own.scaled(size, Qt::KeepAspectRatio);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return QList<QSize>(m_pictures->sizes.begin(), m_pictures->sizes.end()); }

    QIconEngine* clone() const override { return new LazyIconEngine(*this); }
    QString key() const override { return QStringLiteral("LazyIconEngine"); }

private:
    // The smallest picture at least as large as size, or else the largest.
    std::size_t Closest(const QSize& size) const
    {
        const auto& sizes = m_pictures->sizes;
        std::size_t best = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const bool covers = sizes[i].width() >= size.width() && sizes[i].height() >= size.height();
            const bool bestCovers = sizes[best].width() >= size.width() && sizes[best].height() >= size.height();
            // Candidates are ranked by width alone, and the earlier one wins a tie. With 16, 32
            // and 48, a request for 24 moves from 16 to 32 and stays there; a request for 64,
            // which none covers, ends at 48.
            if (covers ? (!bestCovers || sizes[i].width() < sizes[best].width()) : (!bestCovers && sizes[i].width() > sizes[best].width()))
                best = i;
        }
        return best;
    }

    const QPixmap& Picture(const QSize& size)
    {
        const std::size_t index = Closest(size);
        // Keyed by picture and not by requested size, so requests for 20 and 24 that both fall on
        // the 32 decode it once. The reference returned stays valid as the map grows.
        auto found = m_decoded.find(index);
        if (found != m_decoded.end())
            return found->second;
        QBuffer buffer(&m_pictures->bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "ico");
        QImage picture;
        if (reader.jumpToImage(static_cast<int>(index)))
            picture = reader.read();
        ++picturesDecoded;
        return m_decoded.emplace(index, QPixmap::fromImage(picture)).first->second;
    }

    std::shared_ptr<IconPictures> m_pictures;
    std::map<std::size_t, QPixmap> m_decoded;
};

std::uint16_t U16(const QByteArray& bytes, qsizetype at)
{
    return rtl::LittleEndian16(reinterpret_cast<const unsigned char*>(bytes.constData()) + at);
}

} // namespace

int IconPicturesDecoded() { return picturesDecoded; }

QIcon IconFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    auto pictures = std::make_shared<IconPictures>();
    pictures->bytes = file.readAll();
    const QByteArray& bytes = pictures->bytes;
    // The directory: reserved 0, type 1 (icon), a count, then 16 bytes a picture.
    if (bytes.size() < 6 || U16(bytes, 0) != 0 || U16(bytes, 2) != 1)
        return {};
    const int count = U16(bytes, 4);
    // The whole directory must be present before the loop reads it: three pictures need 54 bytes.
    if (count == 0 || bytes.size() < 6 + 16 * count)
        return {};
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * i;
        // A side of 0 stands for 256.
        const int width = static_cast<uchar>(bytes[entry]) ? static_cast<uchar>(bytes[entry]) : 256;
        const int height = static_cast<uchar>(bytes[entry + 1]) ? static_cast<uchar>(bytes[entry + 1]) : 256;
        pictures->sizes.emplace_back(width, height);
    }
    // The QIcon takes ownership of the engine.
    return QIcon(new LazyIconEngine(std::move(pictures)));
}
