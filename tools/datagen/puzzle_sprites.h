// The puzzle, hint and question pictures: the puzzle emblem cut into wedge pieces, its empty frame and glow,
// the waymarks of hint and bonus lines by direction, and the floating question sign.
#pragma once

#include <string>

#include "tools/datagen/canvas.h"

namespace DataGen {

// Whether the sprite kind is one of these ("puzzle_part", "puzzle_picture", "puzzle_glow", "waymark",
// "question_sign").
bool IsPuzzleSpriteKind(const std::string& kind);
// Draws frame `frame` of `frames`: "puzzle_part" frame k is wedge k of `frames` wedges of the emblem on the
// whole picture's canvas; "waymark" (Style full or contour) frame k points along phase k / frames (down on
// screen at frame 0, then clockwise). False for an unknown style.
bool DrawPuzzleFrame(Canvas& c, const std::string& kind, const std::string& style, int frame, int frames, SRgb color);

}  // namespace DataGen
