/*
 * Loading only records the path and hands back an unread object. The first query of size or
 * format, a forced validation or a draw asks the reader for a description, which Found stores in
 * the image. Later queries answer from those stored fields, while every draw asks the reader
 * again. Each description also resets which files the window being painted follows.
 */
#include "Diagnostics.h"
#include "gdiplus/GdipApi.h"
#include "Objects.h"
#include "PictureWatch.h"
#include "ReaderClient.h"
#include "windows/Invalidate.h"

#include <memory>
#include <new>
#include <utility>

Status GdipLoadImageFromFile(const String& filename, GpImage** image)
{
    if (!image)
        return InvalidParameter;
    *image = nullptr;
    if (!gdiplus::SessionIsOpen())
        return GdiplusNotInitialized;

    try {
        // Whatever becomes of the file, the window that shows it follows.
        gdiplus::FollowPicture(filename, WindowBeingPainted());
        auto loaded = std::make_unique<GpImage>();
        loaded->path = filename;
        // The file is not read here, so a missing file still loads with Ok; its error comes from
        // the first call that needs the contents.
        loaded->read = false;
        *image = loaded.release();
        return Ok;
    } catch (const std::bad_alloc&) {
        // No memory for the picture: a picture that cannot be drawn, like any other.
        return OutOfMemory;
    }
}

namespace {

// The window follows what a linked picture leads to, and every link on the way, as it follows the
// picture; nothing it followed before.
void FollowTarget(const GpImage& image, const gdiplus::reader::Description& described)
{
    std::vector<String> followed { image.path };
    if (!described.target.empty())
        followed.push_back(described.target);
    followed.insert(followed.end(), described.links.begin(), described.links.end());
    gdiplus::FollowOnly(followed, WindowBeingPainted());
}

// FollowTarget goes first because building its list can throw: the image then still counts as
// unread.
void Found(GpImage& image, const gdiplus::reader::Description& described)
{
    FollowTarget(image, described);
    image.read = true;
    image.status = described.status;
    image.size = described.size;
    image.formatName = described.formatName;
    image.refusal = described.refusal;
}

} // namespace

// Asks the reader at most once per image. A failure is kept like a success, so later calls return
// the same status.
Status gdiplus::ReadImage(GpImage& image)
{
    if (image.read)
        return image.status;
    try {
        Found(image, reader::Describe(image.path));
    } catch (const std::bad_alloc&) {
        image.read = true;
        image.status = OutOfMemory;
    }
    return image.status;
}

// Only the first description sets the status, size and format. A later draw changes just the
// followed files and, when it succeeds, the refusal, so a size already reported stays the same
// even if the file changes. Running out of memory is left to the caller.
gdiplus::reader::Description gdiplus::DrawnImage(GpImage& image, const reader::Drawing& drawing)
{
    reader::Description described = reader::Describe(image.path, &drawing);
    if (!image.read)
        Found(image, described);
    else
        FollowTarget(image, described);
    if (described.status == Ok)
        image.refusal = described.refusal;
    return described;
}

Status GdipImageForceValidation(GpImage* image)
{
    if (!image)
        return InvalidParameter;
    return gdiplus::ReadImage(*image);
}

Status GdipDisposeImage(GpImage* image)
{
    if (!image)
        return InvalidParameter;
    delete image;
    return Ok;
}

Status GdipGetImageWidth(GpImage* image, unsigned* width)
{
    if (!image || !width)
        return InvalidParameter;
    if (const Status read = gdiplus::ReadImage(*image); read != Ok)
        return read;
    *width = static_cast<unsigned>(image->size.width());
    return Ok;
}

Status GdipGetImageHeight(GpImage* image, unsigned* height)
{
    if (!image || !height)
        return InvalidParameter;
    if (const Status read = gdiplus::ReadImage(*image); read != Ok)
        return read;
    *height = static_cast<unsigned>(image->size.height());
    return Ok;
}

// Unlike the other getters this one starts no reading: before the first read it gives the value
// the image was created with.
Status GdipGetImageRefusal(GpImage* image, ImageRefusal* refusal)
{
    if (!image || !refusal)
        return InvalidParameter;
    *refusal = image->refusal;
    return Ok;
}

Status GdipGetImageFormatName(GpImage* image, String* format)
{
    if (!image || !format)
        return InvalidParameter;
    if (const Status read = gdiplus::ReadImage(*image); read != Ok)
        return read;
    *format = image->formatName;
    return Ok;
}
