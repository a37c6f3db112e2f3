// The push field: loading, the push on contact with the drone and its sparks, which tick only while drawn.
#include "space/objects/push_field.h"

#include <cmath>

#include "space/foundation/base/log.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"

SPushFieldTweaks gPushFieldTweaks;

void RegisterPushFieldTweaks()
{
    RegisterObjectTweak("PushFieldPowerMax", &gPushFieldTweaks.PowerMax, "PushField");
    RegisterObjectTweak("PushFieldPowerMin", &gPushFieldTweaks.PowerMin, "PushField");
    RegisterObjectTweak("PushFieldSpeedup", &gPushFieldTweaks.Speedup, "PushField");
    RegisterObjectTweak("PushFieldColor", &gPushFieldTweaks.Color, "PushField")->Flags = Value::EVF_Color;
}

namespace {

// Below this length a velocity has no direction to keep its speed along (units per second).
constexpr float kMinSpeed = 1.0f / 1024.0f;

} // namespace

CPushField* CPushField::Create()
{
    return new CPushField();
}

CPushField::CPushField() : Scene::CBodyAnimEntity(false)
{
    mAnim->SetUpdateCallback(this, &CPushField::OnDraw);
}

CPushField::~CPushField() = default;

void CPushField::Load(LevelLoader::SLoadContext& context)
{
    LuaConfig& config = context.Config;
    const Matrix34 transform = LevelObjects::ReadTransform(config);
    const Vector2 pos(std::floor(transform.m[0][3]), std::floor(transform.m[1][3]));
    // The transform's first axis; a field without one pushes along +x.
    Vector2 direction(transform.m[0][0], transform.m[1][0]);
    if (!(direction.LengthSq() > 0.0f) || !std::isfinite(direction.LengthSq())) {
        LogWarn("Push field '%s' has no direction; it pushes along +x\n", config.GetString("Name", "").c_str());
        direction = Vector2(1.0f, 0.0f);
    }
    direction.Normalize();
    mDirection = direction;
    mRadius = config.GetFloat("Radius", kDefaultRadius);
    // The push grows towards the centre as (Radius - distance) / Radius.
    if (!(mRadius > 0.0f) || !std::isfinite(mRadius)) {
        LogWarn("Push field '%s' has Radius %g; using %g\n", config.GetString("Name", "").c_str(),
                static_cast<double>(mRadius), static_cast<double>(kDefaultRadius));
        mRadius = kDefaultRadius;
    }
    mBody = Physics::CreateBody(this, mRadius);
    mSparks.Init(this, mDirection);
    Scene::AddEntity(BBox(-mRadius, -mRadius, mRadius, mRadius), pos, this);
}

void CPushField::OnDraw(void* self, const Animation::SDrawContext& context)
{
    auto* field = static_cast<CPushField*>(self);
    field->mTicksSinceDrawn = 0;
    Scene::AddDynamic(field);
    field->mSparks.Draw(context);
}

bool CPushField::Update()
{
    if (mTicksSinceDrawn > kUndrawnTicks)
        return false;
    ++mTicksSinceDrawn;
    mSparks.Advance(1.0f);
    return true;
}

void CPushField::OnContact(const Physics::SContacts& contacts)
{
    if (contacts.Count < 1 || !gPlayerEntity || contacts.Contacts[0].Other != gPlayerEntity)
        return;
    Physics::IBody* body = gPlayerEntity->GetBody();
    if (!body)
        return;
    const float d = (gPlayerEntity->GetPos() - GetPos()).Length();
    if (d > mRadius)
        return;
    const float g = (mRadius - d) / mRadius;
    const float power = gPushFieldTweaks.PowerMin + (gPushFieldTweaks.PowerMax - gPushFieldTweaks.PowerMin) * g;
    const Vector2 v = body->GetVelocity();
    // The drone keeps its speed (and gains a tenth of a unit per second) while turning.
    const float speed = v.Length() + 0.1f;
    Vector2 pushed = v + mDirection * power;
    const float length = pushed.Length();
    if (length > kMinSpeed)
        pushed = pushed * (speed / length);
    body->SetVelocity(pushed);
}

Vector2 CPushField::GetSpawnPoint()
{
    const float u1 = static_cast<float>(GameRandom::Next()) / GameRandom::kMax;
    const float u2 = static_cast<float>(GameRandom::Next()) / GameRandom::kMax;
    // Uniform over the disc: the radius goes with the square root.
    const float r = mRadius * std::sqrt(u1);
    const float a = kTwoPi * u2;
    return GetPos() + Vector2(std::cos(a), std::sin(a)) * r;
}

void CPushField::AddStateHash(SStateHash& hash) const
{
    hash.Add(mTicksSinceDrawn);
    hash.Add(mRadius);
    mSparks.AddStateHash(hash);
}
