// Shared pieces of the world tests: a probe entity that logs its calls, and a fixture that sets up an empty
// scene over a 6400 by 4800 world and records every failed check.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/foundation_test_util.h"
#include "space/world/command_buffer.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"
#include "space/world/world_clock.h"

namespace WorldTest {

// Calls of every probe, in order: "name" for an update, "~name" for a destruction, "reset name".
inline std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}

// An entity with chosen flags whose update and destruction can run test code.
class CProbe : public Scene::CEntity {
public:
    explicit CProbe(std::string name, unsigned flags = ETF_Entity, bool isStatic = false)
        : Scene::CEntity(isStatic), mName(std::move(name)), mFlags(flags)
    {
    }
    ~CProbe() override
    {
        CallLog().push_back("~" + mName);
        if (mOnDestroy)
            mOnDestroy();
    }

    bool Update() override
    {
        CallLog().push_back(mName);
        return mOnUpdate ? mOnUpdate() : true;
    }
    unsigned GetTypeFlags() const override { return mFlags; }
    void Reset() override
    {
        CallLog().push_back("reset " + mName);
        if (mOnReset)
            mOnReset();
    }

    const std::string& Name() const { return mName; }

    std::function<bool()> mOnUpdate;
    std::function<void()> mOnDestroy;
    std::function<void()> mOnReset;

private:
    std::string mName;
    unsigned mFlags;
};

// A per-tick object that is not an entity.
class CTicker : public Scene::IDynamic {
public:
    explicit CTicker(std::string name) : mName(std::move(name)) {}
    ~CTicker() override { CallLog().push_back("~" + mName); }
    bool Update() override
    {
        CallLog().push_back(mName);
        return mOnUpdate ? mOnUpdate() : true;
    }

    std::function<bool()> mOnUpdate;

private:
    std::string mName;
};

// The newest message of each recorded report: the condition of a failed check, or the first line of any
// other report.
inline std::vector<std::string> Messages(const std::vector<std::string>& histories)
{
    std::vector<std::string> out;
    for (const std::string& h : histories) {
        const std::string marker = "Condition: ";
        const size_t c = h.find(marker);
        const size_t from = c == std::string::npos ? 0 : c + marker.size();
        out.push_back(h.substr(from, h.find('\n', from) - from));
    }
    return out;
}

class SceneFixture : public testing::Test {
protected:
    void SetUp() override
    {
        CallLog().clear();
        gInterpolation = 1.0f;
        Scene::Init(BBox(0, 0, 6400, 4800));
        DebugDraw::gCommandBuffer = DebugDraw::CommandBuffer();
    }
    void TearDown() override
    {
        Scene::Clear();
        Scene::gDynamics.Clear();
        DebugDraw::gCommandBuffer = DebugDraw::CommandBuffer();
        EXPECT_EQ(Scene::EntListLock, 0);
        EXPECT_EQ(TakeReports(), std::vector<std::string>{});
    }

    // Whether the object is in the per-tick set or waits to join it.
    static bool Ticking(const Scene::IDynamic* object)
    {
        for (const Scene::SDynamicRef& ref : Scene::gDynamics.Live)
            if (ref.Object == object)
                return true;
        for (const Scene::SDynamicRef& ref : Scene::gDynamics.PendingAdd)
            if (ref.Object == object)
                return true;
        return false;
    }
    // The reports since the last call.
    std::vector<std::string> TakeReports()
    {
        std::vector<std::string> out = Messages(FoundationTest::ReportRecorder::Histories());
        FoundationTest::ReportRecorder::Histories().clear();
        return out;
    }

    // A probe added to the scene at pos with a box of half-size (hx, hy).
    CProbe* Add(const std::string& name, Vector2 pos, float hx = 5, float hy = 5, unsigned flags = ETF_Entity,
                bool isStatic = false)
    {
        auto* probe = new CProbe(name, flags, isStatic);
        Scene::AddEntity(BBox(-hx, -hy, hx, hy), pos, probe);
        return probe;
    }

    static const Scene::SQuadNode& Node(int n) { return Scene::gDynamicTree.GetNodes()[n]; }

    FoundationTest::ReportRecorder mReports;
};

} // namespace WorldTest
