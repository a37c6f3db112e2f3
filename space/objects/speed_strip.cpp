// The speed strip: loading, the boost on contact with the drone, the recharge with its arrow looks and sparks.
#include "space/objects/speed_strip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "space/flow/game_context.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/world/command_buffer.h"
#include "space/world/sound.h"

SSpeedupTweaks gSpeedupTweaks;

void RegisterSpeedupTweaks()
{
    RegisterObjectTweak("SpeedupSpeed", &gSpeedupTweaks.Speed, "Speedup");
    RegisterObjectTweak("SpeedupTime", &gSpeedupTweaks.Time, "Speedup");
    RegisterObjectTweak("SpeedupSize", &gSpeedupTweaks.Size, "Speedup");
    RegisterObjectTweak("DebugSpeedup", &gSpeedupTweaks.Debug, "Speedup");
}

namespace {

constexpr int16_t kArrowLayer = 700;
// How far the box reaches along the strip past its position (world units).
constexpr float kBoxReach = 150.0f;
// Ticks of the running light's cycle; a fifth of it per arrow.
constexpr int kPhaseTicks = 50;
constexpr int kStripSoundGroup = 5;
// Sparks are born around this point of the axis, up to kSpawnSpread to its side (world units).
constexpr float kSpawnAlong = 91.666664f;
constexpr float kSpawnSpread = 55.0f;
constexpr uint32_t kArrowLit = 0xFFFFFFFFu;
constexpr uint32_t kArrowDim = 0xFF707070u;
constexpr int kArrowRecharging = static_cast<int>(0xFF666666u);

float Random01()
{
    return static_cast<float>(GameRandom::Next()) / GameRandom::kMax;
}

// The recharge time t of ArrowOffset for the ticks since a boost: 1 just after it, 0 once ready.
float RechargeLeft(int ticksSinceBoost)
{
    return static_cast<float>(CSpeedup::kRechargeTicks - ticksSinceBoost) / CSpeedup::kRechargeTicks;
}

// The tint of a ready strip's arrow m places (round the row) from the lit one: the lit tint fading to the dim
// one over three places.
int ReadyArrowColor(int m)
{
    static const std::array<int, CSpeedup::kArrows> kColors = [] {
        std::array<int, CSpeedup::kArrows> colors{};
        for (int place = 0; place < CSpeedup::kArrows; ++place) {
            SColor tint;
            SColor::Lerp(SColor(kArrowLit), SColor(kArrowDim), tint,
                         std::min(static_cast<float>(place) / 3.0f, 1.0f));
            colors[static_cast<size_t>(place)] = static_cast<int>(tint.Uint);
        }
        return colors;
    }();
    return kColors[static_cast<size_t>(m)];
}

} // namespace

CSpeedup* CSpeedup::Create()
{
    return new CSpeedup();
}

CSpeedup::CSpeedup()
    : Scene::CBodyAnimEntity(false, EA_Several), mDebugHook(Animation::CreateInstance(this)),
      mSparkHook(Animation::CreateInstance(this))
{
    for (auto& arrow : mArrows) {
        arrow.reset(Animation::CreateInstance(this));
        arrow->SetLayer(kArrowLayer);
    }
    mSparkHook->SetUpdateCallback(this, &CSpeedup::OnDrawSparks);
    mDebugHook->SetUpdateCallback(this, &CSpeedup::OnDrawDebug);
}

CSpeedup::~CSpeedup() = default;

Animation::SInstance* CSpeedup::GetAnimation(int index)
{
    if (index >= 0 && index < kArrows) {
        PlaceArrows();
        return mArrows[index].get();
    }
    return index == kArrows ? mSparkHook.get() : mDebugHook.get();
}

void CSpeedup::Load(LevelLoader::SLoadContext& context)
{
    Vector2 pos;
    const Vector2 direction = LevelObjects::ReadPointsDirection(context.Config, pos);
    mDirection = direction;
    mBody = Physics::CreateBody(this, kLength);

    BBox box;
    for (int i = 0; i < kArrows; ++i) {
        Animation::SInstance& arrow = *mArrows[i];
        arrow.SetAnimation(SpeedupNames::kArrow);
        arrow.SetFrame(LevelObjects::FrameForDirection(arrow.GetNumFrames(), direction));
        const Vector2 at = ArrowOffset(i, 0.0f);
        arrow.ResetPosition(at.x, at.y);
        if (i == 0) {
            const Animation::SSize size = arrow.GetSize();
            const float hw = static_cast<float>(size.Width) * 0.5f;
            const float hh = static_cast<float>(size.Height) * 0.5f;
            const Vector2 end = direction * kBoxReach;
            box = BBox(-hw, -hh, hw, hh);
            BBox::Extend(box, BBox(end.x - hw, end.y - hh, end.x + hw, end.y + hh));
        }
    }
    Scene::AddEntity(box, pos, this);
    mSparks.Init(this, mDirection);
}

Vector2 CSpeedup::ArrowOffset(int i, float t) const
{
    // Just after a boost the arrows spread along the strip and gather again as it recharges.
    const float fi = static_cast<float>(i);
    const float t3 = t * t * t;
    return mDirection * (30.0f * fi + 15.0f * (fi + 1.0f) * std::sin(kPi * t3 * t3));
}

