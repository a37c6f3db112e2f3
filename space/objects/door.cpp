// Doors and keys: the barrier's press and push-back, the posts' bounce and twitch, opening by a fitting key,
// the glow and lift of the posts, and the keys lying, carried, flying into a post and delivered.
#include "space/objects/door.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "space/flow/game_shell.h"
#include "space/flow/player_profile.h"
#include "space/foundation/base/log.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tick.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/objects/tail.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"

SDoorTweaks gDoorTweaks;

void RegisterDoorTweaks()
{
    // K scales the press push-back in UpdatePress and is bound within 0 to 10.
    RegisterObjectTweakWithin("DoorK", &gDoorTweaks.K, "Door", 0.0f, 10.0f);
    RegisterObjectTweak("DoorTwitchTime", &gDoorTweaks.TwitchTime, "Door");
    RegisterObjectTweak("DoorTwitchEndFrequency", &gDoorTweaks.TwitchEndFrequency, "Door");
    RegisterObjectTweak("DoorTwitchAlphaDecrement", &gDoorTweaks.TwitchAlphaDecrement, "Door");
    RegisterObjectTweak("DoorTwitchAmplitude", &gDoorTweaks.TwitchAmplitude, "Door");
}

namespace {

// ARGB colour of the main arc and the three stretch arcs.
constexpr uint32_t kArcColour = 0xFF9683EEu;
// Layers of a post's parts, top to bottom: tinted top, top, bottom glow, bottom.
constexpr int16_t kPostLayers[4] = {700, 710, 720, 730};
constexpr int16_t kArcLayer = 715;
constexpr int16_t kLightningLayer = 712;
// Index in mParts of the part that only draws the arcs through DrawArcs; the posts use 0 to 7 and
// the lightning 9 and 10.
constexpr int kArcPart = 8;
// Seconds of a tick.
// The key has arrived when this close to its post (squared world units).
constexpr float kArrivedSq = 25.0f;
// A flying key covers the way to its post in 1/5 s.
constexpr float kKeySpeedFactor = 5.0f;
// Indexed by the key's mColorIndex, which is its "Color" minus 1.
const char* const kKeyAnimations[4] = {DoorNames::kKeyAny, DoorNames::kKeyRed, DoorNames::kKeyGreen,
                                      DoorNames::kKeyBlue};

Vector2 Perpendicular(const Vector2& v)
{
    // The vector turned a quarter turn anticlockwise.
    return {-v.y, v.x};
}

int ArgbOf(unsigned rgb, int alpha)
{
    // Alpha goes to the top byte over the low 24 colour bits, so alpha 128 with 0xFF0000 gives
    // 0x80FF0000.
    return static_cast<int>((static_cast<unsigned>(alpha) << 24) | (rgb & 0xFFFFFFu));
}

// The two points where the lines from post e touch the circle (p, r); false when e lies on or inside it.
bool TangentPoints(const Vector2& e, const Vector2& p, float r, Vector2& first, Vector2& second)
{
    const Vector2 toP = p - e;
    const float dd = toP.LengthSq();
    // Written with negations so that a NaN radius or distance also fails.
    if (!(r > 0.0f) || !(dd > r * r) || !std::isfinite(dd))
        return false;
    const float d = std::sqrt(dd);
    const Vector2 u = toP * (1.0f / d);
    // The tangent points lie a = (dd - r²)/d along the line to p and b = r*sqrt(dd - r²)/d to
    // either side: with d = 5 and r = 3, a = 3.2 and b = 2.4, giving tangent length 4.
    const float a = (dd - r * r) / d;
    const float b = r * std::sqrt(dd - r * r) / d;
    const Vector2 side(-u.y, u.x);
    first = e + u * a + side * b;
    second = e + u * a - side * b;
    return true;
}

} // namespace

