// Random decor objects: the kinds of randomobjects.lua, the weighted spawner and the drifting object.
#include "space/flow/random_objects.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/stereo_output.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/foundation/file_io.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/objects/level_object_util.h"
#include "space/world/camera.h"
#include "space/world/state_hash.h"

// The kinds LoadRandomObjects kept, in file order. UpdateRandomObjects walks them in this order,
// so the order fixes which kind a drawn number picks.
std::vector<SRandomObjDef> gRandomObjDefs;
// Set as soon as a load starts, even when the file is missing or broken, so later calls do nothing
// until UnloadRandomObjects clears it.
bool gRandomObjsLoaded = false;
// The sum of every kept kind's Probability, each already clamped to at least zero; zero keeps the
// spawner off.
float gRandomObjTotal = 0.0f;
int gRandomObjTimeMax = 0;
// Grows by a random 0 to 200 per update, about 100 on average. A TimeMax of 0.5 gives a threshold
// of 5000, so a spawn comes about every 50 updates.
int gRandomObjCounter = 0;
// 10 / 800 = 0.0125 of a pixel per unit of Depth3D: a depth of 80 shifts each eye's image by one
// pixel, in opposite directions.
const float gRandomObjStereoShift = 10.0f / (2.0f * 400.0f);

namespace {

// Closest a depth may come to minus half the view width (units): there the parallax factor is zero.
constexpr float kDepthMargin = 1.0f;
// Narrowest box (units) that still counts as inside the world.
constexpr float kMinBoxSide = 0.001f;

// A uniform number in [0, 1] from the main thread's game generator.
float Unit()
{
    // Each call takes one number from the game generator, so the order of the calls in Create
    // decides the object a given sequence produces.
    return static_cast<float>(GameRandom::Next()) / static_cast<float>(GameRandom::kMax);
}

// The kind under the cursor; false (with a warning) when one of its numbers is not finite.
bool ReadDef(LuaConfig& cfg, int index, SRandomObjDef& def)
{
    // A field the entry lacks takes the default here. Angle 360 means no fixed direction (see
    // Create), and an empty Animation later stands for "no_data".
    def.Animation = cfg.GetString("Animation", "");
    def.Depth = cfg.GetInt("Depth", 0);
    def.Velocity = cfg.GetFloat("Velocity", 0.0f);
    def.Distance = cfg.GetFloat("Distance", 0.0f);
    def.Probability = cfg.GetFloat("Probability", 0.0f);
    def.Directional = cfg.GetBool("Directional", false);
    def.Angle = cfg.GetFloat("Angle", 360.0f);
    def.Depth3D = cfg.GetFloat("Depth3D", 0.0f);
    // Depth is read as an int and needs no finiteness test.
    for (const float value : {def.Velocity, def.Distance, def.Probability, def.Angle, def.Depth3D}) {
        if (!std::isfinite(value)) {
            LogWarn("Random object %d ('%s'): a number is not finite; the kind is left out\n", index,
                    def.Animation.c_str());
            return false;
        }
    }
    // A negative weight would make the running sum skip kinds; it counts as no chance at all.
    def.Probability = std::max(def.Probability, 0.0f);
    return true;
}

}  // namespace

void LoadRandomObjects()
{
    if (gRandomObjsLoaded)
        return;
    gRandomObjsLoaded = true;
    gRandomObjDefs.clear();
    gRandomObjTotal = 0.0f;
    gRandomObjCounter = 0;
    gRandomObjTimeMax = 0;
    SErrorContext context("loading random objects");
    // Without the file the spawner stays off; a broken file is reported.
    if (!IO::OpenFile("RandomObjects.lua") || !LoadToLUA("RandomObjects.lua", nullptr, false))
        return;
    // Filled under the config lock; the animation lookups and the globals are done after the lock
    // is released.
    std::vector<SRandomObjDef> defs;
    {
        ConfigLock lock;
        LuaConfig cfg;
        if (cfg.Open("RandomObjects")) {
            // Worked in double, so a large TimeMax is scaled without float rounding. A NaN or
            // infinite product gives 0, which keeps the spawner off.
            const double timeMax = static_cast<double>(cfg.GetFloat("TimeMax", 0.0f)) * 10000.0;
            gRandomObjTimeMax = std::isfinite(timeMax) ? LuaNumberToInt(timeMax, 0) : 0;
            const int count = cfg.GetLength();
            for (int i = 1; i <= count; ++i) {
                SRandomObjDef def;
                // An entry that cannot be opened, is not a table or fails ReadDef is skipped.
                // Close runs after each OpenIndex, whether it succeeded or not, to step back to
                // the list.
                if (cfg.OpenIndex(i) && cfg.IsTable() && ReadDef(cfg, i, def))
                    defs.push_back(std::move(def));
                cfg.Close();
            }
        }
        cfg.Close();
    }
    for (SRandomObjDef& def : defs) {
        // Each kind's animation is requested during the load rather than at its first spawn.
        Animation::GetAniDef(def.Animation.empty() ? "no_data" : def.Animation);
        gRandomObjTotal += def.Probability;
        gRandomObjDefs.push_back(std::move(def));
    }
}

