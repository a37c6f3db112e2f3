// The first particle system: image particles tinted white with a varying alpha, emitted from moving
// emitter frames, kept in one global pool of at most 4096 and updated and drawn once per drawn frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "space/foundation/math_helpers.h"

namespace Kit {
class Graphics;
class Image;
} // namespace Kit

namespace Particle {

// Size of the global pool: further spawns are refused while this many particles live.
constexpr int kMaxParticles = 4096;

// A value drawn as Base + (2u - 1) * Spread, u uniform in [0, 1] from the game's generator.
struct SVariate {
    float Base = 0.0f;
    float Spread = 0.0f;
    float Draw() const;
};

struct SIntVariate {
    int Base = 0;
    int Spread = 0;
};

// Each component drawn on its own, x first.
struct SVariate2 {
    Vector2 Base;
    Vector2 Spread;
    Vector2 Draw() const;
};

struct SVariate3 {
    Vector3 Base;
    Vector3 Spread;
};

// One key of a system: Time is the length in seconds of the segment from this key to the next one.
struct SKey {
    float Time = 0.0f;
    SVariate Alpha;
    SVariate Follow;       // how much of the emitter's motion a particle takes along
    SVariate2 Velocity;    // world units per second; only the first key's is used, at spawn
    SVariate WorldGravity; // read, no effect
};

class ISystem {
public:
    virtual ~ISystem() = default;
};

// A particle system definition, read from "particles/<name>.lua".
class CSystem : public ISystem {
public:
    CSystem();

    int MaxCount = 100; // particles one attachment may spawn in all; 0 or less: no limit
    float SpawnPerSecond = 5.0f;
    SIntVariate InitialSpawn;     // the burst spawned when the system is attached
    SVariate SpawnR;              // distance of a new particle from the emitter, world units
    float SpawnCone = 1.5707964f; // width of the spawn direction fan, degrees
    bool HardLink = false;        // particles sit on the emitter
    bool Twinkle = false;         // particles blink
    Kit::Image* Image = nullptr;  // not owned; null when it could not be loaded
    std::vector<SKey> Keys;       // at least two are needed to spawn anything

    // Read with their defaults; nothing uses them.
    bool UseFrameUp = false;
    bool AlingToLocalX = false;
    SVariate3 SpawnPos;
    float ParticleLifetime = 10.0f;
    float SystemLifetime = -1.0f;

    // Creation order: orders a frame's attachments, so nothing depends on addresses.
    const uint64_t mSequence;
};

// One spawn rate of a system on a frame.
struct SAttachment {
    float Rate = 0.0f;
    float Phase = 0.0f; // seconds until the next spawn
    int Remaining = 0;  // spawns left; 0 or less: no limit
};

struct SSystemOrder {
    bool operator()(const CSystem* a, const CSystem* b) const { return a->mSequence < b->mSequence; }
};

class ISpaceFrame {
public:
    // The angle is ignored: particles are emitted around angle 0.
    virtual void SetPosition(const Vector2& position, float angle) = 0;
    // A null system removes every attachment; a rate below 0.001 removes the system's attachment.
    virtual void SetSystem(CSystem* system, float rate) = 0;
    virtual ~ISpaceFrame() = default;
};

// An emitter. Its owner moves it every tick and gives it up with ReleaseSpaceFrame, not delete.
class CSpaceFrame : public ISpaceFrame {
public:
    CSpaceFrame();
    ~CSpaceFrame() override;
    CSpaceFrame(const CSpaceFrame&) = delete;
    CSpaceFrame& operator=(const CSpaceFrame&) = delete;

    void SetPosition(const Vector2& position, float angle) override;
    void SetSystem(CSystem* system, float rate) override;

    Vector2 Previous;
    Vector2 Current;
    float EmitAngle = 0.0f;
    Vector2 Interpolated;        // between Previous and Current at the frame's interpolation factor
    Vector2 LastInterpolated;    // Interpolated of the previous drawn frame
    Vector2 Motion;              // Interpolated - LastInterpolated
    bool PositionPending = true; // until the first SetPosition
    int LiveCount = 0;
    bool Released = false;
    std::map<CSystem*, SAttachment, SSystemOrder> Attachments;

    // Creation order: the order in which frames are updated.
    const uint64_t mSequence;
};

// The two alpha and follow values a particle blends between over one key segment.
struct SSampledKey {
    float Alpha = 0.0f;
    float Follow = 0.0f;
};

struct SParticle {
    CSystem* System = nullptr;
    CSpaceFrame* Frame = nullptr;
    float SegmentTimeLeft = 0.0f; // seconds; -9999 marks a dead particle until the compaction
    SSampledKey A;
    SSampledKey B;
    int KeyIndex = 0;
    Vector2 Position; // world, y up
    Vector2 Velocity;
    float Alpha = 0.0f;
    float TwinkleClock = 0.0f; // seconds
};

struct SFrameOrder {
    bool operator()(const CSpaceFrame* a, const CSpaceFrame* b) const { return a->mSequence < b->mSequence; }
};

// Every emitter frame, in creation order.
extern std::set<CSpaceFrame*, SFrameOrder> gFrames;
// Loaded systems by name; they live until ClearSystems, which also drops the particles and released frames
// that use them.
extern std::map<std::string, std::unique_ptr<CSystem>> gSystems;
// Set once the first load has tried to run "particles/templates.lua".
extern bool gTemplatesLoaded;
// The tweak "DisableParticles" (group "LOD"): particles update but are not drawn.
extern bool gDisableParticles;

// The cached system of that name, else loaded and cached; null (logged, not cached) on failure.
CSystem* GetSystem(const std::string& name);
// Reads "particles/<name>.lua" into a new system; null when the file is missing, fails to run or sets
// no table "Particle".
std::unique_ptr<CSystem> LoadSystem(const std::string& name);
// A new frame, registered in gFrames.
CSpaceFrame* CreateSpaceFrame();
// Marks the frame released (after removing its attachments when detachAll is set): it keeps being
// updated and is deleted with its last particle or by DeleteReleasedFrames. Null is ignored.
void ReleaseSpaceFrame(CSpaceFrame* frame, bool detachAll);
// Updates every frame and particle by the frame's game time dt (seconds) at interpolation factor
// interpolation (0 to 1 between the last two ticks), then draws the particles around the camera.
void UpdateAndDraw(Kit::Graphics* graphics, const Vector2& camera, float dt, float interpolation);
// Drops every live particle and deletes every released frame.
void DeleteReleasedFrames();
// Deletes every cached system.
void ClearSystems();

// Spawns one particle of the system at the frame, timeOffset (<= 0) seconds into the current frame.
// False when it was refused (pool full or fewer than two keys).
bool Spawn(CSpaceFrame* frame, CSystem* system, float timeOffset);
// The system's initial burst at the frame.
void SpawnInitial(CSpaceFrame* frame, CSystem* system);
// Whether a twinkling particle is hidden at its twinkle clock (seconds).
bool TwinkleHidden(float clock);

// The live particles in pool order.
std::span<SParticle> LiveParticles();

} // namespace Particle