unsigned CDoor::ParseColour(const std::string& text, bool* ok)
{
    constexpr unsigned kWhite = 0xFFFFFFu;
    // Only empty text counts as acceptable before parsing, and it still yields white.
    if (ok)
        *ok = text.empty();
    // A label of seven characters, then at most 127 characters of numbers.
    if (text.size() < 8 || text.size() > 7 + 127)
        return kWhite;
    // Numbers start after the seven-character label; strtol skips the spaces before each one.
    const std::string numbers = text.substr(7);
    const char* at = numbers.c_str();
    unsigned rgb = 0;
    for (int channel = 0; channel < 3; ++channel) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(at, &end, 10);
        // Each channel must be a whole number 0 to 255 parsed without a range error.
        if (end == at || errno != 0 || value < 0 || value > 255)
            return kWhite;
        // The first two numbers must be followed directly by a space; text after the third is not
        // checked.
        if (channel < 2 && *end != ' ')
            return kWhite;
        // Channels pack high byte first, so "10 20 30" gives 0x0A141E.
        rgb = (rgb << 8) | static_cast<unsigned>(value);
        at = end;
    }
    if (ok)
        *ok = true;
    return rgb;
}

CDoor* CDoor::Create()
{
    return new CDoor();
}

CDoor::CDoor() : Scene::CBodyAnimEntity(false, EA_Several)
{
    // One animation instance per part, all owned by the door.
    for (auto& part : mParts)
        part.reset(Animation::CreateInstance(this));
    // Opening swaps the tops in during play: have them ready.
    Animation::GetAniDef(DoorNames::kTopOpenColour);
    Animation::GetAniDef(DoorNames::kTopOpen);
}

CDoor::~CDoor()
{
    // The press buzz loops: a door unloaded while pressed must not leave it playing.
    Sound::FadeOut(mPressVoice, 0.1f);
}

Animation::SInstance* CDoor::GetAnimation(int index)
{
    // Any index outside the parts gives null.
    return index >= 0 && index < kParts ? mParts[index].get() : nullptr;
}

void CDoor::Load(LevelLoader::SLoadContext& context)
{
    LuaConfig& config = context.Config;
    Vector3 a, b;
    if (config.Open("Points")) {
        a = config.GetVector3At(1, 0, 0, 0);
        b = config.GetVector3At(2, 0, 0, 0);
    }
    config.Close();
    // The posts are the first two entries of "Points", their z dropped.
    mRestA = {a.x, a.y};
    mRestB = {b.x, b.y};
    const std::string colour = config.GetString("Color", "");
    bool colourOk = false;
    mColour = ParseColour(colour, &colourOk);
    if (!colourOk)
        LogWarn("door: \"Color\" '%.40s' is not a label and three numbers 0..255; the door is white",
                colour.c_str());
    // The key colour TryKeys looks for first.
    mIndex = config.GetInt("Index", 0);
    mCurA = mRestA;
    mCurB = mRestB;
    // The entity sits at the midpoint; every part is placed relative to it.
    mCentre = (mRestA + mRestB) * 0.5f;

    const Vector2 ra = mRestA - mCentre;
    const Vector2 rb = mRestB - mCentre;
    // The box holds both posts relative to the centre, grown by kThickness on each side.
    const BBox box(std::min(ra.x, rb.x) - kThickness, std::min(ra.y, rb.y) - kThickness,
                   std::max(ra.x, rb.x) + kThickness, std::max(ra.y, rb.y) + kThickness);

    // Wide enough to hear of the drone anywhere near the barrier; it moves nothing itself.
    mBody = Physics::CreateBody(this, 2.0f * kThickness + (mRestB - mRestA).Length() * 0.5f);
    mBody->SetBodyCollision(false);
    mBody->SetLineCollision(false);

    // Ages already at TwitchTime mean no twitch runs, so UpdateVisuals leaves the posts where they
    // are.
    mTwitchA = mTwitchB = gDoorTweaks.TwitchTime;
    mTwitchVecA = mTwitchVecB = Vector2();
    // Places the parts before the first drawing.
    UpdateVisuals();

    Animation::SInstance& arcs = *mParts[kArcPart];
    arcs.SetUpdateCallback(this, DrawArcs);
    arcs.SetLayer(kArcLayer);
    arcs.SetVisible(true);

    mMainArc.mColor = kArcColour;
    for (CElectricArc& arc : mStretchArcs) {
        arc.mColor = kArcColour;
        // Stretch arcs stay on; DrawArcs shows them only while the drone presses.
        arc.mState = CElectricArc::ES_On;
        arc.mFadeSpeed = 0.1f;
    }
    Scene::AddEntity(box, mCentre, this);

    Physics::SLineSource line;
    line.IsClosed = false;
    line.Points = {mCurA, mCurB};
    line.Material = 6;
    line.Owner = this;
    // The barrier between the posts; SetLineMask turns its collisions on and off.
    mLine = Physics::CreateLine(this, line);
}

