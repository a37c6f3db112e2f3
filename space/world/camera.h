// The one game camera: follows a target entity smoothly or on a leash once per game tick, plus a short shake.
#pragma once

#include "space/foundation/math_helpers.h"

namespace Scene {
class CEntity;
}

// What an entity offers the camera; found by a dynamic cast of the target.
class ICameraTarget {
public:
    virtual ~ICameraTarget() = default;
    virtual Vector2 GetCameraPos() = 0;
    // Negative: smooth following; zero or more: a leash of lag / 100 world units.
    virtual float GetCameraLag() = 0;
};

struct SCamera {
    // The board's size in pixels.
    float ScreenWidth = 800.0f;
    float ScreenHeight = 600.0f;
    // Multiplies the smooth-follow rate; 1 at level start.
    float CatchFactor = 1.0f;
    // Game ticks of shake left; 40 starts a full shake.
    int ShakeCountdown = 0;
    // Followed, not owned; null follows the origin.
    Scene::CEntity* Target = nullptr;
    // The position with the shake added: the screen centre.
    Vector2 ViewPos;
    Vector2 PrevViewPos;
    // The followed position without shake.
    Vector2 Pos;
    Vector2 PrevPos;
};

extern SCamera gCamera;

namespace Camera {

// Tweak "CameraCatchAt0" (group "Camera"): part of the distance closed per tick when following smoothly,
// before the catch factor.
extern float gCatchAt0;

// Length of a full shake in game ticks.
constexpr int kShakeTicks = 40;

// Registers the camera's tweaks "CameraCatchAt0", "CameraCatchAt600" and "CameraMaxSpeed" (group
// "Camera"); part of the world's registration at start-up.
void RegisterTweaks();

// One camera tick.
void Update();
// The shake's direction at f in [0, 1] (f falls from 1 to 0 over a shake); at most 1 unit long.
Vector2 ShakeOffset(float f);

} // namespace Camera
