// Shared pieces of the physics tests: entities with bodies (with and without a contact listener), line
// builders, and a fixture that empties the lines, the segment tree and the awake list around each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "space/world/obj_tree.h"
#include "space/world/physics.h"
#include "world_fixture.h"

// Readable vectors in failure messages.
inline void PrintTo(const Vector2& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ")";
}

namespace WorldTest {

// An entity that owns a body; it listens to its contacts only when made with a listener.
class CMover : public CProbe {
public:
    explicit CMover(std::string name, unsigned flags = ETF_Entity) : CProbe(std::move(name), flags) {}
    Physics::IBody* GetBody() override { return mBody.get(); }
    Physics::SBody& Body() { return *mBody; }

    std::unique_ptr<Physics::SBody> mBody;
};

class CListener : public CMover, public Physics::IBodyListener {
public:
    explicit CListener(std::string name, unsigned flags = ETF_Entity) : CMover(std::move(name), flags) {}
    void OnContact(const Physics::SContacts& contacts) override
    {
        EXPECT_EQ(contacts.Count, 1);
        mContacts.push_back(contacts.Contacts[0]);
        if (mOnContact)
            mOnContact(contacts.Contacts[0]);
    }

    std::vector<Physics::SContact> mContacts;
    std::function<void(const Physics::SContact&)> mOnContact;
};

// A line from points (open unless closed), material 0, no thickness.
inline Physics::SLineSource MakeLine(std::vector<Vector2> points, bool closed = false, int material = 0,
                                     float thickness = 0.0f)
{
    Physics::SLineSource line;
    line.Points = std::move(points);
    line.IsClosed = closed;
    line.Material = material;
    line.Thickness = thickness;
    return line;
}

class PhysicsFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Reset();
    }
    void TearDown() override
    {
        // Bodies leave the awake list with their owners.
        Scene::Clear();
        EXPECT_EQ(Physics::GetAwakeHead(), nullptr);
        EXPECT_EQ(Physics::BodyListLock, 0);
        Reset();
        SceneFixture::TearDown();
    }

    static void Reset()
    {
        Physics::Lines.clear();
        Physics::LineRemap.clear();
        Physics::gSegmentRoot.reset();
        Physics::gDebugPhysics = false;
    }

    // Lines as given, merged and indexed; the merge's log lines are swallowed.
    static void Build(std::vector<Physics::SLineSource> lines)
    {
        Physics::Lines = std::move(lines);
        testing::internal::CaptureStdout();
        Physics::CreateRuntimeData();
        testing::internal::GetCapturedStdout();
    }

    // An entity at pos with a body of the radius; line collision on.
    template <class T = CMover>
    T* AddBody(const std::string& name, Vector2 pos, float radius = 5.0f, unsigned flags = ETF_Entity)
    {
        auto* entity = new T(name, flags);
        Scene::AddEntity(BBox(-radius, -radius, radius, radius), pos, entity);
        entity->mBody = Physics::CreateBody(entity, radius);
        entity->mBody->SetLineCollision(true);
        return entity;
    }

    // Runs the step and returns what it logged.
    static std::string StepLogged()
    {
        testing::internal::CaptureStdout();
        Physics::Step();
        return testing::internal::GetCapturedStdout();
    }
};

} // namespace WorldTest
