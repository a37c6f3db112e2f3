// Run-length maps built backwards along each row.
#include "framework/graphics/run_length.h"

#include <cstddef>

namespace Kit {

void BuildRunLengths(const uint8_t* classes, int32_t width, int32_t height, uint8_t* out)
{
    for (int32_t y = 0; y < height; ++y) {
        size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        int32_t run = 0;
        uint8_t runClass = 0;
        for (int32_t x = width - 1; x >= 0; --x) {
            uint8_t c = classes[row + x];
            // Walking right to left, the last pixel starts a run of 1 and a pixel of its right
            // neighbour's class adds one; for example, classes 1,1,2 give 2,1,1.
            run = (x == width - 1 || c != runClass) ? 1 : run + 1;
            // The class is kept here because out may overwrite classes in place.
            runClass = c;
            out[row + x] = static_cast<uint8_t>(run > 255 ? 255 : run);
        }
    }
}

}  // namespace Kit
