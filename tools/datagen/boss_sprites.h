// The boss's pictures: the closed sphere by facing, the opened brain and its two hemispheres, the sphere by
// depth for its jump, and the blast it dies in.
#pragma once

#include <string>

#include "tools/datagen/canvas.h"

namespace DataGen {

// Whether the sprite kind is one of the boss's.
bool IsBossSpriteKind(const std::string& kind);
// Draws frame `frame` of `frames` of such a kind ("boss_hemisphere" takes a Style of upper or lower); false for
// an unknown kind or style.
bool DrawBossFrame(Canvas& c, const std::string& kind, const std::string& style, int frame, int frames, SRgb color);

}  // namespace DataGen
