// The star field behind every level: three parallax layers of stars regenerated every frame from a seed
// per 192x192 pixel cell, so the sky is stable and endless without any stored stars.
#pragma once

#include "space/foundation/math_helpers.h"

namespace Kit {
class Graphics;
class Image;
} // namespace Kit

namespace Starfield {

// Whether the star images are loaded.
enum ELoadState : int {
    ELS_NotLoaded = 0,
    ELS_Loaded = 1,
    ELS_Failed = 2, // or under way; never tried again
};

extern ELoadState gLoadState;
// "star0.tga" to "star8.tga": 0-2 the nearest layer, 3-5 the middle one, 6-8 the farthest. Not owned.
extern Kit::Image* gImages[9];
// The tweak "DisableStarfield" (group "LOD"): nothing is drawn and nothing loaded.
extern bool gDisableStarfield;

// Loads the star images unless they are loaded or failed already (a level's load; the draw loads them when
// nothing did).
void Load();
// Draws the three layers for the view centre (world units) the board draws with.
void Draw(const Vector2& viewCentre, Kit::Graphics* graphics);

} // namespace Starfield
