// The level objects' pictures: stick points in their three looks, the star from unlit to lit and its glow,
// the drone's launcher by angle, and the quarter of the mirrored blast.
#pragma once

#include <string>

#include "tools/datagen/canvas.h"

namespace DataGen {

// Whether the sprite kind is one of the level objects'.
bool IsObjectSpriteKind(const std::string& kind);
// Draws frame `frame` of `frames` of such a kind ("stick_point" takes a Style of inactive, active or
// possible); false for an unknown style.
bool DrawObjectFrame(Canvas& c, const std::string& kind, const std::string& style, int frame, int frames, SRgb color);

}  // namespace DataGen
