// Animation instances: the clock of each play type, callbacks, play-when-culled, frames and settings.
#include <array>

#include "world/animation_fixture.h"

namespace {

using namespace AnimationTest;

// Registers one definition per play type, each with four frames at a rate of 10, plus a one-frame
// "no_data" entry, and makes the sprite that owns every instance the tests add.
class InstanceTest : public AnimationFixture {
protected:
    void SetUp() override
    {
        AnimationFixture::SetUp();
        AddLoadedDef("no_data", 1);
        AddLoadedDef("loop", 4, 10, Animation::Loop);
        AddLoadedDef("once", 4, 10, Animation::Once);
        AddLoadedDef("pingpong", 4, 10, Animation::PingPong);
        AddLoadedDef("random", 4, 10, Animation::Random);
        AddLoadedDef("still", 4, 10, Animation::NoAni);
        mSprite = AddSprite("sprite");
    }

    // The frame shown after `ticks` more game ticks.
    static int Advance(Animation::SInstance& s, int ticks)
    {
        // Setting the last drawn tick to now before adding `ticks` makes the update see exactly
        // that many elapsed ticks; setting it again afterwards makes the next call start from the
        // new tick.
        Animation::gLastDrawnTick = gTickCount;
        gTickCount += ticks;
        const int frame = Animation::UpdateInstance({}, s);
        Animation::gLastDrawnTick = gTickCount;
        return frame;
    }

