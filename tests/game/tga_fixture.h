// Small uncompressed 32-bit TGA files for the game tests: transparent, with one opaque rectangle.
#pragma once

#include <cstdint>
#include <string>

namespace GameTest {

// A width x height image, bottom-up rows of blue, green, red, alpha; the pixels of the rectangle
// (ox, oy, ow, oh), counted from the top left, are opaque, the rest fully transparent.
inline std::string Tga(int width, int height, int ox = 0, int oy = 0, int ow = -1, int oh = -1)
{
    if (ow < 0)
        ow = width;
    if (oh < 0)
        oh = height;
    std::string out(18, '\0');
    out[2] = 2;  // uncompressed true-colour
    out[12] = char(width & 0xFF);
    out[13] = char(width >> 8);
    out[14] = char(height & 0xFF);
    out[15] = char(height >> 8);
    out[16] = 32;
    out[17] = 8;  // 8 alpha bits, rows bottom-up
    for (int row = height - 1; row >= 0; --row)
        for (int x = 0; x < width; ++x) {
            const bool opaque = x >= ox && x < ox + ow && row >= oy && row < oy + oh;
            out += std::string{char(0x40), char(0x80), char(0xC0), char(opaque ? 0xFF : 0)};
        }
    return out;
}

}  // namespace GameTest
