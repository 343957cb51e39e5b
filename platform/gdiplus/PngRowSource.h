#pragma once

#include "FileSnapshot.h"
#include "HeldMemory.h"
#include "RowSource.h"

#include <memory>
#include <vector>

namespace gdiplus {

class PngDecoder;

// The rows of a PNG, decoded from the file as a drawing asks for them: from the top down to the
// last row the drawing samples, keeping only the rows it samples. Its pixels are those that Qt's
// own reader gives for the file, in the painter's format.
class PngRowSource : public RowSource {
public:
    // Whether the file's first bytes are a PNG signature.
    static bool IsPng(const unsigned char* header, std::size_t size);

    // Takes the file, or leaves it and gives null when its rows cannot be decoded one by one (an
    // interlaced picture): then Qt's reader is to decode it whole. Null with a status when the
    // header is damaged (UnknownImageFormat), the file cannot be read, or the memory for its rows
    // cannot be had (OutOfMemory).
    static std::unique_ptr<PngRowSource> Create(std::unique_ptr<FileSnapshot>& file, Status& status);

    ~PngRowSource() override;

    // A file that reads but does not decode is no picture after all.
    Status ReadFailure() const override { return m_damaged ? UnknownImageFormat : m_file->ReadFailure(); }

protected:
    bool ReadRows(const std::vector<Span>& rows, const std::vector<Span>& columns) override;

private:
    bool DecodeRow(unsigned char* row);

    PngRowSource(std::unique_ptr<FileSnapshot> file, std::unique_ptr<PngDecoder> decoder, std::unique_ptr<RowMemory> memory);

    std::unique_ptr<FileSnapshot> m_file;
    std::unique_ptr<PngDecoder> m_decoder;
    std::vector<bool> m_read;
    bool m_damaged { false };
};

} // namespace gdiplus
