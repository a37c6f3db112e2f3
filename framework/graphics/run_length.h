// Run-length maps of pixel classes: per row, each pixel's byte is the number of pixels from it to
// the end of its run of equal class, counting itself, capped at 255.
#pragma once

#include <cstdint>

namespace Kit {

// Pixel classes of the run-length alpha data.
enum : uint8_t {
    RLCLASS_TRANSPARENT = 0,  // alpha 0
    RLCLASS_OPAQUE = 1,       // alpha 255
    RLCLASS_TRANSLUCENT = 2,  // anything between
};

constexpr uint8_t AlphaClass(uint32_t pixel)
{
    uint32_t a = pixel >> 24;
    return a == 0 ? RLCLASS_TRANSPARENT : a == 255 ? RLCLASS_OPAQUE : RLCLASS_TRANSLUCENT;
}

// Writes the run lengths of a width x height grid of classes (one byte per pixel, rows top to
// bottom) into out, which may be the classes array itself.
void BuildRunLengths(const uint8_t* classes, int32_t width, int32_t height, uint8_t* out);

}  // namespace Kit
