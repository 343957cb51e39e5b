#pragma once

#include "FileSnapshot.h"
#include "HeldMemory.h"
#include "RowSource.h"

#include <memory>
#include <vector>

namespace gdiplus {

class PngDecoder;

// The rows of a PNG, decoded from the file as a drawing asks for them: from the top down to the
// last row the drawing samples (an interlaced one: every pass over the whole picture), keeping only
// the rows it samples. Its pixels are those that Qt's own reader gives for the file, in the
// painter's format.
class PngRowSource : public RowSource {
public:
    // Whether the file's first bytes are a PNG signature.
    static bool IsPng(const unsigned char* header, std::size_t size);

    // Takes the file; null with a status when the header is damaged (UnknownImageFormat), the file
    // cannot be read, or the memory for its rows cannot be had (OutOfMemory). size: the picture's,
    // once its header is read.
    static std::unique_ptr<PngRowSource> Create(std::unique_ptr<FileSnapshot>& file, Status& status, QSize& size);

    ~PngRowSource() override;

    // A file that reads but does not decode is no picture after all.
    Status ReadFailure() const override { return m_refused ? UnknownImageFormat : m_file->ReadFailure(); }
    bool Damaged() const override { return m_damaged; }

protected:
    bool ReadRows(const std::vector<Span>& rows, const std::vector<Span>& columns) override;

private:
    bool DecodeRow(unsigned char* row);
    bool SkipRow(unsigned char* scratch);
    // False once the drawing's processor budget is spent: the picture is not drawn.
    bool WithinBudget();
    // Notes a file cut short or damaged where the decoder could not go on.
    bool Decoded(bool decoded);
    bool ReadPasses(const std::vector<Span>& rows);
    // Puts a decoded row in the painter's format in its place.
    bool Convert(const unsigned char* decoded, int row);

    PngRowSource(std::unique_ptr<FileSnapshot> file, std::unique_ptr<PngDecoder> decoder, std::unique_ptr<RowMemory> memory);

    std::unique_ptr<FileSnapshot> m_file;
    std::unique_ptr<PngDecoder> m_decoder;
    bool m_refused { false };
    bool m_damaged { false };
};

} // namespace gdiplus
