// The enemies' pictures: the creeper's spiked, pulsing body and the mine's arming ramp.
#pragma once

#include <string>

#include "tools/datagen/canvas.h"

namespace DataGen {

// Whether the sprite kind is one of the enemies'.
bool IsEnemySpriteKind(const std::string& kind);
// Draws frame `frame` of `frames` of such a kind; false for an unknown kind.
bool DrawEnemyFrame(Canvas& c, const std::string& kind, int frame, int frames, SRgb color);

}  // namespace DataGen
