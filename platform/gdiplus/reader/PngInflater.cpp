#include "PngInflater.h"

#include "IsalLibrary.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gdiplus {

namespace {

// How much of the image data is read from the file at once, and about how much is inflated.
constexpr std::size_t kInputBytes = std::size_t { 256 } << 10;
constexpr std::size_t kBatchBytes = std::size_t { 256 } << 10;

std::uint32_t BigEndian(const unsigned char* bytes)
{
    // Each byte is widened to unsigned before its shift, as a top byte of 0x80 or more would
    // otherwise be shifted into the sign of an int. The bytes 00 00 01 2C give 300.
    return (std::uint32_t { bytes[0] } << 24) | (std::uint32_t { bytes[1] } << 16) | (std::uint32_t { bytes[2] } << 8) | bytes[3];
}

// The result can be passed back in as crc to go on with the next piece, so a chunk's type and data
// are checked without being joined in one buffer.
std::uint32_t Crc(std::uint32_t crc, const void* bytes, std::size_t length)
{
    return Isal()->crc32GzipRefl(crc, static_cast<const unsigned char*>(bytes), length);
}

bool Critical(const unsigned char* type) { return (type[0] & 0x20) == 0; }

unsigned char Paeth(int a, int b, int c)
{
    // With a left, b above and c above left, these are the distances of a + b - c from each, with
    // the sum cancelled out. For a = 10, b = 20, c = 12 they are 8, 2 and 6, so b is taken. Ties
    // go to a, then b; another order would decode different pixels.
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return static_cast<unsigned char>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

} // namespace

PngInflater::PngInflater(FileSnapshot& file)
    : m_file(file)
{
}

PngInflater::~PngInflater() = default;

std::unique_ptr<PngInflater> PngInflater::Start(FileSnapshot& file)
{
    if (!Isal())
        return nullptr;
    // The inflater keeps a reference to file, so the file must outlive it.
    std::unique_ptr<PngInflater> inflater(new PngInflater(file));
    if (!inflater->ReadHeader())
        return nullptr;
    return inflater;
}

bool PngInflater::Read(std::uint64_t at, void* into, std::size_t length)
{
    if (at > m_file.Size() || length > m_file.Size() - at) {
        m_cutShort = true;
        return false;
    }
    if (!m_file.ReadAt(at, into, length)) {
        m_readFailed = true;
        return false;
    }
    return true;
}

// The header, and the chunks up to the first image data: only what libpng would decode to the
// same rows, set up as PngDecoder sets it, is taken; anything else goes to libpng.
bool PngInflater::ReadHeader()
{
    unsigned char header[8 + 8 + 13 + 4];
    if (!Read(0, header, sizeof header) || BigEndian(header + 8) != 13 || std::memcmp(header + 12, "IHDR", 4) != 0
        || Crc(0, header + 12, 17) != BigEndian(header + 29))
        return false;
    const std::uint32_t width = BigEndian(header + 16);
    const std::uint32_t height = BigEndian(header + 20);
    const unsigned char depth = header[24], colour = header[25];
    const bool plain = header[26] == 0 && header[27] == 0 && header[28] <= 1;
    const bool known = (depth == 8 && (colour == 0 || colour == 2 || colour == 3 || colour == 4 || colour == 6))
        || (depth == 16 && (colour == 0 || colour == 2 || colour == 4 || colour == 6));
    if (width == 0 || height == 0 || width > 0x7fffffff / 8 || height > 0x7fffffff || !known || !plain)
        return false;
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    m_colour = colour;
    m_depth = depth;
    m_interlaced = header[28] == 1;
    m_alpha = colour == 4 || colour == 6;
    const std::size_t channels = colour == 0 || colour == 3 ? 1 : colour == 4 ? 2 : colour == 2 ? 3 : 4;
    m_pixelBytes = channels * (depth / 8);
    m_stride = static_cast<std::size_t>(width) * m_pixelBytes + 1;
    bool paletteSeen = false;
    std::size_t paletteEntries = 0;

    std::uint64_t at = sizeof header;
    for (;;) {
        unsigned char chunk[8];
        if (!Read(at, chunk, sizeof chunk))
            return false;
        const std::uint32_t length = BigEndian(chunk);
        if (length > 0x7fffffff || at + 12 + length > m_file.Size())
            return false;
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0) {
            // libpng: missing PLTE before IDAT.
            if (colour == 3 && !paletteSeen)
                return false;
            m_chunkAt = at + 8;
            m_chunkLeft = length;
            m_chunkCrc = Crc(0, chunk + 4, 4);
            break;
        }
        const bool transparency = std::memcmp(chunk + 4, "tRNS", 4) == 0;
        // A transparent colour of a grey or RGB picture makes another kind of row; any other
        // critical chunk but a palette, libpng decides about.
        if ((transparency && (colour != 3 || !paletteSeen)) || (Critical(chunk + 4) && std::memcmp(chunk + 4, "PLTE", 4) != 0))
            return false;
        if (std::memcmp(chunk + 4, "PLTE", 4) == 0 || transparency) {
            // A palette that is damaged (its checksum, its length) or comes twice, and a
            // transparency chunk whose checksum is wrong, are left to libpng to refuse.
            if (length > 768 || (!transparency && (paletteSeen || length % 3 != 0 || length == 0)) || (transparency && length > 256))
                return false;
            unsigned char bytes[768 + 4];
            if (!Read(at + 8, bytes, length + 4) || Crc(Crc(0, chunk + 4, 4), bytes, length) != BigEndian(bytes + length))
                return false;
            if (!transparency) {
                paletteSeen = true;
                paletteEntries = length / 3;
                m_palette.assign(256 * 4, 0);
                for (std::size_t entry = 0; entry < 256; ++entry)
                    m_palette[entry * 4 + 3] = 0xff;
                for (std::size_t entry = 0; entry < length / 3; ++entry) {
                    m_palette[entry * 4 + 0] = bytes[entry * 3 + 2];
                    m_palette[entry * 4 + 1] = bytes[entry * 3 + 1];
                    m_palette[entry * 4 + 2] = bytes[entry * 3 + 0];
                }
            } else {
                m_alpha = true;
                for (std::size_t entry = 0; entry < length; ++entry)
                    m_palette[entry * 4 + 3] = bytes[entry];
            }
        }
        at += 12 + std::uint64_t { length };
    }
    // An index past the palette is drawn as the first entry, as Qt's reader puts it right.
    for (std::size_t entry = paletteEntries; colour == 3 && entry < 256; ++entry)
        std::memcpy(m_palette.data() + entry * 4, m_palette.data(), 4);

