// Clipping of a stretched blit: the part of the destination rectangle inside the clip rectangle,
// and the matching part of the source rectangle in doubles.
#pragma once

#include "framework/graphics/value_types.h"

namespace Kit {

// clippedDest = dest ∩ clip; clippedSrc is the part of src that maps onto it, measured from the
// left edge, or from the right edge when the stretch is drawn mirrored. False when nothing is to
// be drawn (an empty destination or a source part without width or height).
bool ClipStretch(const Rect& dest, const Rect& src, const Rect& clip, bool mirrored, Rect& clippedDest,
                 DoubleRect& clippedSrc);

}  // namespace Kit
