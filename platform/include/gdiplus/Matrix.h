#pragma once

#include "gdiplus/Types.h"

#include <cmath>

// An affine transform of row vectors in single precision:
//   [x' y' 1] = [x y 1] * | M11 M12 0 |
//                         | M21 M22 0 |
//                         | DX  DY  1 |
struct Matrix {
    float M11 { 1.0f };
    float M12 { 0.0f };
    float M21 { 0.0f };
    float M22 { 1.0f };
    float DX { 0.0f };
    float DY { 0.0f };

    static constexpr Matrix Identity() { return {}; }
    static constexpr Matrix Translation(float dx, float dy) { return { 1.0f, 0.0f, 0.0f, 1.0f, dx, dy }; }
    static constexpr Matrix Scaling(float sx, float sy) { return { sx, 0.0f, 0.0f, sy, 0.0f, 0.0f }; }

    // A * B: the transform that applies A first, then B.
    friend constexpr Matrix operator*(const Matrix& a, const Matrix& b)
    {
        return {
            a.M11 * b.M11 + a.M12 * b.M21,
            a.M11 * b.M12 + a.M12 * b.M22,
            a.M21 * b.M11 + a.M22 * b.M21,
            a.M21 * b.M12 + a.M22 * b.M22,
            a.DX * b.M11 + a.DY * b.M21 + b.DX,
            a.DX * b.M12 + a.DY * b.M22 + b.DY,
        };
    }
    friend constexpr bool operator==(const Matrix&, const Matrix&) = default;

    // A' = B * A: B acts on a point before this transform does.
    constexpr Matrix Prepended(const Matrix& b) const { return b * *this; }
    // A' = A * B: B acts on a point after this transform.
    constexpr Matrix Appended(const Matrix& b) const { return *this * b; }
    constexpr Matrix Combined(const Matrix& b, MatrixOrder order) const
    {
        return order == MatrixOrderAppend ? Appended(b) : Prepended(b);
    }

    constexpr TGPPointF Map(TGPPointF p) const
    {
        return { p.X * M11 + p.Y * M21 + DX, p.X * M12 + p.Y * M22 + DY };
    }

    constexpr float Determinant() const { return M11 * M22 - M12 * M21; }
    constexpr bool IsAxisAligned() const { return M12 == 0.0f && M21 == 0.0f; }

    bool IsFinite() const
    {
        return std::isfinite(M11) && std::isfinite(M12) && std::isfinite(M21) && std::isfinite(M22)
            && std::isfinite(DX) && std::isfinite(DY);
    }

    bool IsInvertible() const
    {
        const float determinant = Determinant();
        return IsFinite() && determinant != 0.0f && std::isfinite(1.0f / determinant);
    }

    // Only meaningful when IsInvertible().
    constexpr Matrix Inverted() const
    {
        const float d = Determinant();
        return {
            M22 / d,
            -M12 / d,
            -M21 / d,
            M11 / d,
            (M21 * DY - M22 * DX) / d,
            (M12 * DX - M11 * DY) / d,
        };
    }
};
