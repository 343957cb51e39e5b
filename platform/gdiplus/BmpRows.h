#pragma once

#include <QImage>

#include <cstddef>

namespace gdiplus {

// The pixel rows of an uncompressed 24-bit BMP, seen in place inside the file's bytes, without a
// copy. Every header field is checked against the file's real size before a pixel is touched.
struct BmpRows {
    QImage rows;            // in the file's row order, pointing into the bytes
    bool bottomUp { true }; // the first row in the file is the picture's last
};

// True when the bytes are such a BMP; false for anything else, which the ordinary reader then
// gets to decide on.
bool FindBmpRows(const unsigned char* bytes, std::size_t size, BmpRows& found);

// False for a BMP whose header places its pixels, in part or whole, beyond the end of the file:
// such a file is refused rather than drawn with rows that are not there. True for anything else.
bool BmpPixelsFitInFile(const unsigned char* bytes, std::size_t size);

// A copy of part of such rows (given in picture coordinates, top row first) as an upright image in
// the painter's own format.
QImage UprightPart(const QImage& rows, bool bottomUp, const QRect& part);

} // namespace gdiplus
