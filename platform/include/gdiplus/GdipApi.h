#pragma once

// The graphics library's flat functions. Each returns a status; a null or failed object or a bad
// count gives a status, never a crash. The calls that make a surface or a picture, and those that
// draw, need an open session and report GdiplusNotInitialized without one.

#include "gdiplus/Matrix.h"
#include "gdiplus/Refusal.h"
#include "gdiplus/Session.h"
#include "gdiplus/Status.h"
#include "gdiplus/Types.h"
#include "rtl/Types.h"
#include "windows/DeviceContext.h"

struct GpGraphics;
struct GpImage;
struct GpPen;

// A drawing surface on the device context of a paint in progress. Page coordinates are its pixels.
Status GdipCreateFromHDC(HDC hdc, GpGraphics** graphics);
Status GdipDeleteGraphics(GpGraphics* graphics);

Status GdipResetWorldTransform(GpGraphics* graphics);
Status GdipTranslateWorldTransform(GpGraphics* graphics, float dx, float dy, MatrixOrder order);
Status GdipScaleWorldTransform(GpGraphics* graphics, float sx, float sy, MatrixOrder order);
Status GdipGetWorldTransform(GpGraphics* graphics, Matrix* matrix);
Status GdipTransformPoints(GpGraphics* graphics, CoordinateSpace destination, CoordinateSpace source,
    TGPPointF* points, int count);

// The picture format is decided by the file's content, not its name. The file is read at the
// image's first use: its first drawing, or a call that tells about it, whose status is then the
// load's.
Status GdipLoadImageFromFile(const String& filename, GpImage** image);
// Reads the image's file now, if it was not read yet: whether the load succeeded.
Status GdipImageForceValidation(GpImage* image);
Status GdipDisposeImage(GpImage* image);
Status GdipGetImageWidth(GpImage* image, unsigned* width);
Status GdipGetImageHeight(GpImage* image, unsigned* height);
// The picture's format as its reader names it: "bmp", "png", "jpeg", "gif", ...
Status GdipGetImageFormatName(GpImage* image, String* format);

// Why the image's file was refused, or the image not drawn, at its last reading or drawing, where
// more can be told than the status: RefusalKind::None where nothing more is known.
Status GdipGetImageRefusal(GpImage* image, ImageRefusal* refusal);

// Draws the whole image stretched into the rectangle, given in world coordinates.
Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, float x, float y, float width, float height);

Status GdipCreatePen1(ARGB color, float width, GpUnit unit, GpPen** pen);
Status GdipSetPenDashStyle(GpPen* pen, DashStyle dashStyle);
Status GdipDeletePen(GpPen* pen);

// Outlines the rectangle, given in world coordinates: a hairline covers columns x and x + width and
// rows y and y + height.
Status GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, float x, float y, float width, float height);
