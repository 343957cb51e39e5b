// Whatever lies in the picture's place, the paint ends, nothing crashes, and a picture that
// cannot be drawn leaves white with the outline in place; the next good picture is drawn again.

#include "BmpWriter.h"
#include "EncodedPictures.h"
#include "GraphicsSession.h"
#include "Pictures.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "gdiplus/Diagnostics.h"
#include "rtl/Translation.h"
#include "vcl/Application.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What is put at the picture's path before the paint. Place::File alone uses the row's content;
// the other three are made by system calls and ignore it.
enum class Place { File, Folder, Fifo, LinkToEndlessDevice };

// At the default 40 x 30 a row is 120 bytes and needs no padding, so the file is 54 + 3600 = 3654
// bytes. The size arithmetic of the rows below rests on that.
QByteArray Good24(int width = 40, int height = 30)
{
    return bmp::Encode({ bmp::Kind::Rgb24, width, height, false });
}

// The image goes through a memory buffer, so no file is left to clean up. For PNG the 95 bears on
// compression, not on the pixels.
QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

// Offsets of the information header's fields in a BMP file.
constexpr int kPixelOffset = 10, kWidth = 18, kHeight = 22, kBitsPerPixel = 28, kCompression = 30, kColours = 46;
// The masks follow the 14-byte file header and the 40-byte information header: three fields of 4
// bytes, at 54, 58 and 62. In a file without bit fields or a palette the pixels begin at the same
// offset.
constexpr int kMasks = 54;

} // namespace

// addColumn and QFETCH carry values through Qt's meta-type system, which has to know the enum. The
// macro specialises a Qt template and so must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Place)

class BadPicturesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each data row, so one row's window and
    // picture do not reach the next.
    void init();
    void cleanup();
    void anythingInThePicturesPlace_data();
    void anythingInThePicturesPlace();
    void aPictureCutShortIsRefusedWhereverTheViewLooks_data();
    void aPictureCutShortIsRefusedWhereverTheViewLooks();
    void aDamagedPngIsDrawnAsQtsReaderDrawsIt_data();
    void aDamagedPngIsDrawnAsQtsReaderDrawsIt();
    void everyRefusalSaysWhy_data();
    void everyRefusalSaysWhy();
    void aJpegHeaderClaimingAHugePictureDecodesNothing();
    void aJpegWhoseScansAreAllThereIsDrawnWithoutItsEndMarker_data();
    void aJpegWhoseScansAreAllThereIsDrawnWithoutItsEndMarker();

private:
    // Lives as long as the test object, and so spans the windows that init() opens and cleanup()
    // closes.
    GraphicsSession m_session;
    // Set anew by each init(); nothing in this class deletes it, and it is not used after
    // cleanup().
    TMyPanel* m_view { nullptr };
};

// Location 12, 8 and scale 1.5 are repeated as literals in the expectations and pixel positions of
// the tests, so a change here must be made there too. If the QVERIFY fails, Qt Test does not run
// the row's test.
void BadPicturesTest::init()
{
    m_view = scene::OpenMainWindow();
    QVERIFY(m_view);
    m_view->SetXLocation(12.0f);
    m_view->SetYLocation(8.0f);
    m_view->SetScale(1.5f);
}

// Runs after a failed row as well, so whatever that row put at the picture's path, be it a file,
// folder, pipe or link, is handed to Remove before the next row.
void BadPicturesTest::cleanup()
{
    scene::CloseMainWindow();
    pictures::Remove(pictures::PicturePath());
}

