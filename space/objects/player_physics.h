// The drone's flight: steering toward and around the linked stick point, the speed factor, the scripted
// movement modes, the reaction to contacts, linking and letting go, orbit counting and the orbit preview.
#pragma once

#include <memory>

#include "space/objects/compound_entity.h"
#include "space/world/envelope.h"
#include "space/world/physics.h"

namespace Animation {
struct SInstance;
}

// Tweaks of the flight (world units, seconds, degrees; "per tick" is per game tick of 0.01 s).
struct SFlightTweaks {
    float MaxStarSpeedup = 3.0f;
    float AttachSpeedupTime = 1.0f;
    float AttachSpeedupMult0 = 0.0f;
    float AttachSpeedupMult1000 = 0.0f;
    float StickPointAccel = 3.0f;
    float OrbitRadiusAt0 = 200.0f;
    float OrbitRadiusAt2000 = 200.0f;
    float BasicMaximumSpeed = 300.0f;
    float SlideSpeedupTime = 0.3f;
    float SlideSpeedup = 1.0f;
    float SlideAngle = 45.0f;
    float OrbitCorrectionPower = 0.5f;
    float Restitution0 = 0.5f;
    float Frequency0 = 0.0005f;
    float Roughness0 = 1.0f;
    float Restitution1 = 0.5f;
    float StarSlowdown = 0.5f;
    float StarSpeedupPower = 0.3f;
    int DeadlyWallDamage = 10;
    float RotationDamping = 0.2f;
    float MinRotationSpeed = 100.0f;
    float MinRotationSpeedRage = 100.0f;
    float LinkBreakDistance = 600.0f;
    float StarSpeedupRemap = 0.0f;
    float MouseGravity = 1.0f;
};
extern SFlightTweaks gFlightTweaks;
// Binds gFlightTweaks to its keys.
void RegisterFlightTweaks();

// What one steering step reads and writes; the orbit preview runs the step on copies.
struct SFlightState {
    Vector2 Pos;
    float StarSpeedup = 0.0f;
    bool Linked = false;
    Vector2 StickPoint;
    Vector2 Velocity; // units per second of the body's own time
    float EnvelopeValue = 0.0f;
    int SlideCountdown = 0;
    int LinkAge = 0;
    float Factor = 1.0f; // the body's time scale
    CCompoundEntity* Owner = nullptr;
};

class CPlayerPhysics : public CComponent<CCompoundEntity>, public Physics::IMaterialFilter {
public:
    static constexpr int kPreviewPoints = 50;

    // Runs on the level loader thread with the drone's body already made.
    explicit CPlayerPhysics(CCompoundEntity* owner);
    ~CPlayerPhysics() override;

    void OnMessage(int id, void* payload) override;
    // Lines of materials 6, 7 and 2001 let the drone through.
    bool Accept(int material) override;
    // Everything but what the draw pass moves (the preview phase and the release marks' start).
    void AddStateHash(SStateHash& hash) const override;

    // One steering step: speed factor, pull toward or turn around the stick point, speed limit.
    static void Steer(SFlightState& state);

    Scene::CEntity* GetLinkedStickPoint() const { return mLinkedStickPoint; }
    Scene::CEntity* GetTargetStickPoint() const { return mTargetStickPoint; }
    int GetMovementMode() const { return mMovementMode; }
    float GetStarSpeedup() const { return mStarSpeedup; }
    float GetRotation() const { return mRotation; }
    float GetAngularVelocity() const { return mAngularVelocity; }
    float GetOrbitAngle() const { return mOrbitAngle; }
    int GetSlideCountdown() const { return mSlideCountdown; }
    int GetLinkAge() const { return mLinkAge; }
    int GetPreviewCount() const { return mPreviewCount; }
    const Vector2* GetPreview() const { return mPreview.get(); }
    Animation::SInstance* GetPreviewInstance() const { return mPreviewInstance.get(); }

private:
    void Reset();
    void Tick(bool* keepTicking);
    void OnControl(const SControlMsg& control);
    void OnContact(const Physics::SContact& contact);
    Vector2 Bounce(const Vector2& v, const Vector2& n, float restitution, float cosine) const;
    void SelectAndLink();
    void FreeFlight();
    void Brake();
    void Spiral();
    void CountOrbits();
    void ComputePreview(const SFlightState& state);
    SFlightState MakeFlightState() const;
    void SendCollision(const Physics::SContact& contact, bool hard);
    void SendNoPayload(int id);
    static void Draw(void* self, const Animation::SDrawContext& context);
    void DrawPreview(const Animation::SDrawContext& context);
    void DrawReleaseMarks(const Animation::SDrawContext& context);

    int mSlideCountdown = 0; // ticks
    int mMovementMode = 0;   // 0 free flight, 1 brake, 2 spiral into mModePoint, 3 finished
    Vector2 mModePoint;
    Scene::CEntity* mTargetStickPoint = nullptr; // not owned
    Scene::CEntity* mLinkedStickPoint = nullptr; // not owned
    float mStarSpeedup = 0.0f;
    float mRotation = 0.0f;        // radians, kept in [0, 2 pi)
    float mAngularVelocity = 0.0f; // radians per second
    float mMinSpinSpeed = 0.0f;    // degrees per second
    Vector2 mAimPoint;
    bool mPrevButton = false;
    bool mButton = false;
    bool mButtonLatch = true;
    float mOrbitAngle = 0.0f; // radians around the linked stick point
    int mSlideSoundTimer = 0; // ticks
    Vector2 mLastVelocity;
    int mSpiralBlend = 0; // 0 to 100
    Vector2 mSpiralStartVelocity;
    std::unique_ptr<Animation::SInstance> mPreviewInstance;
    std::unique_ptr<Vector2[]> mPreview;
    std::unique_ptr<Vector2[]> mPrevPreview;
    int mPreviewCount = 0;
    bool mPreviewRestart = true;
    int mTickCounter = 0;
    int mLinkAge = 0;          // 1 on a new link, up to 10
    int mUnlinkCountdown = 0;  // ticks
    int mReleaseHintTimer = 0; // ticks
    Vector2 mReleaseHintPos;
    SEnvelopeSet mEnvelopes;
};
