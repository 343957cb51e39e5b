// libjpeg reports errors by a jump out of its calls: the jump lands in Decode, whose frame and the
// decoder's own hold nothing that needs destroying.

#include "JpegRows.h"

#include "DecodeBudget.h"
#include "MemoryLimit.h"
#include "ReaderCounters.h"
#include "SnapshotDevice.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace gdiplus {

namespace {

constexpr std::size_t kInputBytes = 64 * 1024;

struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf failed;
    // The scan data ran out before a block it had begun: what is missing was filled with zeros.
    bool dataMissing;
};

[[noreturn]] void Fail(j_common_ptr decoder)
{
    std::longjmp(reinterpret_cast<Errors*>(decoder->err)->failed, 1);
}

// Warnings (a damaged segment the decoder gets past) are the decoder's business, but for the one
// that says scan data was missing.
void Quiet(j_common_ptr) { }

void NoteWarning(j_common_ptr decoder, int level)
{
    if (level < 0 && decoder->err->msg_code == JWRN_HIT_MARKER)
        reinterpret_cast<Errors*>(decoder->err)->dataMissing = true;
}

// The file, read through the snapshot's device, which watches for the JPEG's end as it reads.
struct Input {
    jpeg_source_mgr manager;
    SnapshotDevice* device;
    std::vector<JOCTET>* bytes;
    bool ranOut;
};

Input& InputOf(j_decompress_ptr decoder) { return *reinterpret_cast<Input*>(decoder->src); }

void StartInput(j_decompress_ptr) { }

boolean FillInput(j_decompress_ptr decoder)
{
    Input& input = InputOf(decoder);
    // Nothing may be thrown through the decoder's own calls: no memory for the device's block is
    // an end of what can be read, and the missing end tells.
    qint64 got = -1;
    try {
        got = input.device->read(reinterpret_cast<char*>(input.bytes->data()), static_cast<qint64>(input.bytes->size()));
    } catch (const std::bad_alloc&) {
    }
    if (got <= 0) {
        // What is missing reads as an end of image; the end seen by the device tells the truth.
        static const JOCTET end[] = { 0xFF, JPEG_EOI };
        input.ranOut = true;
        input.manager.next_input_byte = end;
        input.manager.bytes_in_buffer = sizeof end;
        return TRUE;
    }
    input.manager.next_input_byte = input.bytes->data();
    input.manager.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

void SkipInput(j_decompress_ptr decoder, long count)
{
    Input& input = InputOf(decoder);
    while (count > 0) {
        if (input.manager.bytes_in_buffer == 0)
            FillInput(decoder);
        const std::size_t skipped = std::min(static_cast<std::size_t>(count), input.manager.bytes_in_buffer);
        input.manager.next_input_byte += skipped;
        input.manager.bytes_in_buffer -= skipped;
        count -= static_cast<long>(skipped);
        if (input.ranOut)
            return;
    }
}

void EndInput(j_decompress_ptr) { }

// The scale of eighths at which the picture still covers size each way.
int EighthsFor(const QSize& full, const QSize& size)
{
    if (size.isEmpty() || size.width() >= full.width() || size.height() >= full.height())
        return 8;
    for (int eighths = 1; eighths < 8; ++eighths)
        if ((full.width() * eighths + 7) / 8 >= size.width() && (full.height() * eighths + 7) / 8 >= size.height())
            return eighths;
    return 8;
}

enum class Outcome { Decoded, Failed };

// A decoder of the file through the device, within the memory pictures may use.
void Prepare(jpeg_decompress_struct& decoder, Input& input, SnapshotDevice& device, std::vector<JOCTET>& bytes)
{
    jpeg_create_decompress(&decoder);
    decoder.mem->max_memory_to_use = static_cast<long>(std::min<std::uint64_t>(DecodedPictureLimit(), 1UL << 62));
    input.manager.init_source = StartInput;
    input.manager.fill_input_buffer = FillInput;
    input.manager.skip_input_data = SkipInput;
    input.manager.resync_to_restart = jpeg_resync_to_restart;
    input.manager.term_source = EndInput;
    input.device = &device;
    input.bytes = &bytes;
    decoder.src = &input.manager;
}

// CMYK as Qt's reader converts it, stored inverted as image editors write it (the Adobe marker):
// each colour times black.
void CmykToBgrx(JSAMPLE* row, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, row += 4) {
        const unsigned c = row[0], m = row[1], y = row[2], k = row[3];
        row[0] = static_cast<JSAMPLE>(k * y / 255);
        row[1] = static_cast<JSAMPLE>(k * m / 255);
        row[2] = static_cast<JSAMPLE>(k * c / 255);
        row[3] = 0xFF;
    }
}

