// Software triangle rasteriser: clips strips of textured or vertex-coloured triangles and fills them
// into locked 32-bit or 16-bit pixel memory through a table of specialised fillers.
#pragma once

#include <array>
#include <cstdint>

#include "framework/graphics/value_types.h"

namespace Kit {

// A filler's vertex: every field is a signed 16.16 fixed-point value. a, r, g, b hold 0..255 × 65536
// (set only with vertex colours); u, v hold texels × 65536 (set only with a texture).
struct RasterVertex {
    int32_t x = 0;
    int32_t y = 0;
    int32_t a = 0;
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t u = 0;
    int32_t v = 0;
};

// A filler's texture: ARGB texels row after row, each row exactly width texels long. A texel index
// at or above the texel count reads as 0 (transparent black).
struct RasterTexture {
    const uint32_t* bits = nullptr;
    int32_t width = 0;
    int32_t texelCount = 0;
};

// The constant colour, 0..255 per channel, in the order alpha, red, green, blue.
struct RasterColor {
    int32_t a = 255;
    int32_t r = 255;
    int32_t g = 255;
    int32_t b = 255;
};

// One filler. It reads the three vertices (in any order; never changed), fills the pixels the
// triangle covers into the destination (first pixel at bits, rows pitch bytes apart) and never
// writes a pixel outside the clip rectangle, even where its fixed-point set-up overflows.
using TriangleRasterizer = void (*)(const RasterVertex* vertices, void* bits, int32_t pitch,
                                    const RasterTexture* texture, const RasterColor* color,
                                    const Rect* clip);

// Index bits of the filler table: the format group in bits 5 and 6, the feature flags below.
enum : uint32_t {
    RASTER_FILTER = 1u << 0,        // bilinear filtering
    RASTER_MODULATE = 1u << 1,      // the constant colour is not opaque white
    RASTER_VERTEXCOLORS = 1u << 2,  // interpolate the vertex colours
    RASTER_TEXELALPHA = 1u << 3,    // honour the texture's alpha (only with a texture)
    RASTER_TEXTURED = 1u << 4,
    RASTER_GROUP_SHIFT = 5,         // 0 = 0x8888, 1 = 0x888, 2 = 0x565, 3 = 0x555
};

// Pixel-format codes of the destination.
enum : int32_t {
    RASTER_FORMAT_ARGB8888 = 0x8888,  // 32-bit, blends with the destination's alpha
    RASTER_FORMAT_RGB888 = 0x888,     // 32-bit, alpha byte written as 0xFF
    RASTER_FORMAT_RGB565 = 0x565,
    RASTER_FORMAT_RGB555 = 0x555,
};

// The 128 fillers, indexed by (format group << 5) | feature flags. The table is constant-initialised,
// so it is complete before any code of the program runs.
extern std::array<TriangleRasterizer, 128> gTriangleRasterizers;

// Writes all 128 entries of the table again (they already hold these values from the start).
void InitTriangleRasterizerTable();

// The format group of a pixel-format code; unknown codes use the 32-bit ARGB group 0.
int32_t RasterFormatGroup(int32_t formatCode);

// A texture given as plain pixels: ARGB words, rows packed (a row is exactly width pixels).
// translucent is true when the texture has alpha or transparency that must be honoured.
struct RasterSource {
    const uint32_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool translucent = false;
};

// Draws the vertices as a triangle strip, triangles (0, 1, 2), (1, 3, 2), (2, 3, 4), ..., each
// clipped to the clip rectangle (its last column and row are never filled), into the destination
// bits (row 0, column 0) with rows pitch bytes apart. u and v run 0..1 across the texture; a colour
// other than opaque white modulates every pixel; vertex colours are used only when asked for.
// texture null draws vertex colours only. Triangles with a non-finite x or y (or u or v with a
// texture) are dropped; a texture without pixels draws nothing.
void RasterizeTriangleStripSource(const Rect& clip, const Color& color, const TriangleVertex* vertices,
                                  int32_t count, const RasterSource* texture, void* bits, int32_t pitch,
                                  int32_t formatCode, bool filter, bool vertexColors);

}  // namespace Kit