// Clears the loaded flag too, so the next LoadRandomObjects reads the file again.
void UnloadRandomObjects()
{
    gRandomObjsLoaded = false;
    gRandomObjDefs.clear();
    gRandomObjTotal = 0.0f;
    gRandomObjTimeMax = 0;
    gRandomObjCounter = 0;
}

bool UpdateRandomObjects()
{
    // Written as a negated test, so a NaN total also keeps the spawner off.
    if (!(gRandomObjTotal > 0.0f) || gRandomObjTimeMax <= 0)
        return false;
    if (gRandomObjCounter < gRandomObjTimeMax) {
        gRandomObjCounter += GameRandom::Next() % 201;
        return false;
    }
    gRandomObjCounter = 0;
    // A weighted pick by running sum. With weights 1, 0 and 3 (total 4) and u = 2.5, the sums are
    // 1, 1 and 4, so the third kind is chosen. A zero-weight kind wins only when u equals its
    // running sum exactly.
    const float u = gRandomObjTotal * Unit();
    float sum = 0.0f;
    for (const SRandomObjDef& def : gRandomObjDefs) {
        sum += def.Probability;
        if (sum >= u)
            return CRandomObj::Create(def) != nullptr;
    }
    // Reached only when float rounding leaves the final sum below u.
    return false;
}

namespace RandomObjects {

// Sides: 0 above the view, 1 below, 2 right, 3 left. A side from which the object would fly away
// from the view is swapped for its opposite. For example, a = π/2 (moving +y) from side 1 gives
// side 0.
int CorrectSide(int side, float a)
{
    // The tests are strict: an object flying exactly along a side's edge keeps its side.
    if (side == 1 && a > 0.0f && a < kPi)
        return 0;
    if (side == 0 && a > kPi && a < 2.0f * kPi)
        return 1;
    if (side == 3 && a > kPi / 2.0f && a < 3.0f * kPi / 2.0f)
        return 2;
    if (side == 2 && (a > 3.0f * kPi / 2.0f || a < kPi / 2.0f))
        return 3;
    return side;
}

// Needs 0 ≤ d < frames. For example, with 4 frames, d = 1 gives frame 2 and angle 0, and d = 0
// gives frame 3 and angle -π/2.
SDirection DirectionalFrame(int d, int frames)
{
    if (frames <= 0)
        return {};
    return {frames - d - 1, static_cast<float>(d) * 2.0f * kPi / static_cast<float>(frames) - kPi / 2.0f};
}

}  // namespace RandomObjects

CRandomObj::CRandomObj() : Scene::CBodyAnimEntity(false) {}

CRandomObj::~CRandomObj() = default;

// Depth 0 gives 1, Depth3D of half the view width gives 2, and minus half the width gives 0.
float CRandomObj::ParallaxFactor() const
{
    return mDepth3D / (gCamera.ScreenWidth * 0.5f) + 1.0f;
}

