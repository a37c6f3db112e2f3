// The HUD's small pictures: the minimap's markers, the target arrow's pointer, the replay's interlace
// overlay and its mouse pictures.
#pragma once

#include <string>

#include "tools/datagen/canvas.h"

namespace DataGen {

// Whether the sprite kind is one of the HUD's ("map_marker", "interlace", "mouse").
bool IsHudSpriteKind(const std::string& kind);
// Draws one picture of such a kind: "map_marker" takes a Style of star, star_dark, blink, dock, part,
// enemy or pointer, "mouse" one of down, hold or up; false for an unknown style.
bool DrawHudSprite(Canvas& c, const std::string& kind, const std::string& style, SRgb color);

}  // namespace DataGen