    m_state = std::make_unique<inflate_state>();
    Isal()->inflateInit(m_state.get());
    m_state->crc_flag = ISAL_ZLIB;
    m_input.resize(kInputBytes);
    m_batch.resize(std::max<std::size_t>(1, kBatchBytes / m_stride) * m_stride);
    m_prior.assign(m_stride, 0);
    if (m_interlaced) {
        // A pass's rows are no wider than the picture's.
        m_passRow.resize(m_stride);
        m_passPrior.assign(m_stride, 0);
        m_passPixels.resize(RowBytes());
    }
    m_held.Resize(sizeof(inflate_state) + m_input.size() + m_batch.size() + m_prior.size() + m_passRow.size() + m_passPrior.size()
        + m_passPixels.size());
    return true;
}

bool PngInflater::FeedInput()
{
    while (m_chunkLeft == 0) {
        // The chunk just inflated ends with its checksum, and the next may go on with the data.
        unsigned char end[12];
        if (!Read(m_chunkAt, end, sizeof end) || BigEndian(end) != m_chunkCrc)
            return false;
        const std::uint32_t length = BigEndian(end + 4);
        if (std::memcmp(end + 8, "IDAT", 4) != 0 || length > 0x7fffffff || m_chunkAt + 16 + length > m_file.Size()) {
            // libpng: not enough image data.
            m_dataEnded = true;
            m_cutShort = true;
            return false;
        }
        m_chunkAt += 12;
        m_chunkLeft = length;
        m_chunkCrc = Crc(0, end + 8, 4);
    }
    const std::size_t length = ReadChunkData();
    if (length == 0)
        return false;
    m_state->next_in = m_input.data();
    m_state->avail_in = static_cast<std::uint32_t>(length);
    return true;
}

std::size_t PngInflater::ReadChunkData()
{
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(m_chunkLeft, m_input.size()));
    if (length == 0 || !Read(m_chunkAt, m_input.data(), length))
        return 0;
    m_chunkCrc = Crc(m_chunkCrc, m_input.data(), length);
    m_chunkAt += length;
    m_chunkLeft -= length;
    return length;
}

