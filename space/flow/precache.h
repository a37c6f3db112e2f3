// The one pass before the first level that loads every sound, both particle systems' definitions, the
// random-object kinds and the animations every level shares, on the loader thread.
//
// A run's first level load makes the pass (RunGame starts each run with nothing precached); Precache::SetStopEvent
// lets a test stand in for the application's stop event. An animation that something may draw later in play (a
// power-mode look of the drone, a dialog's medal) is looked up while the level loads (an object's constructor) or
// listed in common_ani.lua: a lookup in play loads the atlas late, logs "not preloaded correctly" and shows the name
// in red on the HUD (tests/gamedata/late_load_run_test.cpp plays a level to its medal with a berserk drone and finds
// no such line).
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace Precache {

// Set after a complete pass; a pass ended by the stop event leaves it clear.
extern std::atomic<bool> gDone;
// Tweak LazyLoad (group Debug): nothing is precached, each level loads what it uses.
extern bool gLazyLoad;

void RegisterTweaks();
// Runs the pass unless it is done or turned off. Polls the stop event between items.
void Run();
// True while the stop event is clear; the animation preload's continue callback.
bool ShouldContinue();
// The stop event polled instead of the application's (tests); null goes back to the application's.
void SetStopEvent(const std::atomic<bool>* event);
// Runs common_ani.lua and returns the strings of CommonAnimations in order; empty when the file is missing,
// does not run (reported) or defines no such table.
std::vector<std::string> ReadCommonAnimations();

}  // namespace Precache