void BadPicturesTest::anythingInThePicturesPlace_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("drawn");

    const auto file = [](const char* name, const QByteArray& content, bool drawn) {
        QTest::newRow(name) << Place::File << content << drawn;
    };
    // Takes the bytes by value, so the change is made to a copy and a row can name its picture and
    // its fault in one expression.
    const auto patched = [](QByteArray bytes, auto&& change) {
        change(bytes);
        return bytes;
    };

    file("empty file", QByteArray(), false);
    // 20 bytes hold the 14-byte file header and end in the middle of the width, which takes up
    // bytes 18 to 21.
    file("truncated header", Good24().left(20), false);
    // Both headers are whole, but not one pixel byte follows them.
    file("header only", Good24().left(54), false);
    // The claimed pixels would take 100000 x 100000 x 3 bytes, 30 GB, a number that does not fit
    // in 32 bits.
    file("100000 x 100000 pixels", patched(Good24(), [](QByteArray& b) { bmp::PutU32(b, kWidth, 100000); bmp::PutU32(b, kHeight, 100000); }), false);
    // The largest signed 32-bit value: already the bytes of a single row, three times the width,
    // overflow 32 bits.
    file("2147483647 x 2147483647 pixels", patched(Good24(), [](QByteArray& b) { bmp::PutU32(b, kWidth, 0x7FFFFFFF); bmp::PutU32(b, kHeight, 0x7FFFFFFF); }), false);
    // 65536 x 65536 is 2 to the power 32, which is 0 in 32-bit arithmetic, so a size computed that
    // way would look small enough to accept.
    file("65536 x 65536 pixels", patched(Good24(), [](QByteArray& b) { bmp::PutU32(b, kWidth, 65536); bmp::PutU32(b, kHeight, 65536); }), false);
    file("zero width", patched(Good24(), [](QByteArray& b) { bmp::PutU32(b, kWidth, 0); }), false);
    // The cast stores -40 in two's complement, as 0xFFFFFFD8; read as unsigned it would be a width
    // of over four billion.
    file("negative width", patched(Good24(), [](QByteArray& b) { bmp::PutU32(b, kWidth, static_cast<std::uint32_t>(-40)); }), false);
    file("zero height", patched(Good24(), [](QByteArray& b) { bmp::PutU32(b, kHeight, 0); }), false);
    // Adding the 3600 pixel bytes to this offset passes the largest signed 32-bit value, so a
    // check computed in int would overflow instead of finding the offset too large.
    file("pixel offset past the end", patched(Good24(), [](QByteArray& b) { bmp::PutU32(b, kPixelOffset, 0x7FFFFFF0); }), false);
    // 500 bytes are four rows of 120 and 20 bytes of a fifth, lost from the end of the file.
    file("pixels cut short", Good24().left(Good24().size() - 500), false);
    // 41 pixels of 3 bytes are 123 bytes, stored in rows of 124.
    file("every pixel, the last row without its padding", bmp::Encode({ bmp::Kind::Rgb24, 41, 30, false }).chopped(1), true);
    // One byte of padding and the three bytes of the last pixel: the row is left with 120 of the
    // 123 bytes it needs.
    file("the last row short of one pixel", bmp::Encode({ bmp::Kind::Rgb24, 41, 30, false }).chopped(4), false);
    // Here a row is 41 bytes stored in 44, so three bytes can go before a pixel is lost; the next
    // row takes a fourth.
    file("8-bit: every pixel, the last row without its padding", bmp::Encode({ bmp::Kind::Palette8, 41, 30, false }).chopped(3), true);
    file("8-bit: the last row short of one pixel", bmp::Encode({ bmp::Kind::Palette8, 41, 30, false }).chopped(4), false);
    file("zero bits per pixel", patched(Good24(), [](QByteArray& b) { bmp::PutU16(b, kBitsPerPixel, 0); }), false);
    file("unknown compression", patched(Good24(), [](QByteArray& b) { bmp::PutU32(b, kCompression, 77); }), false);
    // 8 bits can index 256 colours. A table of 100000 entries of 4 bytes would be 400,000 bytes,
    // far more than the file holds.
    file("palette larger than 8 bits allow",
        patched(bmp::Encode({ bmp::Kind::Palette8, 40, 30, false }), [](QByteArray& b) { bmp::PutU32(b, kColours, 100000); }), false);
    // A run of 200 in a row of 40, then a run that runs past the last row.
    file("runs past the row and the picture",
        patched(bmp::Encode({ bmp::Kind::Rle8, 40, 30, false }), [](QByteArray& b) {
            // The place is counted back from the end of the file. The picture is encoded afresh
            // for its size, which equals that of b as long as nothing has been appended yet.
            const int pixels = static_cast<int>(bmp::Encode({ bmp::Kind::Rle8, 40, 30, false }).size()) - 16;
            // RLE8 data are pairs of a count and a colour index, so this byte and the one two
            // further on are counts: runs of 200 and 255 pixels where a row has 40.
            b[pixels] = char(200);
            b[pixels + 2] = char(255);
            b.append(QByteArray(64, char(255)));
        }),
        true);
    // With no bits for red, green or blue the file gives no meaningful colour. The row still
    // expects a drawing, and the test then asks only that the middle of the picture is not white.
    file("zero bit-field masks",
        patched(bmp::Encode({ bmp::Kind::Bitfields32, 40, 30, false }), [](QByteArray& b) {
            for (int i = 0; i < 3; ++i)
                bmp::PutU32(b, kMasks + 4 * i, 0);
        }),
        true);
    // Each channel claims all 16 bits of the pixel, so the three masks overlap completely.
    file("overlapping bit-field masks",
        patched(bmp::Encode({ bmp::Kind::Bitfields565, 40, 30, false }), [](QByteArray& b) {
            for (int i = 0; i < 3; ++i)
                bmp::PutU32(b, kMasks + 4 * i, 0xFFFF);
        }),
        true);
    // The bytes come from a multiplication that wraps in unsigned arithmetic, not from a random
    // generator, so each run tests the same content. They begin with 0x00 and 0x9E, which is not a
    // BMP signature.
    file("random bytes", [] {
        QByteArray noise(4096, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<char>((i * 2654435761u) >> 24);
        return noise;
    }(), false);
    file("a BMP signature and nothing else", QByteArray("BM"), false);

    // The same colour as the good picture that the test paints last.
    QImage solid(40, 30, QImage::Format_RGB32);
    solid.fill(pictures::FixtureColor());
    // The path ends in .bmp, so this row and the next are drawn only if the format is taken from
    // the content and not from the name.
    file("a PNG named 503.bmp", Encoded(solid, "PNG"), true);
    file("a JPEG named 503.bmp", Encoded(solid, "JPEG"), true);
    // More bytes than the pixels need are no reason for refusal; only missing ones are.
    file("a valid BMP with trailing bytes", Good24() + QByteArray(10000, 'x'), true);

    QTest::newRow("a folder") << Place::Folder << QByteArray() << false;
    // A plain open for reading blocks on a pipe until a writer comes, so a paint that simply
    // opened the path would hang here.
    QTest::newRow("a pipe, with no writer") << Place::Fifo << QByteArray() << false;
    // Reading /dev/zero does not come to an end, so a paint that read the file whole before
    // judging it would not finish.
    QTest::newRow("a link to an endless device") << Place::LinkToEndlessDevice << QByteArray() << false;
}

