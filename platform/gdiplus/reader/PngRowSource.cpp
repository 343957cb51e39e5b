#include "PngRowSource.h"

#include "DecodeBudget.h"
#include "PngDecoder.h"

#include <algorithm>
#include <cstring>

namespace gdiplus {

namespace {

QImage::Format PainterFormat(const PngDecoder& decoder)
{
    return decoder.RowFormat() == QImage::Format_RGB32 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
}

} // namespace

bool PngRowSource::IsPng(const unsigned char* header, std::size_t size)
{
    static constexpr unsigned char kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    return size >= sizeof kSignature && std::memcmp(header, kSignature, sizeof kSignature) == 0;
}

std::unique_ptr<PngRowSource> PngRowSource::Create(std::unique_ptr<FileSnapshot>& file, Status& status, QSize& size)
{
    status = Ok;
    std::unique_ptr<PngDecoder> decoder = PngDecoder::Start(*file);
    // A header that libpng cannot read is Qt's reader's no more (it reads with libpng too), and
    // would only have it complain on standard error at every paint.
    if (!decoder) {
        status = file->Unchanged() ? UnknownImageFormat : file->ReadFailure();
        return nullptr;
    }
    size = QSize(decoder->Width(), decoder->Height());
    std::unique_ptr<RowMemory> memory = RowMemory::TakeFor(file->Version(), decoder->Width(), decoder->Height(), PainterFormat(*decoder));
    if (!memory) {
        status = OutOfMemory;
        return nullptr;
    }
    return std::unique_ptr<PngRowSource>(new PngRowSource(std::move(file), std::move(decoder), std::move(memory)));
}

PngRowSource::PngRowSource(std::unique_ptr<FileSnapshot> file, std::unique_ptr<PngDecoder> decoder, std::unique_ptr<RowMemory> memory)
    : RowSource(std::move(memory))
    , m_file(std::move(file))
    , m_decoder(std::move(decoder))
{
}

PngRowSource::~PngRowSource() = default;

bool PngRowSource::DecodeRow(unsigned char* row)
{
    return WithinBudget() && Decoded(m_decoder->DecodeRow(row));
}

bool PngRowSource::SkipRow(unsigned char* scratch)
{
    return WithinBudget() && Decoded(m_decoder->SkipRow(scratch));
}

bool PngRowSource::WithinBudget()
{
    if (DecodeBudget::Spent())
        m_refused = true;
    return !m_refused;
}

bool PngRowSource::Decoded(bool decoded)
{
    if (!decoded) {
        m_refused = !m_decoder->ReadFailed();
        m_damaged = m_refused && !m_decoder->CutShort();
    }
    return decoded;
}

bool PngRowSource::ReadRows(const std::vector<Span>& rows, const std::vector<Span>& /*columns*/)
{
    // Every row is decoded in turn from the top, so only the last one sampled ends the decoding.
    if (rows.empty())
        return m_file->Unchanged();
    if (m_decoder->Interlaced())
        return ReadPasses(rows);

    const QImage::Format format = Rows().format();
    const bool direct = m_decoder->RowFormat() == format;
    std::vector<unsigned char> scratch(m_decoder->RowBytes());
    held::Hold scratchHeld(scratch.size());
    for (const Span& span : rows) {
        while (m_decoder->NextRow() < span.first)
            if (!SkipRow(scratch.data()))
                return false;
        for (int row = span.first; row < span.end; ++row) {
            if (direct) {
                if (!DecodeRow(Memory().Row(row)))
                    return false;
            } else if (!DecodeRow(scratch.data()) || !Convert(scratch.data(), row)) {
                return false;
            }
        }
    }
    // Drawn only where libpng, which checks the whole file, would draw it.
    if (!Decoded(m_decoder->DecodeRest(scratch.data())))
        return false;
    return m_file->Unchanged();
}

// Every pass runs over the whole picture; only the rows sampled are kept, in their place when the
// decoder gives the painter's format, else each in a row of its own until the last pass is done.
bool PngRowSource::ReadPasses(const std::vector<Span>& rows)
{
    const QImage::Format format = Rows().format();
    const bool direct = m_decoder->RowFormat() == format;
    const std::size_t rowBytes = m_decoder->RowBytes();
    std::vector<int> slot(static_cast<std::size_t>(m_decoder->Height()), -1);
    int sampled = 0;
    for (const Span& span : rows)
        for (int row = span.first; row < span.end; ++row)
            slot[static_cast<std::size_t>(row)] = sampled++;
    std::vector<unsigned char> kept(direct ? 0 : static_cast<std::size_t>(sampled) * rowBytes);
    std::vector<unsigned char> scratch(rowBytes);
    held::Hold keptHeld(kept.size() + scratch.size());
    const auto rowFor = [&](int y) -> unsigned char* {
        const int at = slot[static_cast<std::size_t>(y)];
        if (at < 0)
            return nullptr;
        return direct ? Memory().Row(y) : kept.data() + static_cast<std::size_t>(at) * rowBytes;
    };
    if (!Decoded(m_decoder->DecodePasses(rowFor, scratch.data())) || !Decoded(m_decoder->DecodeRest(scratch.data())))
        return false;
    if (!direct)
        for (const Span& span : rows)
            for (int row = span.first; row < span.end; ++row)
                if (!Convert(rowFor(row), row))
                    return false;
    return m_file->Unchanged();
}

bool PngRowSource::Convert(const unsigned char* decoded, int row)
{
    // Qt's own conversion, as its reader's picture gets when it is drawn.
    const QImage line(decoded, m_decoder->Width(), 1, static_cast<qsizetype>(m_decoder->RowBytes()), m_decoder->RowFormat());
    const QImage converted = line.convertToFormat(Rows().format());
    if (converted.isNull())
        return false;
    std::memcpy(Memory().Row(row), converted.constScanLine(0), static_cast<std::size_t>(converted.bytesPerLine()));
    return true;
}

} // namespace gdiplus
