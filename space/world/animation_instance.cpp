// Animation instances: one playing sprite of an entity, and its clock that advances as it is drawn.
#include <algorithm>

#include "space/foundation/base/error_report.h"
#include "space/world/animation.h"
#include "space/world/animation_detail.h"
#include "space/world/world_clock.h"

namespace Animation {

// The tick count at the end of the last DrawVisibleList; UpdateInstance adds the ticks since then
// to each instance's Time.
int gLastDrawnTick = 0;
int gDrawPass = 0;
// Holds exactly the instances whose PlayWhenCulled flag is set; only SetPlayWhenCulled adds or
// removes entries.
std::vector<SInstance*> PlayWhenCulledList;
// Fixed seeds make the Random play type pick the same frame sequence on every run.
SMwcRandom gRandomState{0x159A55E5u, 1234567u};

namespace {
// Instances are created on the level loader while the main thread draws.
std::atomic<uint64_t> gNextSequence{0};
} // namespace

// The atomic counter gives each instance a distinct, increasing Sequence even when instances are
// created on two threads.
SInstance::SInstance(Scene::CEntity* owner) : Owner(owner), Sequence(gNextSequence.fetch_add(1)) {}

SInstance::~SInstance()
{
    // Taking the instance off PlayWhenCulledList here keeps a destroyed instance from being
    // updated by the draw pass.
    if (PlayWhenCulled)
        SetPlayWhenCulled(false);
}

const SAniDef& SInstance::Def() const
{
    CHECK(Definition);
    // With no definition the accessors read this empty one, which has zero frames.
    static const SAniDef none;
    return Definition ? *Definition : none;
}

int SInstance::GetNumFrames() const
{
    return Def().NumFrames;
}

Vector2 SInstance::GetUserPoint(int idx) const
{
    return Def().GetUserPoint(idx);
}

SSize SInstance::GetSize() const
{
    return Def().Size;
}

bool SInstance::IsNoData() const
{
    return Def().IsNoData();
}

int SInstance::GetType() const
{
    return Def().Type;
}

void SInstance::SetAnimation(const std::string& name)
{
    // An empty name falls back to "no_data"; the clock, tint, glow, culled play and pause all
    // start fresh for the new definition.
    Definition = const_cast<SAniDef*>(DefinitionOf(GetAniDef(name.empty() ? "no_data" : name)));
    Time = 0;
    Frame = 0;
    Color = 0xFFFFFFFFu;
    Glow = 0;
    SetPlayWhenCulled(false);
    Paused = 0;
}

void SInstance::SetFrame(int frame)
{
    const int n = Def().NumFrames;
    // A definition without frames shows frame 0.
    if (n < 1) {
        Frame = 0;
        return;
    }
    // The remainder keeps the sign of frame, so negatives need the correction: with 4 frames, -1
    // gives -1 and then 3, while 9 gives 1.
    Frame = frame % n;
    if (Frame < 0)
        Frame += n;
}

void SInstance::SetUpdateCallback(void* userData, UpdateCallback callback)
{
    UpdateUserData = userData;
    OnUpdate = callback;
}

void SInstance::SetFinishCallback(void* userData, FinishCallback callback)
{
    FinishUserData = userData;
    OnFinish = callback;
}

void SInstance::SetPosition(float x, float y)
{
    // Keeping the old position lets DrawList interpolate between the two; ResetPosition sets both
    // so the sprite jumps without sliding.
    PrevPosition = Position;
    Position = {x, y};
}

void SInstance::ResetPosition(float x, float y)
{
    Position = PrevPosition = {x, y};
}

void SInstance::SetPlayWhenCulled(bool play)
{
    // The early return keeps PlayWhenCulledList free of duplicates.
    if (play == PlayWhenCulled)
        return;
    PlayWhenCulled = play;
    if (play) {
        PlayWhenCulledList.push_back(this);
        return;
    }
    auto i = std::find(PlayWhenCulledList.begin(), PlayWhenCulledList.end(), this);
    CHECK(i != PlayWhenCulledList.end());
    if (i != PlayWhenCulledList.end())
        PlayWhenCulledList.erase(i);
}

void SInstance::Rewind()
{
    Time = 0;
    Frame = 0;
}

int SInstance::GetDuration() const
{
    return Def().Duration;
}

// s needs room for two ints: time, then frame.
void SInstance::GetTimeState(int* s) const
{
    CHECK(s);
    if (!s)
        return;
    s[0] = Time;
    s[1] = Frame;
}

void SInstance::SetTimeState(const int* s)
{
    CHECK(s);
    if (!s)
        return;
    Time = s[0];
    Frame = s[1];
}

SInstance* CreateInstance(Scene::CEntity* owner)
{
    return new SInstance(owner);
}

int UpdateInstance(const SDrawContext& context, SInstance& s)
{
    s.LastUpdatePass = gDrawPass;
    // Only the value 1 pauses: the clock, the callback and the frame all stay as they are.
    if (s.Paused == 1)
        return s.Frame;
    const int old = s.Time;
    s.Time += gTickCount - gLastDrawnTick;
    if (s.OnUpdate)
        s.OnUpdate(s.UpdateUserData, context);

    const SAniDef* def = s.Definition;
    // The update callback has run already; without a definition or atlas the result is frame 0.
    if (!def || !def->Image)
        return 0;
    const int n = def->NumFrames;
    // -1 tells DrawList to draw the whole atlas.
    if (n < 1)
        return -1;
    const int d = std::max(def->Duration, 1);
    const int fps = def->FPS > 0 ? def->FPS : 10;
    // Time in ticks times FPS over 100, wrapped to the frame count; 64 bits keep the product from
    // overflowing. FPS 10, t 35 gives 350 / 100 = 3.
    auto timeframe = [&](int t) { return static_cast<int>(static_cast<int64_t>(t) * fps / 100 % n); };

    switch (def->Type) {
    case Loop:
        // With Duration 100, Time 130 wraps to 30, which at FPS 10 is frame 3.
        s.Time %= d;
        return timeframe(s.Time);
    case Once: {
        if (s.Time < d)
            return timeframe(s.Time);
        // Time is held at Duration, so later calls return here; OnFinish fires once because it is
        // cleared below.
        s.Time = d;
        if (s.OnFinish)
            s.OnFinish(s.FinishUserData, &s);
        // Also clears a callback that was set from inside the one just called.
        s.OnFinish = nullptr;
        s.FinishUserData = nullptr;
        if (s.PlayWhenCulled)
            s.SetPlayWhenCulled(false);
        return n - 1;
    }
    case PingPong: {
        // One frame's ticks are taken off each end so the turning frame is not shown twice:
        // Duration 100 and FPS 10 give a period of 180, and Time 150 maps back to 30, frame 3.
        const int period = 2 * (d - 100 / fps);
        // One frame has no way back: it just shows.
        if (period <= 0)
            return 0;
        s.Time %= period;
        return timeframe(s.Time < d ? s.Time : period - s.Time);
    }
    case NoAni:
        return s.Frame;
    case Random:
        s.Time %= d;
        // A new frame is drawn only when Time enters another frame slot; any of the n frames can
        // come up, including the current one.
        if (timeframe(s.Time) != timeframe(old))
            s.Frame = static_cast<int>(gRandomState.Next() % static_cast<uint32_t>(n));
        return s.Frame;
    default:
        CHECK(false);
        return 0;
    }
}

} // namespace Animation
