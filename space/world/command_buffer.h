// The debug drawing buffer: typed commands in world coordinates, appended during a frame and replayed once
// per drawn frame through a drawing context, then emptied.
#pragma once

#include "space/foundation/base/error_report.h"
#include "space/foundation/math_helpers.h"
#include "space/world/type_list.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Kit {
class Graphics;
}

namespace DebugDraw {

// Command payloads. Each command is a 32-bit type number (the payload's index in TYPES) followed directly
// by its payload bytes, without padding, so payloads may sit at any address.
struct SLine {
    float FromX, FromY, ToX, ToY;
};
// Starts a polyline: the points follow as SPoint commands. The byte is not interpreted.
struct SPolyline {
    uint8_t Unused;
};
struct SCircle {
    float X, Y, Radius;
};
struct SPoint {
    float X, Y;
};
// Centre (world units) and zoom (the world width that fills 800 pixels) of the commands that follow.
struct SView {
    float X, Y, Zoom;
};
// 0xAARRGGBB.
struct SColour {
    uint32_t Argb;
};
struct SBox {
    float MinX, MinY, MaxX, MaxY;
};

using TYPES = TypeList<SLine, SPolyline, SCircle, SPoint, SView, SColour, SBox>;

enum ECommand : int {
    EC_Line = FindType<TYPES, SLine>::result,
    EC_Polyline = FindType<TYPES, SPolyline>::result,
    EC_Circle = FindType<TYPES, SCircle>::result,
    EC_Point = FindType<TYPES, SPoint>::result,
    EC_View = FindType<TYPES, SView>::result,
    EC_Colour = FindType<TYPES, SColour>::result,
    EC_Box = FindType<TYPES, SBox>::result,
};

struct CommandBuffer {
    std::vector<uint8_t> Data; // packed commands; keeps its capacity between frames
    size_t ReadPtr = 0;        // bytes from the start of Data
    size_t PayloadPtr = 0;     // where the current command's payload starts
    int CurCommand = -1;       // type of the command being read, -1 when none
    // The view of the commands being replayed. Until the first view command, world units are pixels
    // around the screen's middle.
    float ViewX = 0.0f;
    float ViewY = 0.0f;
    float ViewZoom = 800.0f;

    template <class T> void Add(const T& payload)
    {
        const int32_t type = FindType<TYPES, T>::result;
        const size_t at = Data.size();
        Data.resize(at + sizeof type + sizeof payload);
        std::memcpy(Data.data() + at, &type, sizeof type);
        std::memcpy(Data.data() + at + sizeof type, &payload, sizeof payload);
    }

    // Moves past the next command and returns its type; -1 at the end of the data, and also (after a failed
    // check) for an unknown type or a command cut short by the end of the data.
    int Next();

    // The current command's payload, copied out byte by byte because it may be unaligned. Asking for another
    // type than the current command's is a failed check and gives a zeroed payload.
    template <class T> T Get() const
    {
        T payload{};
        CHECK(CurCommand == (FindType<TYPES, T>::result));
        if (CurCommand == FindType<TYPES, T>::result)
            std::memcpy(&payload, Data.data() + PayloadPtr, sizeof payload);
        return payload;
    }

    // Replays every command through the context, then empties the buffer.
    void Flush(Kit::Graphics& g);

private:
    // Moves ReadPtr past count bytes; false (after a failed check) when the data ends before them.
    bool Advance(size_t count);
};

// The one buffer the game appends to.
extern CommandBuffer gCommandBuffer;

void AddLine(const Vector2& from, const Vector2& to);
void AddCircle(const Vector2& centre, float radius);
void AddView(const Vector2& centre, float zoom);
// colour is 0xAARRGGBB; it applies to the commands after it.
void SetColor(uint32_t colour);
void AddBox(const BBox& box);
// Replays and empties the global buffer.
void Flush(Kit::Graphics& g);

} // namespace DebugDraw
