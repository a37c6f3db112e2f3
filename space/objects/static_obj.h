// Decor without behaviour: the static object (an animation on a chosen layer, optionally with a fake-3D
// parallax against the camera) and the mirrored flash (one image drawn into four mirrored quadrants,
// fading out, then deleting itself).
#pragma once

#include <memory>
#include <string>

#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

namespace Kit {
class Image;
}

class CStaticObj : public Scene::CBodyAnimEntity {
public:
    // The lowest depth a level may give: at minus half the screen width (400 units) the parallax divides
    // by zero, so depths are kept this far above it.
    static constexpr float kMinDepth3D = -399.0f;

    static CStaticObj* Create();
    CStaticObj();
    ~CStaticObj() override;

    bool Update() override { return false; }
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    void Reset() override;
    void AddStateHash(SStateHash& hash) const override;

    float GetDepth3D() const { return mDepth3D; }

private:
    // Draw-time callback: places the animation for the interpolated camera.
    static void Parallax(void* self, const Animation::SDrawContext& context);

    float mDepth3D = 0.0f; // 0 draws where it stands; positive behind the play plane, negative in front
    int mStartTime = 0;    // game ticks into its animation at the (re)start, drawn from the game's generator
};

class CSymmetryAni : public Scene::CBodyAnimEntity {
public:
    // A flash of the image around the point for `duration` seconds; an image that does not exist gives a
    // flash that deletes itself at the next flush without being drawn.
    static CSymmetryAni* Create(const std::string& imageName, const Vector2& pos, float duration);
    ~CSymmetryAni() override;

    bool Update() override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    void Reset() override;
    void AddStateHash(SStateHash& hash) const override;

    int GetAlpha() const { return mAlpha; }
    float GetTime() const { return mTime; }

private:
    CSymmetryAni();
    static void Draw(void* self, const Animation::SDrawContext& context);

    // Seconds; single precision, as the update on which the flash ends depends on it.
    float mTime = 0.0f;
    float mDuration = 0.0f; // seconds
    int mAlpha = 255;       // 1..255
    Kit::Image* mImage = nullptr; // from the image cache, not owned
};