void CDoor::SetLineMask(unsigned mask)
{
    mLineMask = mask;
    if (mLine)
        mLine->SetCategoryMask(mask);
}

void CDoor::Reset()
{
    Sound::FadeOut(mPressVoice, 0.1f);
    mPressVoice = -1;
    // SetClosed(true) also restores the full line mask and the closed top animations.
    mClosed = 1;
    SetClosed(true);
    mGlowLevel = 0;
    // The glow rises and falls by 7 each tick between 0 and 255.
    mGlowStep = 7;
    for (int post = 0; post < 2; ++post)
        for (int i = 0; i < 4; ++i) {
            mParts[post * 4 + i]->SetLayer(kPostLayers[i]);
            mParts[post * 4 + i]->SetVisible(true);
        }
    // Parts 9 and 10 are the post lightnings; each starts at a random time, with max guarding a
    // zero duration.
    for (int i = 9; i <= 10; ++i) {
        Animation::SInstance& lightning = *mParts[i];
        lightning.SetLayer(kLightningLayer);
        lightning.SetAnimation(DoorNames::kLightning);
        lightning.SetTime(GameRandom::Next() % std::max(1, lightning.GetDuration()));
        lightning.SetVisible(true);
    }
    mPulseTime = mPhase = mLift = 0;
    for (int post = 0; post < 2; ++post) {
        mParts[post * 4 + 2]->SetAnimation(DoorNames::kBottomGlow);
        mParts[post * 4 + 3]->SetAnimation(DoorNames::kBottomDark);
    }
    mPressed = mHasPushNormal = false;
    mSideA = mSideB = -1;
    mTwitchA = mTwitchB = gDoorTweaks.TwitchTime;
    mTwitchVecA = mTwitchVecB = Vector2();
    mCurA = mRestA;
    mCurB = mRestB;
    // A reset door ticks each frame from here on.
    Scene::AddDynamic(this);
    SetLineMask(0xFFFFFFFFu);
    mHintTimer = 0;
}

void CDoor::SetClosed(bool closed)
{
    mClosed = closed ? 1 : 0;
    // An open door's line collides with nothing.
    SetLineMask(closed ? 0xFFFFFFFFu : 0u);
    const char* topCol = closed ? DoorNames::kTopClosedColour : DoorNames::kTopOpenColour;
    const char* top = closed ? DoorNames::kTopClosed : DoorNames::kTopOpen;
    // Parts 0 and 4 are the tinted tops, 1 and 5 the plain tops.
    mParts[0]->SetAnimation(topCol);
    mParts[4]->SetAnimation(topCol);
    mParts[1]->SetAnimation(top);
    mParts[5]->SetAnimation(top);
    UpdateVisuals();
}

