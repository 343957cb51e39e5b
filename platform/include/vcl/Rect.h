/*
 * Integer points and rectangles, compared member by member; a rectangle stores four edges and
 * derives its size from them.
 */
#pragma once

struct TPoint {
    int X { 0 };
    int Y { 0 };
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

constexpr TPoint Point(int x, int y) { return { x, y }; }

struct TRect {
    int Left { 0 };
    int Top { 0 };
    int Right { 0 };
    int Bottom { 0 };

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

/* Takes edges, not a size: Rect(10, 5, 30, 20) is 20 wide and 15 high. */
constexpr TRect Rect(int left, int top, int right, int bottom) { return { left, top, right, bottom }; }
