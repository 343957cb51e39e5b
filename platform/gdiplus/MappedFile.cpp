/*
 * Maps a whole regular file read-only and unmaps it with the object. Open sets the pointer and
 * size only once the mapping has succeeded, and closes the descriptor on success and failure
 * alike, as a mapping stays valid without it.
 */
#include "gdiplus/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gdiplus {

MappedFile::~MappedFile()
{
    if (m_data)
        ::munmap(const_cast<unsigned char*>(m_data), m_size);
}

Status MappedFile::Open(const String& path)
{
    // Non-blocking, so that opening a pipe returns at once; what was opened is checked below.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return FileNotFound;
    struct stat status {};
    // An empty file gets its own answer, since mmap refuses a length of zero.
    Status result = Ok;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        result = FileNotFound;
    else if (status.st_size == 0)
        result = UnknownImageFormat;
    else {
        void* mapped = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (mapped == MAP_FAILED)
            result = OutOfMemory;
        else {
            m_data = static_cast<const unsigned char*>(mapped);
            m_size = static_cast<std::size_t>(status.st_size);
        }
    }
    ::close(descriptor);
    return result;
}

} // namespace gdiplus
