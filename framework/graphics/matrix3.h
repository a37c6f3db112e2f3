// The framework's 3 x 3 float matrix for transformed image drawing.
#pragma once

namespace Kit {

// Nine floats in rows: m[0] = m00 m01 m02, m[1] = m10 m11 m12, m[2] = m20 m21 m22. A point (x, y)
// maps to (m00 x + m01 y + m02, m10 x + m11 y + m12); the third row is carried along only.
class Matrix3 {
public:
    float m[3][3];

    // The identity matrix.
    Matrix3();
    Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
            float m22);

    void LoadIdentity();

    // b x a: element (i, j) = b(i,0) a(0,j) + b(i,1) a(1,j) + b(i,2) a(2,j), each partial sum
    // rounded to single precision. Applying the result to a point applies a first, then b.
    static Matrix3 Multiply(const Matrix3& a, const Matrix3& b);

    // Each of these multiplies from the left (this = T x this), so a chain of calls applies the
    // transforms to points in call order.
    void Translate(float tx, float ty);
    void Rotate(float angle);  // radians; rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1)
    void Scale(float sx, float sy);

    // Maps a point through the first two rows.
    void TransformPoint(float x, float y, float& outX, float& outY) const;

    // True when all nine entries are finite numbers.
    bool IsFinite() const;

    bool operator==(const Matrix3& o) const;
};

}  // namespace Kit