void CDoor::UpdateVisuals()
{
    Vector2* cur[2] = {&mCurA, &mCurB};
    const Vector2* rest[2] = {&mRestA, &mRestB};
    float* age[2] = {&mTwitchA, &mTwitchB};
    const Vector2* twitch[2] = {&mTwitchVecA, &mTwitchVecB};
    for (int i = 0; i < 2; ++i) {
        // Twitch: with age t, the post sits at rest plus the twitch vector times cos(2π f
        // t³)/exp(α t), starting at full offset and oscillating faster while it fades, until the
        // age reaches TwitchTime.
        if (*age[i] < gDoorTweaks.TwitchTime) {
            *age[i] += kObjectTick;
            const float t = *age[i];
            *cur[i] = *rest[i] + *twitch[i] * (std::cos(2.0f * kPi * gDoorTweaks.TwitchEndFrequency * t * t * t) /
                                               std::exp(gDoorTweaks.TwitchAlphaDecrement * t));
        }
    }

    // Open with the glow at 0: the posts sink 0.2 a tick, the bottom glows drop to alpha 1, and
    // mPhase drives the top flicker.
    if (!mClosed && mGlowLevel == 0) {
        if (mLift > 0) {
            mLift -= 0.2f;
            mPulseTime = 0;
            mParts[2]->SetColor(0x01000000);
            mParts[6]->SetColor(0x01000000);
        }
        mPhase += 0.1f;
    } else {
        // Two sines of unrelated periods sum to 0..4, which maps to alpha 1..255 and gives an
        // irregular pulse.
        const int alpha =
            1 - static_cast<int>((std::sin(mPulseTime) + std::sin(mPulseTime / 1.27f) + 2.0f) * -254.0f * 0.25f);
        mParts[2]->SetColor(ArgbOf(0xFFFFFF, alpha));
        mParts[6]->SetColor(ArgbOf(0xFFFFFF, alpha));
        // The target lift goes from 10 at glow 0 to 13 at glow 255; the lift moves toward it by
        // 0.2 a tick.
        const float target = 10.0f + static_cast<float>(mGlowLevel) * 3.0f / 255.0f;
        mLift += mLift < target ? 0.2f : (mLift > target ? -0.2f : 0.0f);
        mPulseTime += 0.2f;
        mGlowLevel += mGlowStep;
        // At an end the glow is clamped and turns back: 252 + 7 = 259 becomes 255 and the step
        // becomes -7.
        if (mGlowLevel >= 255 || mGlowLevel <= 0) {
            mGlowLevel = std::clamp(mGlowLevel, 0, 255);
            mGlowStep = -mGlowStep;
        }
        mPhase = 0;
    }

    // Closed tops are opaque; open tops flicker between alpha 1 and 255 with mPhase.
    const int topAlpha = mClosed ? 255 : 1 - static_cast<int>((std::sin(mPhase) + 1.0f) * -254.0f * 0.5f);
    mParts[0]->SetColor(ArgbOf(mColour, topAlpha));
    mParts[4]->SetColor(ArgbOf(mColour, topAlpha));

    const Vector2 up(0, mLift);
    // Tops are raised by the lift and bottoms and lightning lowered by it, relative to the centre;
    // the arcs at 754 use world points.
    for (int post = 0; post < 2; ++post) {
        const Vector2 at = *cur[post] - mCentre;
        const Vector2 top = at + up;
        const Vector2 bottom = at - up;
        mParts[post * 4 + 0]->SetPosition(top.x, top.y);
        mParts[post * 4 + 1]->SetPosition(top.x, top.y);
        mParts[post * 4 + 2]->SetPosition(bottom.x, bottom.y);
        mParts[post * 4 + 3]->SetPosition(bottom.x, bottom.y);
        mParts[9 + post]->SetPosition(bottom.x, bottom.y);
    }
    mMainArc.mA = mCurA - up;
    mMainArc.mB = mCurB - up;
}

bool CDoor::Update()
{
    if (mHintTimer > 0)
        --mHintTimer;
    // The main arc is switched to fading out once, when the door opens, with its light parts
    // spawned; while closed it is kept on.
    if (!mClosed) {
        if (mMainArc.mState == CElectricArc::ES_On) {
            mMainArc.mFade = 0;
            mMainArc.mFadeSpeed = -0.05f;
            mMainArc.mState = CElectricArc::ES_FadingOut;
            mMainArc.SpawnLightParts(this);
        }
    } else {
        mMainArc.mState = CElectricArc::ES_On;
        mMainArc.mFadeSpeed = 0.1f;
    }
    UpdateVisuals();

    Scene::CEntity* drone = gPlayerEntity;
    Physics::IBody* body = drone ? drone->GetBody() : nullptr;
    if (!mPressed || !drone || !body) {
        // Not pressing: once the drone's projection falls outside the span A to B, the push normal
        // is dropped so the next press chooses a side afresh.
        if (mHasPushNormal && drone) {
            const Vector2 ab = mRestB - mRestA;
            const float t = ab.Dot(drone->GetPos() - mRestA);
            if (t < 0 || t > ab.LengthSq())
                mHasPushNormal = false;
        }
        mMainArc.Update();
        return true;
    }
    UpdatePress(*drone, *body);
    return true;
}

