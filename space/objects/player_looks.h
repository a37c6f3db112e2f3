// The drone's ramp glow, the camera modifier that picks the point the camera follows, and the two rage dots
// that circle the drone while it is enraged or berserk.
//
// Like the power modes (player_power_modes.h) these are drone components that answer the look messages in list order
// and change nothing directly.
#pragma once

#include "space/objects/compound_entity.h"
#include "space/objects/fading_trail.h"

class IRampPiece;

// Tweaks (seconds, world units, world units per second).
struct SPlayerLookTweaks {
    float CameraLookAhead = 0.7f;
    float TimePlayerToStickPoint = 1.0f;
    float TimeStickPointToPlayer = 1.0f;
    float StickPointToPlayerDistPart = 1.0f;
    float CamRehupTime = 0.5f;
    float CameraMinSpeed = 200.0f;
    float CameraMaxSpeed = 800.0f;
    bool DisableRageDot = false;
    float RageDotSpeed = 1.0f; // turns per second
    float RageDotRBig = 40.0f;
    float RageDotRSmall = 10.0f;
    float RageDotMinSpawnRate = 10.0f; // particles per second
    float RageDotSpawnRateAt1000 = 140.0f;
    float RageDotMinSpawnSpeed = 30.0f;
    float RageDotDisappearTime = 1.0f;
    float RageDotAppearTime = 1.0f;
    float RageDotK = 3.0f;
    float SpawnMulSpeed = 1.0f;
};
extern SPlayerLookTweaks gPlayerLookTweaks;
// Binds gPlayerLookTweaks to its keys.
void RegisterPlayerLookTweaks();

// Lights the ramp pieces next to where the drone bounces or slides; each lit piece fades in and out.
class CRampGlow : public CComponent<CCompoundEntity> {
public:
    static constexpr int kMaxEntries = 64;

    struct SRampGlowEntry {
        float Value = 0.0f; // glow 0..Max
        float Max = 1.0f;
        int Falling = 0;
        float Rate = 1.0f / 30.0f; // glow added per tick while rising
        IRampPiece* Piece = nullptr;
    };

    using CComponent::CComponent;
    void OnMessage(int id, void* payload) override;
    void AddStateHash(SStateHash& hash) const override;

    // Starts the piece's glow rising again, or adds it unless the table is full.
    void Light(IRampPiece* piece, float max, float rate);
    // Lights the piece of the type nearest the point within the squared radius and `neighbours` pieces on
    // each side of it, fading toward the ends when `fade` is set.
    void LightAround(unsigned type, const Vector2& point, float radiusSq, int neighbours, bool fade, float rate);

    int GetCount() const { return mCount; }
    const SRampGlowEntry& GetEntry(int i) const { return mEntries[i]; }

private:
    void Tick();
    void Reset();

    SRampGlowEntry mEntries[kMaxEntries];
    int mCount = 0;
};

// The point the camera follows: a look-ahead along the smoothed velocity, blended toward the stick point
// while linked, with a third of the aim point while the mouse looks.
class CCameraModifier : public CComponent<CCompoundEntity> {
public:
    using CComponent::CComponent;
    void OnMessage(int id, void* payload) override;
    void AddStateHash(SStateHash& hash) const override;

    Vector2 GetCameraPos() const;
    // The blended follow point before the aim is added.
    Vector2 GetBasePoint() const;
    bool IsRehup() const { return mRehup; }
    int GetBlendMode() const { return mBlendMode; }

private:
    void Reset();
    void Tick();
    void OnLinkChanged(Scene::CEntity* link);
    float BlendWeight() const;

    float mBlendTime = 0.0f; // seconds
    int mBlendMode = 0;      // 0 none, 1 toward the stick point, 2 back to the drone
    Vector2 mStickPointPos;
    Vector2 mRehupOffset;
    bool mRehup = false;
    float mRehupTime = 0.0f; // seconds
    Scene::CEntity* mLinked = nullptr;
    Vector2 mLookAheadPos;
    Vector2 mSmoothedVelocity;
    Vector2 mAimPoint;
};

// Two dots circling the drone on a tilted ellipse while it is enraged or berserk, leaving fading sprites.
class CPowerDots : public CComponent<CCompoundEntity> {
public:
    struct SRageDot {
        CFadingTrail Trail;
        float SpawnScale = 1.0f;
        Vector2 Tilt{1.0f, 0.0f}; // cosine and sine of the ellipse's rotation
        Vector2 LastPos;
        float Phase = 0.0f;
        float Angle = 0.0f;
        float VisibleTime = 0.0f; // seconds
        float AppearTime = 0.0f;  // seconds
        SColor ColorFrom;
        SColor ColorTo;
        float ColorBlend = 0.0f;
        bool ColorTaken = false; // false until the first update after a reset

        float Visibility() const;
        Vector2 Offset() const;
        SColor Colour() const;
    };

    explicit CPowerDots(CCompoundEntity* owner);
    void OnMessage(int id, void* payload) override;
    void AddStateHash(SStateHash& hash) const override;

    const SRageDot& GetDot(int i) const { return mDots[i]; }

private:
    void Reset();
    void Tick();
    void UpdateDot(SRageDot& dot, const Vector2& p, const Vector2& v, bool set, SColor colour);
    void Draw(const SDrawDotsMsg& message);

    SRageDot mDots[2];
    Vector2 mVelocity; // last tick's body velocity times its time scale
};