void CSpeedup::Reset()
{
    mTicksSinceBoost = kRechargeTicks;
    mSparks.Target = 10;
    mPhase = GameRandom::Next() % kPhaseTicks;
    Scene::AddDynamic(this);
}

bool CSpeedup::Update()
{
    if (mTicksSinceBoost < kRechargeTicks)
        ++mTicksSinceBoost;
    if (++mPhase > kPhaseTicks)
        mPhase = 0;
    const int k = mPhase / 10;
    const float t = RechargeLeft(mTicksSinceBoost);

    for (int i = 0; i < kArrows; ++i) {
        int color = kArrowRecharging;
        if (mTicksSinceBoost == kRechargeTicks) {
            // A light runs along the ready strip: the arrow at k is lit, its neighbours (round the row) dimmer.
            const int d = std::abs(i - k);
            color = ReadyArrowColor(std::min(d, kArrows - d));
        } else if (t > 0.79f) {
            color = -1;
        }
        if (color != mArrowColors[i]) {
            mArrowColors[i] = color;
            mArrows[i]->SetColor(color);
        }
    }

    mSparks.Advance(10.0f + 20.0f * t);
    if (mTicksSinceBoost < 33)
        mSparks.Target = 50;
    else if (mTicksSinceBoost <= 65)
        mSparks.Target = 0;
    else if (mTicksSinceBoost == kRechargeTicks)
        mSparks.Target = 10;

    // A ready strip's arrows stand still: the places change only while one of the last two updates recharged.
    if (mArrowTicks[0] != mTicksSinceBoost || mArrowTicks[1] != mTicksSinceBoost) {
        mArrowTicks[0] = mArrowTicks[1];
        mArrowTicks[1] = mTicksSinceBoost;
        mArrowsPlaced = false;
    }
    return true;
}

void CSpeedup::PlaceArrows()
{
    if (mArrowsPlaced)
        return;
    mArrowsPlaced = true;
    const float before = RechargeLeft(mArrowTicks[0]);
    const float now = RechargeLeft(mArrowTicks[1]);
    for (int i = 0; i < kArrows; ++i) {
        const Vector2 from = ArrowOffset(i, before);
        const Vector2 at = ArrowOffset(i, now);
        mArrows[i]->ResetPosition(from.x, from.y);
        mArrows[i]->SetPosition(at.x, at.y);
    }
}

void CSpeedup::OnDrawSparks(void* self, const Animation::SDrawContext& context)
{
    if (Game::gContext.LevelShotMode)
        return;
    static_cast<CSpeedup*>(self)->mSparks.Draw(context);
}

void CSpeedup::OnDrawDebug(void* self, const Animation::SDrawContext&)
{
    auto* strip = static_cast<CSpeedup*>(self);
    DebugDraw::SetColor(0xFFFF0000u);
    DebugDraw::AddLine(strip->GetPos(), strip->GetPos() + strip->mDirection * kLength);
}

void CSpeedup::OnContact(const Physics::SContacts& contacts)
{
    if (contacts.Count < 1 || !gPlayerEntity || contacts.Contacts[0].Other != gPlayerEntity)
        return;
    const Vector2 pos = GetPos();
    const Vector2 rel = gPlayerEntity->GetPos() - pos;
    const float a = mDirection.Dot(rel);
    if (a < -kReachBehind || a > kLength || mTicksSinceBoost != kRechargeTicks)
        return;
    // Distance to the boosting segment of the axis, from the position to kLength along it.
    const Vector2 nearest = mDirection * std::clamp(a, 0.0f, kLength);
    if ((rel - nearest).LengthSq() > kSideReach * kSideReach)
        return;

    gPlayerEntity->SetPos(pos + mDirection * a);
    if (Physics::IBody* body = gPlayerEntity->GetBody())
        body->SetVelocity(mDirection * kLaunchSpeed);
    if (gPlayer) {
        gPlayer->OnCollision(gPlayerEntity->GetPos(), mDirection, false);
        // A kick of 5000 for 0.05 s, then the lasting boost that fades over SpeedupTime.
        gPlayer->AddSpeedEnvelope(0, this, SEnvelope{gSpeedupTweaks.Speed, 0.01f, 0.5f, gSpeedupTweaks.Time});
        gPlayer->AddSpeedEnvelope(40, this, SEnvelope{5000.0f, 0.0f, 0.05f, 0.01f});
    }
    Sound::Play(SpeedupNames::kArrow, kStripSoundGroup, false);
    mTicksSinceBoost = 0;
    mSparks.Target = 50;
}

Vector2 CSpeedup::GetSpawnPoint()
{
    const float u1 = Random01();
    const float u2 = Random01();
    const float a = kTwoPi * u2;
    return GetPos() + Vector2(std::cos(a), std::sin(a)) * (kSpawnSpread * u1) + mDirection * kSpawnAlong;
}

void CSpeedup::AddStateHash(SStateHash& hash) const
{
    hash.Add(mTicksSinceBoost);
    hash.Add(mPhase);
    mSparks.AddStateHash(hash);
    for (const auto& arrow : mArrows)
        LevelObjects::AddAnimationHash(hash, arrow.get());
}