void CDoor::UpdatePress(Scene::CEntity& drone, Physics::IBody& body)
{
    const Vector2 p = drone.GetPos();
    const Vector2 v = body.GetVelocity();
    const float r = body.GetRadius();
    const float d = std::sqrt(DistanceSqToSegment(p, mRestA, mRestB));
    const Vector2 m = (mRestA + mRestB) * 0.5f;
    const float s = mPushNormal.Dot(p - m);

    // The press ends when the drone centre is on the normal's side past the midpoint, moving that
    // way, and farther than its radius from the barrier.
    if (s > 0 && mPushNormal.Dot(v) > 0 && d > r) {
        Sound::FadeOut(mPressVoice, 0.25f);
        mPressVoice = -1;
        Sound::Play(DoorNames::kDisconnectSound, 0, false);
        ShowFirstTimeHint();
        mPressed = mHasPushNormal = false;
        mSideA = mSideB = -1;
        return;
    }

    // A drone centre on or inside the circle round a post has no tangent from it: no push this tick.
    Vector2 a1, a2, b1, b2;
    if (!TangentPoints(mRestA, p, r, a1, a2) || !TangentPoints(mRestB, p, r, b1, b2))
        return;
    // Depth of the press: in front r - d, behind d + r; with r = 20 and d = 5, that is 15 or 25.
    const float pen = s > 0 ? r - d : d + r;
    // The tangent side of each post is chosen on the first press tick and kept, so the stretched
    // barrier does not flip between tangents.
    if (mSideA == -1)
        mSideA = mPushNormal.Dot(a2 - a1) > 0 ? 0 : 1;
    if (mSideB == -1)
        mSideB = mPushNormal.Dot(b2 - b1) > 0 ? 0 : 1;
    const Vector2 qa = mSideA == 0 ? a1 : a2;
    const Vector2 qb = mSideB == 0 ? b1 : b2;

    // The push direction is square to the line between the chosen tangent points, turned to agree
    // with the push normal.
    Vector2 n = Perpendicular(qb - qa);
    if (n.Dot(mPushNormal) < 0)
        n = n * -1.0f;
    if (gPlayer && n.LengthSq() > 0) {
        Vector2 unit = n;
        unit.Normalize();
        gPlayer->OnCollision(p, unit, false);
    }

    const Vector2 up(0, mLift);
    // Arc width grows with depth: 100 gives 2, and 200 or more is capped at 5.
    const float width = std::min(5.0f, pen * pen / 10000.0f + 1.0f);
    // Three arcs run from post A to its tangent point, across the drone, and on to post B.
    const Vector2 ends[4] = {mCurA - up, qa, qb, mCurB - up};
    for (int i = 0; i < 3; ++i) {
        mStretchArcs[i].mA = ends[i];
        mStretchArcs[i].mB = ends[i + 1];
        mStretchArcs[i].mWidthFactor = width;
        mStretchArcs[i].Update();
    }

    // The push grows with the square of depth: with K 1 and depth 100 it adds 0.1 along n per
    // tick.
    const float force = gDoorTweaks.K * pen * pen / 100000.0f;
    const Vector2 ab = mRestB - mRestA;
    const float t = ab.Dot(p - mRestA);
    Vector2 e;
    // Beyond A the whole of A to B is added, beyond B its reverse, pushing the drone back toward
    // the span.
    if (t <= 0)
        e = ab;
    else if (t >= ab.LengthSq())
        e = ab * -1.0f;
    const Vector2 pushed = v + n * force + e;
    // A non-finite velocity is never applied.
    if (std::isfinite(pushed.x) && std::isfinite(pushed.y))
        body.SetVelocity(pushed);
}

void CDoor::ShowFirstTimeHint()
{
    const PlayerProfile::SUserRef user = PlayerProfile::GetActiveUser();
    if (!user.IsValid || !user.User)
        return;
    // Hints go only to a user who has never opened a door, and not again until mHintTimer, counted
    // down in Update, runs out.
    if (user.User->OpenedDoor || mHintTimer > 0)
        return;
    Game::Shell().ShowQuestionMark("FirstTimeDoor", GetPos());
    mHintTimer = kHintTicks;
}