// The rows [0, end) are decoded, those marked in keep into memory, the others into scratch.
struct Decoding {
    const QSize* size;
    std::unique_ptr<RowMemory>* memory;
    std::vector<bool>* keep;
    std::vector<JSAMPLE>* scratch;
    int end;
    QSizeF* extent;
};

Outcome Decode(jpeg_decompress_struct& decoder, Errors& errors, Decoding& decoding, const std::function<bool(const QSize&)>& prepare)
{
    if (setjmp(errors.failed)) {
        jpeg_abort_decompress(&decoder);
        return Outcome::Failed;
    }
    jpeg_read_header(&decoder, TRUE);
    // Four channels to a pixel either way, so a CMYK row is decoded in place and converted there.
    const bool cmyk = decoder.jpeg_color_space == JCS_CMYK || decoder.jpeg_color_space == JCS_YCCK;
    const QSize full(static_cast<int>(decoder.image_width), static_cast<int>(decoder.image_height));
    // Colours sampled at a quarter of the columns or rows keep one sample for every four pixels
    // decoded: at twice the scale, so that the colours drawn are not coarser than the drawing.
    const int eighths = EighthsFor(full, *decoding.size);
    const bool quarterColours = decoder.max_h_samp_factor >= 4 || decoder.max_v_samp_factor >= 4;
    decoder.scale_num = static_cast<unsigned>(quarterColours ? std::min(8, eighths * 2) : eighths);
    decoder.scale_denom = 8;
    decoder.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_calc_output_dimensions(&decoder);
    *decoding.extent = QSizeF(full.width() * (decoder.scale_num / 8.0), full.height() * (decoder.scale_num / 8.0));
    if (!prepare(QSize(static_cast<int>(decoder.output_width), static_cast<int>(decoder.output_height)))) {
        jpeg_abort_decompress(&decoder);
        return Outcome::Failed;
    }
    if (decoding.end == 0) {
        jpeg_abort_decompress(&decoder);
        return Outcome::Decoded;
    }
    jpeg_start_decompress(&decoder);
    RowMemory& memory = **decoding.memory;
    while (static_cast<int>(decoder.output_scanline) < decoding.end) {
        const int row = static_cast<int>(decoder.output_scanline);
        JSAMPROW into = (*decoding.keep)[static_cast<std::size_t>(row)] ? reinterpret_cast<JSAMPROW>(memory.Row(row)) : decoding.scratch->data();
        jpeg_read_scanlines(&decoder, &into, 1);
        if (cmyk)
            CmykToBgrx(into, decoder.output_width);
        if (DecodeBudget::Spent()) {
            jpeg_abort_decompress(&decoder);
            return Outcome::Failed;
        }
    }
    if (decoding.end == static_cast<int>(decoder.output_height))
        jpeg_finish_decompress(&decoder);
    else
        jpeg_abort_decompress(&decoder);
    return Outcome::Decoded;
}

// Every scan decoded through, at the smallest scale, for whether each ended with its data whole;
// and of a progressive picture, whether every coefficient of every component had its last
// refinement.
bool ScansComplete(jpeg_decompress_struct& decoder, Errors& errors, std::vector<JSAMPLE>& scratch)
{
    if (setjmp(errors.failed)) {
        jpeg_abort_decompress(&decoder);
        return false;
    }
    jpeg_read_header(&decoder, TRUE);
    decoder.scale_num = 1;
    decoder.scale_denom = 8;
    decoder.buffered_image = FALSE;
    jpeg_start_decompress(&decoder);
    scratch.resize(static_cast<std::size_t>(decoder.output_width) * static_cast<std::size_t>(decoder.output_components));
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW into = scratch.data();
        jpeg_read_scanlines(&decoder, &into, 1);
        if (DecodeBudget::Spent()) {
            jpeg_abort_decompress(&decoder);
            return false;
        }
    }
    bool complete = !errors.dataMissing;
    if (decoder.progressive_mode && decoder.coef_bits)
        for (int component = 0; component < decoder.num_components; ++component)
            for (int coefficient = 0; coefficient < DCTSIZE2; ++coefficient)
                complete = complete && decoder.coef_bits[component][coefficient] == 0;
    jpeg_abort_decompress(&decoder);
    return complete;
}

} // namespace

