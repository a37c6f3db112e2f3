// The pool of stars the boss pulls in: un-lighting, the pull to the closest distance, the spring back, the
// capacity and the emptying.
#include <cmath>

#include "vibe_master_fixture.h"

namespace {

using namespace VibeMasterTestSupport;
using VibeMaster::SAbsorbedPool;

TEST_F(VibeMasterTest, ThePoolUnlightsPullsAndSpringsStarsBackOnTime)
{
    SAbsorbedPool pool;
    pool.Init();
    // Far enough to be pulled, and within the closest distance (not pulled, still un-lit and sent back).
    CStar* far = AddStar({300, 0});
    CStar* near = AddStar({0, 50});
    for (CStar* star : {far, near}) {
        star->SetAttractable(false);
        pool.Add(star);
    }
    pool.Add(far);
    ASSERT_EQ(pool.Count, 2);

    const int unlitAt = TicksUntilAbove(2.1f);
    const int backAt = TicksUntilAbove(2.5f);
    const int freeAt = backAt + TicksUntilAbove(1.0f);
    int tick = 0;
    float closest = 1e9f;
    while (pool.Count > 0 && tick < 1000) {
        ++tick;
        pool.Update(Vector2(0, 0));
        EXPECT_EQ(far->IsCollected(), tick < unlitAt) << tick;
        EXPECT_EQ(near->IsCollected(), tick < unlitAt) << tick;
        EXPECT_EQ(pool.Entries[0].Returning, tick >= backAt && tick < freeAt ? 1 : 0) << tick;
        EXPECT_LE((near->GetPos() - Vector2(0, 50)).Length(), 5.001f) << "only the wobble moves it";
        closest = std::min(closest, far->GetPos().Length());
    }
    EXPECT_EQ(tick, freeAt);
    EXPECT_NEAR(closest, 70.0f, 5.01f) << "pulled to the closest distance, give or take the wobble";
    EXPECT_EQ(far->GetPos(), Vector2(300, 0));
    EXPECT_EQ(far->GetPrevPos(), Vector2(300, 0));
    EXPECT_TRUE(far->IsAttractable());
    EXPECT_TRUE(near->IsAttractable());
    EXPECT_FALSE(pool.Emptying);

    // The stars follow a moving boss; sent back, they spring home and nothing new is taken meanwhile.
    pool.Add(far);
    Vector2 bossPos(0, 0);
    for (int i = 0; i < 100; ++i) {
        bossPos += Vector2(0, 3);
        pool.Update(bossPos);
        const Vector2 way = far->GetPos() - Vector2(300, 0);
        const Vector2 toBoss = bossPos - Vector2(300, 0);
        EXPECT_NEAR(way.x * toBoss.y - way.y * toBoss.x, 0.0f, 0.05f * toBoss.Length()) << i;
    }
    pool.SendAllBack();
    pool.Add(near);
    EXPECT_EQ(pool.Count, 1);
    while (pool.Count > 0 && tick < 2000) {
        ++tick;
        pool.Update(bossPos);
    }
    EXPECT_EQ(far->GetPos(), Vector2(300, 0));
    EXPECT_FALSE(pool.Emptying);

    // At most 50 at once.
    pool.Init();
    for (int i = 0; i < 51; ++i)
        pool.Add(AddStar({static_cast<float>(i * 10), 500}, false));
    EXPECT_EQ(pool.Count, 50);
}

} // namespace
