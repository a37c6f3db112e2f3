// The rasteriser's entry for memory-image textures.
#pragma once

#include <cstdint>

#include "framework/graphics/value_types.h"

namespace Kit {

class MemoryImage;

// Draws a triangle strip as RasterizeTriangleStripSource does, with a memory image as the texture (or
// null for vertex colours only): the image's transparency flags are brought up to date first (CommitBits); its alpha or transparency makes the
// fillers honour the texel alpha.
void RasterizeTriangleStrip(const Rect& clip, const Color& color, const TriangleVertex* vertices, int32_t count,
                            MemoryImage* texture, void* bits, int32_t pitch, int32_t formatCode, bool filter,
                            bool vertexColors);

}  // namespace Kit
