// Small pieces every level object shares: placement, failed checks and the event route.
#include "space/objects/level_object_util.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "space/foundation/base/error_report.h"
#include "space/foundation/lua_config.h"
#include "space/world/animation.h"
#include "space/world/particle.h"
#include "space/world/physics.h"
#include "space/world/state_hash.h"

namespace LevelObjects {

// The matrix starts as the identity and keeps it when there is no "Transform"; Close runs whether
// or not Open succeeded.
Matrix34 ReadTransform(LuaConfig& element)
{
    Matrix34 transform;
    if (element.Open("Transform"))
        element.ToMatrix34(transform);
    element.Close();
    return transform;
}

Vector2 ReadPlacement(LuaConfig& element)
{
    const Matrix34 transform = ReadTransform(element);
    // Floors the translation column, so a translation of (12.7, -3.2) gives (12, -4).
    return {std::floor(transform.m[0][3]), std::floor(transform.m[1][3])};
}

Vector2 ReadPointsDirection(LuaConfig& element, Vector2& place)
{
    // Squared lengths up to this give no direction.
    constexpr float kMinDirectionSq = 0.001f;
    // Without "Points", both stay (0, 0, 0), so the place is the origin and the direction falls
    // back to (1, 0).
    Vector3 p1, p2;
    if (element.Open("Points")) {
        p1 = element.GetVector3At(1, 0, 0, 0);
        p2 = element.GetVector3At(2, 0, 0, 0);
    }
    element.Close();
    place = Vector2(std::floor(p1.x), std::floor(p1.y));
    Vector2 direction(p2.x - p1.x, p2.y - p1.y);
    // A squared length of 0.001 is a length of about 0.03; a non-finite length also gets the
    // fallback.
    if (direction.LengthSq() <= kMinDirectionSq || !std::isfinite(direction.LengthSq()))
        return Vector2(1.0f, 0.0f);
    direction.Normalize();
    return direction;
}

int FrameForDirection(int frames, const Vector2& direction)
{
    if (frames < 1)
        return 0;
    // Rounds to the nearest frame, and the modulo folds the top back to 0: with 8 frames and a
    // phase of 0.97, 7.76 + 0.5 truncates to 8, which gives frame 0.
    return static_cast<int>(static_cast<float>(frames) * DirectionToPhase(direction) + 0.5f) % frames;
}

bool Touches(const Physics::SContacts& contacts, const Scene::CEntity* entity)
{
    if (!entity)
        return false;
    // The loop never reads past the fixed array, even if Count is larger than it.
    const int count = std::min(contacts.Count, static_cast<int>(std::size(contacts.Contacts)));
    for (int i = 0; i < count; ++i)
        if (contacts.Contacts[i].Other == entity)
            return true;
    return false;
}

void ReportCheck(const char* unit, int line, const char* condition)
{
    ReportError("Failed check at '%s' line %d\r\nCondition: %s", unit, line, condition);
}

void AddAnimationHash(SStateHash& hash, const Animation::SInstance* anim)
{
    if (!anim)
        return;
    hash.Add(anim->Color);
    hash.Add(anim->Visible);
}

void BurstParticles(const Vector2& point, const char* first, const char* second)
{
    BurstParticles(point, {first, second});
}

void BurstParticles(const Vector2& point, std::initializer_list<const char*> systems)
{
    // The frame is released right after the systems are attached, so the caller keeps no handle to
    // it.
    Particle::CSpaceFrame* frame = Particle::CreateSpaceFrame();
    frame->SetPosition(point, 0.0f);
    // Attaching a null system would remove every attachment made so far.
    for (const char* name : systems)
        if (Particle::CSystem* system = Particle::GetSystem(name))
            frame->SetSystem(system, 1.0f);
    Particle::ReleaseSpaceFrame(frame, false);
}

} // namespace LevelObjects