void CDoor::OnContact(const Physics::SContacts& contacts)
{
    // At most eight contacts are looked at, and only those of players with a body.
    for (int i = 0; i < contacts.Count && i < 8; ++i) {
        Scene::CEntity* other = contacts.Contacts[i].Other;
        auto* player = dynamic_cast<IPlayer*>(other);
        Physics::IBody* body = other ? other->GetBody() : nullptr;
        if (!player || !body)
            continue;
        const Vector2 p = other->GetPos();
        const float r = body->GetRadius();
        // Keys are tried when the drone centre is within five of its radii of the barrier.
        if (mClosed && DistanceSqToSegment(p, mRestA, mRestB) < 25.0f * r * r)
            TryKeys(*player, p);

        const Vector2 ab = mRestB - mRestA;
        if (mClosed && !mPressed && ab.LengthSq() > 0) {
            const Vector2 toA = p - mRestA;
            // The push normal is chosen once, pointing to the side the drone came from.
            if (!mHasPushNormal) {
                mPushNormal = Vector2(mRestA.y - mRestB.y, mRestB.x - mRestA.x);
                mPushNormal.Normalize();
                if (mPushNormal.Dot(toA) < 0)
                    mPushNormal = mPushNormal * -1.0f;
                mHasPushNormal = true;
            }
            const float t = ab.Dot(toA);
            const float across = std::fabs(Perpendicular(ab).Dot(toA)) / ab.Length();
            const bool overlaps = t >= 0 && t <= ab.LengthSq() && across <= r;
            // A press starts when the drone has crossed to the far side or its circle overlaps the
            // span of the barrier.
            if (mPushNormal.Dot(toA) < 0 || overlaps) {
                Sound::FadeOut(mPressVoice, 0.1f);
                // The old buzz is faded first so that two loops never play together.
                mPressVoice = Sound::Play(DoorNames::kPressSound, 0, true);
                mPressed = true;
            }
        }
        BouncePosts(*other, *body, *player);
    }
}

void CDoor::TryKeys(IPlayer& player, const Vector2& p)
{
    CTail* tail = player.GetTail();
    if (!tail)
        return;
    IDoorKey* found = nullptr;
    Scene::CEntity* foundEntity = nullptr;
    // The first pass wants a key of the door's index, the second a key of colour 0; the first
    // match in tail order wins.
    for (int pass = 0; pass < 2 && !found; ++pass) {
        const int wanted = pass == 0 ? mIndex : 0;
        for (int i = 0; i < tail->GetCount() && !found; ++i) {
            Scene::CEntity* object = tail->Get(i);
            auto* key = dynamic_cast<IDoorKey*>(object);
            if (key && key->GetColor() == wanted) {
                found = key;
                foundEntity = object;
            }
        }
    }
    if (!found)
        return;
    // Opening hides the barrier at once; the key then flies to the post nearer the drone and the
    // profile records the opened door, which ends the hints.
    SetClosed(false);
    tail->Remove(foundEntity);
    const bool nearerA = (mRestA - p).LengthSq() < (mRestB - p).LengthSq();
    found->FlyTo(nearerA ? mRestA : mRestB);
    Sound::Play(DoorNames::kKeyStartSound, 0, false);
    const PlayerProfile::SUserRef user = PlayerProfile::GetActiveUser();
    if (user.IsValid && user.User)
        user.User->OpenedDoor = true;
}

void CDoor::BouncePosts(Scene::CEntity& drone, Physics::IBody& body, IPlayer& player)
{
    const Vector2 p = drone.GetPos();
    const Vector2 v = body.GetVelocity();
    const float reach = kThickness + body.GetRadius();
    // A pressing drone keeps its whole reflected speed, otherwise only a tenth.
    const float k = mPressed ? 1.0f : 0.1f;
    const Vector2* posts[2] = {&mRestA, &mRestB};
    float* ages[2] = {&mTwitchA, &mTwitchB};
    Vector2* twitches[2] = {&mTwitchVecA, &mTwitchVecB};
    for (int i = 0; i < 2; ++i) {
        const Vector2 away = p - *posts[i];
        const float dist = away.Length();
        // Only a drone moving toward a post within reach bounces; dist > 0 keeps the division
        // below defined.
        if (!(v.Dot(away) < 0) || !(dist < reach) || !(dist > 0))
            continue;
        const Vector2 u = away * (1.0f / dist);
        *ages[i] = 0;
        *twitches[i] = u * -gDoorTweaks.TwitchAmplitude;
        // Reflection about the post direction: v = (-10, 0) and u = (1, 0) give (10, 0), then
        // times k.
        body.SetVelocity((v - u * (2.0f * v.Dot(u))) * k);
        Sound::Play(Sound::RandomVariant("bounce", 0, 1), 0, false);
        player.OnCollision((*posts[i] + p) * 0.5f, away, true);
        // Only one post bounces per contact.
        return;
    }
}

