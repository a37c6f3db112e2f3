// Packs frame rectangles into an atlas strip of fixed width and open height, for the manifest builder.
#pragma once

#include <utility>
#include <vector>

namespace BinPack {

// Places every size (w, h) without overlap in a strip `width` pixels wide; `positions` receives one (x, y)
// per size in input order, y growing downward from 0. Returns the height the layout uses (largest y + h).
// Deterministic: the same input always gives the same layout. Sizes must be at least 1 x 1 and no wider than
// the strip, and the list must not be empty; otherwise the call is a failed check, every position is (0, 0)
// and the height is 0.
int Pack(int width, const std::vector<std::pair<int, int>>& sizes, std::vector<std::pair<int, int>>& positions);

}  // namespace BinPack
