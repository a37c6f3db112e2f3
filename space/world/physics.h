// 2D physics: collision lines, the swept circle test against them, discs that follow their entities, and the
// world step that moves awake discs once per game tick and reports their contacts.
#pragma once

#include "space/foundation/math_helpers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LuaConfig;
namespace Scene {
class CEntity;
}

namespace Physics {

// Tweak "DebugPhysics" (group "Debug"): debug drawing and log lines of the step and the swept test. It
// changes no result.
extern bool gDebugPhysics;

// ---- collision lines ----------------------------------------------------------------------------------

// Internal material ids that the code gives a meaning (the rest belongs to the level objects' filters).
constexpr int kMaterialExactCollinear = 3; // simplified with the exact collinearity test
constexpr int kMaterialNoCollision = 5;    // stays in Lines but gets no segments
constexpr int kMaterialThick = 8;          // read from level data 20 units thick
constexpr float kThickLineWidth = 20.0f;   // world units
// The material of a contact that is not with a line (body pairs).
constexpr int kNoMaterial = 0xFFFFF;

// One collision polyline.
struct SLineSource {
    std::string Name;
    // Pieces cut from one closed line carry the index of that line's first piece in the list they were
    // read into; every other line -1. Only lines of one group merge.
    int Group = -1;
    bool IsClosed = true;
    std::vector<Vector2> Points; // world units
    int Material = 0;
    // Widens every collision test with the line and its segment boxes (world units).
    float Thickness = 0.0f;
    // A body collides only with lines whose mask shares a bit with its collision mask.
    unsigned CategoryMask = 0xFFFFFFFFu;
    // The entity told about contacts with the line (when it is an IBodyListener); null for the level's own.
    Scene::CEntity* Owner = nullptr;
};

// The line list, rebuilt for every level.
extern std::vector<SLineSource> Lines;
// Built by MergeLines: for each line index before the merge, the index in Lines of the line holding its
// points afterwards.
extern std::vector<unsigned> LineRemap;
// Box of every point read through LoadSourceData.
extern BBox gCollisionBounds;

// A handle to a line added at run time. Deleting it leaves the line in place until the level is unloaded.
class ILine {
public:
    virtual ~ILine() = default;
    virtual void SetCategoryMask(unsigned mask) = 0;
};

struct SLineImpl : ILine {
    SLineImpl(Scene::CEntity* owner, unsigned lineIdx) : Owner(owner), LineIdx(lineIdx) {}
    // Sets the mask of the line that holds this one's points after the merge; a handle that maps to no line
    // is a failed check and changes nothing.
    void SetCategoryMask(unsigned mask) override;

    Scene::CEntity* Owner;
    unsigned LineIdx; // index in Lines before the merge
};

// The internal material of a material id of the level data; ids outside the table below 1000 are reported
// and kept.
int MaterialFromLevelId(int id);
// Reads every spline of the level table's `Splines` whose name starts with "coll" into Lines, points moved
// by offset, owned by owner, and grows the collision bounds (which start at (0, 0)-(100, 100) and then at
// the first point read when Lines was empty).
void LoadSourceData(LuaConfig& level, const Vector2& offset, Scene::CEntity* owner);
// Appends the lines of one spline table, cut into pieces of one material, to out.
void LoadSplineLines(const Vector2& offset, LuaConfig& spline, std::vector<SLineSource>& out);
// Appends a copy of the line owned by owner; must come before CreateRuntimeData.
std::unique_ptr<SLineImpl> CreateLine(Scene::CEntity* owner, const SLineSource& line);
// Simplifies every line, merges open lines whose ends meet, closes lines whose ends meet, builds LineRemap.
void MergeLines();
int GetLineCount();
// Empties Lines at level unload (LineRemap stays until the next merge).
void ClearLines();

// ---- bodies ---------------------------------------------------------------------------------------------

// What a contact with a line or another body looks like to one of its two sides.
struct SContact {
    // The other body's owner, the hit line's owner, or null for the level's own lines.
    Scene::CEntity* Other = nullptr;
    Vector2 Point;
    // Unit vector from the obstacle towards the receiver.
    Vector2 Normal;
    // 1 left of the segment's direction, 2 right, 0 at the free end of an open line and for body pairs.
    int Side = 0;
    int Material = kNoMaterial;
};

// The record a listener receives; physics always sends one contact.
struct SContacts {
    int Count = 0;
    SContact Contacts[8];
};

class IBodyListener {
public:
    virtual ~IBodyListener() = default;
    virtual void OnContact(const SContacts& contacts) = 0;
};

class IMaterialFilter {
public:
    virtual ~IMaterialFilter() = default;
    // Whether lines of the material collide.
    virtual bool Accept(int material) = 0;
};

class IBody {
public:
    virtual ~IBody() = default;
    virtual Vector2 GetVelocity() const = 0;
    virtual void SetVelocity(const Vector2& velocity) = 0;
    virtual void SetBodyCollision(bool on) = 0;
    virtual void SetCollisionMask(unsigned mask) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual float GetRadius() const = 0;
    virtual bool IsAwake() const = 0;
    virtual void SetLineCollision(bool on) = 0;
    virtual void SetPosition(const Vector2& position) = 0;
    virtual void SetTimeScale(float scale) = 0;
    virtual float GetTimeScale() const = 0;
    virtual void SetMaterialFilter(IMaterialFilter* filter) = 0;
};

// A disc of fixed radius that follows its owner's position (world units; velocity in units per second).
struct SBody final : IBody {
    SBody(Scene::CEntity* owner, float radius);
    // Leaves the awake list (also during a step: the walk moves past it).
    ~SBody() override;
    SBody(const SBody&) = delete;
    SBody& operator=(const SBody&) = delete;

