// The drone's link as the player sees and hears it: stick-point highlight states, the attach and detach
// sounds, the two link loops whose pitch and volume follow the stretch, the bent chain to the anchor and the
// turning ring of marks around the targeted stick point.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "space/objects/compound_entity.h"

namespace Animation {
struct SInstance;
struct SDrawContext;
} // namespace Animation

// Tweaks of the link (world units, semitones, 0xAARRGGBB).
struct SLinkTweaks {
    float DistanceNear = 100.0f;            // chain shape blend starts at this stretch
    float DistanceFar = 450.0f;             // and is complete at this one
    unsigned ColorPlayer = 0x000000FFu;     // chain colour at the drone end
    unsigned ColorStickPoint = 0x00FF0000u; // chain colour at the stick-point end
    float LoopNoPitchDist = 100.0f;         // stretch at which the pitched loop plays at its own pitch
    float LoopHighPitchDist = 30.0f;        // stretch with the highest pitch
    float LoopLowPitchDist = 300.0f;        // stretch with the lowest pitch
    float LoopLowPitch = -12.0f;            // semitones at the low-pitch stretch
    float LoopHighPitch = 12.0f;            // semitones at the high-pitch stretch
    float LoopLowPitchVolume = 0.0f;        // volume at the low-pitch stretch
    float LoopHighPitchVolume = 1.0f;       // volume at the high-pitch stretch
};
extern SLinkTweaks gLinkTweaks;

// Registers the link's tweaks (no group) with their current values as defaults.
void RegisterLinkTweaks();

// A cubic curve in polynomial form, built from four control points; built from none it is reported and
// left invalid, and callers skip it.
struct SBezier2 {
    explicit SBezier2(const Vector2* points);
    Vector2 At(float t) const;

    Vector2 A, B, C, D;
    bool Valid = false;
};

// The same for one scalar.
struct SBezier1 {
    explicit SBezier1(const float* points);
    float At(float t) const;

    float A = 0, B = 0, C = 0, D = 0;
    bool Valid = false;
};

// Pitch (semitones) and volume of the pitched link loop at a stretch (world units); nothing when the three
// stretch tweaks are not in rising order (high pitch < no pitch < low pitch), after a report.
struct SLinkLoopTone {
    float Pitch = 0.0f;
    float Volume = 1.0f;
};
std::optional<SLinkLoopTone> LinkLoopTone(float stretch);

class CSticky : public CComponent<CCompoundEntity> {
public:
    static constexpr int kFullStrength = 20; // ticks for the chain to grow or shrink completely
    static constexpr int kRingPeriod = 72;   // ticks per turn of the target ring
    static constexpr int kChainMarks = 50;

    explicit CSticky(CCompoundEntity* owner);
    // Fades out every voice the link still holds.
    ~CSticky() override;

    void OnMessage(int id, void* payload) override;
    void AddStateHash(SStateHash& hash) const override;

    int GetLinkStrength() const { return mLinkStrength; }
    int GetFullLinkTicks() const { return mFullLinkTicks; }
    int GetRingTicks() const { return mRingTicks; }
    const Vector2& GetAnchorPos() const { return mAnchorPos; }
    Animation::SInstance* GetLinkCarrier() const { return mLinkCarrier.get(); }
    Animation::SInstance* GetRingCarrier() const { return mRingCarrier.get(); }
    int GetLoopVoice() const { return mLoopVoice; }
    int GetPitchedLoopVoice() const { return mPitchedLoopVoice; }

private:
    void Reset();
    void Tick();
    void OnLinkChanged(Scene::CEntity* linked);
    void UpdateHighlights();
    void UpdateRing();
    void UpdateLoopSound();
    static void DrawLink(void* self, const Animation::SDrawContext& context);
    static void DrawRing(void* self, const Animation::SDrawContext& context);
    void DrawChain(const Animation::SDrawContext& context);
    void DrawTargetRing(const Animation::SDrawContext& context);

    std::unique_ptr<Animation::SInstance> mLinkCarrier;
    std::unique_ptr<Animation::SInstance> mRingCarrier;
    bool mDead = false;
    int mLinkPhase = 0;   // 0..59
    int mWobblePhase = 0; // 0..99
    int mFullLinkTicks = 0;
    int mRingTicks = 0;
    Scene::CEntity* mLinked = nullptr; // not owned
    Vector2 mAnchorPos;                // where the chain ends, fixed at the moment of linking
    Scene::CEntity* mTarget = nullptr; // not owned
    Scene::CEntity* mPrevLinked = nullptr;
    Scene::CEntity* mPrevTarget = nullptr;
    Vector2 mAimPoint;
    int mLinkStrength = 0; // 0..kFullStrength
    int mAttachVoice = -1;
    int mDetachVoice = -1;
    int mLoopVoice = -1;
    int mPitchedLoopVoice = -1;
};
