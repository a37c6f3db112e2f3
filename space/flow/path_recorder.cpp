// The path recorder: the file of position records, the ring of the last positions and their line.
#include "space/flow/path_recorder.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "space/flow/game_context.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"
#include "space/objects/player_interface.h"
#include "space/world/command_buffer.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

namespace PathRecorder {

namespace {

// The game tick's length (s).
constexpr float kTickSeconds = 0.01f;
// The line's colour (0xAARRGGBB): opaque green.
constexpr uint32_t kLineColour = 0xFF00FF00u;

// Deleter for the file handle, so that resetting or destroying the owning pointer closes the file;
// a null pointer never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Ring is circular: the i-th oldest point sits in slot (Head + i) % kRingSlots, and one slot
// always stays unused.
struct SState {
    std::unique_ptr<std::FILE, FileCloser> File;
    float Clock = 0.0f;
    float Interval = 0.1f;
    Vector2 PrevVelocity;
    std::array<Vector2, kRingSlots> Ring{};
    int Head = 0;   // slot of the oldest point
    int Count = 0;  // points held, at most kRingSlots - 1
};

// A single state, built on first use, is shared by every function below.
SState& State()
{
    static SState state;
    return state;
}

Vector2 DroneVelocity()
{
    if (!gPlayerEntity)
        return Vector2();
    Physics::IBody* body = gPlayerEntity->GetBody();
    return body ? body->GetVelocity() : Vector2();
}

// Writes the float's bits lowest byte first whatever the host's byte order; 1.0f (bits 0x3F800000)
// becomes 00 00 80 3F.
void PutFloat(unsigned char* out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

// When the ring already holds kRingSlots - 1 points, the oldest is dropped by moving Head on
// before the new point is appended.
void AddPoint(SState& s, const Vector2& p)
{
    if (s.Count == kRingSlots - 1) {
        s.Head = (s.Head + 1) % kRingSlots;
        --s.Count;
    }
    s.Ring[static_cast<size_t>((s.Head + s.Count) % kRingSlots)] = p;
    ++s.Count;
}

}  // namespace

void Start()
{
    SState& s = State();
    s.File.reset();
    s.Clock = 0.0f;
    s.Head = 0;
    s.Count = 0;
    s.Interval = Game::gSaveTrajectoryRecInterval;
    // Taken now so that the first tick compares against the velocity at the start.
    s.PrevVelocity = DroneVelocity();
    const std::string path = Kit::GetAppDataFolder() + Game::gSaveTrajectoryFile;
    // "wb" empties any file left by an earlier recording.
    s.File.reset(std::fopen(path.c_str(), "wb"));
    if (!s.File)
        LogWarn("Cannot open the path file '%s'; the path is not recorded\n", path.c_str());
}

void Tick()
{
    SState& s = State();
    if (s.File && gPlayerEntity) {
        s.Clock += kTickSeconds;
        const Vector2 v = DroneVelocity();
        const float dot = s.PrevVelocity.x * v.x + s.PrevVelocity.y * v.y;
        // A record is due once the interval has passed, or at once when the velocity turns by more
        // than 90 degrees (negative dot product).
        if (s.Clock > s.Interval || dot < 0.0f) {
            s.Clock = 0.0f;
            const Vector2 pos = gPlayerEntity->GetPos();
            unsigned char record[kRecordBytes];
            // Record layout: a flag byte (1 for a turn), then x and y as little-endian floats.
            record[0] = dot < 0.0f ? 1 : 0;
            PutFloat(record + 1, pos.x);
            PutFloat(record + 5, pos.y);
            if (std::fwrite(record, 1, sizeof record, s.File.get()) != sizeof record) {
                LogWarn("Cannot write the path file; recording stops\n");
                s.File.reset();
            }
            AddPoint(s, pos);
        }
        // Updated on every tick, not only when a record is written, so each turn is measured
        // against the previous tick.
        s.PrevVelocity = v;
    }
    // The ring's line is drawn even after the file is closed.
    if (s.Count < 2)
        return;
    DebugDraw::SetColor(kLineColour);
    for (int i = 0; i + 1 < s.Count; ++i)
        DebugDraw::AddLine(s.Ring[static_cast<size_t>((s.Head + i) % kRingSlots)],
                           s.Ring[static_cast<size_t>((s.Head + i + 1) % kRingSlots)]);
}

// Only the file is closed; the ring's points stay for GetPoints and the line.
void Close()
{
    State().File.reset();
}

std::vector<Vector2> GetPoints()
{
    const SState& s = State();
    std::vector<Vector2> points;
    for (int i = 0; i < s.Count; ++i)
        points.push_back(s.Ring[static_cast<size_t>((s.Head + i) % kRingSlots)]);
    return points;
}

bool IsRecording()
{
    return State().File != nullptr;
}

}  // namespace PathRecorder