bool PngInflater::FillBatch()
{
    const std::size_t rows = std::min<std::size_t>(m_batch.size() / m_stride, static_cast<std::size_t>(m_height - m_nextRow));
    if (!InflateInto(m_batch.data(), rows * m_stride))
        return false;
    m_batchRows = rows;
    m_batchNext = 0;
    return true;
}

bool PngInflater::InflateInto(unsigned char* into, std::size_t bytes)
{
    m_state->next_out = into;
    m_state->avail_out = static_cast<std::uint32_t>(bytes);
    // The inflater keeps input and output of its own between calls: a call that consumed all of a
    // chunk may still have rows to give, and one whose stream has ended may not yet have given
    // them all. So it is called until it gives nothing more, and fed only then.
    while (m_state->avail_out > 0) {
        const std::uint32_t outBefore = m_state->avail_out;
        if (Isal()->inflate(m_state.get()) < 0)
            return false;
        if (m_state->avail_out == 0)
            break;
        const bool gave = m_state->avail_out != outBefore;
        if (m_state->block_state == ISAL_BLOCK_FINISH && !gave) {
            m_cutShort = true; // the data ends before the picture does
            return false;
        }
        if (m_state->avail_in == 0 && !gave && !FeedInput())
            return false;
    }
    return true;
}

bool PngInflater::Finish()
{
    // An interlaced picture's passes are all decoded by now, or it is not to be drawn.
    if (m_interlaced && m_pass < kPasses)
        return false;
    m_nextRow += static_cast<int>(m_batchRows - m_batchNext);
    m_batchNext = m_batchRows;
    while (!m_interlaced && m_nextRow < m_height) {
        if (!FillBatch())
            return false;
        m_nextRow += static_cast<int>(m_batchRows);
        m_batchNext = m_batchRows;
    }
    // The stream's end, past which ISA-L has checked its checksum; data beyond the rows, which
    // libpng lets pass, is inflated and let pass too.
    while (m_state->block_state != ISAL_BLOCK_FINISH) {
        m_state->next_out = m_batch.data();
        m_state->avail_out = static_cast<std::uint32_t>(m_batch.size());
        const std::uint32_t inBefore = m_state->avail_in;
        if (Isal()->inflate(m_state.get()) < 0)
            return false;
        if (m_state->block_state == ISAL_BLOCK_FINISH)
            break;
        const bool moved = m_state->avail_out != m_batch.size() || m_state->avail_in != inBefore;
        if (m_state->avail_in == 0 && !moved && !FeedInput())
            return false;
    }
    // The rest of the chunk that the stream ends in, for its checksum.
    while (m_chunkLeft > 0)
        if (ReadChunkData() == 0)
            return false;
    unsigned char crc[4];
    return Read(m_chunkAt, crc, sizeof crc) && BigEndian(crc) == m_chunkCrc;
}

