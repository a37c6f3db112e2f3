// The second particle system: animated particles moved over keyed segments, following their emitter,
// pulled to attractors and emitting sub-particles, simulated once per game tick in two alternating pools.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "space/foundation/math_helpers.h"
#include "space/world/mwc_random.h"

namespace Animation {
class IInfo;
struct SDrawContext;
} // namespace Animation
namespace Scene {
class CEntity;
}
class IParticleEntity;

namespace Particle2 {

// Records per pool; spawns beyond this in one tick are refused.
constexpr int kPoolSize = 4096;
// Sub-emitter systems one system may name; every particle keeps one spawn clock for each.
constexpr int kMaxSubEmitters = 2;
// Entries of the sine and cosine tables: one per degree.
constexpr int kTableSize = 360;

extern const std::array<float, kTableSize> gCosTable;
extern const std::array<float, kTableSize> gSinTable;
// Table index of an angle in radians: wrapped into [0, 2π) and truncated to whole degrees, always in 0..359
// (NaN gives 0).
int AngleIndex(float angle);

// A value drawn as Base + (2u - 1) * Spread; Set tells whether the file gave it.
struct SVariate {
    bool Set = false;
    float Base = 0.0f;
    float Spread = 0.0f;
};

struct SIntVariate {
    bool Set = false;
    int Base = 0;
    int Spread = 0;
};

// One key: the segment of a particle's life that starts here and lasts Time seconds.
struct SKey {
    float Time = 0.0f;
    uint32_t Color = 0xFFFFFF; // 0xRRGGBB tint
    SVariate Alpha;
    SVariate Follow;
    SVariate Angle;    // direction of the velocity, radians counter-clockwise from +x
    SVariate AddAngle; // added to the direction, radians counter-clockwise
    SVariate Speed;    // world units per second
    // Sub-emitter rates (particles per second) at the segment's start and their change per second, one
    // per name of SSystem::SubNames.
    std::array<float, kMaxSubEmitters> SubStart{};
    std::array<float, kMaxSubEmitters> SubChange{};
};

class ISystem {
public:
    virtual ~ISystem() = default;
};

// What "particles2/<name>.lua" defines. Read once per run: the level's systems are made from it.
struct SDefinition {
    std::string Name;
    std::string AnimationName;
    bool VelocityAngleEqualsSpawnAngle = false;
    float LifeTime = -1.0f; // seconds an emitter spawns after its rate was set; 0 or less: for ever
    SIntVariate Layer;
    SVariate SpawnR;
    SVariate SpawnAngle;                     // radians counter-clockwise from +x
    SVariate SpawnInterval{false, 1.0f, 0.0f}; // seconds between spawns at rate 1
    std::vector<SKey> Keys;
    float TotalLife = 0.0f; // seconds: the sum of every key's Time but the last one's
    std::vector<std::string> SubNames; // at most kMaxSubEmitters, in order of first appearance
    int IgnoredSubNames = 0;           // further distinct names, which emit nothing
};

// A system of the level: its definition and what running it keeps.
struct SSystem : ISystem, SDefinition {
    SSystem();

    Animation::IInfo* AnimationInfo = nullptr; // null when the file named none
    std::array<SSystem*, kMaxSubEmitters> Subs{}; // looked up on first use
    std::array<bool, kMaxSubEmitters> SubsLooked{};
    // The system's own generator: fresh with every system made.
    SMwcRandom Random{0x159A55E5u, 1234567u};
    // Creation order: orders a frame's emitters, so nothing depends on addresses.
    const uint64_t mSequence;

    // Whether particles can be made at all: two keys and a life longer than 0.
    bool CanSpawn() const;
    // Whether every draw of the spawn interval is above 0: the file's rate had a base above its spread.
    bool HasSpawnRate() const;
    float Draw(const SVariate& variate);
    int Draw(const SIntVariate& variate);
    SSystem* GetSub(int index);
};

// A value that changes linearly over the current segment: Value + Slope * time in segment.
struct SRamp {
    float Value = 0.0f;
    float Slope = 0.0f;
    float At(float t) const { return Value + Slope * t; }
};

// One record of the pools.
struct SParticle {
    Vector2 Drawn;
    Vector2 PrevDrawn;
    Vector2 Sim;
    float Age = 0.0f;         // seconds since the spawn
    float SegmentTime = 0.0f; // seconds into the current segment
    int Key = 0;
    int SubCount = 0;          // records right behind this one that are its sub-particles (nested ones too)
    float SegmentDuration = 0.0f;
    int LastSegment = 0; // key count - 2
    SRamp Angle;
    SRamp AddAngle;
    SRamp Speed;
    SRamp Follow;
    SRamp Alpha;
    std::array<float, kMaxSubEmitters> SubClock{}; // spawn clocks of the sub-emitters
    SSystem* System = nullptr;
};

struct SSystemOrder {
    bool operator()(const SSystem* a, const SSystem* b) const { return a->mSequence < b->mSequence; }
};

class ISpaceFrame;
// A spawn at an explicit distance (world units) and angle (radians counter-clockwise from +x, before the
// frame's angle is added); scaleSpeed multiplies the starting speed by the distance.
using SpawnFunction = void (*)(ISpaceFrame* frame, float radius, float angle, bool scaleSpeed);
// Called for every spawn instead of making the particle; may call spawn any number of times. It runs inside
// the frame's update, so it must not release or delete frames.
using SpawnCallback = void (*)(void* userData, ISpaceFrame* frame, SpawnFunction spawn);

class ISpaceFrame {
public:
    // Moves the emitter (world units; angle in radians) and carries its particles by their follow share.
    virtual void SetPosition(const Vector2& position, float angle) = 0;
    // Attaches the system on first use, then sets its rate (spawns per second at rate 1).
    virtual void SetSystemRate(SSystem* system, float rate) = 0;
    // Particles older than startAge (seconds) are drawn pulled toward the target over duration seconds.
    virtual void SetAttractor(Scene::CEntity* target, float startAge, float duration) = 0;
    virtual void SetSpawnScale(const Vector2& direction, float along, float across) = 0;
    virtual void SetSpawnCallback(void* userData, SpawnCallback callback) = 0;
    virtual void ClearSpawnScale() = 0;
    virtual ~ISpaceFrame() = default;
};

// An emitter frame. Objects own it through ReleaseFrame, which deletes it at once or when it is empty.
struct SFrame : ISpaceFrame {
    SFrame();
    ~SFrame() override;
    SFrame(const SFrame&) = delete;
    SFrame& operator=(const SFrame&) = delete;

