// The per-tick set: leaving by returning false, joining during a walk, removal and destruction before an
// object's turn, and an order that follows creation rather than addresses.
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "world_fixture.h"

using namespace WorldTest;

namespace {

using Strings = std::vector<std::string>;

class Dynamics : public SceneFixture {
protected:
    // The shared call log is cleared before the single Update, so the result holds only the calls
    // made during this tick.
    Strings Tick()
    {
        CallLog().clear();
        Scene::gDynamics.Update();
        return CallLog();
    }
};

// Calling a's update lowers left from 2 to 1 and returns true, then from 1 to 0 and returns false,
// so a is called on two ticks and then dropped until it is added again.
TEST_F(Dynamics, FalseFromUpdateStopsTheCallsUntilAddedAgain)
{
    CTicker a("a");
    CTicker b("b");
    int left = 2;
    a.mOnUpdate = [&left] { return --left > 0; };
    Scene::AddDynamic(&a);
    Scene::AddDynamic(&b);
    // Adding a second time still gives one call per tick.
    Scene::AddDynamic(&a); // no duplicates
    EXPECT_EQ(Tick(), (Strings{"a", "b"}));
    EXPECT_EQ(Tick(), (Strings{"a", "b"}));
    EXPECT_EQ(Tick(), Strings{"b"});
    Scene::AddDynamic(&a);
    EXPECT_EQ(Tick(), (Strings{"a", "b"}));
    // The set is emptied while a and b are still alive, since both are stack objects.
    Scene::gDynamics.Clear();
}

// An object added inside another object's update is not called in that same walk; on the next tick
// it runs after a.
TEST_F(Dynamics, AnObjectAddedDuringTheWalkFirstRunsNextTick)
{
    CTicker a("a");
    CTicker late("late"); // created after a, so it would sort after it
    a.mOnUpdate = [&late] {
        Scene::AddDynamic(&late);
        return true;
    };
    Scene::AddDynamic(&a);
    EXPECT_EQ(Tick(), Strings{"a"});
    EXPECT_EQ(Tick(), (Strings{"a", "late"}));
    Scene::gDynamics.Clear();
}

// In both cases victim is never called; a destroyed victim logs only its destructor.
TEST_F(Dynamics, AnObjectRemovedOrDestroyedBeforeItsTurnIsNotCalled)
{
    struct {
        const char* what;
        bool destroy;
    } const cases[] = {{"removed", false}, {"destroyed", true}};
    for (const auto& c : cases) {
        auto first = std::make_unique<CTicker>("first");
        auto victim = std::make_unique<CTicker>("victim");
        auto last = std::make_unique<CTicker>("last");
        first->mOnUpdate = [&] {
            if (c.destroy)
                victim.reset();
            else
                Scene::RemoveDynamic(victim.get());
            return true;
        };
        Scene::AddDynamic(first.get());
        Scene::AddDynamic(victim.get());
        Scene::AddDynamic(last.get());
        const Strings expected = c.destroy ? Strings{"first", "~victim", "last"} : Strings{"first", "last"};
        EXPECT_EQ(Tick(), expected) << c.what;
        EXPECT_EQ(Tick(), (Strings{"first", "last"})) << c.what;
        // All three are destroyed and one more Update is run; Live must then be empty, so the
        // destroyed objects are dropped from the set.
        first.reset();
        last.reset();
        victim.reset();
        Scene::gDynamics.Update();
        EXPECT_TRUE(Scene::gDynamics.Live.empty()) << c.what;
    }
}

// Neither early, destroyed between ticks, nor late, created, added and destroyed inside a's
// update, is ever called; late shows up only through its destructor log.
TEST_F(Dynamics, AnObjectDestroyedWhilePendingAddIsNeverCalled)
{
    // Once between ticks, once during a walk.
    auto early = std::make_unique<CTicker>("early");
    Scene::AddDynamic(early.get());
    early.reset();
    CTicker a("a");
    std::unique_ptr<CTicker> late;
    a.mOnUpdate = [&late] {
        late = std::make_unique<CTicker>("late");
        Scene::AddDynamic(late.get());
        late.reset();
        return true;
    };
    Scene::AddDynamic(&a);
    EXPECT_EQ(Tick(), (Strings{"a", "~late"}));
    // With no callback, a stays in the set and is still called on each tick.
    a.mOnUpdate = nullptr;
    EXPECT_EQ(Tick(), Strings{"a"});
    Scene::gDynamics.Clear();
}

// Objects placed at addresses in the opposite order of their creation, or in the same order, tick the same.
Strings TickOrderWithAddresses(bool reversed)
{
    constexpr int kCount = 4;
    // Placement new into fixed slots controls the addresses: when reversed, later objects sit at
    // lower addresses.
    alignas(CTicker) unsigned char storage[kCount][sizeof(CTicker)];
    const char* names[kCount] = {"w", "x", "y", "z"};
    CTicker* objects[kCount];
    for (int i = 0; i < kCount; ++i) {
        void* at = storage[reversed ? kCount - 1 - i : i];
        objects[i] = new (at) CTicker(names[i]);
    }
    for (int i = kCount - 1; i >= 0; --i) // the order of adding does not matter either
        Scene::AddDynamic(objects[i]);
    CallLog().clear();
    Scene::gDynamics.Update();
    Strings order = CallLog();
    // Objects built with placement new need explicit destructor calls, and the Update that follows
    // runs before the storage goes out of scope.
    for (CTicker* object : objects)
        object->~CTicker();
    Scene::gDynamics.Update();
    return order;
}

TEST_F(Dynamics, TheOrderFollowsCreationWhateverTheAddresses)
{
    const Strings forward = TickOrderWithAddresses(false);
    EXPECT_EQ(forward, (Strings{"w", "x", "y", "z"}));
    EXPECT_EQ(TickOrderWithAddresses(true), forward);
}

} // namespace
