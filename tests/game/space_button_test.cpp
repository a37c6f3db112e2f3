// Space buttons: finding the door by name, toggling it on a touch, re-arming after the drone has left, the
// trigger picture and the ring that shows the door's state; buttons without a door stay inert.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level_object_fixture.h"
#include "space/objects/door.h"
#include "space/objects/space_button.h"

namespace {

using namespace LevelObjectTest;

// A door as the buttons see it, with a phase the test sets.
class CDoorDouble : public Scene::CEntity, public IDoor {
public:
    CDoorDouble() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    void SetClosed(bool closed) override
    {
        mClosed = closed;
        ++mSets;
    }
    bool IsClosed() override { return mClosed; }
    unsigned GetColor() override { return 0x3366CC; }
    float GetPhase() override { return mPhase; }

    bool mClosed = true;
    float mPhase = 0;
    int mSets = 0;
};

class SpaceButtonTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        for (const char* name : {"door/door_trigger_open", "door/door_trigger_close", "door/door_trigger_col"})
            AnimationTest::AddLoadedDef(name, 4);
    }

    CSpaceButton* ButtonFor(Scene::CEntity* door)
    {
        CSpaceButton* button = LoadObject<CSpaceButton>(Placed({300, 0}));
        CSpaceButton::OnDoorFound(button, door, 1);
        button->Reset();
        return button;
    }
    void TouchButton(CSpaceButton* button)
    {
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Other = mPlayer;
        button->OnContact(contacts);
    }
    static bool Shows(CSpaceButton* button, const char* name)
    {
        return button->GetAnimation(0)->Definition == &Animation::AniDefs[name];
    }
};

TEST_F(SpaceButtonTest, ATouchTogglesTheDoorOnceUntilTheDroneHasBeenAwayThirtyOneTicks)
{
    auto* door = new CDoorDouble();
    Scene::AddEntity(BBox(-10, -10, 10, 10), Vector2(0, 0), door);
    CSpaceButton* button = ButtonFor(door);
    EXPECT_TRUE(Shows(button, "door/door_trigger_close"));
    EXPECT_EQ(button->GetAnimation(1)->Color, 0xFF3366CCu) << "the door's colour at full alpha while closed";

    door->mPhase = 1.0f;
    TouchButton(button);
    EXPECT_FALSE(door->mClosed);
    EXPECT_TRUE(Shows(button, "door/door_trigger_open"));
    const unsigned alpha = 1 + static_cast<unsigned>((std::sin(1.0f) + 1) * 127);
    EXPECT_EQ(button->GetAnimation(1)->Color, (alpha << 24) | 0x3366CCu);

    // The drone stays on the pad: no second toggle however long it stays.
    for (int i = 0; i < 100; ++i) {
        TouchButton(button);
        Tick();
    }
    EXPECT_EQ(door->mSets, 1);
    // The picture keeps playing: it is not set anew every tick.
    button->GetAnimation(0)->Time = 3;
    Tick();
    EXPECT_EQ(button->GetAnimation(0)->Time, 3);
    // The ring pulses with the open door.
    door->mPhase = -1.0f;
    Tick();
    EXPECT_EQ(button->GetAnimation(1)->Color >> 24, 1 + static_cast<unsigned>((std::sin(-1.0f) + 1) * 127));

    // Away for 30 ticks (three above, 27 more) is not enough; the 31st re-arms it.
    Tick(27);
    EXPECT_TRUE(button->IsPressed());
    Tick();
    EXPECT_FALSE(button->IsPressed());
    TouchButton(button);
    EXPECT_TRUE(door->mClosed);
    EXPECT_EQ(door->mSets, 2);
    EXPECT_TRUE(Shows(button, "door/door_trigger_close"));

    // A restart leaves it unpressed.
    button->Reset();
    EXPECT_FALSE(button->IsPressed());
    // Only the drone presses it.
    auto* other = new CDoorDouble();
    Scene::AddEntity(BBox(-10, -10, 10, 10), Vector2(500, 0), other);
    Physics::SContacts contacts;
    contacts.Count = 1;
    contacts.Contacts[0].Other = other;
    button->OnContact(contacts);
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(SpaceButtonTest, ButtonsFindTheirDoorByNameAndWithoutOneStayInert)
{
    // The factory makes the door, the key and the buttons and hands each button the entity it names.
    const std::string log = CreateFrom(
        "Lines = { { Name = 'door_a', Points = { { -200, 0, 0 }, { 200, 0, 0 } }, Index = 1 } },"
        "Spheres = {"
        "  { Name = 'button_to_door', ToDoor = 'door_a', Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 300, 0 } },"
        "  { Name = 'key_red', Color = 2, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 600, 0 } },"
        "  { Name = 'button_to_key', ToDoor = 'key_red', Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, 300, 0 } },"
        "  { Name = 'button_none', Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -300, 300, 0 } },"
        "  { Name = 'button_lost', ToDoor = 'door_z', Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 600, 300, 0 } } }");
    struct SFound {
        CDoor* Door = nullptr;
        CDoorKey* Key = nullptr;
        std::vector<CSpaceButton*> Buttons;
    } found;
    Scene::ForEachEntity(&found, [](void* data, Scene::CEntity* e) {
        auto& f = *static_cast<SFound*>(data);
        if (auto* door = dynamic_cast<CDoor*>(e))
            f.Door = door;
        if (auto* key = dynamic_cast<CDoorKey*>(e))
            f.Key = key;
        if (auto* button = dynamic_cast<CSpaceButton*>(e))
            f.Buttons.push_back(button);
        return true;
    });
    ASSERT_NE(found.Door, nullptr) << log;
    ASSERT_NE(found.Key, nullptr);
    ASSERT_EQ(found.Buttons.size(), 4u);
    EXPECT_EQ(found.Key->GetColor(), 1);
    EXPECT_EQ(found.Door->GetIndex(), 1);
    EXPECT_EQ(found.Buttons[0]->GetDoor(), static_cast<IDoor*>(found.Door));

    for (size_t i = 1; i < found.Buttons.size(); ++i) {
        CSpaceButton* button = found.Buttons[i];
        SCOPED_TRACE(i);
        button->Reset();
        EXPECT_EQ(button->GetDoor(), nullptr);
        TouchButton(button);
        Tick();
        EXPECT_FALSE(button->IsPressed());
        EXPECT_TRUE(Shows(button, "door/door_trigger_close"));
        EXPECT_EQ(button->GetAnimation(1)->Color, 0xFFFFFFFFu) << "no ring colour";
    }
}

} // namespace