void BadPicturesTest::aPictureCutShortIsRefusedWhereverTheViewLooks_data()
{
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("scale");
    // A BMP stores its bottom row first, so cutting the file short takes its top rows away.
    QTest::newRow("the whole picture in view") << 8.0f << 1.5f;
    // At scale 3 the picture is 300 units high, one for each of its rows. With y at -150 the view
    // starts at row 150, while the missing rows are 0 to 99; y at -290 leaves only the bottom 10
    // units.
    QTest::newRow("only rows still in the file in view") << -150.0f << 3.0f;
    QTest::newRow("only the last row in the file in view") << -290.0f << 3.0f;
}

// A picture that the file holds only in part is not drawn, not even where the view shows only
// the rows the file still holds: what is drawn never depends on where the view looks.
void BadPicturesTest::aPictureCutShortIsRefusedWhereverTheViewLooks()
{
    QFETCH(float, y);
    QFETCH(float, scale);
    // A row is 400 x 3 = 1200 bytes and needs no padding, so the cut of 120,000 bytes falls
    // exactly between two rows.
    const QByteArray whole = Good24(400, 300);
    // A third of the rows, the picture's top ones, missing.
    pictures::WriteBytes(pictures::PicturePath(), whole.left(whole.size() - 400 * 3 * 100));
    m_view->SetYLocation(y);
    m_view->SetScale(scale);
    // The last argument is the picture's colour. It is 0 here because the next line takes the
    // picture out of the expectation.
    scene::Expectation outlineAlone = scene::ForView(12.0f, y, scale, 0);
    outlineAlone.picture = false;
    // Compare answers with an empty string when the view matches, and otherwise with a text that
    // becomes the failure message.
    const QString difference = scene::Compare(scene::RenderView(m_view), outlineAlone);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY2(QString::fromStdString(m_view->Hint()).contains("503.bmp"), qPrintable(QString::fromStdString(m_view->Hint())));
}

