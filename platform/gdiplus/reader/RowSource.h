#pragma once

#include "RowMemory.h"
#include "gdiplus/Status.h"

#include <QImage>

#include <memory>
#include <vector>

namespace gdiplus {

// A picture whose rows are read from its file only where its drawing asks for them, into row memory
// in the painter's format, top row first. A source serves one request, and is read once: every row
// that the drawing samples is read from the file by that drawing.
class RowSource {
public:
    virtual ~RowSource();
    RowSource(const RowSource&) = delete;
    RowSource& operator=(const RowSource&) = delete;

    // The whole picture; only the rows read are to be sampled.
    const QImage& Rows() const { return m_memory->Image(); }

    // Reads, once, the rows of the spans (clamped to the picture), of which only the columns given
    // need be right: the others are not sampled. False when the file no longer holds them, was
    // written to since it was opened, or its storage did not answer in time: then what was read is
    // not to be drawn.
    bool Read(const std::vector<Span>& rows, const std::vector<Span>& columns);

    // What a failed Read means, as FileSnapshot::ReadFailure says.
    virtual Status ReadFailure() const = 0;
    // Whether a failed Read found the file damaged (a checksum, data that does not decompress)
    // rather than cut short.
    virtual bool Damaged() const { return false; }

protected:
    explicit RowSource(std::unique_ptr<RowMemory> memory);
    RowMemory& Memory() { return *m_memory; }
    int Height() const { return m_memory->Image().height(); }

    // Reads the rows of the spans; the spans lie in the picture, in order and apart, and so do the
    // columns.
    virtual bool ReadRows(const std::vector<Span>& rows, const std::vector<Span>& columns) = 0;

private:
    std::unique_ptr<RowMemory> m_memory;
};

} // namespace gdiplus
