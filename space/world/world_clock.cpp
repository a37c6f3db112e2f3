// The frame's interpolation factor and the game tick counter.
#include "space/world/world_clock.h"

// Until the board's stepping sets it, everything is drawn at its current position.
float gInterpolation = 1.0f;
int gTickCount = 0;
