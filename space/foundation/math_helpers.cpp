// Hash, vector, box, colour, angle and formatting helpers of the game.
#include "space/foundation/math_helpers.h"

#include "space/foundation/base/kit_utils.h"
#include "platform/clock.h"
#include "space/foundation/base/error_report.h"

#include <algorithm>
#include <cmath>

// Implements the vector, box, transform and colour methods and the free helpers of the game: range
// checks that report through ReportError, angle wrapping and quantisation into sectors and steps,
// approach and geometry queries, score formatting, opaque-area cropping and elapsed-time
// measurement. The only state is gPerfFrequency, read once during static initialisation and used
// by GetElapsedMs. The angle helpers build on WrapAngle, whose result in [0, 2π) keeps every
// derived sector index in range.
int64_t gPerfFrequency = Platform::PerformanceFrequency();

float Vector2::Length() const { return std::sqrt(x * x + y * y); }

float Vector2::ManhattanLength() const { return std::fabs(x) + std::fabs(y); }

void Vector2::Normalize()
{
    const float length = Length();
    // Dividing by a zero length would fill both components with NaN, so the zero vector is
    // returned unchanged.
    if (length == 0.0f) {
        return;
    }
    const float inverse = 1.0f / length;
    x *= inverse;
    y *= inverse;
}

