#include "Diagnostics.h"
#include "gdiplus/GdipApi.h"
#include "Objects.h"
#include "PictureWatch.h"
#include "ReaderClient.h"
#include "windows/Invalidate.h"

#include <memory>
#include <new>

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
        gdiplus::reader::Description described = gdiplus::reader::Describe(filename);
        if (described.status != Ok)
            return described.status;
        auto loaded = std::make_unique<GpImage>();
        loaded->picture = described.picture;
        loaded->pixels = described.pixels;
        loaded->size = described.size;
        loaded->memory = std::move(described.memory);
        loaded->formatName = std::move(described.formatName);
        *image = loaded.release();
        return Ok;
    } catch (const std::bad_alloc&) {
        // No memory for the picture: a picture that cannot be drawn, like any other.
        return OutOfMemory;
    }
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
    *width = static_cast<unsigned>(image->size.width());
    return Ok;
}

Status GdipGetImageHeight(GpImage* image, unsigned* height)
{
    if (!image || !height)
        return InvalidParameter;
    *height = static_cast<unsigned>(image->size.height());
    return Ok;
}

Status GdipGetImageFormatName(GpImage* image, String* format)
{
    if (!image || !format)
        return InvalidParameter;
    *format = image->formatName;
    return Ok;
}
