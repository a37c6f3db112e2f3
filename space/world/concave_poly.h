// Scanline filler that inverts the bytes of an 8-bit mask inside a concave polygon (even-odd rule).
#pragma once

#include "space/foundation/math_helpers.h"

#include <cstdint>

namespace ConcavePoly {

// Rows one fill scans, and crossings one row may hold before the fill is abandoned.
constexpr int TABLE_HEIGHT = 600;
constexpr int kMaxCrossings = 32;

// Inverts (bitwise NOT) every byte of the mask inside the polygon. The mask is `rows` rows of `pitch` bytes.
// Only the first TABLE_HEIGHT rows of a taller polygon are filled (a failed check says so); a row with more
// than kMaxCrossings crossings leaves the whole mask unchanged.
void FillInvert(const Vector2* points, int count, uint8_t* pixels, int pitch, int rows);

} // namespace ConcavePoly