    void SetPosition(const Vector2& position, float angle) override;
    void SetSystemRate(SSystem* system, float rate) override;
    void SetAttractor(Scene::CEntity* target, float startAge, float duration) override;
    void SetSpawnScale(const Vector2& direction, float along, float across) override;
    void SetSpawnCallback(void* userData, SpawnCallback callback) override;
    void ClearSpawnScale() override;

    // Scales an offset or velocity by the spawn scale, when it is on.
    Vector2 Scale(const Vector2& v) const;

    Vector2 Position;
    float Angle = 0.0f;
    bool PositionSet = false;
    Vector2 Velocity;             // world units per second, from the last two positions
    float TimeSincePosition = 0.0f; // seconds
    Scene::CEntity* AttractorTarget = nullptr;
    float AttractorStart = 0.0f;    // particle age in seconds
    float AttractorDuration = 0.0f; // seconds
    float StopTimer = 0.0f;         // seconds
    bool StopTimerRunning = false;
    bool ReleaseWhenIdle = false;
    bool Stopped = false;
    int CreatedLastUpdate = 0;
    bool ScaleOn = false;
    float ScaleAlong = 1.0f;
    float ScaleAcross = 1.0f;
    Vector2 ScaleDirection{1.0f, 0.0f};
    void* CallbackData = nullptr;
    SpawnCallback Callback = nullptr;
    Vector2 SpawnPosition; // of the spawn under way
    SSystem* SpawnSystem = nullptr;
    std::map<SSystem*, IParticleEntity*, SSystemOrder> Emitters;

    // Creation order: the order in which frames are updated.
    const uint64_t mSequence;
};

struct SFrameOrder {
    bool operator()(const SFrame* a, const SFrame* b) const { return a->mSequence < b->mSequence; }
};

// Every frame, in creation order.
extern std::set<SFrame*, SFrameOrder> gFrames;
// The level's systems by name; they live until ClearLevel or ClearAll.
extern std::map<std::string, std::unique_ptr<SSystem>> gSystems;
// The two pools; gPools[gReadPool] holds what was written in the last update.
extern SParticle gPools[2][kPoolSize];
extern int gReadPool;
extern int gWriteCount;
// The tweak "DisableParticles2" (group "LOD"): particles are simulated but not drawn.
extern bool gDisableParticles2;

// The level's system of that name, else a new one made from its definition (fresh generator, its animation
// looked up) and kept. A definition is read from its file on its first use in the run and kept: a missing
// file or a file without a table "Particle" gives one without keys, which makes no particles.
SSystem* GetSystem(const std::string& name);
// Reads a system from a Lua text in the configuration state; the name is the one reports show. The animation
// is only named, not looked up.
std::unique_ptr<SSystem> ReadSystem(const std::string& name, std::string_view text);
SFrame* CreateFrame();
// With delayed set the frame stops spawning after time seconds and is deleted once empty; otherwise it is
// deleted at once. Frames that are not registered are ignored.
void ReleaseFrame(ISpaceFrame* frame, bool delayed, float time);
// The frame stops as soon as it has no emitters left.
void ReleaseFrameWhenIdle(ISpaceFrame* frame);
bool IsRegistered(const ISpaceFrame* frame);
// One game tick of dt seconds (0.01).
void UpdateAll(float dt);
// Draws the particles of the frame's emitter of that system.
void DrawParticles(SFrame* frame, const Animation::SDrawContext& context, SSystem* system);
// Deletes every frame and system and empties the pools; the definitions stay (a level unload).
void ClearLevel();
// ClearLevel, and the definitions are forgotten too (a file changed, or the end of a run).
void ClearAll();
// The frame forgets its emitter of that system (called by a dying emitter entity).
void DetachEmitter(SFrame* frame, SSystem* system);

// Emits at rate from position moving at velocity over the tick of dt seconds; spawnClock carries the time
// between ticks. Returns the number of spawns.
int Emit(SSystem* system, SFrame* frame, const Vector2& position, float dt, float rate, const Vector2& velocity,
         float& spawnClock);

} // namespace Particle2
