// The palette builder: an exact colour table of at most 256 ARGB values and one index per pixel.
#pragma once

#include <cstdint>

namespace Kit {

// Builds the colour table (256 words, filled in order of first appearance; unused entries are 0)
// and the index array (width * height bytes) of the pixels. Returns false as soon as a 257th
// distinct value is met; the outputs are then incomplete. No pixels succeed with an empty table.
bool BuildPalette(const uint32_t* pixels, uint8_t* indices, int32_t width, int32_t height, uint32_t* table);

}  // namespace Kit
