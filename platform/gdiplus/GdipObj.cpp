/*
 * Wraps the flat Gdip calls in objects that own their native handle: the constructor creates it,
 * the destructor frees it. Constructors cannot return a status, so results go through SetStatus,
 * which keeps a failure in m_lastResult until GetLastStatus hands it out.
 */
#include "gdiplus/GdipObj.h"

// Reading the status clears it: a failure is told once, and the next call gives Ok unless
// something failed in between.
Status TGPBase::GetLastStatus()
{
    const Status status = m_lastResult;
    m_lastResult = Ok;
    return status;
}

Status TGPBase::SetStatus(Status status)
{
    // A success does not wipe an earlier failure: after a failed DrawImage and a good
    // DrawRectangle, GetLastStatus still tells of the first. A later failure replaces it.
    if (status != Ok)
        m_lastResult = status;
    return status;
}

TGPGraphics::TGPGraphics(HDC hdc)
{
    SetStatus(GdipCreateFromHDC(hdc, &m_nativeGraphics));
}

TGPGraphics::~TGPGraphics()
{
    // GdipCreateFromHDC leaves null here when it fails, so there may be nothing to delete.
    if (m_nativeGraphics)
        GdipDeleteGraphics(m_nativeGraphics);
}

Status TGPGraphics::ResetTransform()
{
    return SetStatus(GdipResetWorldTransform(m_nativeGraphics));
}

Status TGPGraphics::TranslateTransform(float dx, float dy, MatrixOrder order)
{
    return SetStatus(GdipTranslateWorldTransform(m_nativeGraphics, dx, dy, order));
}

Status TGPGraphics::ScaleTransform(float sx, float sy, MatrixOrder order)
{
    return SetStatus(GdipScaleWorldTransform(m_nativeGraphics, sx, sy, order));
}

Status TGPGraphics::GetTransform(Matrix* matrix)
{
    return SetStatus(GdipGetWorldTransform(m_nativeGraphics, matrix));
}

Status TGPGraphics::TransformPoints(CoordinateSpace destination, CoordinateSpace source, TGPPointF* points, int count)
{
    return SetStatus(GdipTransformPoints(m_nativeGraphics, destination, source, points, count));
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPRectF& rect)
{
    // A missing image is passed on as null, which the drawing call answers with InvalidParameter.
    return SetStatus(GdipDrawImageRect(m_nativeGraphics, image ? image->m_nativeImage : nullptr, rect.X, rect.Y, rect.Width, rect.Height));
}

Status TGPGraphics::DrawRectangle(TGPPen* pen, float x, float y, float width, float height)
{
    return SetStatus(GdipDrawRectangle(m_nativeGraphics, pen ? pen->m_nativePen : nullptr, x, y, width, height));
}

TGPImage::TGPImage(const String& filename)
{
    SetStatus(GdipLoadImageFromFile(filename, &m_nativeImage));
}

TGPImage::~TGPImage()
{
    if (m_nativeImage)
        GdipDisposeImage(m_nativeImage);
}

Status TGPImage::GetLastStatus()
{
    // Asking for the status forces the picture to be validated. The refusal must be copied out
    // before the native image is disposed of, since GetRefusal can then only answer from the copy;
    // the pointer is cleared so that the destructor does not dispose of it twice.
    if (m_nativeImage && SetStatus(GdipImageForceValidation(m_nativeImage)) != Ok) {
        GdipGetImageRefusal(m_nativeImage, &m_refusal);
        GdipDisposeImage(m_nativeImage);
        m_nativeImage = nullptr;
    }
    return TGPBase::GetLastStatus();
}

ImageRefusal TGPImage::GetRefusal()
{
    if (m_nativeImage)
        GdipGetImageRefusal(m_nativeImage, &m_refusal);
    return m_refusal;
}

String TGPImage::GetFormatName()
{
    String format;
    SetStatus(GdipGetImageFormatName(m_nativeImage, &format));
    return format;
}

unsigned TGPImage::GetWidth()
{
    unsigned width = 0;
    // The return value is the width itself, so a failure shows only through GetLastStatus.
    SetStatus(GdipGetImageWidth(m_nativeImage, &width));
    return width;
}

unsigned TGPImage::GetHeight()
{
    unsigned height = 0;
    SetStatus(GdipGetImageHeight(m_nativeImage, &height));
    return height;
}

TGPPen::TGPPen(ARGB color, float width)
{
    // The width is in world units: a pen 2 wide under a world scaled by 0.5 both ways is drawn as
    // 2 * sqrt(0.25) = 1 pixel.
    SetStatus(GdipCreatePen1(color, width, UnitWorld, &m_nativePen));
}

TGPPen::~TGPPen()
{
    if (m_nativePen)
        GdipDeletePen(m_nativePen);
}

Status TGPPen::SetDashStyle(DashStyle dashStyle)
{
    return SetStatus(GdipSetPenDashStyle(m_nativePen, dashStyle));
}