bool JpegScansComplete(FileSnapshot& file)
{
    SnapshotDevice device(file);
    std::vector<JOCTET> bytes(kInputBytes);
    std::vector<JSAMPLE> scratch;
    jpeg_decompress_struct decoder {};
    Errors errors {};
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Fail;
    errors.manager.output_message = Quiet;
    errors.manager.emit_message = NoteWarning;
    Input input {};
    Prepare(decoder, input, device, bytes);
    bool complete = false;
    try {
        complete = ScansComplete(decoder, errors, scratch);
    } catch (const std::bad_alloc&) {
    }
    jpeg_destroy_decompress(&decoder);
    return complete && !device.Failed() && file.Unchanged();
}

std::unique_ptr<RowMemory> DecodeJpegRows(FileSnapshot& file, const QSize& size, const StretchPlace& place, Status& status,
    QSizeF& extent)
{
    status = UnknownImageFormat;
    SnapshotDevice device(file);
    device.LookForJpegEnd();
    std::vector<JOCTET> bytes(kInputBytes);
    std::unique_ptr<RowMemory> memory;
    std::vector<bool> keep;
    std::vector<JSAMPLE> scratch;
    Decoding decoding { &size, &memory, &keep, &scratch, 0, &extent };
    // Once the size decoded is known: the memory, and which rows of it the drawing samples.
    const std::function<bool(const QSize&)> prepare = [&](const QSize& decoded) {
        try {
            if (std::uint64_t(decoded.width()) * std::uint64_t(decoded.height()) * 4 > DecodedPictureLimit()) {
                status = OutOfMemory;
                return false;
            }
            memory = RowMemory::TakeFor(file.Version(), decoded.width(), decoded.height(), QImage::Format_RGB32);
            if (!memory) {
                status = OutOfMemory;
                return false;
            }
            keep.assign(static_cast<std::size_t>(decoded.height()), false);
            const StretchPlan plan = PlanStretch(place, extent);
            const std::vector<Span> rows = plan.source.isEmpty() ? std::vector<Span> {} : SampledRows(plan, place);
            for (const Span& span : rows)
                for (int row = span.first; row < span.end; ++row)
                    keep[static_cast<std::size_t>(row)] = true;
            memory->HoldOnly(rows);
            scratch.resize(static_cast<std::size_t>(decoded.width()) * 4);
            decoding.end = rows.empty() ? 0 : rows.back().end;
            return true;
        } catch (const std::bad_alloc&) {
            status = OutOfMemory;
            return false;
        }
    };

    jpeg_decompress_struct decoder {};
    Errors errors {};
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Fail;
    errors.manager.output_message = Quiet;
    Input input {};
    Prepare(decoder, input, device, bytes);
    const Outcome outcome = Decode(decoder, errors, decoding, prepare);
    jpeg_destroy_decompress(&decoder);

    if (outcome == Outcome::Failed)
        return nullptr;
    counters::jpegPixelsDecoded += static_cast<long long>(memory->Image().width()) * decoding.end;
    // The rest of the file is read for its end marker, not decoded.
    while (!device.Failed() && device.read(reinterpret_cast<char*>(bytes.data()), static_cast<qint64>(bytes.size())) > 0) { }
    if (device.Failed() || !file.Unchanged()) {
        status = file.ReadFailure();
        return nullptr;
    }
    if (!device.SawJpegEnd() && !JpegScansComplete(file))
        return nullptr;
    status = Ok;
    return memory;
}

} // namespace gdiplus
