#pragma once

#include "BmpRows.h"
#include "FileSnapshot.h"
#include "RowSource.h"

#include <memory>
#include <vector>

namespace gdiplus {

// The rows of an uncompressed 24-bit BMP, read from the file only where a drawing asks for them.
class BmpRowSource : public RowSource {
public:
    // Null when the memory for the rows cannot be had.
    static std::unique_ptr<BmpRowSource> Create(std::unique_ptr<FileSnapshot> file, const BmpLayout& layout);

    Status ReadFailure() const override { return m_file->ReadFailure(); }

protected:
    bool ReadRows(const std::vector<Span>& rows, const std::vector<Span>& columns) override;

private:
    BmpRowSource(std::unique_ptr<FileSnapshot> file, const BmpLayout& layout, std::unique_ptr<RowMemory> memory);
    std::unique_ptr<FileSnapshot> m_file;
    BmpLayout m_layout;
};

} // namespace gdiplus