// The rows carry no expected result: the test asks Qt's reader about the same bytes and holds the
// view to its answer.
void BadPicturesTest::aDamagedPngIsDrawnAsQtsReaderDrawsIt_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<float>("scale");
    QImage photo(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
    const QByteArray png = Encoded(photo, "PNG");
    // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum. From the
    // type's position the length is therefore at idat - 4, the data at idat + 4 and the checksum
    // at idat + 4 + idatLength.
    const qsizetype idat = png.indexOf("IDAT");
    // PNG lengths are big-endian. Each byte goes through quint8 first, because a signed char of
    // 0x80 or more would be sign-extended and fill the higher bits with ones.
    const quint32 idatLength = (quint32(quint8(png[idat - 4])) << 24) | (quint32(quint8(png[idat - 3])) << 16)
        | (quint32(quint8(png[idat - 2])) << 8) | quint32(quint8(png[idat - 1]));
    const auto changed = [&](qsizetype at, char to) {
        QByteArray copy = png;
        copy[at] = to;
        return copy;
    };
    // The undamaged file, as a control: without it, a view that drew no PNG at all could pass
    // wherever Qt refuses.
    QTest::newRow("as written") << png << 1.5f;
    // The signature takes 8 bytes, then length, type and 13 bytes of header data: 8 + 4 + 4 + 13 =
    // 29 is the first byte of the header's checksum. The XOR flips four bits, so the byte is
    // certain to differ.
    QTest::newRow("the header's checksum wrong") << changed(29, char(png[29] ^ 0x55)) << 1.5f;
    QTest::newRow("the image data's checksum wrong") << changed(idat + 4 + idatLength, char(png[idat + 4 + idatLength] ^ 0x55)) << 1.5f;
    // The chunk's checksum is left as it was, so it no longer matches the changed data either.
    QTest::newRow("a byte of the compressed data changed") << changed(idat + 4 + idatLength / 2, char(png[idat + 4 + idatLength / 2] ^ 0x55)) << 1.5f;
    // The low four bits of the first zlib byte name the compression method, 8 for deflate; 9 is
    // not deflate.
    QTest::newRow("the zlib header wrong") << changed(idat + 4, char(0x09)) << 1.5f;
    QByteArray unknown = png;
    // A chunk without data: length 0, type and checksum, 12 bytes together. The sizes are given
    // explicitly because the literal contains zero bytes, at which a plain string would end.
    const QByteArray chunk = QByteArray("\0\0\0\0abCD", 8) + QByteArray("\x6b\x2e\x6d\x1c", 4);
    unknown.insert(idat - 4, chunk);
    QTest::newRow("an unknown critical chunk") << unknown << 1.5f;
    QByteArray ending = png;
    ending.remove(idat + 4 + idatLength / 2, idatLength / 2); // IDAT's length now past IEND
    QTest::newRow("the image data running past the end") << ending << 1.5f;

    // Damaged at the end of the image data, in kinds that the rows of come from ISA-L's inflater
    // and from libpng, drawn whole and with most of the picture below the view.
    const auto pixel = [](int x, int y) { return static_cast<unsigned>((x * 2654435761u) ^ (y * 40503u)) >> 4; };
    const struct {
        const char* name;
        encoded::PngPicture picture;
    } kinds[] = {
        { "8-bit RGB", { encoded::PngKind::Rgb8, 300, 300, false, encoded::PngFilter::Adaptive, 6, 0, 32768, 32768 } },
        { "8-bit grey", { encoded::PngKind::Gray8, 300, 300, false, encoded::PngFilter::Adaptive, 6, 0, 32768, 32768 } },
        { "palette", { encoded::PngKind::Palette8, 300, 300, false, encoded::PngFilter::Adaptive, 6, 0, 32768, 32768 } },
        { "16-bit RGB", { encoded::PngKind::Rgb16, 300, 300, false, encoded::PngFilter::Adaptive, 6, 0, 32768, 32768 } },
        { "1-bit grey", { encoded::PngKind::Gray1, 300, 300, false, encoded::PngFilter::Adaptive, 6, 0, 32768, 32768 } },
        { "interlaced RGB", { encoded::PngKind::Rgb8, 300, 300, true, encoded::PngFilter::Adaptive, 6, 0, 32768, 32768 } },
    };
    // Each kind gives four rows, two faults at two scales, so the six kinds add 24.
    for (const auto& kind : kinds) {
        const QByteArray file = encoded::EncodePng(kind.picture, pixel);
        // The start of the IEND chunk, at its length field. The search runs from the back so that
        // the same four letters inside compressed data are not taken for it.
        const qsizetype iend = file.lastIndexOf("IEND") - 4;
        // The last chunk's checksum, and the stream's own (its last four bytes, before that).
        QByteArray chunkSum = file;
        chunkSum[iend - 1] = char(chunkSum[iend - 1] ^ 0x55);
        QByteArray adler = file;
        // iend - 4 to iend - 1 are the chunk's checksum, so iend - 5 is the last byte of the
        // stream's own. The chunk's checksum covers that byte and is not recomputed, so it fails
        // as well.
        adler[iend - 5] = char(adler[iend - 5] ^ 0x55);
        for (const float scale : { 1.5f, 3.0f }) {
            QTest::addRow("%s, the last chunk's checksum wrong, scale %.1f", kind.name, scale) << chunkSum << scale;
            QTest::addRow("%s, the stream's checksum wrong, scale %.1f", kind.name, scale) << adler << scale;
        }
    }
}

