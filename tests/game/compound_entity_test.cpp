// The compound entity: message order and overrides, the keep-ticking flag, the animation collection and
// its limits, contacts and the order of destruction.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "space/objects/compound_entity.h"
#include "support/report_recorder.h"

namespace {

// What the spies saw and how they were destroyed, shared by all spies of a test.
struct SSpyLog {
    std::vector<std::pair<int, int>> Messages; // (spy id, message id)
    std::vector<int> Destroyed;                // spy ids in destruction order
};

// Records every message; for PM_SpeedFactor it writes its own factor, and for PM_Update it can ask to keep
// ticking.
class CSpy : public CComponent<CCompoundEntity> {
public:
    CSpy(CCompoundEntity* owner, SSpyLog& log, int id, float factor = 0.0f, bool keepTicking = false)
        : CComponent(owner), mLog(log), mId(id), mFactor(factor), mKeepTicking(keepTicking)
    {
    }
    ~CSpy() override { mLog.Destroyed.push_back(mId); }

    void OnMessage(int id, void* payload) override
    {
        mLog.Messages.emplace_back(mId, id);
        if (id == PM_SpeedFactor && mFactor != 0.0f)
            *static_cast<float*>(payload) = mFactor;
        if (id == PM_Update && mKeepTicking)
            *static_cast<bool*>(payload) = true;
        if (id == PM_CollectAnimations)
            for (int i = 0; i < mAnis; ++i)
                CCompoundEntity::AddAnimation(*static_cast<SAniCollection*>(payload), InstanceStandIn());
    }

    int mAnis = 0;

private:
    SSpyLog& mLog;
    int mId;
    float mFactor;
    bool mKeepTicking;
    // The collection only stores addresses; these are never drawn or dereferenced.
    Animation::SInstance* InstanceStandIn() { return reinterpret_cast<Animation::SInstance*>(this); }
};

class CompoundEntityTest : public ::testing::Test {
protected:
    CSpy* Add(float factor = 0.0f, bool keepTicking = false)
    {
        const int id = static_cast<int>(mEntity->GetComponents().size()) + 1;
        return mEntity->AddComponent(std::make_unique<CSpy>(mEntity.get(), mLog, id, factor, keepTicking));
    }
    std::vector<std::pair<int, int>> Received(int message) const
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& entry : mLog.Messages)
            if (entry.second == message)
                out.push_back(entry);
        return out;
    }

    SSpyLog mLog;
    std::unique_ptr<CCompoundEntity> mEntity = std::make_unique<CCompoundEntity>();
};

TEST_F(CompoundEntityTest, MessagesReachComponentsInListOrderAndLaterHandlersOverride)
{
    Add(2.0f);
    Add();
    Add(3.0f);
    float factor = 1.0f;
    mEntity->Broadcast(PM_SpeedFactor, &factor);
    EXPECT_EQ(factor, 3.0f);
    EXPECT_EQ(Received(PM_SpeedFactor), (std::vector<std::pair<int, int>>{{1, 19}, {2, 19}, {3, 19}}));

    // The unused ids reach every component and change nothing.
    for (int unused : {18, 29}) {
        float payload = 5.0f;
        mEntity->Broadcast(unused, &payload);
        EXPECT_EQ(payload, 5.0f);
        EXPECT_EQ(Received(unused).size(), 3u);
    }
    mEntity->Reset();
    EXPECT_EQ(Received(PM_Reset).size(), 3u);
}

TEST_F(CompoundEntityTest, UpdateKeepsTickingOnlyWhenSomeComponentAsks)
{
    Add();
    EXPECT_FALSE(mEntity->Update());
    Add(0.0f, true);
    Add();
    EXPECT_TRUE(mEntity->Update());
}

TEST_F(CompoundEntityTest, TheCollectionIsRebuiltOnEveryCountAndItsLimitsAreReported)
{
    CSpy* first = Add();
    CSpy* second = Add();
    first->mAnis = 2;
    second->mAnis = 3;
    EXPECT_EQ(mEntity->GetAnimationCount(), 5);
    EXPECT_EQ(mEntity->GetAnimationCount(), 5);

    KitTest::ReportRecorder reports;
    EXPECT_EQ(mEntity->GetAnimation(5), nullptr);
    EXPECT_EQ(mEntity->GetAnimation(-1), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"idx < AniCollection.NumAnis", "idx >= 0"}));

    // A 17th instance is refused, not dropped silently and not written past the array.
    second->mAnis = 15;
    EXPECT_EQ(mEntity->GetAnimationCount(), SAniCollection::MAX_ANIS);
    EXPECT_EQ(reports.Messages().back(), "NumAnis < MAX_ANIS");
    EXPECT_NE(mEntity->GetAnimation(15), nullptr);
    SAniCollection full;
    full.NumAnis = SAniCollection::MAX_ANIS;
    EXPECT_EQ(CCompoundEntity::AddAnimation(full, nullptr), -1);
    EXPECT_EQ(full.NumAnis, SAniCollection::MAX_ANIS);
}

TEST_F(CompoundEntityTest, ContactsArriveAsAPointerToTheContactRecord)
{
    class CContactSpy : public CComponent<CCompoundEntity> {
    public:
        using CComponent::CComponent;
        void OnMessage(int id, void* payload) override
        {
            if (id == PM_BodyContact)
                mSeen = *static_cast<const Physics::SContacts* const*>(payload);
        }
        const Physics::SContacts* mSeen = nullptr;
    };
    auto* spy = mEntity->AddComponent(std::make_unique<CContactSpy>(mEntity.get()));
    Physics::SContacts contacts;
    mEntity->OnContact(contacts);
    EXPECT_EQ(spy->mSeen, &contacts);
}

TEST_F(CompoundEntityTest, ComponentsAreDeletedInListOrder)
{
    Add();
    Add();
    Add();
    mEntity.reset();
    EXPECT_EQ(mLog.Destroyed, (std::vector<int>{1, 2, 3}));
}

} // namespace
