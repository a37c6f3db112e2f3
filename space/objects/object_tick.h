// The game tick in the single-precision seconds the level objects step their timers and fades with.
#pragma once

// Seconds per game tick (100 ticks a second), as a float: the objects' arithmetic is single precision.
inline constexpr float kObjectTick = 0.01f;
