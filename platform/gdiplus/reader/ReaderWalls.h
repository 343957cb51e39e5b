#pragma once

namespace gdiplus::reader {

// Walls the picture reader off from everything but reading pictures: no new privileges, and a
// system-call filter that lets through only what opening files to read, decoding and answering
// need. Opening any file for writing, sockets, starting programs and signals to other processes
// fail with EPERM: a decoder that a hostile file took over can read files and answer the program,
// nothing more (and ReadableFolders.h narrows what it can read). False where no filter could be
// installed.
enum class Walls {
    Up,
    // A sanitizer's build, whose own calls no filter here knows: the reader goes on without.
    NotInThisBuild,
    // The filter could not be installed: the reader reads no picture.
    Down,
};
Walls WallOffReader();

// The filter's installing fails, as a kernel or library that refused a rule would make it fail.
void FailFilterForTests();

} // namespace gdiplus::reader
