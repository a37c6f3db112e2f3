// The doors' pictures: the posts' tops and bases, the crackle at their feet, the space button's trigger and
// ring, and the keys in their colours.
#pragma once

#include <string>

#include "tools/datagen/canvas.h"

namespace DataGen {

// Whether the sprite kind is one of these ("door_post", "lightning", "door_trigger", "door_key").
bool IsDoorSpriteKind(const std::string& kind);
// Draws frame `frame` of `frames`. "door_post" takes a Style of top_col, top_open_col, top, top_open,
// bottom_glow or bottom_dark; "door_trigger" one of open, close or ring; "door_key" plain or multi. False for an
// unknown style.
bool DrawDoorFrame(Canvas& c, const std::string& kind, const std::string& style, int frame, int frames, SRgb color);

}  // namespace DataGen
