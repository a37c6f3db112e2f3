// The obstacles' pictures: the rock by cracks, the fragments of rocks and blocks, the cube's wobble, the
// breakable cube and the bumpers' pulse.
#pragma once

#include <string>

#include "tools/datagen/canvas.h"

namespace DataGen {

// Whether the sprite kind is one of the obstacles'.
bool IsObstacleSpriteKind(const std::string& kind);
// Draws frame `frame` of `frames` of such a kind ("block" takes a Style of solid or glass); false for an
// unknown kind or style.
bool DrawObstacleFrame(Canvas& c, const std::string& kind, const std::string& style, int frame, int frames,
                       SRgb color);

}  // namespace DataGen
