// The objects the boss holds while it charges: each caught star is pulled in from where it was caught, un-lit
// shortly before the pull ends, then sprung back to its start; a fixed number of entries.
#pragma once

#include <vector>

#include "space/foundation/math_helpers.h"
#include "space/objects/vibe_master_tweaks.h"

namespace Scene {
class CEntity;
}

namespace VibeMaster {

struct SAbsorbedEntry {
    Scene::CEntity* Object = nullptr; // not owned; null for a free entry
    Vector2 StartPos;                 // where the object was caught
    Vector2 Offset;                   // object position - StartPos when it started back
    int Returning = 0;                // 0 pulled in, 1 going back
    // Seconds in the current phase; single precision, as the un-lighting and the return follow its sum.
    float Time = 0.0f;
    float PullTime = 0.0f; // seconds of pull at which it started back
    bool Restored = false; // the star was un-lit already
};

struct SAbsorbedPool {
    std::vector<SAbsorbedEntry> Entries;
    int Count = 0;
    int Capacity = 1;
    // Everything was sent back: nothing new is taken until the pool is empty.
    bool Emptying = false;

    // Every entry free, with the capacity of the tweak (at least 1).
    void Init();
    // Takes the object unless the pool is full, emptying or holds it already.
    void Add(Scene::CEntity* object);
    // Every object still pulled in starts back at once.
    void SendAllBack();
    // One tick with the boss at bossPos; returns the number of objects still held.
    int Update(const Vector2& bossPos);

    // How far along the pull direction a star caught `length` units from the boss has come after `time`
    // seconds: an ease in and out to the closest distance over the charge.
    static float Pull(float length, float time);

private:
    static void StartBack(SAbsorbedEntry& entry);
};

} // namespace VibeMaster