    Vector2 GetVelocity() const override { return mVelocity; }
    // An invalid vector fails the check and is not taken; a disabled body ignores it. Fast enough (squared
    // speed at least 1/1024) it wakes the body.
    void SetVelocity(const Vector2& velocity) override;
    void SetBodyCollision(bool on) override { mBodyCollision = on; }
    void SetCollisionMask(unsigned mask) override { mCollisionMask = mask; }
    // true wakes the body; false stops it and takes it out of the awake list.
    void SetEnabled(bool enabled) override;
    float GetRadius() const override { return mRadius; }
    bool IsAwake() const override;
    void SetLineCollision(bool on) override { mLineCollision = on; }
    // Moves the owner with SetPos (drawn interpolated) and wakes the body.
    void SetPosition(const Vector2& position) override;
    void SetTimeScale(float scale) override { mTimeScale = scale; }
    float GetTimeScale() const override { return mTimeScale; }
    void SetMaterialFilter(IMaterialFilter* filter) override { mMaterialFilter = filter; }
    void SetListener(IBodyListener* listener) { mListener = listener; }

    bool IsEnabled() const { return mEnabled; }
    Scene::CEntity* GetOwner() const { return mOwner; }
    // The body after this one in the awake list.
    SBody* GetNextAwake() const { return mNext; }

private:
    friend void Step();
    // Pushes the body at the head of the awake list unless it is there or disabled.
    void Wake();
    void Unlink();
    // Moves the body by its velocity over one tick, stopping at contacts with lines.
    void SubSteps();
    // Tells this body and every overlapping body not searched yet this step.
    void SearchPairs();

    Scene::CEntity* const mOwner;
    IBodyListener* mListener = nullptr;
    const float mRadius;
    Vector2 mVelocity;
    bool mEnabled = true;
    bool mLineCollision = false;
    int mLastPairStep;
    float mTimeScale = 1.0f;
    bool mBodyCollision = false;
    unsigned mCollisionMask = 0xFFFFFFFFu;
    IMaterialFilter* mMaterialFilter = nullptr;
    SBody* mPrev = nullptr;
    SBody* mNext = nullptr;
};

// Non-zero while a step runs: listeners must not create bodies then.
extern int BodyListLock;
// +1 per step.
extern int gStepNumber;

// A body for the owner (its listener is the owner's IBodyListener side, if any), not yet awake. Called
// during a step it is a failed check.
std::unique_ptr<SBody> CreateBody(Scene::CEntity* owner, float radius);
// One game tick: sweeps every awake body, reports body pairs, puts slow bodies to sleep.
void Step();
// The head of the awake list (bodies are pushed at the head).
SBody* GetAwakeHead();

// ---- swept circle ---------------------------------------------------------------------------------------

// Work counters of the swept test, for measurements.
struct SSweepStats {
    uint64_t Sweeps = 0;
    uint64_t Nodes = 0;
    uint64_t Segments = 0;
};
extern SSweepStats gSweepStats;

// The fraction in [0, 1] of the displacement d at which a circle of radius r from centre start first
// touches a collision segment (filling contact), or -1 when it touches none.
float SweepCircle(const Vector2& start, float radius, const Vector2& d, unsigned collisionMask,
                  IMaterialFilter* filter, SContact& contact);

// Lines (indices in Lines) a body goes through for the rest of its tick: a contact that left it still
// moving into the line (a trigger line, whose contact only calls the level script's OnTrigger, or a wall its
// listener ignores) must not stop it there. A listener that wants its body to stop at a wall stops or
// disables it.
struct SPassedLines {
    static constexpr int kMax = 12; // one per sub-step
    int Count = 0;
    unsigned Line[kMax] = {};
    bool Contains(unsigned line) const;
    void Add(unsigned line);
};

// SweepCircle that skips the lines in passed and names the line hit (index in Lines) in hitLine.
float SweepCirclePast(const Vector2& start, float radius, const Vector2& d, unsigned collisionMask,
                      IMaterialFilter* filter, const SPassedLines& passed, SContact& contact, unsigned& hitLine);

} // namespace Physics