// The rows of a PNG damaged in any of these ways are drawn where Qt's reader, which is libpng's,
// gives a picture for the file, and only there, however little of it is in view; and the readout
// calls damage damage.
void BadPicturesTest::aDamagedPngIsDrawnAsQtsReaderDrawsIt()
{
    QFETCH(QByteArray, content);
    QFETCH(float, scale);
    m_view->SetScale(scale);
    pictures::WriteBytes(pictures::PicturePath(), content);
    // Reads the very file the view is about to paint. A null image means that Qt refuses it.
    QImageReader qt(pictures::PicturePath());
    const bool qtDraws = !qt.read().isNull();
    const QImage rendered = scene::RenderView(m_view);
    scene::Expectation outlineAlone = scene::ForView(12.0f, 8.0f, scale, 0);
    outlineAlone.picture = false;
    const bool outline = scene::Compare(rendered, outlineAlone).isEmpty();
    // Compared both ways: a picture drawn that Qt refuses fails, and so does one left out that Qt
    // draws. Anything other than the exact outline counts as drawn.
    QCOMPARE(!outline, qtDraws);
    const QString readout = QString::fromStdString(m_view->Hint());
    // The reason is checked only where Qt refuses the file and a checksum in the image data is
    // wrong. The row for the header's checksum also has "checksum wrong" in its name, and the
    // search for "header" leaves it out.
    if (const QByteArray tag = QTest::currentDataTag(); tag.contains("checksum wrong") && !tag.contains("header") && !qtDraws)
        QVERIFY2(readout.contains(QString::fromStdString(Tr("Readout", "the file is damaged: its pixels fail their own checks"))), qPrintable(readout));
}

// The readout's reason for a refusal of the kind, with its numbers.
QString Why(const char* text, std::initializer_list<String> numbers = {})
{
    return QString::fromStdString(Args(Tr("Readout", text), numbers));
}

// QImage::save has no switch for progressive scans, so this goes through QImageWriter, at the same
// quality as Encoded().
QByteArray ProgressiveJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(95);
    writer.write(image);
    return bytes;
}

// A progressive JPEG up to the start of its last scan: every byte of each scan before it is there.
QByteArray ProgressiveCut(const QImage& image)
{
    const QByteArray jpeg = ProgressiveJpeg(image);
    // FF DA starts a scan. Inside compressed JPEG data an FF byte is followed by 00 or a restart
    // marker, so the search from the back finds the start of the last scan and not a chance pair.
    return jpeg.left(jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2)));
}

