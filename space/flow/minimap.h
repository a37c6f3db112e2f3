// The minimap in the bottom-left corner: the level's thumbnail, a marker for every star, blinking markers
// for the last dark stars and the puzzle pieces, the enemies to destroy, and the drone's heading.
#pragma once

#include <memory>
#include <vector>

#include "framework/graphics/value_types.h"
#include "space/flow/target_arrow.h"
#include "space/foundation/math_helpers.h"

namespace Kit {
class Graphics;
class Image;
}  // namespace Kit
namespace Scene {
class CEntity;
}
class IBonus;

namespace Minimap {

// World point (x, y) to the screen: ((x - OriginX) x Scale, 600 - (y - OriginY) x Scale); the map grows up
// from the bottom edge of the 800 x 600 screen.
struct SMapTransform {
    float OriginX = 0;
    float OriginY = 0;
    float Scale = 1;
};

struct SStar {
    IBonus* Bonus = nullptr;
    Scene::CEntity* Entity = nullptr;
};

extern SMapTransform gTransform;
// The thumbnail of the level ("levels/<name>.tga"); null when the level has none.
extern std::unique_ptr<Kit::Image> gLevelImage;
// Every star of the level, in a shuffled order that is the same on every load.
extern std::vector<SStar> gStars;
// The drone's heading: always at (0, 0), aimed along the heading.
extern CTargetArrow gArrow;

// Registers the blink tweaks (group "MiniMap"); once at start-up.
void RegisterTweaks();

// Per level load, on the loader thread: the transform, the thumbnail and the star list.
void Init();
// The HUD goes away: the thumbnail and the star list are released.
void Release();
// A level (re)start: the star blink fades in again.
void StartLevel();
// Once per framework update: the heading arrow follows the drone's velocity or the launch direction.
void Update();
// The thumbnail, the markers and the heading arrow.
void Draw(Kit::Graphics* g);

Vector2 ToMap(const Vector2& world);
// White with the alpha of an envelope that ramps up over `ramp` seconds from t = 0, holds, and ramps down
// over the last `ramp` seconds of `period`, scaled by k: 1 + truncate(254 x k x envelope).
Kit::Color BlinkColor(float t, float ramp, float period, float k);

// The blink state, read by tests.
float GetStarFadeIn();
float GetStarBlinkClock();

}  // namespace Minimap
