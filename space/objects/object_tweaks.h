// Registration of the level objects' tweakable values: each object kind keeps its values in one record
// (`S<Kind>Tweaks`, reset by assigning a fresh one) that its own Register<Kind>Tweaks binds to the keys.
#pragma once

#include "space/foundation/tweak_value.h"

// Runs every object kind's registration: the level objects' from their factory rows, then the drone's parts,
// the walls, the rockets and the hint lines. The program calls it once at start-up, before the defaults
// are saved and the tweak files load; a key registered already keeps its first binding.
void RegisterObjectTweaks();

// Binds one field of a kind's record to its key in the group (empty for none); the result takes limits and
// flags.
template <class T> Tweak::CTweakValue<T>* RegisterObjectTweak(const char* key, T* field, const char* group)
{
    auto* value = RegisterTweak(key, Tweak::CreateTweakValue(field), TweakRegistry());
    value->Group = group;
    return value;
}

// The same for a value that the tweak window keeps within [min, max].
template <class T>
Tweak::CTweakValue<T>* RegisterObjectTweakWithin(const char* key, T* field, const char* group, T min, T max)
{
    auto* value = RegisterObjectTweak(key, field, group);
    value->Min = min;
    value->HasMin = true;
    value->Max = max;
    value->HasMax = true;
    return value;
}
