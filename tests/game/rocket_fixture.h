// Shared pieces of the rocket and rocket-station tests: a drone that takes damage, scores and turns invisible,
// the rockets' and stations' animations, the HUD double and game ticks in the board's order.
#pragma once

#include <optional>
#include <utility>

#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/objects/stoonger.h"
#include "space/objects/stoonger_station.h"
#include "space/world/world_clock.h"
#include "status_hud_double.h"

namespace RocketTest {

using namespace LevelObjectTest;

class CRocketDrone : public CPlayerDouble {
public:
    struct SCollision {
        Vector2 Point;
        Vector2 Normal;
        bool Hard = false;
    };
    void AddScore(int points) override { mStats.Score += points; }
    void Damage(int amount) override { mDamageTaken += amount; }
    bool IsInvisible() override { return mInvisible; }
    void OnCollision(Vector2 point, Vector2 normal, bool hard) override
    {
        mCollisions.push_back({point, normal, hard});
    }

    int mDamageTaken = 0;
    bool mInvisible = false;
    std::vector<SCollision> mCollisions;
};

// Counts what its rockets report.
class CStationDouble : public IStoongerStation {
public:
    void OnRocketGone() override { ++mGone; }
    int mGone = 0;
};

class RocketFixture : public LevelObjectFixture {
protected:
    static constexpr int kRocketFrames = 32;
    static constexpr int kStationFrames = 16;

    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        AnimationTest::AddLoadedDef("stoonger", kRocketFrames).Size = {40, 40};
        AnimationTest::AddLoadedDef("stoonger_eye", kRocketFrames);
        AnimationTest::AddLoadedDef("stoonger_destroy", 8, 20, Animation::Once);
        AnimationTest::AddLoadedDef("stoonger_station", kStationFrames).Size = {90, 90};
        AnimationTest::AddLoadedDef("rocket_shell", 1).Size = {70, 70};
        AnimationTest::AddLoadedDef("r-wires", 6);
        AnimationTest::AddLoadedDef("stoonger_station_debris", 4);
        gStoongerTweaks = SStoongerTweaks();
        gStoongerStationTweaks = SStoongerStationTweaks();
        Physics::Lines.clear();
        mDrone = ReplaceDrone<CRocketDrone>();
        mHudShell.emplace(mHud);
        GameState = EGS_Playing;
    }
    void TearDown() override
    {
        mHudShell.reset();
        GameState = EGS_WaitingForInput;
        gStoongerTweaks = SStoongerTweaks();
        gStoongerStationTweaks = SStoongerStationTweaks();
        LevelObjectFixture::TearDown();
    }

    // Draws the instance past the end of its pass, which runs a play-once animation's finish callback.
    static void DrawPastEnd(Animation::SInstance& anim)
    {
        gTickCount += anim.GetDuration() + 1;
        Animation::UpdateInstance(Animation::SDrawContext(), anim);
    }
    static bool InScene(const Scene::CEntity* entity)
    {
        for (const Scene::CEntity* e : Scene::Ents)
            if (e == entity)
                return true;
        return false;
    }
    template <class T> static std::vector<T*> All()
    {
        std::vector<T*> out;
        for (Scene::CEntity* e : Scene::Ents)
            if (auto* t = dynamic_cast<T*>(e))
                out.push_back(t);
        return out;
    }
    // A double added to the scene (which owns it) at the position.
    template <class T, class... Args> static T* Place(Vector2 pos, Args&&... args)
    {
        T* entity = new T(std::forward<Args>(args)...);
        Scene::AddEntity(BBox(-10, -10, 10, 10), pos, entity);
        return entity;
    }
    int Plays(const std::string& name) const { return static_cast<int>(Played(name).size()); }

    CRocketDrone* mDrone = nullptr;
    CHudDouble mHud;
    std::optional<Game::CShellScope> mHudShell;
};

} // namespace RocketTest
