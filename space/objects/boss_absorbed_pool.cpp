// The boss's pool of pulled stars: the eased pull with its wobble, the un-lighting and the damped way back.
#include "space/objects/boss_absorbed_pool.h"

#include <algorithm>
#include <cmath>

#include "space/objects/level_interfaces.h"
#include "space/objects/object_tick.h"
#include "space/world/scene.h"

namespace VibeMaster {

namespace {
// Seconds before the end of the pull at which a star goes dark.
constexpr float kUnlightBeforeEnd = 0.4f;
} // namespace

void SAbsorbedPool::Init()
{
    // At least one slot even when ObjectsCount is zero or less; Init must run before Add and
    // Update.
    Capacity = std::max(gVibeMasterTweaks.ObjectsCount, 1);
    Entries.assign(static_cast<size_t>(Capacity), SAbsorbedEntry());
    Count = 0;
    Emptying = false;
}

void SAbsorbedPool::Add(Scene::CEntity* object)
{
    // A full pool refuses, and so does a pool still sending its objects back.
    if (Count >= Capacity || Emptying)
        return;
    for (SAbsorbedEntry& entry : Entries) {
        if (entry.Object == object)
            return;
        // The object takes the first free slot, keeping its position as the point it is pulled
        // from and returns to.
        if (!entry.Object) {
            entry = SAbsorbedEntry();
            entry.Object = object;
            entry.StartPos = object->GetPos();
            ++Count;
            return;
        }
    }
}

void SAbsorbedPool::StartBack(SAbsorbedEntry& entry)
{
    entry.Returning = 1;
    // PullTime keeps how long the pull lasted; Time restarts for the way back, and Offset is how
    // far the object stands from its start, which the spring works on.
    entry.PullTime = entry.Time;
    entry.Time = 0.0f;
    entry.Offset = entry.Object->GetPos() - entry.StartPos;
}

void SAbsorbedPool::SendAllBack()
{
    // Emptying keeps Add refusing until Update finds the pool empty.
    Emptying = true;
    for (SAbsorbedEntry& entry : Entries)
        if (entry.Object && entry.Returning == 0)
            StartBack(entry);
}

float SAbsorbedPool::Pull(float length, float time)
{
    const float travel = length - gVibeMasterTweaks.MinObjectDistance;
    // An object already within MinObjectDistance of the boss is not moved.
    if (time <= 0.0f || length < gVibeMasterTweaks.MinObjectDistance)
        return 0.0f;
    if (time >= gVibeMasterTweaks.ChargingTime)
        return travel;
    // Sine ease from 0 to the full travel over ChargingTime: at half the charging time, 300 units
    // away with a minimum of 100, the pull is 200 * 0.5 = 100.
    return travel * (std::sin(kPi * time / gVibeMasterTweaks.ChargingTime - kHalfPi) + 1.0f) * 0.5f;
}

int SAbsorbedPool::Update(const Vector2& bossPos)
{
    for (SAbsorbedEntry& entry : Entries) {
        if (!entry.Object)
            continue;
        entry.Time += kObjectTick;
        if (entry.Returning == 0) {
            // Once, 0.4 s before the pull ends, an object that is a star gets Restore; other
            // objects skip this.
            if (!entry.Restored && entry.Time > gVibeMasterTweaks.ChargingTime - kUnlightBeforeEnd) {
                entry.Restored = true;
                if (auto* star = dynamic_cast<IStar*>(entry.Object))
                    star->Restore();
            }
            if (entry.Time > gVibeMasterTweaks.ChargingTime) {
                // The return branch below then runs in this same update with Time 0.
                StartBack(entry);
            } else {
                Vector2 d = bossPos - entry.StartPos;
                const float length = d.Length();
                // When the boss stands on the start point the direction stays zero and the object
                // stays put.
                const Vector2 e = length != 0.0f ? d / length : d;
                const float wobble =
                    gVibeMasterTweaks.ProdolAmp * std::sin(kTwoPi * gVibeMasterTweaks.ProdolFreq * entry.Time);
                // The wobble, of amplitude ProdolAmp and frequency ProdolFreq, adds along the same
                // line as the pull.
                entry.Object->SetPos(entry.StartPos + e * Pull(length, entry.Time) + e * wobble);
            }
        }
        if (entry.Returning == 1) {
            // When the way back ends the object is made attractable again if it is not, placed
            // exactly on its start, and its slot is freed.
            if (entry.Time > gVibeMasterTweaks.BackTime) {
                auto* attractable = dynamic_cast<IMagnetAttractable*>(entry.Object);
                if (attractable && !attractable->IsAttractable())
                    attractable->SetAttractable(true);
                entry.Object->ResetPos(entry.StartPos);
                entry = SAbsorbedEntry();
                --Count;
            } else {
                Vector2 spring;
                // Each axis gets its own spring from the offset, with FrequencyEnd and
                // TwitchBackAlphaDecrement at the return's time.
                DampedWaveScale(spring.x, entry.Offset.x, gVibeMasterTweaks.FrequencyEnd,
                                gVibeMasterTweaks.TwitchBackAlphaDecrement, entry.Time);
                DampedWaveScale(spring.y, entry.Offset.y, gVibeMasterTweaks.FrequencyEnd,
                                gVibeMasterTweaks.TwitchBackAlphaDecrement, entry.Time);
                entry.Object->SetPos(entry.StartPos + spring);
            }
        }
    }
    // An empty pool takes new objects again.
    if (Count == 0)
        Emptying = false;
    return Count;
}

} // namespace VibeMaster