bool PngInflater::Unfilter(unsigned char* row, const unsigned char* prior, std::size_t stride)
{
    const std::size_t bytes = stride - 1;
    const std::size_t left = m_pixelBytes;
    unsigned char* data = row + 1;
    const unsigned char* above = prior + 1;
    switch (row[0]) {
    case 0:
        return true;
    case 1:
        for (std::size_t i = left; i < bytes; ++i)
            data[i] = static_cast<unsigned char>(data[i] + data[i - left]);
        return true;
    case 2:
        for (std::size_t i = 0; i < bytes; ++i)
            data[i] = static_cast<unsigned char>(data[i] + above[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < left; ++i)
            data[i] = static_cast<unsigned char>(data[i] + (above[i] >> 1));
        for (std::size_t i = left; i < bytes; ++i)
            data[i] = static_cast<unsigned char>(data[i] + ((data[i - left] + above[i]) >> 1));
        return true;
    case 4:
        for (std::size_t i = 0; i < left; ++i)
            data[i] = static_cast<unsigned char>(data[i] + above[i]);
        for (std::size_t i = left; i < bytes; ++i)
            data[i] = static_cast<unsigned char>(data[i] + Paeth(data[i - left], above[i], above[i - left]));
        return true;
    default:
        return false; // libpng: bad adaptive filter value
    }
}

void PngInflater::Convert(const unsigned char* from, unsigned char* out, int width) const
{
    if (m_depth == 16) {
        // Big-endian samples to little-endian RGBA; grey to all three, no alpha to an opaque one.
        const bool colour = m_colour == 2 || m_colour == 6;
        const std::size_t samples = colour ? 3 : 1;
        for (int x = 0; x < width; ++x, out += 8) {
            for (std::size_t c = 0; c < 3; ++c) {
                const unsigned char* sample = from + 2 * (colour ? c : 0);
                out[2 * c] = sample[1];
                out[2 * c + 1] = sample[0];
            }
            from += 2 * samples;
            if (m_alpha) {
                out[6] = from[1];
                out[7] = from[0];
                from += 2;
            } else {
                out[6] = out[7] = 0xff;
            }
        }
        return;
    }
    switch (m_colour) {
    case 0:
        for (int x = 0; x < width; ++x, from += 1, out += 4)
            out[0] = out[1] = out[2] = from[0], out[3] = 0xff;
        break;
    case 4:
        for (int x = 0; x < width; ++x, from += 2, out += 4)
            out[0] = out[1] = out[2] = from[0], out[3] = from[1];
        break;
    case 3:
        for (int x = 0; x < width; ++x, from += 1, out += 4)
            std::memcpy(out, m_palette.data() + std::size_t { from[0] } * 4, 4);
        break;
    case 2:
        for (int x = 0; x < width; ++x, from += 3, out += 4)
            out[0] = from[2], out[1] = from[1], out[2] = from[0], out[3] = 0xff;
        break;
    default:
        for (int x = 0; x < width; ++x, from += 4, out += 4)
            out[0] = from[2], out[1] = from[1], out[2] = from[0], out[3] = from[3];
        break;
    }
}

bool PngInflater::DecodeRow(unsigned char* out)
{
    if (m_nextRow >= m_height)
        return false;
    if (m_batchNext == m_batchRows && !FillBatch())
        return false;
    unsigned char* row = m_batch.data() + m_batchNext * m_stride;
    const unsigned char* prior = m_batchNext == 0 ? m_prior.data() : row - m_stride;
    if (!Unfilter(row, prior, m_stride))
        return false;
    if (out)
        Convert(row + 1, out, m_width);
    if (++m_batchNext == m_batchRows)
        std::memcpy(m_prior.data(), row, m_stride);
    ++m_nextRow;
    return true;
}

namespace {

// Adam7: where each pass's pixels lie, and how far apart.
constexpr int kColumnStart[] = { 0, 4, 0, 2, 0, 1, 0 };
constexpr int kRowStart[] = { 0, 0, 4, 0, 2, 0, 1 };
constexpr int kColumnStep[] = { 8, 8, 4, 4, 2, 2, 1 };
constexpr int kRowStep[] = { 8, 8, 8, 4, 4, 2, 2 };

int PassWidth(int pass, int width) { return width > kColumnStart[pass] ? (width - kColumnStart[pass] + kColumnStep[pass] - 1) / kColumnStep[pass] : 0; }

} // namespace

bool PngInflater::DecodePassRow(unsigned char* out)
{
    if (m_pass >= kPasses)
        return false;
    const int pass = m_pass;
    const int y = m_passCall;
    const int width = PassWidth(pass, m_width);
    if (width > 0 && y % kRowStep[pass] == kRowStart[pass]) {
        const std::size_t stride = static_cast<std::size_t>(width) * m_pixelBytes + 1;
        if (!InflateInto(m_passRow.data(), stride) || !Unfilter(m_passRow.data(), m_passPrior.data(), stride))
            return false;
        if (out) {
            Convert(m_passRow.data() + 1, m_passPixels.data(), width);
            const std::size_t pixel = m_depth == 16 ? 8 : 4;
            for (int j = 0; j < width; ++j)
                std::memcpy(out + static_cast<std::size_t>(kColumnStart[pass] + j * kColumnStep[pass]) * pixel,
                    m_passPixels.data() + static_cast<std::size_t>(j) * pixel, pixel);
        }
        std::swap(m_passRow, m_passPrior);
    }
    if (++m_passCall == m_height) {
        ++m_pass;
        m_passCall = 0;
        std::fill(m_passPrior.begin(), m_passPrior.end(), 0);
    }
    return true;
}

} // namespace gdiplus
