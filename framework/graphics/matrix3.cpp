// 3 x 3 float matrix: identity, left-multiplied translate, rotate and scale, point mapping.
#include "framework/graphics/matrix3.h"

#include <cmath>

namespace Kit {

Matrix3::Matrix3()
{
    LoadIdentity();
}

// Arguments run row by row, so Matrix3(1, 0, tx, 0, 1, ty, 0, 0, 1) translates by (tx, ty).
Matrix3::Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                 float m21, float m22)
    : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
{
}

void Matrix3::LoadIdentity()
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

Matrix3 Matrix3::Multiply(const Matrix3& a, const Matrix3& b)
{
    // Starts as the identity, and every entry is overwritten below.
    Matrix3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Separate statements so each partial sum is rounded to float on its own.
            float sum = b.m[i][0] * a.m[0][j];
            float term = b.m[i][1] * a.m[1][j];
            sum += term;
            term = b.m[i][2] * a.m[2][j];
            sum += term;
            r.m[i][j] = sum;
        }
    }
    return r;
}

// Example: Scale(2, 2) followed by Translate(5, 0) maps (1, 0) first to (2, 0) and then to (7, 0).
void Matrix3::Translate(float tx, float ty)
{
    *this = Multiply(*this, Matrix3(1, 0, tx, 0, 1, ty, 0, 0, 1));
}

// With angle pi / 2, cos is 0 and sin is 1, so (1, 0) maps to (0, -1).
void Matrix3::Rotate(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *this = Multiply(*this, Matrix3(c, s, 0, -s, c, 0, 0, 0, 1));
}

void Matrix3::Scale(float sx, float sy)
{
    *this = Multiply(*this, Matrix3(sx, 0, 0, 0, sy, 0, 0, 0, 1));
}

void Matrix3::TransformPoint(float x, float y, float& outX, float& outY) const
{
    // The third row is not used, and there is no divide by it.
    outX = m[0][0] * x + m[0][1] * y + m[0][2];
    outY = m[1][0] * x + m[1][1] * y + m[1][2];
}

bool Matrix3::IsFinite() const
{
    for (const auto& row : m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

bool Matrix3::operator==(const Matrix3& o) const
{
    // The comparison is exact, and an entry that is NaN makes a matrix unequal even to itself.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != o.m[i][j])
                return false;
    return true;
}

}  // namespace Kit
