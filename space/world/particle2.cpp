// The second particle system: reading definitions, emitter frames, emission, the per-tick simulation into
// the alternating pools, attractors and drawing.
#include "space/world/particle2.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <utility>

#include "framework/graphics/graphics.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/tweak_files.h"
#include "space/world/animation.h"
#include "space/world/particle_entity.h"
#include "space/world/scene.h"
#include "space/world/world_clock.h"

namespace Particle2 {

namespace {

// Multiplies degrees read from definitions into radians, so 90 gives kHalfPi.
constexpr float kDegreesToRadians = kPi / 180.0f;
// A spawn is due while the tick's remaining time exceeds the interval by at least this (seconds).
constexpr float kSpawnEpsilon = 0.00001f;
// Displacements over less time than this (seconds) give no velocity.
constexpr float kMinVelocityTime = 0.0001f;
// Below this turn (radians, the frame's turn times the particle's follow), SetPosition leaves the
// particle unrotated and skips the cos and sin.
constexpr float kMinTurn = 0.00001f;
// Below this root of b² - s² the spawn rate is taken as no rate at all.
constexpr float kMinRateRoot = 0.001f;
// Particle boxes are kept inside this magnitude (world units), so that the emitter entity's position stays
// a valid scene position however far a particle flies.
constexpr float kBoxLimit = 90000.0f;
// Screen coordinates are limited to this magnitude before drawing: far off screen, safe from overflow.
constexpr float kScreenLimit = 1 << 20;

// Fills kTableSize samples of sine or cosine over one full turn, entry i at angle i·2π/kTableSize.
// It computes in double and stores float. Entry 0 is cos 1 and sin 0. Direction reads these
// through AngleIndex instead of calling sin and cos for each particle.
std::array<float, kTableSize> MakeTable(bool sine)
{
    std::array<float, kTableSize> table{};
    for (int i = 0; i < kTableSize; ++i) {
        const double angle = i * 2.0 * 3.14159265358979323846 / kTableSize;
        table[static_cast<size_t>(i)] = static_cast<float>(sine ? std::sin(angle) : std::cos(angle));
    }
    return table;
}

// Systems and frames are made on the level loader thread too; their numbers order them instead of addresses.
std::atomic<uint64_t> gSystemSequence{0};
std::atomic<uint64_t> gFrameSequence{0};

// Rejects zero, negative, infinite and NaN intervals (NaN fails the > test). Emit's loop and the
// first-spawn credit rely on this, so an interval of 0 cannot keep the loop spinning.
bool IsValidInterval(float interval)
{
    return interval > 0.0f && std::isfinite(interval);
}

// Unit vector at the angle (radians, counter-clockwise from +x) taken from the tables. The angle
// is cut down to the table step by AngleIndex, so angles within one step give the same direction.
Vector2 Direction(float angle)
{
    const auto i = static_cast<size_t>(AngleIndex(angle));
    return {gCosTable[i], gSinTable[i]};
}

// Truncated toward zero and limited to the screen limit (NaN gives 0).
int ScreenTrunc(float value)
{
    // A NaN is the only value unequal to itself. Clamping it would keep the NaN, and converting
    // that to int is undefined in C++.
    if (!(value == value))
        return 0;
    // Clamping comes before the cast, so no value outside int range reaches the conversion. For
    // example, 3e9 becomes 1048576 and -2.7 truncates to -2.
    return static_cast<int>(std::clamp(value, -kScreenLimit, kScreenLimit));
}

// The pool holding last tick's results, which DrawParticles and SetPosition read. gReadPool picks
// one of gPools' two halves, and UpdateAll flips it after filling the other.
SParticle* ReadPool()
{
    return gPools[gReadPool];
}

// The other pool, filled from index 0 through gWriteCount during each UpdateAll. It becomes the
// read pool when UpdateAll ends.
SParticle* WritePool()
{
    return gPools[1 - gReadPool];
}

// The range's first record and count, or an empty range when it does not lie inside the pool.
std::pair<int, int> PoolSpan(const SParticleRange& range)
{
    // Written as First > kPoolSize - Count so that First + Count is never formed and cannot
    // overflow. The empty range stored when an emitter wrote nothing (First -1, Count 0) also
    // gives {0, 0}.
    if (range.First < 0 || range.Count <= 0 || range.First > kPoolSize - range.Count)
        return {0, 0};
    return {range.First, range.Count};
}

// The ramp's value from the key and its slope toward the next key over duration seconds.
SRamp StartRamp(SSystem& system, const SVariate& from, const SVariate& next, float duration, float scale = 1.0f)
{
    // For example, from 2 with a next key drawing 6 over 2 s gives Value 2 and Slope 2 per second.
    SRamp ramp;
    // Only the start value is scaled (by the radius for scaled speed), not the drawn end. The
    // slope therefore runs from the scaled start to the unscaled next key.
    ramp.Value = system.Draw(from) * scale;
    // Without a set next key, the slope stays as SRamp starts it and the ramp holds its start
    // value.
    if (next.Set) {
        const float end = system.Draw(next);
        if (duration > 0.0f) {
            ramp.Slope = (end - ramp.Value) / duration;
        } else {
            // A segment of 0 s jumps straight to the next key's value instead of dividing by zero.
            ramp.Value = end;
        }
    }
    return ramp;
}

// Continues the ramp from its value at the segment's end toward the next key.
void ContinueRamp(SSystem& system, SRamp& ramp, float endTime, const SVariate& next, float duration)
{
    // The value reached at the old segment's end becomes the new start, so the curve has no jump
    // across keys.
    ramp.Value = ramp.At(endTime);
    ramp.Slope = 0.0f;
    // Without a set next key, the ramp holds the reached value for the whole new segment.
    if (!next.Set)
        return;
    const float end = system.Draw(next);
    if (duration > 0.0f) {
        ramp.Slope = (end - ramp.Value) / duration;
    } else {
        ramp.Value = end;
    }
}

// ---- making particles ----

bool MakeParticle(SSystem* system, SFrame* frame, const Vector2& at, float radius, float angle, bool scaleSpeed)
{
    // Refuses when the write pool is full, the system is null, or CanSpawn fails (fewer than two
    // keys, or no finite positive TotalLife). The Keys[1] read below depends on this check.
    if (gWriteCount >= kPoolSize || !system || !system->CanSpawn())
        return false;
    // The spawn angle is relative to the frame's angle. The offset goes through the frame's spawn
    // scale, so a scaled frame spreads spawns over a stretched shape.
    angle += frame->Angle;
    const Vector2 offset = frame->Scale(Direction(angle) * radius);
    const SKey& k0 = system->Keys[0];
    const SKey& k1 = system->Keys[1];
    SParticle& p = WritePool()[gWriteCount++];
    p = SParticle();
    p.System = system;
    // All three positions start at the spawn point, so the first drawn frame blends from there
    // without a jump.
    p.Sim = p.Drawn = p.PrevDrawn = at + offset;
    p.SegmentDuration = k0.Time;
    // Index of the last key that begins a segment. With 3 keys the segments are 0 and 1, so this
    // is 1.
    p.LastSegment = static_cast<int>(system->Keys.size()) - 2;
    // With this flag the particle moves out along its spawn direction, and its Angle ramp is just
    // that angle with no slope from the keys.
    if (system->VelocityAngleEqualsSpawnAngle) {
        p.Angle.Value = angle;
    } else {
        p.Angle = StartRamp(*system, k0.Angle, k1.Angle, k0.Time);
        // The keyed heading is relative to the frame, as the spawn angle is.
        p.Angle.Value += frame->Angle;
    }
    p.AddAngle = StartRamp(*system, k0.AddAngle, k1.AddAngle, k0.Time);
    // With scaleSpeed the first key's speed is multiplied by the radius: speed 2 at radius 5
    // starts at 10.
    p.Speed = StartRamp(*system, k0.Speed, k1.Speed, k0.Time, scaleSpeed ? radius : 1.0f);
    p.Follow = StartRamp(*system, k0.Follow, k1.Follow, k0.Time);
    p.Alpha = StartRamp(*system, k0.Alpha, k1.Alpha, k0.Time);
    // Counts this frame's spawns; UpdateFrame sets it back to 0 at each tick.
    ++frame->CreatedLastUpdate;
    return true;
}

// The spawn a frame's spawn callback may call: a particle of the spawn under way at an explicit distance
// and angle.
void SpawnAt(ISpaceFrame* spaceFrame, float radius, float angle, bool scaleSpeed)
{
    // Works only inside SpawnOne, which sets SpawnSystem and SpawnPosition around the callback and
    // clears SpawnSystem after it; at any other time the call does nothing. The cast takes every
    // frame passed here to be an SFrame.
    auto* frame = static_cast<SFrame*>(spaceFrame);
    if (frame && frame->SpawnSystem)
        MakeParticle(frame->SpawnSystem, frame, frame->SpawnPosition, radius, angle, scaleSpeed);
}

// One due spawn at position at. A frame callback decides how many particles to make and where,
// through SpawnAt. Otherwise one particle is made at a drawn radius and heading.
void SpawnOne(SSystem* system, SFrame* frame, const Vector2& at)
{
    if (gWriteCount >= kPoolSize)
        return;
    frame->SpawnPosition = at;
    frame->SpawnSystem = system;
    if (frame->Callback) {
        frame->Callback(frame->CallbackData, frame, SpawnAt);
    } else {
        const float radius = system->Draw(system->SpawnR);
        const float angle = system->Draw(system->SpawnAngle);
        MakeParticle(system, frame, at, radius, angle, false);
    }
    // Cleared so that SpawnAt calls outside a spawn make nothing.
    frame->SpawnSystem = nullptr;
}

// ---- the simulation ----

// Moves the particle over one tick; false when it has ended and is dropped.
bool AdvanceParticle(const SFrame& frame, SParticle& p, float dt)
{
    // A particle past the end of its last segment is dropped, unless it still heads sub-particles.
    // In that case it stays, to carry them.
    if (p.SegmentTime >= p.SegmentDuration && p.Key >= p.LastSegment && p.SubCount == 0)
        return false;
    SSystem& system = *p.System;
    // PrevDrawn takes last tick's drawn position (attractor included), which is where this tick's
    // draw blending starts.
    p.PrevDrawn = p.Drawn;
    float remaining = dt;
    // Splits the tick at key boundaries so each part uses its own segment's ramps. For example, dt
    // 0.1 with 0.03 s left moves 0.03 s on this key and 0.07 s on the next.
    while (remaining > 0.0f) {
        const bool last = p.Key >= p.LastSegment;
        // The last segment runs on past its end: the particle is dropped at the next tick.
        const float step = last ? remaining : std::min(remaining, p.SegmentDuration - p.SegmentTime);
        if (step > 0.0f) {
            const float t = p.SegmentTime;
            // Heading and speed are taken at the start of each step and held through it, not
            // integrated over the step.
            const float angle = (p.Angle.Value + p.AddAngle.Value) + (p.Angle.Slope + p.AddAngle.Slope) * t;
            // The speed goes through the frame's spawn scale. The follow share of the frame's
            // velocity is added; SetPosition measures that velocity and UpdateFrame zeroes it
            // after each tick.
            const Vector2 velocity =
                frame.Scale(Direction(angle) * p.Speed.At(t)) + frame.Velocity * p.Follow.At(t);
            p.Sim += velocity * step;
            p.SegmentTime += step;
            remaining -= step;
        }
        if (last)
            break;
        // At a key change the ramps carry on from their reached values toward the key after the
        // new one.
        if (p.SegmentTime >= p.SegmentDuration) {
            const float end = p.SegmentDuration;
            ++p.Key;
            const SKey& key = system.Keys[static_cast<size_t>(p.Key)];
            // Keys[Key + 1] exists here: this runs only when the old key was below LastSegment, so
            // the new Key is at most size - 2.
            const SKey& next = system.Keys[static_cast<size_t>(p.Key) + 1];
            ContinueRamp(system, p.Angle, end, next.Angle, key.Time);
            ContinueRamp(system, p.AddAngle, end, next.AddAngle, key.Time);
            ContinueRamp(system, p.Speed, end, next.Speed, key.Time);
            ContinueRamp(system, p.Follow, end, next.Follow, key.Time);
            ContinueRamp(system, p.Alpha, end, next.Alpha, key.Time);
            p.SegmentTime = 0.0f;
            p.SegmentDuration = key.Time;
        }
    }
    // Age counts the whole dt, even when the last segment overruns. It drives the animation
    // picture and the attractor.
    p.Age += dt;
    // Drawn starts from the simulated position; ApplyAttractor may then pull it while Sim is left
    // alone.
    p.Drawn = p.Sim;
    return true;
}

// A parent written to the write pool whose sub-particles are still being advanced.
struct SOpenParent {
    // Index of the parent's record in the write pool, where CloseParents stores its SubCount.
    int Write = 0;
    int ReadEnd = 0;   // read index past its sub-particles
    Vector2 Velocity;  // world units per second over this tick
};

// Finishes the open parents whose sub-particles end before read index `until`: each emits its new
// sub-particles behind the ones already written and learns how many records follow it.
void CloseParents(SFrame& frame, std::vector<SOpenParent>& open, int until, float dt)
{
    SParticle* write = WritePool();
    // Open parents form a stack, because a child's read range lies inside its parent's, so the
    // innermost closes first. A parent at read 0 with 4 subs has ReadEnd 5 and closes once i
    // reaches 5.
    while (!open.empty() && open.back().ReadEnd <= until) {
        const SOpenParent parent = open.back();
        open.pop_back();
        SParticle& p = write[parent.Write];
        // A parent overrunning its last segment emits no new sub-particles.
        if (p.SegmentTime < p.SegmentDuration) {
            const SKey& key = p.System->Keys[static_cast<size_t>(p.Key)];
            for (int k = 0; k < kMaxSubEmitters; ++k) {
                SSystem* sub = p.System->GetSub(k);
                if (!sub)
                    continue;
                // The sub-emitter's rate now: the key's start rate plus its change per second
                // times the time into the segment. Start 10 and change -5 at 0.4 s gives 8.
                const float rate = key.SubStart[static_cast<size_t>(k)] +
                                   key.SubChange[static_cast<size_t>(k)] * p.SegmentTime;
                // Subs spawn at the parent's position, and the parent's velocity over the tick
                // spreads them back along its path. Each sub-emitter keeps its own clock in the
                // parent.
                Emit(sub, &frame, p.Sim, dt, rate, parent.Velocity, p.SubClock[static_cast<size_t>(k)]);
            }
        }
        // Every record written after the parent belongs to it: its advanced subs, their own subs
        // and the new spawns. A parent at write 7 with gWriteCount 12 gets 4.
        p.SubCount = gWriteCount - (parent.Write + 1);
    }
}

// Advances the records [first, first + count) of the read pool into the write pool, each parent followed
// by its surviving and new sub-particles. When the write pool is full the rest is dropped.
void AdvanceRange(SFrame& frame, int first, int count, float dt)
{
    // Storage reused across calls and cleared on entry.
    static std::vector<SOpenParent> open;
    open.clear();
    const SParticle* read = ReadPool();
    const int end = first + count;
    int i = first;
    while (i < end) {
        // Parents whose records end before i are closed first, so their new subs land right after
        // their advanced ones.
        CloseParents(frame, open, i, dt);
        // With the pool full, the remaining records are dropped; the final CloseParents still sets
        // the open parents' counts.
        if (gWriteCount >= kPoolSize)
            break;
        SParticle p = read[i];
        const int limit = open.empty() ? end : open.back().ReadEnd;
        // The sub count is clamped to what fits inside the enclosing parent's records, or the
        // range's end. At i 3 with limit 6, a count of 9 becomes 2.
        const int subs = std::clamp(p.SubCount, 0, limit - i - 1);
        p.SubCount = subs;
        const Vector2 before = p.Sim;
        if (!p.System || !AdvanceParticle(frame, p, dt)) {
            // A dropped parent takes its whole subtree with it, since the read index jumps over
            // its subs.
            i += 1 + subs;
            continue;
        }
        // Zeroed here; CloseParents writes the real count once the subs have been processed.
        p.SubCount = 0;
        const int w = gWriteCount++;
        WritePool()[w] = p;
        // The parent's velocity over this tick, used for its subs' emission; 0 when dt is 0.
        open.push_back({w, i + 1 + subs, dt > 0.0f ? (p.Sim - before) / dt : Vector2()});
        ++i;
    }
    // INT_MAX closes every parent still open.
    CloseParents(frame, open, INT_MAX, dt);
}

// Pulls the drawn positions of the written records toward the target once a record is older than
// AttractorStart. Sim keeps flying, so the pull is worked out again from Sim at each tick. A null
// target disables it.
void ApplyAttractor(const SFrame& frame, int first, int count)
{
    if (!frame.AttractorTarget)
        return;
    const Vector2 target = frame.AttractorTarget->GetPos();
    for (int i = first; i < first + count; ++i) {
        SParticle& p = WritePool()[i];
        // The negated test also skips NaN ages.
        if (!(p.Age > frame.AttractorStart))
            continue;
        const float into = p.Age - frame.AttractorStart;
        // A duration of 0 or less pulls the whole way at once.
        if (frame.AttractorDuration <= 0.0f || into >= frame.AttractorDuration) {
            p.Drawn = target;
        } else {
            // Eases in as 1 - cos, from 0 at the start to 1 at the duration's end. Halfway gives 1
            // - cos(π/4), about 0.29.
            const float pull = 1.0f - std::cos(kHalfPi * into / frame.AttractorDuration);
            p.Drawn = p.Sim + (target - p.Sim) * pull;
        }
    }
}

// Box of the drawn positions of every second record, kept inside the box limit; the fallback when no
// sampled position is finite.
BBox DrawnBox(int first, int count, const Vector2& fallback)
{
    bool any = false;
    BBox box;
    // Only even offsets from first are sampled, and the box covers those. Non-finite positions are
    // skipped, and the rest are clamped into ±kBoxLimit.
    for (int i = first; i < first + count; i += 2) {
        const Vector2& d = WritePool()[i].Drawn;
        if (!std::isfinite(d.x) || !std::isfinite(d.y))
            continue;
        const Vector2 c(std::clamp(d.x, -kBoxLimit, kBoxLimit), std::clamp(d.y, -kBoxLimit, kBoxLimit));
        if (!any) {
            box = BBox(c.x, c.y, c.x, c.y);
            any = true;
        } else {
            BBox::ExtendByPoint(box, c);
        }
    }
    if (!any) {
        const Vector2 c(std::clamp(fallback.x, -kBoxLimit, kBoxLimit), std::clamp(fallback.y, -kBoxLimit, kBoxLimit));
        box = BBox(c.x, c.y, c.x, c.y);
    }
    return box;
}

// Whether any emitter of the frame still holds records. UpdateAll deletes a stopped frame only
// when none does.
bool HasParticles(const SFrame& frame)
{
    return std::any_of(frame.Emitters.begin(), frame.Emitters.end(),
                       [](const auto& emitter) { return emitter.second->GetRange().Count > 0; });
}

void UpdateFrame(SFrame& frame, float dt)
{
    // Grows until SetPosition turns it into a velocity.
    frame.TimeSincePosition += dt;
    // The delayed stop set by ReleaseFrame. When the timer runs out the frame stops spawning, and
    // UpdateAll deletes it once its particles are gone.
    if (frame.StopTimerRunning) {
        frame.StopTimer -= dt;
        if (frame.StopTimer <= 0.0f) {
            frame.StopTimerRunning = false;
            frame.Stopped = true;
        }
    }
    frame.CreatedLastUpdate = 0;
    for (auto it = frame.Emitters.begin(); it != frame.Emitters.end();) {
        SSystem* system = it->first;
        IParticleEntity* entity = it->second;
        SParticleRange range = entity->GetRange();
        // An emitter spawns unless the frame has stopped or a positive LifeTime has run out for
        // this attachment's age.
        const bool spawning = !frame.Stopped && !(system->LifeTime > 0.0f && range.Age >= system->LifeTime);
        // Records written from here form this emitter's new range. They lie together because
        // frames and emitters are processed one after another.
        const int start = gWriteCount;
        const auto [first, count] = PoolSpan(range);
        // Survivors are advanced first and new spawns are written after them. New particles are
        // therefore not moved in the tick that made them.
        AdvanceRange(frame, first, count, dt);
        Emit(system, &frame, frame.Position, dt, spawning ? entity->GetRate() : 0.0f, frame.Velocity,
             range.SpawnClock);
        range.Age += dt;
        const int written = gWriteCount - start;
        // Nothing written: the range becomes empty (-1, 0), keeping clock and age. If the emitter
        // also no longer spawns, it is erased and detached; erase yields the next iterator, so
        // ++it is skipped.
        if (written == 0) {
            entity->SetRange({-1, 0, range.SpawnClock, range.Age});
            if (!spawning) {
                it = frame.Emitters.erase(it);
                entity->Detach();
                continue;
            }
        } else {
            // Attractor first, then the box, so the entity's box covers the positions that will be
            // drawn.
            ApplyAttractor(frame, start, written);
            entity->SetRangeAndBox({start, written, range.SpawnClock, range.Age},
                                   DrawnBox(start, written, frame.Position));
        }
        ++it;
    }
    // A frame marked to release when idle stops once it has no emitters. With no ranges left,
    // UpdateAll deletes it on the next tick.
    if (frame.ReleaseWhenIdle && frame.Emitters.empty())
        frame.Stopped = true;
    // The measured velocity pushes followers only in the tick after a SetPosition.
    frame.Velocity = Vector2();
}

// ---- reading definitions ----

// Reads the named variate of the open table: a number sets the base (the spread stays), a table of two
// numbers {base, spread} both. convertBase and convertSpread map file units to stored ones. Anything else
// keeps the value and leaves the set flag clear.
template <class TVariate, class TBase, class TSpread>
void ReadVariate(LuaConfig& config, const char* name, TVariate& variate, TBase convertBase, TSpread convertSpread)
{
    // Cleared first, because ReadKey copies the previous key. Set then tells only what this key
    // gives, and ramps treat an unset key as having no new target.
    variate.Set = false;
    config.Open(name);
    // For {base, spread}, both must be numbers, else neither is taken.
    if (config.IsTable()) {
        config.OpenIndex(1);
        const double base = config.ToNumber(NAN);
        config.Close();
        config.OpenIndex(2);
        const double spread = config.ToNumber(NAN);
        config.Close();
        if (!std::isnan(base) && !std::isnan(spread)) {
            variate.Base = convertBase(base);
            variate.Spread = convertSpread(spread);
            variate.Set = true;
        }
    } else {
        // A bare number sets only the base; the spread from the default or the previous key stays.
        const double base = config.ToNumber(NAN);
        if (!std::isnan(base)) {
            variate.Base = convertBase(base);
            variate.Set = true;
        }
    }
    // Closes the Open of name on both paths.
    config.Close();
}

float Plain(double value)
{
    return static_cast<float>(value);
}

void ReadFloatVariate(LuaConfig& config, const char* name, SVariate& variate)
{
    ReadVariate(config, name, variate, Plain, Plain);
}

// Degrees turning clockwise from up, stored as radians turning counter-clockwise from +x.
void ReadHeading(LuaConfig& config, const char* name, SVariate& variate)
{
    // 0 degrees (up) gives π/2 and 90 (right) gives 0. The spread is a width, so it converts
    // without the offset or the sign change.
    ReadVariate(
        config, name, variate, [](double v) { return kHalfPi - static_cast<float>(v) * kDegreesToRadians; },
        [](double v) { return static_cast<float>(v) * kDegreesToRadians; });
}

void ReadDegrees(LuaConfig& config, const char* name, SVariate& variate)
{
    // Plain degrees to radians for both parts, with no offset and no change of direction.
    auto radians = [](double v) { return static_cast<float>(v) * kDegreesToRadians; };
    ReadVariate(config, name, variate, radians, radians);
}

// One key's "SpawnRate" entries: (name, particles per second).
using SubRates = std::vector<std::pair<std::string, float>>;

// A key together with its sub-emitter rate entries, kept apart until ResolveSubRates turns the
// names into slots.
struct SReadKey {
    SKey Key;
    SubRates Rates;
};

// Each key starts as a copy of the previous one, so fields it leaves out carry over. Sub-emitter
// rates are zeroed and filled later from the entries.
SReadKey ReadKey(LuaConfig& config, const SKey& previous, const std::string& systemName, int index)
{
    SReadKey out;
    SKey& key = out.Key;
    key = previous;
    key.SubStart = {};
    key.SubChange = {};
    const float time = config.GetFloat("Time", 0.0f);
    // Negative, NaN and infinite times become 0 with a warning; the negated test catches NaN.
    if (!(time >= 0.0f) || !std::isfinite(time)) {
        LogWarn("Particle system '%s': key %d has a Time of %g; it lasts 0 s\n", systemName.c_str(), index,
                static_cast<double>(time));
        key.Time = 0.0f;
    } else {
        key.Time = time;
    }
    // Channels missing from the table keep the previous key's. Each is clamped to 0–255 and packed
    // as 0xRRGGBB.
    if (config.Open("Color") && config.IsTable()) {
        const SColor old(previous.Color);
        auto channel = [&](int i, uint8_t fallback) {
            return static_cast<uint32_t>(std::clamp(LuaNumberToInt(config.GetFloatAt(i, fallback), 0), 0, 255));
        };
        key.Color = channel(1, old.r) << 16 | channel(2, old.g) << 8 | channel(3, old.b);
    }
    config.Close();
    ReadVariate(config, "Alpha", key.Alpha, Plain, Plain);
    // The alpha range is clipped to [0, 1] and re-centred. Base 0.9 with spread 0.3 gives the
    // range 0.6–1.0, stored as base 0.8 and spread 0.2.
    if (key.Alpha.Set) {
        const float low = std::clamp(key.Alpha.Base - key.Alpha.Spread, 0.0f, 1.0f);
        const float high = std::clamp(key.Alpha.Base + key.Alpha.Spread, 0.0f, 1.0f);
        key.Alpha.Base = (low + high) * 0.5f;
        key.Alpha.Spread = (high - low) * 0.5f;
    }
    ReadFloatVariate(config, "Follow", key.Follow);
    ReadHeading(config, "AngularVelocity", key.Angle);
    ReadDegrees(config, "AngularVelocityAdd", key.AddAngle);
    ReadFloatVariate(config, "RadialVelocity", key.Speed);
    if (config.Open("SpawnRate") && config.IsTable()) {
        // At most kMaxSubEmitters entries are read per key. Entries that are not tables, or that
        // have an empty name, are skipped.
        const int entries = std::min(config.GetLength(), kMaxSubEmitters);
        for (int i = 1; i <= entries; ++i) {
            if (config.OpenIndex(i) && config.IsTable()) {
                const std::string name = config.GetStringAt(1, "");
                const float rate = config.GetFloatAt(2, 0.0f);
                if (!name.empty())
                    out.Rates.emplace_back(name, rate);
            }
            config.Close();
        }
    }
    // Closes "SpawnRate", whether or not it was a table.
    config.Close();
    return out;
}

// The rate of a sub-emitter name in a key's entries, if the key names it.
const float* FindRate(const SubRates& rates, const std::string& name)
{
    for (const auto& entry : rates)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

// Fills the sub-emitter names and each key's start rates and their change per second.
void ResolveSubRates(SDefinition& system, const std::vector<SubRates>& rates)
{
    // Names take slots in first-seen order across the keys, up to kMaxSubEmitters. Further names
    // are warned about once each and counted in IgnoredSubNames.
    std::vector<std::string> ignored;
    for (const SubRates& keyRates : rates) {
        for (const auto& entry : keyRates) {
            const bool known = std::find(system.SubNames.begin(), system.SubNames.end(), entry.first) !=
                               system.SubNames.end();
            if (known)
                continue;
            if (static_cast<int>(system.SubNames.size()) < kMaxSubEmitters) {
                system.SubNames.push_back(entry.first);
            } else if (std::find(ignored.begin(), ignored.end(), entry.first) == ignored.end()) {
                ignored.push_back(entry.first);
                ++system.IgnoredSubNames;
                LogWarn("Particle system '%s' names more than %d sub-emitters; '%s' is ignored\n",
                        system.Name.c_str(), kMaxSubEmitters, entry.first.c_str());
            }
        }
    }
    // rates holds one entry list per key, in Keys order. For each name the rate is piecewise
    // linear: a key naming it starts there, and a key that doesn't starts where the previous
    // segment ended (0 before any mention). Each segment heads for the next key's entry, or stays
    // flat if the next key doesn't name it.
    const size_t count = system.Keys.size();
    for (size_t n = 0; n < system.SubNames.size(); ++n) {
        const std::string& name = system.SubNames[n];
        float previousEnd = 0.0f;
        for (size_t k = 0; k < count; ++k) {
            SKey& key = system.Keys[k];
            const float* own = FindRate(rates[k], name);
            // Keys with Times 2, 2, 2 and rates 10, none, 0 give: key 0 flat at 10, key 1 from 10
            // to 0 with change -5 per second, key 2 flat at 0.
            float start = own ? *own : previousEnd;
            const float* next = k + 1 < count ? FindRate(rates[k + 1], name) : nullptr;
            const float end = next ? *next : start;
            float change = 0.0f;
            if (key.Time > 0.0f)
                change = (end - start) / key.Time;
            else
                start = end;
            key.SubStart[n] = start;
            key.SubChange[n] = change;
            previousEnd = end;
        }
    }
}

void ReadSystemTable(LuaConfig& config, SDefinition& system)
{
    system.AnimationName = config.GetString("Animation", "");
    system.VelocityAngleEqualsSpawnAngle = config.GetBool("VelocityAngleEqualsSpawnAngle", false);
    system.LifeTime = config.GetFloat("LifeTime", -1.0f);
    ReadVariate(config, "Layer", system.Layer, [](double v) { return LuaNumberToInt(v, 0); },
                [](double v) { return LuaNumberToInt(v, 0); });
    ReadFloatVariate(config, "SpawnR", system.SpawnR);
    ReadHeading(config, "SpawnAngle", system.SpawnAngle);
    // Defaults to 1 per second with no spread. The value is read as base ± spread particles per
    // second.
    SVariate perSecond{false, 1.0f, 0.0f};
    ReadFloatVariate(config, "SpawnPerSecond", perSecond);
    const float b = perSecond.Base;
    const float s = perSecond.Spread;
    // Stored as an interval of b/d ± s/d seconds. For example, 5 ± 3 per second gives d 16 and
    // 0.3125 ± 0.1875 s, i.e. 0.125 to 0.5 s, the inverses of 8 and 2 per second.
    const float d = b * b - s * s;
    // b² < s² gives a negative interval, which never emits.
    if (std::sqrt(d) < kMinRateRoot)
        system.SpawnInterval = SVariate{perSecond.Set, 0.0f, 0.0f};
    else
        system.SpawnInterval = SVariate{perSecond.Set, b / d, s / d};

    std::vector<SubRates> rates;
    config.Open("Keys");
    // Entries that are not tables are skipped; each key read inherits from the last one read.
    const int count = config.IsTable() ? config.GetLength() : 0;
    SKey previous;
    for (int i = 1; i <= count; ++i) {
        if (config.OpenIndex(i) && config.IsTable()) {
            SReadKey read = ReadKey(config, previous, system.Name, i);
            previous = read.Key;
            system.Keys.push_back(read.Key);
            rates.push_back(std::move(read.Rates));
        }
        config.Close();
    }
    config.Close();
    ResolveSubRates(system, rates);
    // TotalLife sums every key's Time but the last, because the last key only ends the final
    // segment. Times 1, 2, 5 give 3.
    if (system.Keys.size() >= 2) {
        for (size_t k = 0; k + 1 < system.Keys.size(); ++k)
            system.TotalLife += system.Keys[k].Time;
    }
}

} // namespace

// Shared tables for Direction: cosine gives x, sine gives y.
const std::array<float, kTableSize> gCosTable = MakeTable(false);
const std::array<float, kTableSize> gSinTable = MakeTable(true);

std::set<SFrame*, SFrameOrder> gFrames;
std::map<std::string, std::unique_ptr<SSystem>> gSystems;
namespace {
// Every definition read in the run, by name.
std::map<std::string, SDefinition> gDefinitions;
} // namespace
// Two pools swapped every tick. One emitter's records lie together, and each parent is followed by
// its SubCount descendant records.
SParticle gPools[2][kPoolSize];
int gReadPool = 0;
// Next free index in the write pool; UpdateAll sets it back to 0.
int gWriteCount = 0;
bool gDisableParticles2 = false;

// Table index of an angle, rounded down: the wrapped angle times kTableSize / 2π, so a quarter
// turn gives kTableSize / 4. Values not above 0, NaN included, give 0, and the result is capped at
// kTableSize - 1.
int AngleIndex(float angle)
{
    const float wrapped = WrapAngle(angle);
    const float index = wrapped * (static_cast<float>(kTableSize) / kTwoPi);
    if (!(index > 0.0f))
        return 0;
    return std::min(static_cast<int>(std::min(index, static_cast<float>(kTableSize))), kTableSize - 1);
}

// ---- systems ----

SSystem::SSystem() : mSequence(gSystemSequence.fetch_add(1)) {}

// One segment at least, and a finite positive TotalLife. MakeParticle reads Keys[1] and
// DrawParticles divides by TotalLife on this basis.
bool SSystem::CanSpawn() const
{
    return Keys.size() >= 2 && TotalLife > 0.0f && std::isfinite(TotalLife);
}

bool SSystem::HasSpawnRate() const
{
    return SpawnInterval.Base > std::fabs(SpawnInterval.Spread) && std::isfinite(SpawnInterval.Base) &&
           std::isfinite(SpawnInterval.Spread);
}

// u comes from the system's own generator. Base 2 with spread 1 at u 0.75 gives 2.5.
float SSystem::Draw(const SVariate& variate)
{
    const float u = static_cast<float>(Random.Next()) / 4294967296.0f;
    return variate.Base + (2.0f * u - 1.0f) * variate.Spread;
}

int SSystem::Draw(const SIntVariate& variate)
{
    const float u = static_cast<float>(Random.Next()) / 4294967296.0f;
    const int offset = LuaNumberToInt((2.0f * u - 1.0f) * static_cast<float>(variate.Spread), 0);
    // The sum is formed and clamped in 64 bits, so a base near INT_MAX plus a positive offset
    // stays INT_MAX.
    return static_cast<int>(std::clamp<int64_t>(int64_t{variate.Base} + offset, INT_MIN, INT_MAX));
}

SSystem* SSystem::GetSub(int index)
{
    if (index < 0 || index >= static_cast<int>(SubNames.size()))
        return nullptr;
    const auto i = static_cast<size_t>(index);
    // Looked up once per slot and cached, null included, so a missing sub-system is not looked up
    // again on later spawns.
    if (!SubsLooked[i]) {
        SubsLooked[i] = true;
        Subs[i] = GetSystem(SubNames[i]);
    }
    return Subs[i];
}

std::unique_ptr<SSystem> ReadSystem(const std::string& name, std::string_view text)
{
    SErrorContext context("loading particle2 system");
    // Returned even on failure: a system without keys, which CanSpawn refuses.
    auto system = std::make_unique<SSystem>();
    system->Name = name;
    bool table = false;
    {
        // All Lua runs and reading of the table happen under ConfigLock.
        ConfigLock lock;
        // A file that sets no table "Particle" must not pick up the previous file's.
        if (LuaConfig::Execute("Particle = nil", "_particle2") && LuaConfig::Execute(text, "_particle2")) {
            LuaConfig config;
            table = config.Open("Particle");
            if (table)
                ReadSystemTable(config, *system);
            config.Close();
            // Cleared again so that later runs do not find this file's table.
            if (!LuaConfig::Execute("Particle = nil", "_particle2"))
                LogWarn("Particle system '%s': could not clear its table\n", name.c_str());
        }
    }
    if (!table) {
        LogWarn("Particle system '%s' defines no table Particle; it makes no particles\n", name.c_str());
        return system;
    }
    // Such a system still loads; its AnimationInfo stays null and DrawParticles skips its
    // particles.
    if (system->AnimationName.empty())
        ReportError("No animation for particle system '%s'\n", name.c_str());
    return system;
}

namespace {

// Each name's file is read at most once per run, missing files included. The cached definition is
// reused until ClearAll.
const SDefinition& Definition(const std::string& name)
{
    if (auto it = gDefinitions.find(name); it != gDefinitions.end())
        return it->second;
    const std::string path = "particles2/" + name + ".lua";
    size_t size = 0;
    TextBuffer text(IO::ReadWholeFile(path.c_str(), &size));
    SDefinition definition;
    if (text) {
        // Keeps only the SDefinition part of the freshly read system.
        definition = *ReadSystem(name, {text.Get(), size});
    } else {
        LogWarn("Particle system '%s': no file %s; it makes no particles\n", name.c_str(), path.c_str());
        definition.Name = name;
    }
    // A reference into the std::map stays valid while other names are added.
    return gDefinitions.emplace(name, std::move(definition)).first->second;
}

} // namespace

// A per-level instance: the cached definition copied into a new SSystem with its animation
// resolved, kept until ClearLevel.
SSystem* GetSystem(const std::string& name)
{
    auto it = gSystems.find(name);
    if (it != gSystems.end())
        return it->second.get();
    const SDefinition& definition = Definition(name);
    auto system = std::make_unique<SSystem>();
    // Assigns only the SDefinition part. The rest of the SSystem (sequence number, generator, sub
    // caches) stays as constructed.
    static_cast<SDefinition&>(*system) = definition;
    if (!system->AnimationName.empty())
        system->AnimationInfo = Animation::GetAniDef(system->AnimationName);
    return gSystems.emplace(name, std::move(system)).first->second.get();
}

// ---- frames ----

SFrame::SFrame() : mSequence(gFrameSequence.fetch_add(1)) {}

SFrame::~SFrame()
{
    // Unregistered first, so IsRegistered stops finding it.
    gFrames.erase(this);
    // Emitters is emptied before any entity is told to detach.
    auto emitters = std::move(Emitters);
    Emitters.clear();
    for (auto& emitter : emitters)
        emitter.second->Detach();
}

// Splits v into its part along ScaleDirection and its part across it, and stretches each.
// Direction (1,0) with along 2 and across 0.5 maps (1,1) to (2,0.5).
Vector2 SFrame::Scale(const Vector2& v) const
{
    if (!ScaleOn)
        return v;
    const Vector2& d = ScaleDirection;
    const Vector2 across(-d.y, d.x);
    return d * (v.Dot(d) * ScaleAlong) + across * (v.Dot(across) * ScaleAcross);
}

void SFrame::SetPosition(const Vector2& position, float angle)
{
    // The first call only places the frame: no velocity is measured and no particles are carried.
    if (!PositionSet) {
        Position = position;
        Angle = angle;
        PositionSet = true;
        return;
    }
    const Vector2 displacement = position - Position;
    const float turn = angle - Angle;
    // Velocity is the move divided by the time since the last position. When that time is too
    // short, the old velocity stays and the time keeps adding up.
    if (std::fabs(TimeSincePosition) > kMinVelocityTime) {
        Velocity = displacement / TimeSincePosition;
        TimeSincePosition = 0.0f;
    }
    Position = position;
    Angle = angle;
    // This frame's particles in the read pool are carried by their follow share of the move and
    // the turn; follow 1 moves them rigidly with the frame.
    SParticle* pool = ReadPool();
    for (const auto& emitter : Emitters) {
        const auto [first, count] = PoolSpan(emitter.second->GetRange());
        for (int i = first; i < first + count; ++i) {
            SParticle& p = pool[i];
            const float f = p.Follow.At(p.SegmentTime);
            p.Sim += displacement * f;
            const float rotation = turn * f;
            if (std::fabs(rotation) > kMinTurn) {
                const float c = std::cos(rotation);
                const float s = std::sin(rotation);
                // The rotation is about the new frame position, after the move. The heading turns
                // too, so the particle keeps its direction relative to the frame.
                const Vector2 r = p.Sim - Position;
                p.Sim = Position + Vector2(r.x * c - r.y * s, r.x * s + r.y * c);
                p.AddAngle.Value += rotation;
            }
        }
    }
}

// The first call for a system attaches it, with a spawn credit. Every call sets the rate and draws
// a new layer. A null system is ignored.
void SFrame::SetSystemRate(SSystem* system, float rate)
{
    if (!system)
        return;
    auto it = Emitters.find(system);
    if (it == Emitters.end()) {
        const float interval = system->Draw(system->SpawnInterval);
        // The credit makes the first particle come at once; an unusable interval never spawns anyway.
        const float credit = IsValidInterval(interval) ? interval * (IsHighLOD() ? 1.0f : 2.0f) : 0.0f;
        it = Emitters.emplace(system, CParticleEntity::Create(this, system, credit)).first;
    }
    it->second->SetRate(rate);
    it->second->SetLayer(system->Draw(system->Layer));
}

// The target is not owned; a null target turns the pull off.
void SFrame::SetAttractor(Scene::CEntity* target, float startAge, float duration)
{
    AttractorTarget = target;
    AttractorStart = startAge;
    AttractorDuration = duration;
}

void SFrame::SetSpawnScale(const Vector2& direction, float along, float across)
{
    // Scaling is off when both factors are near 1, or when the direction is tiny, zero or
    // non-finite. Otherwise the direction is normalised.
    const bool unit = std::fabs(along - 1.0f) < 0.001f && std::fabs(across - 1.0f) < 0.001f;
    const float size = std::fabs(direction.x) + std::fabs(direction.y);
    if (unit || !(size >= 0.001f) || !std::isfinite(size)) {
        ScaleOn = false;
        return;
    }
    ScaleOn = true;
    ScaleAlong = along;
    ScaleAcross = across;
    ScaleDirection = direction / direction.Length();
}

// The callback takes over every spawn of every system on this frame (SpawnOne) and places
// particles by calling SpawnAt.
void SFrame::SetSpawnCallback(void* userData, SpawnCallback callback)
{
    CallbackData = userData;
    Callback = callback;
}

void SFrame::ClearSpawnScale()
{
    ScaleOn = false;
}

// The frame is deleted by ReleaseFrame, by UpdateAll once it is stopped and holds no particles, or
// by ClearLevel.
SFrame* CreateFrame()
{
    auto* frame = new SFrame();
    gFrames.insert(frame);
    return frame;
}

bool IsRegistered(const ISpaceFrame* frame)
{
    // Compared by address only, as the interface: an unregistered pointer may be dangling and must not be
    // read, not even to convert it.
    return std::any_of(gFrames.begin(), gFrames.end(),
                       [frame](const SFrame* f) { return static_cast<const ISpaceFrame*>(f) == frame; });
}

void ReleaseFrame(ISpaceFrame* spaceFrame, bool delayed, float time)
{
    if (!spaceFrame || !IsRegistered(spaceFrame))
        return;
    auto* frame = static_cast<SFrame*>(spaceFrame);
    // An immediate release deletes the frame, and its destructor detaches every emitter.
    if (!delayed) {
        delete frame;
        return;
    }
    // A delayed release counts down in UpdateFrame. A time of 0 or less stops the frame at the
    // next update, and UpdateAll then deletes it once its particles have ended.
    frame->StopTimer = time;
    frame->StopTimerRunning = true;
}

void ReleaseFrameWhenIdle(ISpaceFrame* spaceFrame)
{
    // The frame stops once it has no emitters left; UpdateFrame erases emitters that neither spawn
    // nor hold records.
    if (spaceFrame && IsRegistered(spaceFrame))
        static_cast<SFrame*>(spaceFrame)->ReleaseWhenIdle = true;
}

void DetachEmitter(SFrame* frame, SSystem* system)
{
    // Drops the attachment without calling the entity's Detach, unlike UpdateFrame and ~SFrame.
    if (frame && IsRegistered(frame))
        frame->Emitters.erase(system);
}

int Emit(SSystem* system, SFrame* frame, const Vector2& position, float dt, float rate, const Vector2& velocity,
         float& spawnClock)
{
    // Low LOD halves every rate, sub-emitters included.
    if (!IsHighLOD())
        rate *= 0.5f;
    // A rate whose spread reaches its base would draw intervals of 0 or below, which never end the loop.
    if (!(rate > 0.0f) || dt < 0.0f || !system->HasSpawnRate())
        return 0;
    // After this the clock is the time of the last spawn, measured from this tick's start.
    spawnClock -= dt;
    float interval = system->Draw(system->SpawnInterval) / rate;
    int spawns = 0;
    // Spawns follow every drawn interval while they fall at least kSpawnEpsilon before the tick's
    // end (dt). With clock -0.01, dt 0.05 and intervals of 0.02, spawns come at 0.01 and 0.03 s,
    // 0.04 and 0.02 s of travel behind position, and the clock keeps 0.03.
    while (IsValidInterval(interval) && dt - spawnClock - interval >= kSpawnEpsilon) {
        if (gWriteCount >= kPoolSize)
            break;
        // More spawns than the pool holds in one tick only happen when the interval vanishes beside the
        // clock (or a spawn callback makes nothing): the owed spawns are dropped.
        if (spawns >= kPoolSize) {
            spawnClock = dt;
            break;
        }
        spawnClock += interval;
        SpawnOne(system, frame, position + velocity * (spawnClock - dt));
        ++spawns;
        // The interval drawn for a spawn that does not fit is dropped; the next tick draws afresh.
        interval = system->Draw(system->SpawnInterval) / rate;
    }
    return spawns;
}

void UpdateAll(float dt)
{
    // Each tick rewrites the write pool from 0. Frames are visited in gFrames order, each copying
    // its surviving particles and adding new ones, then the pools swap.
    gWriteCount = 0;
    for (auto it = gFrames.begin(); it != gFrames.end();) {
        // The iterator is advanced before a possible delete, because ~SFrame erases the frame from
        // gFrames.
        SFrame* frame = *it++;
        // A stopped frame goes only when every emitter's range from the last tick is empty.
        if (frame->Stopped && !HasParticles(*frame))
            delete frame;
        else
            UpdateFrame(*frame, dt);
    }
    // What was just written becomes what drawing and SetPosition read until the next UpdateAll.
    gReadPool = 1 - gReadPool;
}

// Draws one emitter's particles from the read pool. Each is blended between its previous and
// current drawn position by the global interpolation factor, with the screen's top-left at camera
// minus half width and plus half height.
void DrawParticles(SFrame* frame, const Animation::SDrawContext& context, SSystem* system)
{
    if (!frame || !context.Graphics)
        return;
    auto emitter = frame->Emitters.find(system);
    if (emitter == frame->Emitters.end())
        return;
    const auto [first, count] = PoolSpan(emitter->second->GetRange());
    if (count == 0)
        return;
    Kit::Graphics& graphics = *context.Graphics;
    const float intensity = emitter->second->GetIntensity();
    const float a = gInterpolation;
    const float left = context.Camera.x - context.HalfWidth;
    const float top = context.Camera.y + context.HalfHeight;
    const SParticle* pool = ReadPool();
    for (int i = first; i < first + count; ++i) {
        const SParticle& p = pool[i];
        const SSystem* own = p.System;
        // Skips particles without an animation and particles overrunning their last segment; the
        // latter are dropped at the next tick.
        if (!own || !own->AnimationInfo || !(p.SegmentTime < p.SegmentDuration))
            continue;
        const float t = p.SegmentTime;
        // Ramp alpha times 255 times the entity's intensity, truncated and capped at 255. 0.5 at
        // intensity 1 gives 127.
        const int alpha = std::min(ScreenTrunc(p.Alpha.At(t) * 255.0f * intensity), 255);
        if (alpha <= 0)
            continue;
        const auto key = static_cast<size_t>(p.Key);
        uint32_t color = own->Keys[key].Color;
        const uint32_t next = own->Keys[key + 1].Color;
        // Key colours blend across the segment; under 0.001 s the key's own colour is used.
        if (next != color && p.SegmentDuration >= 0.001f) {
            SColor mixed;
            SColor::Lerp(SColor(color), SColor(next), mixed, t / p.SegmentDuration);
            color = mixed.Uint & 0xFFFFFFu;
        }
        // Tinting is turned on unless the particle is opaque plain white.
        if (alpha == 255 && color == 0xFFFFFFu) {
            graphics.mColorizeImages = false;
        } else {
            graphics.mColorizeImages = true;
            graphics.mColor = Kit::Color(static_cast<int32_t>(color >> 16 & 0xFF), static_cast<int32_t>(color >> 8 & 0xFF),
                                         static_cast<int32_t>(color & 0xFF), alpha);
        }
        const Vector2 at = p.Drawn * a + p.PrevDrawn * (1.0f - a);
        const Animation::SSize size = own->AnimationInfo->GetSize();
        const int x = ScreenTrunc(at.x - left) - size.Width / 2;
        // World y is up and screen y is down, hence the negation around the top edge. The image is
        // centred by subtracting half its size.
        const int y = ScreenTrunc(-(at.y - top)) - size.Height / 2;
        const int frames = own->AnimationInfo->GetNumFrames();
        // The animation picture is age as a share of TotalLife times the picture count. Age 1.5 of
        // 3 with 8 pictures gives picture 4.
        const int picture = ScreenTrunc(p.Age / own->TotalLife * static_cast<float>(frames));
        Animation::DrawFrame(graphics, own->AnimationInfo, x, y, picture);
    }
    // Reset so that later drawing is not tinted.
    graphics.mColorizeImages = false;
}

void ClearLevel()
{
    // Each delete removes the frame from gFrames through ~SFrame, so the loop ends.
    while (!gFrames.empty())
        delete *gFrames.begin();
    // Instances go, but definitions stay, so the next level reuses them without reading files
    // again.
    gSystems.clear();
    gWriteCount = 0;
    gReadPool = 0;
}

void ClearAll()
{
    ClearLevel();
    // Also forgets the definitions, so files are read again on next use.
    gDefinitions.clear();
}

} // namespace Particle2
