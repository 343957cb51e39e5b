#pragma once

#include "ReaderProtocol.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace gdiplus {

// How many of a file's first bytes the header checks below look at.
constexpr std::size_t kBmpHeaderBytes = 14 + 124;

// Where the pixel rows of an uncompressed 24-bit BMP lie in its file. Every header field is
// checked against the file's real size before a row is read.
struct BmpLayout {
    std::uint64_t pixelOffset { 0 };
    int width { 0 };
    int rowCount { 0 };
    qsizetype stride { 0 };
    bool bottomUp { true }; // the first row in the file is the picture's last
};

// True when the header (the file's first bytes, up to kBmpHeaderBytes of them) starts such a BMP
// whose rows all lie in a file of fileSize bytes; false for anything else, which the ordinary
// reader then gets to decide on.
bool FindBmpLayout(const unsigned char* header, std::size_t headerSize, std::uint64_t fileSize, BmpLayout& found);

// False for a BMP whose header places its pixels, in part or whole, beyond the end of the file:
// such a file is refused rather than drawn with rows that are not there. True for anything else.
// The header is the file's first bytes, up to kBmpHeaderBytes of them.
bool BmpPixelsFitInFile(const unsigned char* header, std::size_t headerSize, std::uint64_t fileSize);

// Why a file that starts with a BMP's signature is not a picture that can be read: a kind of BMP
// that is not read, named; more pixels than memoryLimit bytes hold; pixels cut short (with how
// many bytes the header promises, where it tells); or a damaged header.
reader::Refusal DiagnoseBmp(const unsigned char* header, std::size_t headerSize, std::uint64_t fileSize, std::uint64_t memoryLimit);

} // namespace gdiplus