// A BMP's little-endian field set to value.
QByteArray WithField(QByteArray bytes, int offset, std::uint32_t value, int size = 4)
{
    // Lowest byte first. The size matters for 16-bit fields: writing four bytes at the bits per
    // pixel, offset 28, would also overwrite the first half of the compression at 30.
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

void BadPicturesTest::everyRefusalSaysWhy_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QImage photo(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
    const QByteArray jpeg = Encoded(photo, "JPEG");
    const QByteArray png = Encoded(photo, "PNG");
    // The variable does not get in the way of the namespace bmp: before :: the compiler looks only
    // for namespaces and types, so bmp::Encode below still works.
    const QByteArray bmp = Good24(400, 300);
    const QString endsEarly = Why("the file is cut short: its pixels end early");
    QTest::newRow("a JPEG cut at half its bytes") << jpeg.left(jpeg.size() / 2) << endsEarly;
    // Three bytes are the end marker FF D9 and one byte of the last scan. That one byte makes the
    // difference: without just the two marker bytes the picture is drawn, as a later test shows.
    QTest::newRow("a JPEG cut at its last scan's end marker") << jpeg.left(jpeg.size() - 3) << endsEarly;
    QTest::newRow("a progressive JPEG cut between its scans") << ProgressiveCut(photo) << endsEarly;
    QTest::newRow("an empty file") << QByteArray() << Why("the file is empty");
    // 40000 x 40000 pixels in a few hundred bytes: rows for them, 6.4 GB, are more than memory holds.
    const QString hugePng = QDir::temp().filePath("worldpage-huge.png");
    QVERIFY(encoded::WritePngHeader(hugePng, 40000, 40000, false));
    QFile hugeFile(hugePng);
    QVERIFY(hugeFile.open(QIODevice::ReadOnly));
    // A failed QVERIFY above returns from this function, and the rows from here on would then not
    // be added.
    QTest::newRow("a PNG of 40000 x 40000 pixels") << hugeFile.readAll()
        << Why("%1 pixels, more than the memory this program may use holds", { std::to_string(40000ll * 40000) });
    // The bytes are already in the row, so the file can go; remove() closes it first.
    hugeFile.remove();
    const qsizetype pngEnd = png.lastIndexOf("IEND") - 4;
    QByteArray adler = png;
    adler[pngEnd - 5] = char(adler[pngEnd - 5] ^ 0x55);
    QTest::newRow("a PNG whose stream's checksum is wrong") << adler << Why("the file is damaged: its pixels fail their own checks");
    QByteArray crc = png;
    crc[pngEnd - 1] = char(crc[pngEnd - 1] ^ 0x55);
    QTest::newRow("a PNG whose last chunk's checksum is wrong") << crc << Why("the file is damaged: its pixels fail their own checks");
    QTest::newRow("a PNG cut at half its bytes") << png.left(png.size() / 2) << endsEarly;
    // The IEND chunk is 12 bytes and the checksum before it 4, so a cut of 200 bytes reaches into
    // the image data.
    QTest::newRow("a PNG cut in its last rows") << png.left(png.size() - 200) << endsEarly;
    // The file is 54 + 1200 x 300 = 360054 bytes, so the readout has to name 180027 of 360054.
    QTest::newRow("a BMP cut at half its bytes") << bmp.left(bmp.size() / 2)
        << Why("the file is cut short: it holds %1 of the %2 bytes its header promises",
               { std::to_string(bmp.size() / 2), std::to_string(bmp.size()) });
    // Rows of 41 pixels: 123 bytes and one of padding; every pixel of the last row is enough.
    const QByteArray padded = Good24(41, 30);
    // The promised size leaves out the last row's padding: 54 + 124 x 29 + 123 = 3773, one less
    // than the whole file's 3774. Half of the file is 1887 bytes.
    QTest::newRow("a BMP whose rows are padded, cut at half its bytes") << padded.left(padded.size() / 2)
        << Why("the file is cut short: it holds %1 of the %2 bytes its header promises",
               { std::to_string(padded.size() / 2), std::to_string(54 + 124 * 29 + 123) });
    // 3,000,000 x 2,000,000 pixels of 3 bytes, 18,000,000,000,000 bytes, in 24 KB: no memory holds them.
    const QByteArray huge = WithField(WithField(Good24(100, 80), kWidth, 3000000), kHeight, 2000000).leftJustified(24576, '\0', true);
    // The file is also far too short for its header, yet the reason expected is the memory. The ll
    // makes the product 64-bit; 6,000,000,000,000 does not fit in an int.
    QTest::newRow("a BMP header claiming 3,000,000 x 2,000,000 pixels in 24 KB") << huge
        << Why("%1 pixels, more than the memory this program may use holds", { std::to_string(3000000ll * 2000000) });
    // Whole files of kinds that Qt's reader does not take.
    QTest::newRow("a 2-bit BMP") << WithField(bmp::Encode({ bmp::Kind::Palette4, 40, 30, false }), kBitsPerPixel, 2, 2)
                                 << Why("a kind of picture this program does not read: %1", { "2-bit BMP" });
    QTest::newRow("a BMP with alpha bit fields") << WithField(bmp::Encode({ bmp::Kind::Bitfields32, 40, 30, false }), kCompression, 6)
                                                 << Why("a kind of picture this program does not read: %1", { "BMP with alpha bit fields" });
    // 4-bit pixels can index 16 colours, so 300 is more than they can reach.
    QTest::newRow("a BMP whose palette is larger than its pixels reach")
        << WithField(bmp::Encode({ bmp::Kind::Palette4, 40, 30, false }), kColours, 300)
        << Why("a kind of picture this program does not read: %1", { "300-colour palette BMP" });
    // OS/2's second header: 64 bytes, whose compressions 3 and 4 are Huffman codes and 24-bit runs.
    QByteArray os2 = bmp::Encode({ bmp::Kind::Rle8, 40, 30, false });
    os2 = WithField(WithField(os2, 14, 64), kPixelOffset, static_cast<std::uint32_t>(os2.size() + 24));
    // 64 - 40 = 24 bytes of header more, put in where the 40-byte header ended; the palette and
    // the pixels move back by as much.
    os2.insert(54, QByteArray(24, '\0'));
    QTest::newRow("an OS/2 BMP of Huffman codes") << WithField(os2, kCompression, 3)
                                                 << Why("a kind of picture this program does not read: %1", { "Huffman-coded BMP" });
    QTest::newRow("an OS/2 BMP of 24-bit runs") << WithField(WithField(os2, kCompression, 4), kBitsPerPixel, 24, 2)
                                               << Why("a kind of picture this program does not read: %1", { "BMP of 24-bit runs" });
    // The same compression value 4 as in the row before, but under the 40-byte header, where it
    // means JPEG data and not 24-bit runs. The header's size has to be looked at before the
    // compression is named.
    QTest::newRow("a BMP holding JPEG data") << WithField(Good24(), kCompression, 4)
                                             << Why("a kind of picture this program does not read: %1", { "BMP holding JPEG data" });
    QTest::newRow("a BMP holding PNG data") << WithField(Good24(), kCompression, 5)
                                            << Why("a kind of picture this program does not read: %1", { "BMP holding PNG data" });
    QTest::newRow("a 64-bit BMP") << WithField(Good24(), kBitsPerPixel, 64, 2)
                                  << Why("a kind of picture this program does not read: %1", { "64-bit BMP" });
    // Offset 26 is the 16-bit count of planes, which the format fixes at 1. Zero is reported as
    // damage, not as an unsupported kind.
    QTest::newRow("a BMP header with no planes") << WithField(Good24(), 26, 0, 2) << Why("the file's header is damaged");
    // The precision of the frame header (SOF0: FF C0, length, precision) said to be 12 bits.
    QByteArray twelveBit = jpeg;
    const qsizetype frame = twelveBit.indexOf(QByteArray("\xFF\xC0", 2));
    QVERIFY(frame > 0);
    twelveBit[frame + 4] = 12;
    QTest::newRow("a 12-bit JPEG") << twelveBit << Why("a kind of picture this program does not read: %1", { "12-bit JPEG" });
    QTest::newRow("not a picture at all") << QByteArray("Dear learner, this is a letter, not a picture.\n")
                                          << Why("the file is not a picture");
    // A GIF's screen of 65535 x 65535 pixels, decoded whole, would need 17 GB.
    QByteArray gif("GIF89a\xFF\xFF\xFF\xFF\x00\x00\x00", 13);
    // Both parts are given their lengths, 13 and 16, because they contain zero bytes.
    gif += QByteArray("\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x02\x44\x01\x00\x3B", 16);
    QTest::newRow("a GIF of more pixels than memory holds") << gif
        << Why("%1 pixels, more than the memory this program may use holds", { std::to_string(65535ll * 65535) });
}

// A picture refused, whatever its format and fault: not drawn, and the readout says why (what the
// file lacks, and how much) rather than giving its size.
void BadPicturesTest::everyRefusalSaysWhy()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    pictures::WriteBytes(pictures::PicturePath(), content);
    scene::Expectation outlineAlone = scene::ForView(12.0f, 8.0f, 1.5f, 0);
    outlineAlone.picture = false;
    const QString difference = scene::Compare(scene::RenderView(m_view), outlineAlone);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    const QString readout = QString::fromStdString(m_view->Hint());
    // A drawn picture's readout gives its size in this form. The check bites for the rows made
    // from 400 x 300 pictures; the others could not show that size anyway.
    QVERIFY2(readout.contains("503.bmp") && !readout.contains("400 × 300"), qPrintable(readout));
    QVERIFY2(readout.contains("(" + reason + ")"), qPrintable(readout + "\nnot: " + reason));
}

