// The frame's interpolation factor and the game tick counter: written by the board, read by world code.
#pragma once

// Where drawing sits between the previous game tick (0) and the current one (1).
extern float gInterpolation;
// Game ticks (0.01 s of game time each) since the program started.
extern int gTickCount;
