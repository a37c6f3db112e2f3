// Test hooks of the display surfaces: the simulated back-end's knobs, the call counters and the capture
// of presented frames. Only tests include this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/surface.h"

namespace Platform {

// The simulated back-end: the desktop format, refusals and pitch padding the surfaces take.
struct DisplayBackend {
    // 32, 16, 24 or 8: the windowed primary surface's format, and a full-screen mode may take any depth;
    // 0: the system's desktop, whose depth full screen keeps.
    int desktopBitsPerPixel = 0;
    bool bgrOrder32 = false;          // 32-bit formats with red in the low byte
    bool use555 = false;              // 16-bit formats as 5-5-5 instead of 5-6-5
    bool refuseDisplayMode = false;   // SetDisplayMode gives DDERR_INVALIDMODE
    bool refuseExclusive = false;     // the exclusive level gives DDERR_NOEXCLUSIVEMODE
    bool refuseVideoMemory = false;   // video-memory surfaces give DDERR_OUTOFVIDEOMEMORY
    int failSurfaceCreation = -1;     // the n-th CreateSurface from now on fails (0 = the next)
    int pitchPadding = 0;             // extra bytes at the end of every surface row
    int refreshRate = 0;              // monitor frequency in Hz; 0 asks the system (60 when unknown)
    // Scripted GetScanLine answers, one per call, the last repeating (-1: in the vertical blank);
    // empty follows the simulated beam.
    std::vector<int> scanLines;
    size_t scanLineCalls = 0;
};
DisplayBackend& GetDisplayBackend();
void ResetDisplayBackend();

struct DisplayCounters {
    int createSurface = 0;
    int locks = 0;
    int blts = 0;
    int flips = 0;
    int presents = 0;
};
DisplayCounters& GetDisplayCounters();

// Keeps a copy (0xAARRGGBB, alpha 255) of every presented frame for tests.
void SetFrameCapture(bool on);
bool GetLastPresentedFrame(int& width, int& height, std::vector<uint32_t>& pixels);

// The conversion a present makes of a frame into 0xAARRGGBB rows `outPitch` bytes apart (alphaMatters false: a
// destination that ignores the alpha byte, as the window surface and the texture do), for benchmarks that
// time a frame's pixel work alone.
void ConvertPresentedFrame(const uint8_t* pixels, int32_t pitch, int width, int height, const PixelFormat& format,
                           uint8_t* out, int32_t outPitch, bool alphaMatters);

// Whether the frame conversion widens 5-6-5 rows with its AVX2 copy in this run.
bool Row565UsesAvx2();

}  // namespace Platform
