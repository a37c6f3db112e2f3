// The path recorder: with the tweak SaveTrajectory the drone's position is written at a fixed interval
// and at every reversal of direction, as 9-byte records, and the last positions are drawn as a green line.
#pragma once

#include <vector>

#include "space/foundation/math_helpers.h"

namespace PathRecorder {

// Slots of the ring of recorded positions; it holds one point fewer.
constexpr int kRingSlots = 1000;
// Bytes of one record: the reversal flag, then x and y as little-endian 32-bit floats.
constexpr int kRecordBytes = 9;

// Closes a file still open, clears the clock and the ring and opens the file named by SaveTrajectoryFile
// in the write folder; a file that does not open leaves recording off for the level.
void Start();
// One game tick: a record when the interval has passed or the drone turned back; the line drawn.
void Tick();
// Closes the file (level unload, program exit).
void Close();
// The recorded positions in the ring, oldest first.
std::vector<Vector2> GetPoints();
bool IsRecording();

}  // namespace PathRecorder