void CDoor::DrawArcs(void* self, const Animation::SDrawContext& context)
{
    auto* door = static_cast<CDoor*>(self);
    // While pressed the three stretched arcs are drawn, otherwise the straight main arc.
    if (door->mPressed)
        for (CElectricArc& arc : door->mStretchArcs)
            arc.Draw(context);
    else
        door->mMainArc.Draw(context);
}

void CDoor::AddStateHash(SStateHash& hash) const
{
    hash.Add(mClosed);
    hash.Add(mPressed);
    hash.Add(mHasPushNormal);
    hash.Add(mPushNormal);
    hash.Add(mSideA);
    hash.Add(mSideB);
    hash.Add(mCurA);
    hash.Add(mCurB);
    hash.Add(mGlowLevel);
    hash.Add(mLift);
    hash.Add(mPhase);
    hash.Add(mHintTimer);
    hash.Add(mMainArc.mState);
    hash.Add(mMainArc.mFade);
}

// ---- keys -------------------------------------------------------------------------------------------------

CDoorKey* CDoorKey::Create()
{
    return new CDoorKey();
}

CDoorKey::CDoorKey() : Scene::CBodyAnimEntity(false)
{
    // The body that meets the drone's tail owner in OnContact.
    mBody = Physics::CreateBody(this, kRadius);
}

CDoorKey::~CDoorKey() = default;

void CDoorKey::Load(LevelLoader::SLoadContext& context)
{
    mStart = LevelObjects::ReadPlacement(context.Config);
    int color = context.Config.GetInt("Color", 1);
    // "Color" must be 1 to 4; anything else falls back to 1.
    if (color < 1 || color > 4) {
        LogWarn("key: \"Color\" %d is not 1 to 4; the key is multi-coloured", color);
        color = 1;
    }
    mColorIndex = color - 1;
    Scene::AddEntity(BBox(-kRadius, -kRadius, kRadius, kRadius), mStart, this);
}

void CDoorKey::Reset()
{
    // States: 0 lying, 1 carried in a tail, 2 flying to a post, 3 delivered.
    mState = 0;
    mAnim->SetAnimation(kKeyAnimations[mColorIndex]);
    mAnim->SetTime(GameRandom::Next() % std::max(1, mAnim->GetDuration()));
    mAnim->SetLayer(702);
    mAnim->SetVisible(true);
    ResetPos(mStart);
    mBody->SetVelocity(Vector2());
    mBody->SetEnabled(true);
}

void CDoorKey::OnContact(const Physics::SContacts& contacts)
{
    // Only a lying key that is not suspended can be picked up, by the first contact whose player
    // has a tail.
    if (mState != 0 || mSuspended)
        return;
    for (int i = 0; i < contacts.Count && i < 8; ++i) {
        auto* player = dynamic_cast<IPlayer*>(contacts.Contacts[i].Other);
        CTail* tail = player ? player->GetTail() : nullptr;
        if (!tail)
            continue;
        tail->Add(this);
        mState = 1;
        Sound::Play(DoorNames::kKeyTakenSound, 0, false);
        return;
    }
}

void CDoorKey::SetState(int state)
{
    mState = state;
    // A delivered key stops colliding and is hidden.
    if (state == 3) {
        mBody->SetEnabled(false);
        mAnim->SetVisible(false);
    }
}

void CDoorKey::FlyTo(const Vector2& point)
{
    mTarget = point;
    mState = 2;
    // Velocity is five times the offset, so 100 units away gives 500 units per second; the key
    // then ticks until it arrives.
    mBody->SetVelocity((point - GetPos()) * kKeySpeedFactor);
    Scene::AddDynamic(this);
}

bool CDoorKey::Update()
{
    if (mState != 2)
        return false;
    // Within 5 units of the post the key counts as arrived and leaves the per-tick set.
    if ((mTarget - GetPos()).LengthSq() < kArrivedSq) {
        SetState(3);
        Sound::Play(DoorNames::kKeyFinishSound, 0, false);
        return false;
    }
    return true;
}

void CDoorKey::AddStateHash(SStateHash& hash) const
{
    hash.Add(mState);
    hash.Add(mSuspended);
    hash.Add(mTarget);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}
