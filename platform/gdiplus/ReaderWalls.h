#pragma once

namespace gdiplus::reader {

// Walls the picture reader off from everything but reading pictures: no new privileges, and a
// system-call filter that lets through only what opening files, decoding and answering need. Any
// other call fails with EPERM: a decoder that a hostile file took over can read files and answer
// the program, nothing more.
void WallOffReader();

} // namespace gdiplus::reader