Vector2 Vector2::Lerp(const Vector2& from, const Vector2& to, float t)
{
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

bool BBox::Overlaps(const BBox& a, const BBox& b)
{
    auto axis = [](float amin, float amax, float bmin, float bmax) {
        // Trace with a = [0, 2): b = [2, 3] fails all three tests, but b = [-1, 0] passes the
        // second (0 <= 0 and 0 < 2), so a box ending where a begins counts as overlapping.
        return (amin <= bmin && bmin < amax) || (amin <= bmax && bmax < amax) || (bmin < amin && amax <= bmax);
    };
    return axis(a.minX, a.maxX, b.minX, b.maxX) && axis(a.minY, a.maxY, b.minY, b.maxY);
}

bool BBox::Contains(const BBox& box, const Vector2& p)
{
    return box.minX <= p.x && p.x < box.maxX && box.minY <= p.y && p.y < box.maxY;
}

void BBox::Extend(BBox& box, const BBox& other)
{
    box.minX = std::fmin(box.minX, other.minX);
    box.minY = std::fmin(box.minY, other.minY);
    box.maxX = std::fmax(box.maxX, other.maxX);
    box.maxY = std::fmax(box.maxY, other.maxY);
}

void BBox::ExtendByPoint(BBox& box, const Vector2& point)
{
    box.minX = std::fmin(box.minX, point.x);
    box.minY = std::fmin(box.minY, point.y);
    box.maxX = std::fmax(box.maxX, point.x);
    box.maxY = std::fmax(box.maxY, point.y);
}

void Matrix34::TransformPoint(Vector3& v, const Matrix34& m)
{
    float result[3];
    for (int r = 0; r < 3; ++r) {
        // Row r of the matrix dotted with (x, y, z, 1); results go to a temporary so that v is not
        // read after it is partly overwritten.
        result[r] = m.m[r][0] * v.x + m.m[r][1] * v.y + m.m[r][2] * v.z + m.m[r][3];
    }
    v = Vector3(result[0], result[1], result[2]);
}

void SColor::Lerp(const SColor& from, const SColor& to, SColor& out, float t)
{
    auto channel = [t](uint8_t f, uint8_t g) -> uint8_t {
        const float value = (1.0f - t) * static_cast<float>(f) + t * static_cast<float>(g);
        if (value >= 255.0f) {
            return 255;
        }
        // Written as a negated comparison so that a NaN value (from a NaN t) also gives 0;
        // otherwise truncation, e.g. 0 to 255 at t = 0.5 gives 127.5, stored as 127.
        if (!(value > 0.0f)) {
            return 0;
        }
        return static_cast<uint8_t>(value);
    };
    SColor result;
    result.b = channel(from.b, to.b);
    result.g = channel(from.g, to.g);
    result.r = channel(from.r, to.r);
    result.a = channel(from.a, to.a);
    out = result;
}

void CheckVector2(const Vector2& v)
{
    // The checks name the header and lines where the game's original check stood, so reports stay alike.
    const float p[2] = {v.x, v.y};
    for (int i = 0; i < 2; ++i) {
        // A NaN fails this comparison as well as the two checks below, so it raises three reports;
        // an infinity raises two.
        if (!(p[i] > -kMaxVectorComponent && p[i] < kMaxVectorComponent)) {
            ReportError("Failed check at '%s' line %d\r\nCondition: %s", "precompiled", 93,
                        "p[i] > -99999.0f && p[i] < 99999.0f");
        }
        if (!std::isfinite(p[i])) {
            ReportError("Failed check at '%s' line %d\r\nCondition: %s", "precompiled", 94, "_finite(p[i])");
        }
        if (std::isnan(p[i])) {
            ReportError("Failed check at '%s' line %d\r\nCondition: %s", "precompiled", 95, "!_isnan(p[i])");
        }
    }
}

SColor MakeDebugColor(int id)
{
    const uint32_t u = static_cast<uint32_t>(id);
    SColor c((u ^ 0x2328u) + (u ^ 7u) + (u << 16));
    c.a = 255;
    // The sum is taken in int, so it cannot wrap; a dark colour with a channel sum of 100 is
    // inverted to a sum of 665, keeping debug colours light.
    if (c.b + c.g + c.r < 300) {
        c.b = static_cast<uint8_t>(255 - c.b);
        c.g = static_cast<uint8_t>(255 - c.g);
        c.r = static_cast<uint8_t>(255 - c.r);
    }
    return c;
}

float FloatMod(float a, float b) { return std::fmod(a, b); }

float DirectionToPhase(const Vector2& direction)
{
    Vector2 unit = direction;
    if (unit.LengthSq() == 0.0f) {
        unit = Vector2(1.0f, 0.0f);
    }
    // The zero vector was replaced above, so this division never divides by zero.
    unit = unit / unit.Length();
    const float a = std::atan2(unit.y, unit.x);
    // atan2 lies in [-π, π], so adding 2π keeps the value positive before fmod; e.g. (1, 0): 0 +
    // 2π + π/2 wraps to π/2, giving 1 - 0.25 = 0.75.
    const float shifted = a + kTwoPi + kHalfPi;
    const float wrapped = FloatMod(shifted, kTwoPi);
    return 1.0f - wrapped / kTwoPi;
}

float UnitVectorAngle(const Vector2& v)
{
    if (v.y > 1.0f || v.x > 1.0f || v.y < -1.0f || v.x < -1.0f) {
        return 0.0f;
    }
    // asin is only defined on [-1, 1], which the check above guarantees.
    const float a = std::asin(v.y);
    float result;
    // E.g. (-1, 0) gives π - 0 = π; (0.6, -0.8) gives asin(-0.8) ≈ -0.927, plus 2π ≈ 5.356.
    if (v.x <= 0.0f) {
        result = kPi - a;
    } else if (v.y >= 0.0f) {
        result = a;
    } else {
        result = a + kTwoPi;
    }
    // A tiny negative angle rounds to exactly 2π, which is outside the range.
    return result >= kTwoPi ? 0.0f : result;
}

float WrapAngle(float angle)
{
    if (angle >= 0.0f && angle < kTwoPi) {
        return angle;
    }
    // An angle from a broken level (a coordinate of 1/0) has no direction: it counts as 0, so that what is
    // derived from it (a sector, a frame) stays in range.
    if (!std::isfinite(angle)) {
        return 0.0f;
    }
    const float quotient = angle / kTwoPi;
    // floor rather than truncation, so negative angles wrap upward: -1 gives quotient -0.159,
    // turns -1, result ≈ 5.283.
    const float turns = std::floor(quotient);
    const float product = turns * kTwoPi;
    const float result = angle - product;
    // A tiny negative angle rounds to exactly 2π, which is the angle 0; rounding of huge angles may also
    // leave the range.
    if (result >= kTwoPi || result < 0.0f) {
        return 0.0f;
    }
    return result;
}

int NearestSector(float angle, int n)
{
    if (n <= 0) {
        return -1;
    }
    const float w = WrapAngle(angle);
    const float step = kTwoPi / static_cast<float>(n);
    const float d = std::floor(w / step);
    const float up = step * (d + 1.0f);
    const float down = step * d;
    int sector = static_cast<int>(d);
    // Ties go to the lower sector (strict <). E.g. n = 4, angle 1.0: step π/2, d = 0, distances
    // 0.571 up and 1.0 down, so sector 1; an angle just below 2π rounds up to n, which wraps to 0.
    if (std::fabs(up - w) < std::fabs(down - w)) {
        sector += 1;
    }
    return sector >= n ? 0 : sector;
}

int NearestStep(float x, int n)
{
    if (n <= 0) {
        return -1;
    }
    // NaN takes the first step too.
    if (!(x > 0.0f) || n == 1) {
        return 0;
    }
    if (x >= 1.0f) {
        return n - 1;
    }
    // n - 1 intervals cover 0..1, so step 0 and step n - 1 sit at the ends; e.g. n = 3, x = 0.3:
    // step 0.5, d = 0, 0.2 up beats 0.3 down, giving 1.
    const float step = 1.0f / static_cast<float>(n - 1);
    const float d = std::floor(x / step);
    const float up = step * (d + 1.0f);
    const float down = step * d;
    const int index = static_cast<int>(d);
    return std::fabs(up - x) < std::fabs(down - x) ? index + 1 : index;
}

float Approach(float current, float target, float step)
{
    if (std::fabs(target - current) > step) {
        return target > current ? current + step : current - step;
    }
    return target;
}

void ApproachVector2(const Vector2& current, const Vector2& target, Vector2& out, float step)
{
    out = Vector2(Approach(current.x, target.x, step), Approach(current.y, target.y, step));
}

float DistanceSqToSegment(const Vector2& p, const Vector2& a, const Vector2& b)
{
    const Vector2 d = b - a;
    const float h = d.Dot(p - a);
    const float e = d.LengthSq();
    // h outside [0, e] means the projection of p falls beyond an end of the segment; e == 0 also
    // lands here so that the division below never sees zero.
    if (h < 0.0f || h > e || e == 0.0f) {
        return std::fmin((b - p).LengthSq(), (a - p).LengthSq());
    }
    const float t = h / e;
    return (a + d * t - p).LengthSq();
}

void RayCircleIntersection(const Vector2& centre, Vector2& out, const Vector2& dir, const Vector2& origin,
                           float radiusSq)
{
    const Vector2 toCentre = centre - origin;
    const float e = dir.Dot(toCentre);
    const float q = dir.LengthSq();
    // Solves q t² - 2 e t + (|toCentre|² - r²) = 0; disc is a quarter of its discriminant. The
    // smaller root is taken, so with the origin inside the circle t is negative and out lies
    // behind origin.
    const float disc = e * e - (toCentre.LengthSq() - radiusSq) * q;
    if (disc < 0.0f || q == 0.0f) {
        out = origin;
        return;
    }
    const float t = (e - std::sqrt(disc)) / q;
    out = origin + dir * t;
}

void DampedWaveScale(float& out, float v, float a, float b, float t)
{
    const float t3 = t * t * t;
    out = v * std::cos(kTwoPi * a * t3) / std::exp(b * t);
}

std::string FormatThousands(int n)
{
    // The framework groups with commas; scores are grouped with blanks.
    std::string text = Kit::FormatThousands(n < 0 ? 0 : n);
    std::replace(text.begin(), text.end(), ',', ' ');
    return text;
}

void CropOpaqueArea(const uint32_t* pixels, int width, int height, int& x, int& y, int& cropWidth,
                    int& cropHeight)
{
    // Left and top start at the far edge, right and bottom at 1; the first opaque pixel resets
    // right and bottom to 0 so the max calls then take col + 1 and row + 1.
    int left = width;
    int right = 1;
    int top = height;
    int bottom = 1;
    bool any = false;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // The alpha byte is the top byte: 0x09FFFFFF counts as opaque, 0x08FFFFFF does not.
            if ((pixels[static_cast<size_t>(row) * width + col] >> 24) > 8) {
                if (!any) {
                    right = 0;
                    bottom = 0;
                    any = true;
                }
                left = std::min(left, col);
                right = std::max(right, col + 1);
                top = std::min(top, row);
                bottom = std::max(bottom, row + 1);
            }
        }
    }
    cropWidth = right - left;
    cropHeight = bottom - top;
    x = left;
    y = top;
    // Without an opaque pixel the sizes come out as 1 - width and 1 - height; a negative one
    // selects the fallback.
    if (cropWidth < 0 || cropHeight < 0) {
        x = 0;
        y = 0;
        cropWidth = 1;
        cropHeight = 1;
    }
}

int GetElapsedMs(int64_t start)
{
    // A non-positive frequency is replaced by 1 so the division below cannot divide by zero.
    const int64_t frequency = gPerfFrequency > 0 ? gPerfFrequency : 1;
    // Milliseconds truncated toward zero: at 10,000,000 counts per second, 25,000,000 counts give
    // 2500.
    return static_cast<int>((Platform::PerformanceCounter() - start) * 1000 / frequency);
}
