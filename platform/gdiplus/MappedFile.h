#pragma once

#include "gdiplus/Status.h"
#include "rtl/Types.h"

#include <cstddef>

namespace gdiplus {

// A regular file mapped read-only into memory for as long as the object lives. Opening never
// blocks: a pipe, a device or a folder in the file's place is refused before anything is read.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    Status Open(const String& path);

    const unsigned char* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    const unsigned char* m_data { nullptr };
    std::size_t m_size { 0 };
};

} // namespace gdiplus
