// A pass-through file system whose picture stops answering, or answers slowly, on demand.
//
// Usage: stalling_fs SOURCE MOUNTPOINT CONTROL LOG
//
// Mirrors SOURCE, read-only, at MOUNTPOINT, in the foreground until unmounted. While the file
// CONTROL exists, every call on a file named 503.bmp (its status, opening, reading, closing) waits
// until CONTROL is gone, as a hung network mount does; where CONTROL holds a number, each such call
// waits that many milliseconds instead, as a slow network share does; where the number is followed
// by "cache", what has been read once is answered at once from then on, and once anything of the
// file has been read its status and opening are, as a network file system's caches do. Each call on the picture is
// written to LOG as it arrives.

#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

std::string source;
std::string control;
std::string logPath;
std::mutex mutex;

// What has been read of the picture, in pages, while its file stays as it was.
constexpr off_t kPage = 4096;
std::set<off_t> pagesRead;
off_t cachedSize = -1;
timespec cachedTime {};

std::string Real(const char* path) { return source + path; }

bool IsPicture(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash ? slash + 1 : path, "503.bmp") == 0;
}

struct Control {
    bool present { false };
    long delay { -1 }; // -1: wait while the control file exists
    bool cache { false };
};

Control ReadControl()
{
    Control read;
    std::ifstream file(control);
    if (!file)
        return read;
    read.present = true;
    std::string word;
    if (file >> read.delay)
        read.cache = static_cast<bool>(file >> word) && word == "cache";
    else
        read.delay = -1;
    return read;
}

// Whether the range lies in what was read before, or every page of the file has been read.
bool Cached(const char* path, off_t offset, off_t size)
{
    struct stat status {};
    if (::stat(Real(path).c_str(), &status) != 0)
        return false;
    const std::lock_guard lock(mutex);
    if (status.st_size != cachedSize || status.st_mtim.tv_sec != cachedTime.tv_sec || status.st_mtim.tv_nsec != cachedTime.tv_nsec) {
        pagesRead.clear();
        cachedSize = status.st_size;
        cachedTime = status.st_mtim;
    }
    // The file's status and opening, as an attribute cache keeps them once it was read.
    if (offset < 0)
        return !pagesRead.empty();
    for (off_t page = offset / kPage; page * kPage < std::min(offset + size, cachedSize); ++page)
        if (!pagesRead.contains(page))
            return false;
    return true;
}

void NoteRead(off_t offset, off_t size)
{
    const std::lock_guard lock(mutex);
    for (off_t page = offset / kPage; page * kPage < offset + size; ++page)
        pagesRead.insert(page);
}

// A call on the picture: logged, then held as the control file says. A read names its range; any
// other call, none (offset -1).
void PictureCall(const char* name, const char* path, off_t offset = -1, off_t size = 0)
{
    if (!IsPicture(path))
        return;
    {
        const std::lock_guard lock(mutex);
        if (std::FILE* log = std::fopen(logPath.c_str(), "a")) {
            std::fprintf(log, "%s\n", name);
            std::fclose(log);
        }
    }
    const Control now = ReadControl();
    if (!now.present)
        return;
    if (now.delay >= 0) {
        if (!(now.cache && Cached(path, offset, size)))
            std::this_thread::sleep_for(std::chrono::milliseconds(now.delay));
        return;
    }
    while (ReadControl().present)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

int GetAttributes(const char* path, struct stat* status, fuse_file_info*)
{
    PictureCall("getattr", path);
    return ::lstat(Real(path).c_str(), status) == 0 ? 0 : -errno;
}

int ReadLink(const char* path, char* into, size_t size)
{
    const ssize_t length = ::readlink(Real(path).c_str(), into, size - 1);
    if (length < 0)
        return -errno;
    into[length] = '\0';
    return 0;
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    DIR* folder = ::opendir(Real(path).c_str());
    if (!folder)
        return -errno;
    while (const dirent* entry = ::readdir(folder))
        fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    ::closedir(folder);
    return 0;
}

int Open(const char* path, fuse_file_info* file)
{
    PictureCall("open", path);
    if ((file->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int descriptor = ::open(Real(path).c_str(), O_RDONLY);
    if (descriptor < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(descriptor);
    return 0;
}

int Read(const char* path, char* into, size_t size, off_t offset, fuse_file_info* file)
{
    PictureCall("read", path, offset, static_cast<off_t>(size));
    const ssize_t got = ::pread(static_cast<int>(file->fh), into, size, offset);
    if (got < 0)
        return -errno;
    if (IsPicture(path))
        NoteRead(offset, got);
    return static_cast<int>(got);
}

int Flush(const char* path, fuse_file_info*)
{
    PictureCall("flush", path);
    return 0;
}

int Release(const char*, fuse_file_info* file)
{
    ::close(static_cast<int>(file->fh));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s SOURCE MOUNTPOINT CONTROL LOG\n", argv[0]);
        return 2;
    }
    source = argv[1];
    control = argv[3];
    logPath = argv[4];
    fuse_operations operations {};
    operations.getattr = GetAttributes;
    operations.readlink = ReadLink;
    operations.readdir = ReadFolder;
    operations.open = Open;
    operations.read = Read;
    operations.flush = Flush;
    operations.release = Release;
    char name[] = "stalling_fs";
    char foreground[] = "-f";
    char options[] = "-oro";
    char* fuseArguments[] = { name, foreground, options, argv[2], nullptr };
    return fuse_main(4, fuseArguments, &operations, nullptr);
}
