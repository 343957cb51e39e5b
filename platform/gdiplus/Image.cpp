#include "Diagnostics.h"
#include "gdiplus/GdipApi.h"
#include "Objects.h"
#include "PictureFile.h"
#include "PictureWatch.h"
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
        auto loaded = std::make_unique<GpImage>();
        const Status status = gdiplus::ReadPictureFile(filename, *loaded);
        if (status != Ok)
            return status;
        *image = loaded.release();
        return Ok;
    } catch (const std::bad_alloc&) {
        // No memory for the picture: a picture that cannot be drawn, like any other.
        return OutOfMemory;
    }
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
    *width = static_cast<unsigned>(image->deferredJpegSize.isValid() ? image->deferredJpegSize.width() : image->Picture().width());
    return Ok;
}

Status GdipGetImageHeight(GpImage* image, unsigned* height)
{
    if (!image || !height)
        return InvalidParameter;
    *height = static_cast<unsigned>(image->deferredJpegSize.isValid() ? image->deferredJpegSize.height() : image->Picture().height());
    return Ok;
}

Status GdipGetImageFormatName(GpImage* image, String* format)
{
    if (!image || !format)
        return InvalidParameter;
    *format = image->formatName;
    return Ok;
}
