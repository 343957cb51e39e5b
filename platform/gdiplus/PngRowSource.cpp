#include "PngRowSource.h"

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

std::unique_ptr<PngRowSource> PngRowSource::Create(std::unique_ptr<FileSnapshot>& file, Status& status)
{
    status = Ok;
    std::unique_ptr<PngDecoder> decoder = PngDecoder::Start(*file);
    // A header that libpng cannot read is Qt's reader's no more (it reads with libpng too), and
    // would only have it complain on standard error at every paint.
    if (!decoder) {
        status = file->Unchanged() ? UnknownImageFormat : file->ReadFailure();
        return nullptr;
    }
    if (decoder->Interlaced())
        return nullptr;
    std::unique_ptr<RowMemory> memory = RowMemory::Take(decoder->Width(), decoder->Height(), PainterFormat(*decoder));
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
    , m_read(static_cast<std::size_t>(m_decoder->Height()), false)
{
}

PngRowSource::~PngRowSource() = default;

bool PngRowSource::DecodeRow(unsigned char* row)
{
    if (m_decoder->DecodeRow(row))
        return true;
    m_damaged = !m_decoder->ReadFailed();
    return false;
}

bool PngRowSource::ReadRows(const std::vector<Span>& rows, const std::vector<Span>& /*columns*/)
{
    // Every row is decoded in turn from the top, so only the last one sampled ends the decoding.
    std::vector<Span> unread;
    for (const Span& span : rows)
        for (int row = span.first; row < span.end; ++row)
            if (!m_read[static_cast<std::size_t>(row)]) {
                if (!unread.empty() && unread.back().end == row)
                    ++unread.back().end;
                else
                    unread.push_back({ row, row + 1 });
            }
    if (unread.empty())
        return m_file->Unchanged();
    // Rows above where the decoding stands are had only by decoding from the top again.
    if (unread.front().first < m_decoder->NextRow()) {
        m_decoder.reset();
        m_decoder = PngDecoder::Start(*m_file);
        if (!m_decoder) {
            m_damaged = m_file->Unchanged();
            return false;
        }
    }

    const QImage::Format format = Rows().format();
    const bool direct = m_decoder->RowFormat() == format;
    std::vector<unsigned char> scratch(m_decoder->RowBytes());
    held::Hold scratchHeld(scratch.size());
    for (const Span& span : unread) {
        while (m_decoder->NextRow() < span.first)
            if (!DecodeRow(scratch.data()))
                return false;
        for (int row = span.first; row < span.end; ++row) {
            if (direct) {
                if (!DecodeRow(Memory().Row(row)))
                    return false;
            } else {
                if (!DecodeRow(scratch.data()))
                    return false;
                // Qt's own conversion, as its reader's picture gets when it is drawn.
                const QImage decoded(scratch.data(), m_decoder->Width(), 1, static_cast<qsizetype>(scratch.size()), m_decoder->RowFormat());
                const QImage converted = decoded.convertToFormat(format);
                if (converted.isNull())
                    return false;
                std::memcpy(Memory().Row(row), converted.constScanLine(0), static_cast<std::size_t>(converted.bytesPerLine()));
            }
            m_read[static_cast<std::size_t>(row)] = true;
        }
    }
    return m_file->Unchanged();
}

} // namespace gdiplus
