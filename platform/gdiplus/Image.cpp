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
        loaded->unreadPath = filename;
        loaded->read = false;
        *image = loaded.release();
        return Ok;
    } catch (const std::bad_alloc&) {
        // No memory for the picture: a picture that cannot be drawn, like any other.
        return OutOfMemory;
    }
}

Status gdiplus::ReadImage(GpImage& image, const reader::Drawing* drawing, DrawingRead* drawn)
{
    if (image.read)
        return image.status;
    image.read = true;
    try {
        reader::Description described = reader::Describe(std::exchange(image.unreadPath, String()), drawing);
        image.status = described.status;
        if (described.status != Ok)
            return image.status;
        image.picture = described.picture;
        image.pixels = described.pixels;
        image.size = described.size;
        image.memory = std::move(described.memory);
        image.formatName = std::move(described.formatName);
        if (drawn) {
            drawn->status = described.drawn;
            drawn->decoded = std::move(described.decoded);
            drawn->decodedExtent = described.decodedExtent;
        }
    } catch (const std::bad_alloc&) {
        image.status = OutOfMemory;
    }
    return image.status;
}

Status GdipImageForceValidation(GpImage* image)
{
    if (!image)
        return InvalidParameter;
    return gdiplus::ReadImage(*image);
}

GpImage::~GpImage()
{
    gdiplus::reader::Release(picture);
    gdiplus::MappedPixels::Keep(std::move(memory));
}

const QImage& GpImage::Picture() const
{
    static const QImage none;
    return memory ? memory->Image() : none;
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

Status GdipGetImageFormatName(GpImage* image, String* format)
{
    if (!image || !format)
        return InvalidParameter;
    if (const Status read = gdiplus::ReadImage(*image); read != Ok)
        return read;
    *format = image->formatName;
    return Ok;
}