    CSprite* mSprite = nullptr;
};

TEST_F(InstanceTest, LoopWrapsItsTime)
{
    Animation::SInstance* s = mSprite->Add("loop");
    // At ten ticks a frame, 39 ticks land in frame 3; six more reach 45, which wraps past the
    // 40-tick pass to time 5 and frame 0.
    EXPECT_EQ(Advance(*s, 39), 3);
    EXPECT_EQ(Advance(*s, 6), 0);
    EXPECT_EQ(s->Time, 5);
    // Rewind puts the clock back to 0, so 45 ticks wrap to 5 again.
    s->Rewind();
    EXPECT_EQ(Advance(*s, 45), 0);
    EXPECT_EQ(s->Time, 5);
}

TEST_F(InstanceTest, PingPongRunsThereAndBackWithoutRepeatingTheEnds)
{
    Animation::SInstance* s = mSprite->Add("pingpong");
    std::vector<int> frames;
    // SetTime before each zero-tick update samples the frame at every tick of the 60-tick cycle.
    for (int t = 0; t < 60; ++t) {
        s->SetTime(t);
        frames.push_back(Advance(*s, 0));
    }
    std::vector<int> expected;
    // Ticks 0-39 run forward at ten per frame; tick 40 shows frame 2, ticks 41-50 show frame 1 and
    // ticks 51-59 show frame 0, so tick 45 shows 1.
    for (int t = 0; t < 60; ++t)
        expected.push_back(t < 40 ? t / 10 : t == 40 ? 2 : t <= 50 ? 1 : 0);
    EXPECT_EQ(frames, expected);
    // One tick past 59 wraps the clock back to 0.
    s->SetTime(59);
    EXPECT_EQ(Advance(*s, 1), 0);
    EXPECT_EQ(s->Time, 0);
}

TEST_F(InstanceTest, OnceFinishesOnceAndLeavesPlayWhenCulled)
{
    Animation::SInstance* s = mSprite->Add("once");
    int finished = 0;
    // The captureless lambda converts to the plain callback pointer, and the counter reaches it
    // through userData.
    s->SetFinishCallback(&finished, [](void* userData, Animation::IInstance*) { ++*static_cast<int*>(userData); });
    s->SetPlayWhenCulled(true);
    EXPECT_EQ(Advance(*s, 39), 3);
    EXPECT_EQ(finished, 0);
    // 39 + 25 = 64 passes the 40-tick end: the callback fires once, the clock stops at 40 on the
    // last frame, and the play-when-culled flag and its list entry are dropped.
    EXPECT_EQ(Advance(*s, 25), 3);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(s->Time, 40);
    EXPECT_FALSE(s->PlayWhenCulled);
    EXPECT_TRUE(Animation::PlayWhenCulledList.empty());
    // Later ticks neither move the frame nor fire the callback again.
    EXPECT_EQ(Advance(*s, 10), 3);
    EXPECT_EQ(finished, 1);
}

TEST_F(InstanceTest, OnceClearsACallbackSetFromInsideTheCallback)
{
    Animation::SInstance* s = mSprite->Add("once");
    // Static so that the captureless lambdas, which must convert to function pointers, can reach
    // it; it is reset because a static keeps its value across repeated runs.
    static int calls = 0;
    calls = 0;
    s->SetFinishCallback(nullptr, [](void*, Animation::IInstance* instance) {
        ++calls;
        instance->SetFinishCallback(nullptr, [](void*, Animation::IInstance*) { calls += 100; });
    });
    Advance(*s, 40);
    s->Rewind();
    Advance(*s, 40);
    // One call, not 101: the callback installed during the first finish is cleared afterwards, so
    // the rewound second pass calls nothing.
    EXPECT_EQ(calls, 1);
}

TEST_F(InstanceTest, RandomDrawsOnlyWhenTheTimeFrameChanges)
{
    Animation::SInstance* s = mSprite->Add("random");
    // Seeds the global generator; `expected` starts from the same seed and predicts each draw.
    Animation::gRandomState = {0x159A55E5u, 1234567u};
    SMwcRandom expected{0x159A55E5u, 1234567u};
    // Nine ticks stay inside the first ten-tick slot, so no number is drawn and the state is
    // unchanged.
    EXPECT_EQ(Advance(*s, 9), 0);
    EXPECT_EQ(Animation::gRandomState.X, expected.X);
    const int first = static_cast<int>(expected.Next() % 4);
    // Tick 10 enters a new slot: one draw, reduced modulo the four frames, picks the frame.
    EXPECT_EQ(Advance(*s, 1), first);
    // Another nine ticks stay in that slot and keep the drawn frame without drawing again.
    EXPECT_EQ(Advance(*s, 9), first);
    EXPECT_EQ(Animation::gRandomState.X, expected.X);
    const int second = static_cast<int>(expected.Next() % 4);
    EXPECT_EQ(Advance(*s, 1), second);
}

TEST_F(InstanceTest, PausedAndStillInstancesKeepTheirFrame)
{
    Animation::SInstance* paused = mSprite->Add("loop");
    int updates = 0;
    paused->SetUpdateCallback(&updates, [](void* userData, const Animation::SDrawContext&) {
        ++*static_cast<int*>(userData);
    });
    paused->SetFrame(2);
    paused->SetPaused(1);
    // While paused, the clock, the frame and the update callback all stand still.
    EXPECT_EQ(Advance(*paused, 15), 2);
    EXPECT_EQ(paused->Time, 0);
    EXPECT_EQ(updates, 0);
    paused->SetPaused(0);
    // Once unpaused, 15 ticks from time 0 give frame 1 and one update callback.
    EXPECT_EQ(Advance(*paused, 15), 1);
    EXPECT_EQ(updates, 1);

    Animation::SInstance* still = mSprite->Add("still");
    // -1 counts from the end to the last of four frames; a NoAni clock still advances while the
    // frame holds.
    still->SetFrame(-1);
    EXPECT_EQ(still->Frame, 3);
    EXPECT_EQ(Advance(*still, 15), 3);
    EXPECT_EQ(still->Time, 15);
}

// Definitions the clock cannot divide by: one-frame ping-pong, no frames, unknown play types, no atlas.
TEST_F(InstanceTest, DegenerateDefinitionsShowASafeFrame)
{
    struct SCase {
        const char* name;
        int numFrames;
        int type;
        bool atlas;
        int frame;
        std::vector<std::string> reports;
    };
    const SCase cases[] = {
        {"single pingpong", 1, Animation::PingPong, true, 0, {}},
        {"no frames", 0, Animation::Loop, true, -1, {}},
        {"unknown type", 4, 9, true, 0, {"false"}},
        {"no atlas", 4, Animation::Loop, false, 0, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference is kept so that the "no atlas" case can drop the image after the instance
        // is made.
        Animation::SAniDef& def = AddLoadedDef(c.name, c.numFrames, 10, c.type);
        Animation::SInstance* s = mSprite->Add(c.name);
        if (!c.atlas)
            def.Image.reset();
        s->SetFrame(7);
        // 17 ticks would show frame 1 on a working four-frame loop; here the cases show 0, or -1
        // when there are no frames, and only the unknown type reports a failed check.
        EXPECT_EQ(Advance(*s, 17), c.frame);
        EXPECT_EQ(TakeReports(), c.reports);
    }
}

TEST_F(InstanceTest, SetFrameCountsFromTheEnd)
{
    Animation::SInstance* s = mSprite->Add("still");
    // Values wrap modulo the four frames, with negatives counting back from the end: -1 and -5
    // give 3, and 6 gives 2.
    for (const auto& [set, shown] : std::vector<std::pair<int, int>>{{-1, 3}, {-5, 3}, {6, 2}, {0, 0}}) {
        s->SetFrame(set);
        EXPECT_EQ(s->Frame, shown) << set;
    }
}

TEST_F(InstanceTest, EmptyAnimationNameShowsNoDataAndKeepsPlacement)
{
    Animation::SInstance* s = mSprite->Add("loop", 7, 3);
    int user = 0;
    auto update = [](void*, const Animation::SDrawContext&) {};
    auto finish = [](void*, Animation::IInstance*) {};
    s->SetUpdateCallback(&user, update);
    s->SetFinishCallback(&user, finish);
    s->SetOffset(2, 3);
    s->SetPosition(4, 5);
    s->SetColor(0x20FFFFFF);
    s->SetGlow(9);
    s->SetTime(11);
    s->SetPlayWhenCulled(true);
    // An empty name turns the instance into no-data. Layer, order, callbacks, offset and position
    // survive, while color, glow and time return to their defaults and the play-when-culled entry
    // goes.
    s->SetAnimation("");
    EXPECT_TRUE(s->IsNoData());
    EXPECT_EQ(s->Layer, 7);
    EXPECT_EQ(s->Order, 3);
    // Unary plus turns each captureless lambda into the function pointer that the instance stores.
    EXPECT_EQ(s->OnUpdate, +update);
    EXPECT_EQ(s->OnFinish, +finish);
    EXPECT_EQ(s->Offset.x, 2);
    EXPECT_EQ(s->Position.y, 5);
    EXPECT_EQ(s->Color, 0xFFFFFFFFu);
    EXPECT_EQ(s->Glow, 0);
    EXPECT_EQ(s->Time, 0);
    EXPECT_TRUE(Animation::PlayWhenCulledList.empty());
}

TEST_F(InstanceTest, PlayWhenCulledListKeepsFlaggingOrder)
{
    Animation::SInstance* a = mSprite->Add("loop");
    Animation::SInstance* b = mSprite->Add("loop");
    a->SetPlayWhenCulled(true);
    b->SetPlayWhenCulled(true);
    // Flagging an already flagged instance adds no duplicate.
    a->SetPlayWhenCulled(true);
    EXPECT_EQ(Animation::PlayWhenCulledList, (std::vector<Animation::SInstance*>{a, b}));
    a->SetPlayWhenCulled(false);
    // Clearing the flag and setting it again moves the instance to the back.
    a->SetPlayWhenCulled(true);
    EXPECT_EQ(Animation::PlayWhenCulledList, (std::vector<Animation::SInstance*>{b, a}));
    // An unflagged instance leaves the list alone when deleted; a flagged one is taken off the
    // list when its unique_ptr destroys it, leaving a and b.
    delete Animation::CreateInstance(mSprite);
    {
        std::unique_ptr<Animation::SInstance> c(Animation::CreateInstance(mSprite));
        c->SetPlayWhenCulled(true);
    }
    EXPECT_EQ(Animation::PlayWhenCulledList.size(), 2u);
    // Unflagging leaves the global list empty for later tests.
    a->SetPlayWhenCulled(false);
    b->SetPlayWhenCulled(false);
}

TEST_F(InstanceTest, ChecksOnUserPointsAndTimeStates)
{
    Animation::SInstance* s = mSprite->Add("loop");
    // Indices 32 and -1 and null state pointers each fail a check, which is recorded as the
    // condition's text, and execution goes on.
    s->GetUserPoint(32);
    s->GetUserPoint(-1);
    s->GetTimeState(nullptr);
    s->SetTimeState(nullptr);
    EXPECT_EQ(TakeReports(), (std::vector<std::string>{"idx >=0 && idx < NUM_USER_POINTS",
                                                       "idx >=0 && idx < NUM_USER_POINTS", "s", "s"}));
    // The time state is two ints, written and then read back in order.
    s->SetTimeState(std::array<int, 2>{25, 2}.data());
    int state[2] = {};
    s->GetTimeState(state);
    EXPECT_EQ(state[0], 25);
    EXPECT_EQ(state[1], 2);
    // Four frames at ten ticks each.
    EXPECT_EQ(s->GetDuration(), 40);
}

} // namespace