// About a hundred bytes: a JPEG's header claiming 65535 x 65535 pixels, and no data. Refused before
// its decoder is asked for a single pixel.
void BadPicturesTest::aJpegHeaderClaimingAHugePictureDecodesNothing()
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(pictures::FixtureColor());
    QByteArray jpeg = Encoded(small, "JPEG");
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    // Also guards the writes below: indexOf gives -1 for a marker that is not found, and the
    // offsets would then be wrong.
    QVERIFY(frame > 0 && scan > frame);
    // The frame header: marker, length, precision, then height and width.
    for (const qsizetype at : { frame + 5, frame + 7 }) {
        jpeg[at] = char(0xFF);
        jpeg[at + 1] = char(0xFF);
    }
    // The length counts its own two bytes but not the marker's, so the scan header ends at scan +
    // 2 + scanLength, and the file is cut there, before the first byte of pixel data.
    const int scanLength = (static_cast<unsigned char>(jpeg[scan + 2]) << 8) | static_cast<unsigned char>(jpeg[scan + 3]);
    pictures::WriteBytes(pictures::PicturePath(), jpeg.left(scan + 2 + scanLength));
    // The count is taken just before the paint and compared after it, so decoding done by earlier
    // tests does not matter.
    const long long decodedBefore = gdiplus::JpegPixelsDecoded();
    scene::Expectation outlineAlone = scene::ForView(12.0f, 8.0f, 1.5f, 0);
    outlineAlone.picture = false;
    const QString difference = scene::Compare(scene::RenderView(m_view), outlineAlone);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(gdiplus::JpegPixelsDecoded(), decodedBefore);
}

