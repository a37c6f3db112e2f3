// Puzzles: pieces the drone picks up and carries in its tail, and the host picture that takes them from the
// tail one per tick, docks them in their places, glows when complete and ends a puzzle level.
//
// The pieces ride in the drone's tail (CTail) and the host takes them from it one per tick; its tests use a drone
// double with a tail of its own (tests/game/puzzle_test.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/camera.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

namespace Particle {
class CSpaceFrame;
}
class CPuzzleHost;

// The data the puzzle asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace PuzzleNames {
inline constexpr const char* kGlow = "sc_glow";
inline constexpr const char* kPickupSound = "puzzle_pickup";
inline constexpr const char* kDockingSound = "puzzle_docking";
inline constexpr const char* kDockSound = "puzzle_dock";
inline constexpr const char* kCompleteSound = "puzzle_complete";
inline constexpr const char* kSystem = "puzzle";
inline constexpr const char* kCompleteSystem1 = "puzzle_complete1";
inline constexpr const char* kCompleteSystem2 = "puzzle_complete2";
inline constexpr const char* kCompleteSystem3 = "puzzle_complete3";
} // namespace PuzzleNames

class CPuzzle : public Scene::CBodyAnimEntity,
                public Physics::IBodyListener,
                public ISuspendable,
                public IMagnetAttractable,
                public IPuzzle {
public:
    enum EState { sFree = 0, sCarried = 1, sDocking = 2, sDocked = 3 };

    // For the factory: a piece when the element's "PuzzleId" is not 0, else a host.
    static Scene::CEntity* CreatePieceOrHost(LuaConfig& element);

    CPuzzle();
    ~CPuzzle() override;

    bool Update() override;
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override;
    void Reset() override;
    void AddStateHash(SStateHash& hash) const override;

    void OnContact(const Physics::SContacts& contacts) override;

    void SetSuspended(bool suspended) override { mSuspended = suspended; }

    bool IsAbsorbed() override { return mState != sFree; }
    float GetPull(float t) override { return t; }
    bool StartAttraction(int) override { return mState == sFree; }
    void OnAttractionEnd() override {}
    bool IsAttractable() override { return mAttractable; }
    void SetAttractable(bool attractable) override { mAttractable = attractable; }

    // The host takes the piece: it flies into its place in the picture.
    void StartDocking(CPuzzleHost* host);

    int GetId() const { return mId; }
    int GetState() const { return mState; }
    // False for a piece whose id has no frame: it was reported at load and takes no part in the puzzle.
    bool IsValid() const { return mValid; }
    // Where the piece sits in the docked picture, relative to the host (world units, y up).
    Vector2 GetDockOffset() const;

private:
    void DropEmitter();

    Particle::CSpaceFrame* mEmitter = nullptr;
    std::string mPuzzleName;
    int mId = 0;
    int mState = sFree;
    CPuzzleHost* mHost = nullptr;
    Vector2 mStart;
    bool mSuspended = false;
    bool mAttractable = true;
    bool mValid = true;
};

class CPuzzleHost : public Scene::CBodyAnimEntity,
                    public Physics::IBodyListener,
                    public IPuzzleHost,
                    public ICameraTarget {
public:
    enum EState { eWaiting = 0, eCompleting = 2, eComplete = 3 };
    // Game ticks of the glow fade (0..70) and of the wait before the level ends.
    static constexpr int kFadeTicks = 70;
    static constexpr int kCompleteWait = 100;
    // World units from the host within which a carried piece starts docking (any distance once all pieces
    // are delivered).
    static constexpr float kDockingRange = 128.0f;

    CPuzzleHost();
    ~CPuzzleHost() override;

    // Always stays in the per-tick set.
    bool Update() override;
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    void Reset() override;
    int GetAnimationCount() const override { return 2; }
    Animation::SInstance* GetAnimation(int index) override { return index == 0 ? mPicture.get() : mGlow.get(); }
    void AddStateHash(SStateHash& hash) const override;

    void OnContact(const Physics::SContacts& contacts) override;

    int CountMissingPieces() override;

    Vector2 GetCameraPos() override { return GetPos(); }
    float GetCameraLag() override;

    // A docking piece reached its place.
    void OnPieceDocked(CPuzzle* piece);

    int GetState() const { return mState; }
    int GetPieceCount() const { return static_cast<int>(mDelivered.size()); }
    int GetCountdown() const { return mFade; }

private:
    // Marks the id in the set; an id beyond the set is reported and marks nothing.
    static bool Mark(std::vector<bool>& set, int id);
    // The first carried puzzle piece in tail order, or null.
    static CPuzzle* FirstCarriedPiece();
    void DockNextPiece();

    int mState = eWaiting;
    std::unique_ptr<Animation::SInstance> mPicture;
    std::unique_ptr<Animation::SInstance> mGlow;
    std::vector<bool> mDelivered;
    std::vector<bool> mDocked;
    std::string mPuzzleName;
    int mFade = 0; // fade counter while completing, then the wait before the level ends
    int mTicksSinceTouch = 0;
    bool mAllDelivered = false;
    int mPulsePhase = 0;
    int mPulseStep = 1;
    bool mDockingPending = false;
};
