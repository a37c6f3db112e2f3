// The doors test level in the running program on the built data set: it loads its doors, keys and button, and
// a drone launched along the row of doors with three keys opens the two its keys fit, each key flying into a
// post, and is stopped by the third, pressing into it with the last key in its tail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "level_switch.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/player_profile.h"
#include "space/objects/door.h"
#include "space/objects/player_interface.h"
#include "space/objects/space_button.h"
#include "space/objects/tail.h"
#include "space/world/light_parts.h"
#include "space/world/sound.h"
#include "space/world/world_clock.h"
#include "support/game/game_harness.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

template <class T>
std::vector<T*> All()
{
    std::vector<T*> out;
    for (Scene::CEntity* entity : Scene::Ents)
        if (auto* t = dynamic_cast<T*>(entity))
            out.push_back(t);
    return out;
}

// The door of the level's "Index".
CDoor* DoorOf(int index)
{
    for (CDoor* door : All<CDoor>())
        if (door->GetIndex() == index)
            return door;
    return nullptr;
}

TEST(DoorsRun, TwoKeysOpenTheirDoorsAndTheThirdDoorStopsTheDrone)
{
    GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    const fs::path shot = fs::path(KIT_BINARY_DIR) / "screenshots" / "doors_level.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);

    const Vector2 goal(1200, 0); // "goal_1" of the level
    GameDataTest::CLevelSwitch level("t_doors");
    int counts[3] = {-1, -1, -1};
    bool buttonHasDoor = false;
    bool shotAsked = false;
    int pressedAt = -1;
    int tailed = 0;
    int sparks = 0;
    float farthest = -1e9f;
    bool open[4] = {};
    bool openedDoor = false;

    game.CloseWhen([&](CGameApp& app) {
        if (!level.Step(app) || !gPlayerEntity || !gPlayer)
            return false;
        CBoard* board = app.GetBoard();
        if (counts[0] < 0) {
            // A player is signed in, as the front end sees to: opening a door is remembered for them.
            if (PlayerProfile::GetUserCount() == 0)
                PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Tester"));
            counts[0] = static_cast<int>(All<CDoor>().size());
            counts[1] = static_cast<int>(All<CDoorKey>().size());
            const std::vector<CSpaceButton*> buttons = All<CSpaceButton>();
            counts[2] = static_cast<int>(buttons.size());
            buttonHasDoor = !buttons.empty() && buttons[0]->GetDoor() == DoorOf(3);
        }
        const int t = gTickCount;
        if (t >= 5 && tailed == 0) {
            // The drone takes the multi-coloured, the red and the blue key, as a touch does.
            for (CDoorKey* key : All<CDoorKey>()) {
                if (key->GetColor() == 2)
                    continue;
                Physics::SContacts contacts;
                contacts.Count = 1;
                contacts.Contacts[0].Other = gPlayerEntity;
                key->OnContact(contacts);
            }
            tailed = gPlayer->GetTail()->GetCount();
        }
        CDoor* green = DoorOf(2);
        if (pressedAt < 0 && green && green->IsPressed())
            pressedAt = t;
        // A little after the press starts the barrier's arcs have faded in around the drone.
        if (!shotAsked && pressedAt >= 0 && t >= pressedAt + 15) {
            shotAsked = true;
            game.ShotAt(app.Clock().UpdateCount() + 1, shot);
        }
        // Aim along the row of doors, press and let go to launch, then keep steering at the goal.
        GameDataTest::AimAt(*board, goal);
        if (t >= 80 && t < 100)
            board->SetFireHeld();
        else
            board->ClearFireHeld();
        for (int i = 0; i < 4; ++i)
            if (CDoor* door = DoorOf(i))
                open[i] = !door->IsClosed();
        sparks = std::max(sparks, static_cast<int>(All<CLightParts>().size()));
        farthest = std::max(farthest, gPlayerEntity->GetPos().x);
        const PlayerProfile::SUserRef user = PlayerProfile::GetUser(PlayerProfile::LastActive);
        openedDoor = user.IsValid && user.User->OpenedDoor;
        return t > 500;
    });
    game.SetUpdateLimit(6000);
    ASSERT_EQ(game.Run(), 0);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;

    EXPECT_EQ(counts[0], 4) << "doors";
    EXPECT_EQ(counts[1], 4) << "keys";
    EXPECT_EQ(counts[2], 1) << "buttons";
    EXPECT_TRUE(buttonHasDoor) << "the button found the blue door by name";
    EXPECT_EQ(tailed, 3);
    EXPECT_TRUE(fs::exists(shot)) << "the drone never pressed into the green door";
    EXPECT_TRUE(open[0]) << "white door, multi-coloured key";
    EXPECT_TRUE(open[1]) << "red door, red key";
    EXPECT_FALSE(open[2]) << "green door: no key";
    EXPECT_FALSE(open[3]);
    EXPECT_GT(sparks, 0) << "an opening door's arc throws sparks";
    EXPECT_GT(farthest, 250.0f) << "through the red door";
    // The barrier gives way under the drone (steered on at the goal) but holds it well short of the next door.
    EXPECT_LT(farthest, 800.0f) << "through the green door";
    int started = 0, finished = 0, pressed = 0;
    for (const Sound::SPlayRecord& sound : game.Sounds()) {
        started += sound.Name == "key_start_door";
        finished += sound.Name == "key_finish_door";
        pressed += sound.Name == "in_closed_door";
    }
    EXPECT_EQ(started, 2);
    EXPECT_EQ(finished, 2);
    EXPECT_GE(pressed, 1) << "the drone pressed into the green door";
    EXPECT_TRUE(openedDoor) << "remembered for the player";
}

} // namespace
