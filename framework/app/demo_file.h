// The demo file: its event types, reading a file into its parts, and a readable listing of a file.
#pragma once

#include "framework/app/bit_buffer.h"

#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace Kit {

constexpr uint32_t kDemoMagic = 0x42BEEF78;
constexpr uint32_t kDemoVersion = 2;
// Updates an event header can skip; longer gaps are bridged by filler events.
constexpr int kDemoMaxDelta = 15;

// Short events carry a 1-bit type, long events a 5-bit one.
enum EDemoShortEvent { EDSE_MouseMove = 0, EDSE_MouseButton = 1 };
enum EDemoLongEvent {
    EDLE_MousePosition = 0, // absolute logical x and y, 12 bits each, signed
    EDLE_Activate = 1,
    EDLE_Minimize = 2,
    EDLE_KeyDown = 3,
    EDLE_KeyUp = 4,
    EDLE_KeyChar = 5,
    EDLE_Close = 6,
    EDLE_MouseEnter = 7,
    EDLE_MouseLeave = 8,
    EDLE_LoadingDone = 9,
    EDLE_RegistryRead = 11,
    EDLE_RegistryWrite = 12,
    EDLE_SyncBuffer = 18,
    EDLE_MouseWheel = 21,
    EDLE_ScreenMode = 23,
    EDLE_Filler = 31,
};

// Pointer moves below this in both axes are stored as short relative events (6-bit signed fields).
constexpr int kDemoShortMoveLimit = 32;
// Absolute positions are 12-bit signed fields.
constexpr int kDemoPositionMin = -2048;
constexpr int kDemoPositionMax = 2047;

// A logical pointer coordinate as a demo keeps it: live input is held to the same range, so that a replay sees
// what play saw.
int ClampDemoPosition(int v);

// Whether an event is left in the stream from its read position on. The last byte's unused bits are zero and
// never an event: a header is at least 6 bits, and zero bits read as a pointer position, whose 24-bit payload
// they cannot hold.
bool DemoEventsLeft(const Buffer& stream);

// A demo file taken apart.
struct SDemoFile {
    uint32_t mVersion = 0;
    uint32_t mSeed = 0;
    std::string mProductVersion;
    std::list<std::pair<std::string, int>> mMarkers;
    int mLength = 0; // updates of the recorded run
    std::vector<uint8_t> mStream;
};

// The most a demo file may hold, in bytes: its event stream and its marker block. A recording holds some 1 MB an
// hour of play with the pointer always moving (64 MiB is some 80 hours); the markers come from files made by other
// means, a few names each. A file holding more is invalid: nothing of it is held in memory, whatever its size.
constexpr uint64_t kMaxDemoStreamBytes = 64 * 1024 * 1024;
constexpr uint64_t kMaxDemoMarkerBytes = 1024 * 1024;

// Reads the file at `path`. With `expectedVersion`, a file of another product version is refused.
// False with the error text the player is shown; the log says why a file is invalid where its header does not.
[[nodiscard]] bool ReadDemoFileParts(const std::string& path, const std::string* expectedVersion, SDemoFile& out,
                                     std::string& error);

// The header, the markers and one line per event of the stream (update number, kind, payload).
std::string DescribeDemoFile(const SDemoFile& demo);

} // namespace Kit
