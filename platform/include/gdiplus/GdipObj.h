#pragma once

// Wrapper objects over the flat functions. Each owns its native object, releases it when it is
// destroyed, and remembers the last failure of its calls.

#include "gdiplus/GdipApi.h"

class TGPImage;
class TGPPen;

class TGPBase {
public:
    TGPBase() = default;
    TGPBase(const TGPBase&) = delete;
    TGPBase& operator=(const TGPBase&) = delete;

    // The last failure since the previous call of this function, or Ok.
    Status GetLastStatus();

protected:
    Status SetStatus(Status status);

private:
    Status m_lastResult { Ok };
};

class TGPGraphics : public TGPBase {
public:
    explicit TGPGraphics(HDC hdc);
    ~TGPGraphics();

    Status ResetTransform();
    Status TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrderPrepend);
    Status GetTransform(Matrix* matrix);
    Status TransformPoints(CoordinateSpace destination, CoordinateSpace source, TGPPointF* points, int count);

    Status DrawImage(TGPImage* image, const TGPRectF& rect);
    Status DrawRectangle(TGPPen* pen, float x, float y, float width, float height);

private:
    GpGraphics* m_nativeGraphics { nullptr };
};

class TGPImage : public TGPBase {
public:
    // Loads the picture without embedded colour management: the drawing applies none.
    explicit TGPImage(const String& filename);
    ~TGPImage();

    // Whether loading the picture failed, as its file tells when it is first read (at the first
    // drawing, or here). A failed image has no native image: drawing it fails at once.
    Status GetLastStatus();

    unsigned GetWidth();
    unsigned GetHeight();
    String GetFormatName();
    // Why the picture was refused or not drawn, where more is known than the status; kept when a
    // failed load lets its native image go.
    ImageRefusal GetRefusal();

private:
    friend class TGPGraphics;
    GpImage* m_nativeImage { nullptr };
    ImageRefusal m_refusal;
};

class TGPPen : public TGPBase {
public:
    explicit TGPPen(ARGB color, float width = 1.0f);
    ~TGPPen();

    Status SetDashStyle(DashStyle dashStyle);

private:
    friend class TGPGraphics;
    GpPen* m_nativePen { nullptr };
};
