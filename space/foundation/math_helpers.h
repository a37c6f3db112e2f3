// The game's small value types (vectors, box, transform, colour) and its hash, angle, step and formatting
// helpers. Floats are 32-bit; intermediate results are rounded to float after each step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "space/foundation/base/hash.h"

// 2π, π and π/2 as the floats the helpers use.
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;


struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    constexpr Vector2(float ax, float ay) : x(ax), y(ay) {}

    Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(const Vector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    bool operator==(const Vector2& o) const = default;

    float Dot(const Vector2& o) const { return x * o.x + y * o.y; }
    float LengthSq() const { return x * x + y * y; }
    // sqrt(x² + y²).
    float Length() const;
    // |x| + |y|.
    float ManhattanLength() const;
    // Scales to length 1; the zero vector stays zero.
    void Normalize();
    // from + (to - from) * t, per component.
    static Vector2 Lerp(const Vector2& from, const Vector2& to, float t);
};

inline Vector2 operator*(float s, const Vector2& v) { return v * s; }

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    constexpr Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    bool operator==(const Vector3& o) const = default;
};

// Axis-aligned box; the minimum is inside, the maximum outside (Contains).
struct BBox {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;

    BBox() = default;
    constexpr BBox(float ax0, float ay0, float ax1, float ay1) : minX(ax0), minY(ay0), maxX(ax1), maxY(ay1) {}
    bool operator==(const BBox& o) const = default;

    // True when on both axes a's range holds b's minimum or maximum, or b spans all of a. Not symmetric:
    // boxes that only touch overlap when b's maximum equals a's minimum.
    static bool Overlaps(const BBox& a, const BBox& b);
    // min <= p < max on both axes.
    static bool Contains(const BBox& box, const Vector2& point);
    // Grows the box to include the other.
    static void Extend(BBox& box, const BBox& other);
    // Grows the box so that its range holds the point on both axes.
    static void ExtendByPoint(BBox& box, const Vector2& point);
};

// 3x4 affine transform: columns 0 to 2 the linear part, column 3 the translation.
struct Matrix34 {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    // v := m x (x, y, z, 1).
    static void TransformPoint(Vector3& v, const Matrix34& m);
};

// The game's 32-bit colour: bytes blue, green, red, alpha in memory, 0xAARRGGBB read whole.
struct SColor {
    union {
        struct {
            uint8_t b;
            uint8_t g;
            uint8_t r;
            uint8_t a;
        };
        uint32_t Uint;
    };

    constexpr SColor() : Uint(0) {}
    constexpr explicit SColor(uint32_t value) : Uint(value) {}
    bool operator==(const SColor& o) const { return Uint == o.Uint; }

    // Per channel, alpha included: (1 - t) from + t to, clamped to 0..255 and truncated.
    static void Lerp(const SColor& from, const SColor& to, SColor& out, float t);
};

// Every position and velocity of the world lies strictly between -kMaxVectorComponent and kMaxVectorComponent
// (world units, units per tick).
constexpr float kMaxVectorComponent = 99999.0f;
// Reports failed checks when a component is outside ±kMaxVectorComponent, not finite, or NaN.
void CheckVector2(const Vector2& v);
// A distinct light colour per id for debug drawing.
SColor MakeDebugColor(int id);
// The C runtime's fmod as float.
float FloatMod(float a, float b);
// Phase in (0, 1] of a direction: (0, -1) gives 1, (1, 0) 0.75, (0, 1) 0.5, (-1, 0) 0.25. The zero vector
// gives the phase of (1, 0).
float DirectionToPhase(const Vector2& direction);
// Angle in [0, 2π) of a unit vector; components beyond ±1 give 0.
float UnitVectorAngle(const Vector2& v);
// Angle brought into [0, 2π).
float WrapAngle(float angle);
// Index of the sector (of n around the circle) nearest to the angle; -1 when n <= 0.
int NearestSector(float angle, int n);
// Index of the nearest of n steps spread over 0..1; -1 when n <= 0.
int NearestStep(float x, int n);
// Moves current toward target by at most step.
float Approach(float current, float target, float step);
void ApproachVector2(const Vector2& current, const Vector2& target, Vector2& out, float step);
// Squared distance from p to the segment a-b (to the point a when the segment has length 0).
float DistanceSqToSegment(const Vector2& p, const Vector2& a, const Vector2& b);
// First crossing of the line origin + dir t with the circle; out := origin when there is none.
void RayCircleIntersection(const Vector2& centre, Vector2& out, const Vector2& dir, const Vector2& origin,
                           float radiusSq);
// out = v cos(2π a t³) / exp(b t).
void DampedWaveScale(float& out, float v, float a, float b, float t);
// Digits with a blank before every group of three ("1 234 567"); for scores (n >= 0).
std::string FormatThousands(int n);
// The opaque area (alpha above 8) of a 0xAARRGGBB pixel array, rows top to bottom; 0, 0, 1, 1 when there
// is none.
void CropOpaqueArea(const uint32_t* pixels, int width, int height, int& x, int& y, int& cropWidth,
                    int& cropHeight);

// Performance-counter frequency read at start-up (counts per second).
extern int64_t gPerfFrequency;
// Whole milliseconds since a stored performance-counter reading.
int GetElapsedMs(int64_t start);
