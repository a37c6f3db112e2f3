// Camera following and shake.
#include "space/world/camera.h"

#include "space/foundation/tweak_value.h"
#include "space/world/scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

SCamera gCamera;

namespace Camera {

float gCatchAt0 = 0.05f;

namespace {

// Registered for the tweak window; the camera does not read them.
float gCatchAt600 = 0.1f;
float gMaxSpeed = 400.0f;

// A leashed camera closer than this to where it should be (1/32 unit, squared) lands exactly there.
constexpr float kSnapDistanceSq = 1.0f / 1024.0f;
// World units of the view offset at the shake's full amplitude.
constexpr float kShakeAmplitude = 8.0f;

} // namespace

void RegisterTweaks()
{
    RegisterTweak("CameraCatchAt0", Tweak::CreateTweakValue(&gCatchAt0), TweakRegistry())->Group = "Camera";
    RegisterTweak("CameraCatchAt600", Tweak::CreateTweakValue(&gCatchAt600), TweakRegistry())->Group = "Camera";
    RegisterTweak("CameraMaxSpeed", Tweak::CreateTweakValue(&gMaxSpeed), TweakRegistry())->Group = "Camera";
}

void Update()
{
    SCamera& cam = gCamera;
    cam.PrevPos = cam.Pos;
    cam.PrevViewPos = cam.ViewPos;

    Vector2 target;
    float lag = -1.0f;
    if (auto* follow = dynamic_cast<ICameraTarget*>(cam.Target)) {
        target = follow->GetCameraPos();
        lag = follow->GetCameraLag();
    } else if (cam.Target) {
        target = cam.Target->GetPos();
    }

    Vector2 d = cam.Pos - target;
    if (lag < 0.0f) {
        d = d * (1.0f - cam.CatchFactor * gCatchAt0);
    } else if (d.LengthSq() < kSnapDistanceSq) {
        d = Vector2();
    } else {
        // Only the part beyond the leash is taken in: inside it the camera holds still, outside it stays
        // lag / 100 units behind.
        const float length = d.Length();
        d = d - d * (std::max(0.0f, length - lag / 100.0f) / length);
    }
    cam.Pos = target + d;
    cam.ViewPos = cam.Pos;

    if (cam.ShakeCountdown > 0) {
        const float f = static_cast<float>(cam.ShakeCountdown) / static_cast<float>(kShakeTicks);
        cam.ViewPos = cam.ViewPos + ShakeOffset(f) * kShakeAmplitude;
        --cam.ShakeCountdown;
    }
}

Vector2 ShakeOffset(float f)
{
    constexpr float pi = std::numbers::pi_v<float>;
    return {f * std::cos(2.0f * pi * f) * std::sin(10.0f * pi * f), f * std::sin(2.0f * pi * f) * std::sin(6.0f * pi * f)};
}

} // namespace Camera
