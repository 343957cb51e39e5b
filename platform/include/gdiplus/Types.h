#pragma once

#include <cstdint>

using ULONG_PTR = std::uintptr_t;

// A colour as 0xAARRGGBB.
using ARGB = std::uint32_t;

struct TGPPointF {
    float X { 0.0f };
    float Y { 0.0f };
};

struct TGPRectF {
    float X { 0.0f };
    float Y { 0.0f };
    float Width { 0.0f };
    float Height { 0.0f };
};

constexpr TGPPointF MakePoint(float x, float y) { return TGPPointF { x, y }; }
constexpr TGPRectF MakeRect(float x, float y, float width, float height) { return TGPRectF { x, y, width, height }; }

// Which side a new transformation is multiplied on: prepended ones act on a point first.
enum MatrixOrder : int {
    MatrixOrderPrepend = 0,
    MatrixOrderAppend = 1,
};

enum CoordinateSpace : int {
    CoordinateSpaceWorld = 0,
    CoordinateSpacePage = 1,
    CoordinateSpaceDevice = 2,
};

// Pens are measured in world units, so a transform widens them as it widens what they outline.
enum GpUnit : int {
    UnitWorld = 0,
};

enum DashStyle : int {
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4,
};

constexpr ARGB aclBlack = 0xFF000000;
constexpr ARGB aclWhite = 0xFFFFFFFF;
