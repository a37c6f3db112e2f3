// The pickups' tests: the real drone (with its magnet) as gPlayer at the origin, a HUD that records the
// bonus and status texts, and game ticks in the board's order.
#pragma once

#include <string>
#include <vector>

#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/flow/ui_mediator.h"
#include "space/objects/compound_player.h"
#include "space/objects/player_magnet.h"

namespace PickupTest {

// Records the HUD texts the pickups post.
class CHudTexts : public IUImediator {
public:
    void ShowBonusGain(const std::string& text) override { mGains.push_back(text); }
    void ShowTutorialMessage(const std::string&, SColor, float, float) override {}
    void SetFullscreenFade(int) override {}
    void ShowStarCombo(int, int) override {}
    void ShowKillCombo(int, int) override {}
    void ShowStarComboScore(int, int) override {}
    void ShowKillComboScore(int, int) override {}
    void UpdateProgressHint() override {}
    void ShowRocketKill() override {}
    void AddStatusText(const Vector2& pos, int value, const char* prefix) override
    {
        mStatus.push_back({pos, value, prefix});
    }

    struct SStatus {
        Vector2 Pos;
        int Value = 0;
        std::string Prefix;
    };
    std::vector<std::string> mGains;
    std::vector<SStatus> mStatus;
};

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
        gHUD = &mHud;
        mDrone = static_cast<CCompoundPlayer*>(CCompoundPlayer::Create());
        gPlayer = mDrone;
        gPlayerEntity = mDrone;
        mDrone->Reset();
    }
    void TearDown() override
    {
        gHUD = nullptr;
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
    CCompoundPlayer* mDrone = nullptr;
};

} // namespace PickupTest
