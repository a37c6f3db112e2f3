// The level objects' pictures: stick points in their three looks, the star from unlit to lit and its glow,
// the drone's launcher by angle, the quarter of the mirrored blast, asteroids, wall pieces by direction,
// flat wall tiles and the speed strip's arrows by direction.
#pragma once

#include <string>

#include "tools/datagen/canvas.h"

namespace DataGen {

// Whether the sprite kind is one of the level objects'.
bool IsObjectSpriteKind(const std::string& kind);
// Draws frame `frame` of `frames` of such a kind ("stick_point" takes a Style of inactive, active or
// possible, "wall_piece" one of slide, ramp, ramp_glow or killer); false for an unknown style.
bool DrawObjectFrame(Canvas& c, const std::string& kind, const std::string& style, int frame, int frames, SRgb color);

}  // namespace DataGen