CRandomObj* CRandomObj::Create(const SRandomObjDef& def)
{
    const SCamera& camera = gCamera;
    const float w = camera.ScreenWidth;
    const float h = camera.ScreenHeight;
    // Owned here until AddEntity, so each early return frees it.
    auto obj = std::unique_ptr<CRandomObj>(new CRandomObj());
    Animation::SInstance& anim = *obj->mAnim;
    anim.SetAnimation(def.Animation.empty() ? "no_data" : def.Animation);
    anim.SetUpdateCallback(obj.get(), StereoShift);
    anim.SetLayer(static_cast<int16_t>(std::clamp(def.Depth, -32768, 32767)));
    // At -W/2 the parallax factor is zero and below it negative: depths stay just above.
    obj->mDepth3D = std::max(def.Depth3D, -w * 0.5f + kDepthMargin);

    float a = 0.0f;
    if (def.Angle != 360.0f) {
        // Angle is in degrees: 0 gives a = π/2, a velocity along +y, and 90 gives a = 0, along +x.
        a = kPi / 2.0f - def.Angle * kPi / 180.0f;
    } else if (def.Directional) {
        const int frames = anim.GetNumFrames();
        if (frames > 0) {
            const RandomObjects::SDirection direction =
                RandomObjects::DirectionalFrame(GameRandom::Next() % frames, frames);
            anim.SetFrame(direction.Frame);
            a = direction.Angle;
        }
    } else {
        a = 2.0f * kPi * Unit();
    }
    a = WrapAngle(a);
    // Velocity counts hundredths of a unit per update: 50 moves 0.5 units each update.
    obj->mVelocity = Vector2(std::cos(a), std::sin(a)) * (def.Velocity / 100.0f);

    const Animation::SSize size = anim.GetSize();
    const float hw = static_cast<float>(size.Width) * 0.5f;
    const float hh = static_cast<float>(size.Height) * 0.5f;
    // The start point lies at random across the view, and then one coordinate is moved past the
    // chosen edge by half the animation's size, so the object starts just out of sight.
    float gx = (Unit() - 0.5f) * w;
    float gy = (Unit() - 0.5f) * h;
    switch (RandomObjects::CorrectSide(GameRandom::Next() % 4, a)) {
    case 0:
        gy = -h * 0.5f - hh;
        break;
    case 1:
        gy = h * 0.5f + hh;
        break;
    case 2:
        gx = w * 0.5f + hw;
        break;
    default:
        gx = -w * 0.5f - hw;
        break;
    }
    const float f = obj->ParallaxFactor();
    const Vector2 pos = camera.ViewPos + Vector2(gx, gy) * f;
    // Half the view's diagonal plus |Distance|. For an 800 by 600 view this is 500 + |Distance|.
    // Update deletes the object once its seen offset passes this range.
    const float range = std::sqrt(w * w * 0.25f + h * h * 0.25f) + std::fabs(def.Distance);
    obj->mRangeSq = range * range;
    // The half box grows with depth and is never under 1 on either axis.
    const float l = std::max(1.0f, obj->mDepth3D + hw * f);
    const float m = std::max(1.0f, obj->mDepth3D * h / w + hh * f);
    obj->mHalfBox = BBox(-l, -m, l, m);
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(l) || !std::isfinite(m))
        return nullptr;
    const BBox world = Scene::GetWorldBounds();
    // The box is clipped to the world, relative to pos, as Scene::AddEntity takes it.
    const BBox box(std::max(pos.x - l, world.minX) - pos.x, std::max(pos.y - m, world.minY) - pos.y,
                   std::min(pos.x + l, world.maxX) - pos.x, std::min(pos.y + m, world.maxY) - pos.y);
    // Wholly outside the world it would only be deleted at its first update.
    if (box.maxX - box.minX < kMinBoxSide || box.maxY - box.minY < kMinBoxSide)
        return nullptr;
    CRandomObj* added = obj.release();
    Scene::AddEntity(box, pos, added);
    return added;
}

bool CRandomObj::Update()
{
    const Vector2 d = gCamera.ViewPos - GetPos();
    const float f = ParallaxFactor();
    // d / f is where the object is seen from the camera, so the animation is drawn shifted by the
    // difference.
    const Vector2 rel = d - d / f;
    mAnim->SetPosition(rel.x, rel.y);

    const Vector2 next = GetPos() + mVelocity;
    const BBox world = Scene::GetWorldBounds();
    // Kept one unit inside the world on every side.
    const BBox inner(world.minX + 1.0f, world.minY + 1.0f, world.maxX - 1.0f, world.maxY - 1.0f);
    const BBox clipped(std::max(next.x + mHalfBox.minX, inner.minX), std::max(next.y + mHalfBox.minY, inner.minY),
                       std::min(next.x + mHalfBox.maxX, inner.maxX), std::min(next.y + mHalfBox.maxY, inner.maxY));
    const Vector2 seen = d / f;
    if (seen.x * seen.x + seen.y * seen.y < mRangeSq && clipped.maxX - clipped.minX >= kMinBoxSide &&
        clipped.maxY - clipped.minY >= kMinBoxSide) {
        SetPosAndBounds(next, BBox(clipped.minX - next.x, clipped.minY - next.y, clipped.maxX - next.x,
                                   clipped.maxY - next.y));
        return true;
    }
    // Deletion is deferred; false tells the caller the object is gone.
    Scene::DeleteLater(this);
    return false;
}

void CRandomObj::StereoShift(void* self, const Animation::SDrawContext&)
{
    auto* obj = static_cast<CRandomObj*>(self);
    float s = 0.0f;
    if (gStereoActive != 0) {
        s = obj->mDepth3D * gRandomObjStereoShift;
        if (gStereoEye == 0)
            s = -s;
    }
    // The screen offset is in pixels, one per unit at the game's zoom.
    obj->mAnim->SetOffset(s, 0.0f);
}

void CRandomObj::AddStateHash(SStateHash& hash) const
{
    // Only the motion, range, depth and animation state go in, in a fixed order.
    hash.Add(mVelocity.x);
    hash.Add(mVelocity.y);
    hash.Add(mRangeSq);
    hash.Add(mDepth3D);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}
