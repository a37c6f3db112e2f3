// Palette builder over a sorted array of the distinct values seen so far.
#include "framework/graphics/palette.h"

#include <algorithm>
#include <cstddef>

namespace Kit {

bool BuildPalette(const uint32_t* pixels, uint8_t* indices, int32_t width, int32_t height, uint32_t* table)
{
    std::fill(table, table + 256, 0u);
    if (width <= 0 || height <= 0)
        return true;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);

    // Sorted distinct values with their table positions beside them.
    uint32_t sortedValues[256];
    uint8_t sortedPositions[256];
    int32_t distinct = 0;

    // Neighbouring pixels are usually equal: remember the last look-up.
    uint32_t lastValue = 0;
    uint8_t lastIndex = 0;
    bool haveLast = false;

    for (size_t i = 0; i < count; ++i) {
        uint32_t v = pixels[i];
        if (haveLast && v == lastValue) {
            indices[i] = lastIndex;
            continue;
        }
        uint32_t* end = sortedValues + distinct;
        uint32_t* at = std::lower_bound(sortedValues, end, v);
        size_t slot = static_cast<size_t>(at - sortedValues);
        uint8_t index;
        if (at != end && *at == v) {
            index = sortedPositions[slot];
        } else {
            if (distinct == 256)
                return false;
            std::copy_backward(at, end, end + 1);
            std::copy_backward(sortedPositions + slot, sortedPositions + distinct, sortedPositions + distinct + 1);
            index = static_cast<uint8_t>(distinct);
            *at = v;
            sortedPositions[slot] = index;
            table[distinct] = v;
            ++distinct;
        }
        indices[i] = index;
        lastValue = v;
        lastIndex = index;
        haveLast = true;
    }
    return true;
}

}  // namespace Kit