void BadPicturesTest::aJpegWhoseScansAreAllThereIsDrawnWithoutItsEndMarker_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QImage photo(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
    QTest::newRow("baseline") << Encoded(photo, "JPEG");
    QTest::newRow("progressive") << ProgressiveJpeg(photo);
    // The helper writes to a path, so the file is made in a temporary folder that is deleted when
    // the lambda returns. If writing or opening fails, the content is empty and the test's first
    // check fails the row.
    QTest::newRow("CMYK") << [] {
        QTemporaryDir folder;
        const QString path = folder.filePath("cmyk.jpg");
        const auto pixel = [](int x, int y) { return static_cast<unsigned>(qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256)); };
        QFile file(path);
        return encoded::WriteJpeg(path, 400, 300, pixel, true) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
}

// As cameras and some tools write them: drawn as the whole file is, at every scale.
void BadPicturesTest::aJpegWhoseScansAreAllThereIsDrawnWithoutItsEndMarker()
{
    QFETCH(QByteArray, jpeg);
    // Makes sure that the two bytes cut off below are the end marker and nothing else.
    QVERIFY(jpeg.endsWith(QByteArray("\xFF\xD9", 2)));
    for (const float scale : { 0.2f, 1.5f, 3.0f }) {
        m_view->SetScale(scale);
        // Written again for each scale, because the previous pass left the file without its marker
        // at the path.
        pictures::WriteBytes(pictures::PicturePath(), jpeg);
        const QImage whole = scene::RenderView(m_view);
        pictures::WriteBytes(pictures::PicturePath(), jpeg.left(jpeg.size() - 2));
        const QImage unended = scene::RenderView(m_view);
        // Without this check two blank views would count as equal. The point lies 2 pixels inside
        // the picture's corner at 12, 8, and so within it even at scale 0.2, where the picture is
        // 20 wide.
        QVERIFY2(whole.pixel(14, 10) != qRgb(255, 255, 255), "the whole file is not drawn");
        QVERIFY2(unended == whole, qPrintable(QString("scale %1: %2").arg(scale).arg(QString::fromStdString(m_view->Hint()))));
    }
}

void BadPicturesTest::anythingInThePicturesPlace()
{
    QFETCH(Place, place);
    QFETCH(QByteArray, content);
    QFETCH(bool, drawn);
    const QString path = pictures::PicturePath();
    pictures::Remove(path);
    switch (place) {
    case Place::File:
        pictures::WriteBytes(path, content);
        break;
    case Place::Folder:
        // mkdir, mkfifo and link fail if something already has the name, hence the Remove before
        // the switch.
        QVERIFY(QDir().mkdir(path));
        break;
    case Place::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Place::LinkToEndlessDevice:
        QVERIFY(QFile::link("/dev/zero", path));
        break;
    }

    const QImage rendered = scene::RenderView(m_view);
    // Checked right after the paint, for refused pictures as well as drawn ones: a refusal must
    // also release the objects it had created.
    QCOMPARE(gdiplus::LiveObjectCount(), 0);
    scene::Expectation outlineAlone = scene::ForView(12.0f, 8.0f, 1.5f, 0);
    outlineAlone.picture = false;
    if (!drawn) {
        const QString difference = scene::Compare(rendered, outlineAlone);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    } else {
        // Drawn: the outline is in place and the picture fills it.
        QCOMPARE(rendered.pixel(12 + 75, 8 + 75) == qRgb(255, 255, 255), false);
        QCOMPARE(rendered.pixel(12, 8), qRgb(0, 0, 0));
        // At scale 1.5 the picture is 150 wide, so 12 + 151 lies just past its right edge and has
        // to be white.
        QCOMPARE(rendered.pixel(12 + 151, 8 + 75), qRgb(255, 255, 255));
    }

    // The next paint with a good picture draws it.
    pictures::Remove(path);
    // The path must be cleared first: opening the pipe for writing would block without a reader,
    // and writing through the link would go to the device.
    pictures::WriteSolid(path, 7, 5, pictures::FixtureColor());
    const QString recovered = scene::Compare(scene::RenderView(m_view), scene::ForView(12.0f, 8.0f, 1.5f, pictures::FixtureColor().rgb()));
    QVERIFY2(recovered.isEmpty(), qPrintable(recovered));
}

// The moc include has to come after the class, because Q_OBJECT is used in a source file and the
// generated code needs the full definition.
WORLDPAGE_TEST_MAIN(BadPicturesTest)
#include "tst_bad_pictures.moc"
