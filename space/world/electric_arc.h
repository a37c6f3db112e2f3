// The electric arc between a door's posts: five noisy strands of line segments that shimmer, wobble and
// fade, with the one-dimensional value noise that jitters them.
#pragma once

#include <cstdint>

#include "space/foundation/math_helpers.h"
#include "space/world/animation.h"

namespace Scene {
class CEntity;
}

namespace ElectricArc {

constexpr int kNoiseSize = 64;
// Most segments of one strand, and the strands of an arc.
constexpr int kMaxSegments = 32;
constexpr int kStrands = 5;
// Ticks of one shimmer cycle (1.5 s).
constexpr int kPhaseTicks = 150;

// Fills the table with 64 values in [0, 1] from a multiply-with-carry generator started at (18, seed).
void MakeNoiseTable(uint32_t seed, float* table);
// Seven octaves (frequencies 1 to 64) of cosine-blended table values, in [0, 0.9921875]. The table
// wraps every 64 units in both directions.
float ValueNoise(const float* table, float s);
// The calling thread's game generator as a float in [0, 1].
float RandomUnit();

// The seed the next arc takes; arcs made in the same order get the same noise in every run.
extern uint32_t gNextSeed;

} // namespace ElectricArc

// Owned by its door, which writes ends, state, fade speed, colour, highlight and width directly.
class CElectricArc {
public:
    enum EState : int { ES_Off = 0, ES_On = 1, ES_FadingOut = 2 };

    CElectricArc();

    // One game tick: fades, advances the shimmer and turns a faded-out arc off.
    void Update();
    // Draws the five strands (nothing while off or fully faded).
    void Draw(const Animation::SDrawContext& context);
    // Throws sparks (full-strength light parts) along the arc when it is not off and its ends are at least
    // 1 unit apart.
    void SpawnLightParts(Scene::CEntity* owner) const;
    // Strand k (0..4) into points (at least kMaxSegments + 1 of them); returns its segment count n, with
    // n + 1 points written.
    int BuildStrand(int k, Vector2* points) const;

    float mNoise[ElectricArc::kNoiseSize];
    float mNoise2[ElectricArc::kNoiseSize]; // made with the arc, not drawn with
    Vector2 mA;
    Vector2 mB;
    int mState = ES_Off;
    float mFade = 0;
    float mFadeSpeed = 0; // added every tick; negative fades out
    int mPhase = 0;       // ticks into the shimmer cycle, 0..149
    uint32_t mColor = 0xFFFFFFFFu; // ARGB
    bool mHighlighted = false;
    float mWidthFactor = 1.0f;
    float mRandomPhase = 0; // radians, 0..2 pi

private:
    Vector2 mPoints[ElectricArc::kMaxSegments + 1];
};
