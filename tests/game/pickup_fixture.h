// The pickups' tests: the real drone (with its magnet) as gPlayer at the origin, a HUD that records the
// bonus and status texts, and game ticks in the board's order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/objects/compound_player.h"
#include "space/objects/player_magnet.h"
#include "status_hud_double.h"

namespace PickupTest {

// Records the HUD texts the pickups post.
using CHudTexts = LevelObjectTest::CHudDouble;

class PickupFixture : public LevelObjectTest::LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        LevelObjectTest::AddDroneAnimations();
        for (const char* name : {"magnet_active", "magnet_standby", "time_bonus", "invisibility", "berserk",
                                 "shield_berserk", "helthpack_big", "helthpack_small", "drone_link"})
            AnimationTest::AddLoadedDef(name, 4);
        Game::gContext = Game::SContext();
        GameState = EGS_Playing;
        mHudShell.emplace(mHud);
        mDrone = static_cast<CCompoundPlayer*>(CCompoundPlayer::Create());
        gPlayer = mDrone;
        gPlayerEntity = mDrone;
        mDrone->Reset();
    }
    void TearDown() override
    {
        mHudShell.reset();
        GameState = EGS_WaitingForInput;
        Game::gContext = Game::SContext();
        LevelObjectFixture::TearDown();
    }

    CMagnet* Magnet() const { return dynamic_cast<CMagnet*>(mDrone->GetComponents()[10]); }
    // Game ticks as the board runs them: physics, then the per-tick set.
    static void GameTicks(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            Physics::Step();
            Scene::gDynamics.Update();
        }
    }
    // What physics tells an object when the other entity touches it.
    static void Touch(Physics::IBodyListener* object, Scene::CEntity* other)
    {
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Other = other;
        object->OnContact(contacts);
    }

    CHudTexts mHud;
    std::optional<Game::CShellScope> mHudShell;
    CCompoundPlayer* mDrone = nullptr;
};

} // namespace PickupTest
