// The input recording "cinematic": per game tick the aim point, the fire button and the player's position
// and velocity, 25 bytes of little-endian fields, written while recording and read back to replay a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "space/foundation/math_helpers.h"

namespace Cinematic {

// Bytes of one tick: aim x, aim y, fire (1 byte), position x, y, velocity x, y (32-bit floats).
constexpr size_t kFrameBytes = 25;

struct SFrame {
    Vector2 mAimTarget;
    bool mFireHeld = false;
    Vector2 mPlayerPos;
    Vector2 mPlayerVelocity;
};

// Which fields a read replaced; a field whose bytes are not all there keeps its value.
struct SReadResult {
    bool mAim = false;
    bool mFire = false;
    bool mPlayerPos = false;
    bool mPlayerVelocity = false;
};


void EncodeFrame(const SFrame& frame, uint8_t (&bytes)[kFrameBytes]);
// Decodes the fields that lie wholly within the first size bytes, in their order.
SReadResult DecodeFrame(const uint8_t* bytes, size_t size, SFrame& frame);
// Whether every field lies strictly within the world's bound (kMaxVectorComponent, which the board's vector check
// holds every position and velocity to), and the position still does after the body's next step of stepSeconds
// at the velocity: a tick that does not came from a broken file. A bounce in the step may turn the motion to
// either axis, so each axis is given the whole of both components' travel.
bool InWorld(const SFrame& frame, float stepSeconds);

// The open recording: written in "wb" or read in "rb" mode; closed when it goes.
class CCinematicFile {
public:
    // Null when the file cannot be opened (then nothing is written or read).
    static std::unique_ptr<CCinematicFile> Open(const std::string& path, bool write);
    // A new recording named `name` in the write folder `folder`, made without following a link there.
    static std::unique_ptr<CCinematicFile> Create(const std::string& folder, const std::string& name);

    bool Write(const SFrame& frame);
    // Reads the next tick's fields; at the end of the file the frame keeps its values.
    SReadResult Read(SFrame& frame);

private:
    struct SCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    explicit CCinematicFile(std::FILE* file) : mFile(file) {}
    std::unique_ptr<std::FILE, SCloser> mFile;
};

}  // namespace Cinematic
