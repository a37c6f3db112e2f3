// The debug drawing buffer: appending typed commands and replaying them through a drawing context.
#include "space/world/command_buffer.h"

#include "framework/graphics/graphics.h"

#include <cmath>

namespace DebugDraw {

CommandBuffer gCommandBuffer;

namespace {

// The logical screen the view maps onto (pixels).
constexpr float kScreenWidth = 800.0f;
constexpr float kHalfWidth = 400.0f;
constexpr float kHalfHeight = 300.0f;
constexpr int kCircleSegments = 12;

// Truncates toward zero. Values beyond the int range (a zoom near 0, a point far away) are held at a
// billion pixels, which the context's line clipping handles, and NaN gives 0.
int ToPixel(float v)
{
    constexpr float kLimit = 1.0e9f;
    if (std::isnan(v))
        return 0;
    if (v <= -kLimit)
        return -static_cast<int>(kLimit);
    if (v >= kLimit)
        return static_cast<int>(kLimit);
    return static_cast<int>(v);
}

struct SPixel {
    int x, y;
};

// World to screen: y grows upwards in the world and downwards on the screen; the view centre is the
// screen's middle.
struct SViewMapping {
    float x, y, zoom;

    SPixel operator()(float wx, float wy) const
    {
        return {ToPixel((wx - x) * kScreenWidth / zoom + kHalfWidth),
                ToPixel(kHalfHeight - (wy - y) * kScreenWidth / zoom)};
    }
};

void DrawWorldLine(Kit::Graphics& g, const SViewMapping& view, float x0, float y0, float x1, float y1)
{
    const SPixel a = view(x0, y0);
    const SPixel b = view(x1, y1);
    g.DrawLine(a.x, a.y, b.x, b.y);
}

} // namespace

bool CommandBuffer::Advance(size_t count)
{
    // The check is made on the last byte the command needs, which must lie inside the data.
    ReadPtr += count - 1;
    CHECK(ReadPtr < Data.size());
    if (ReadPtr >= Data.size()) {
        ReadPtr = Data.size();
        return false;
    }
    ++ReadPtr;
    return true;
}

int CommandBuffer::Next()
{
    CurCommand = -1;
    if (ReadPtr >= Data.size())
        return -1;
    int32_t id = 0;
    if (!Advance(sizeof id))
        return -1;
    std::memcpy(&id, Data.data() + ReadPtr - sizeof id, sizeof id);
    const int size = TypeSizeAt<TYPES>(id);
    if (size < 0) {
        // The payload's length is unknown, so nothing after it can be read.
        ReadPtr = Data.size();
        return -1;
    }
    PayloadPtr = ReadPtr;
    if (!Advance(static_cast<size_t>(size)))
        return -1;
    CurCommand = id;
    return id;
}

void CommandBuffer::Flush(Kit::Graphics& g)
{
    ReadPtr = 0;
    CurCommand = -1;
    int id = Next();
    while (id != -1) {
        const SViewMapping view{ViewX, ViewY, ViewZoom};
        switch (id) {
        case EC_View: {
            const SView v = Get<SView>();
            ViewX = v.X;
            ViewY = v.Y;
            ViewZoom = v.Zoom;
            break;
        }
        case EC_Colour: {
            const uint32_t c = Get<SColour>().Argb;
            g.mColor = Kit::Color(static_cast<int32_t>((c >> 16) & 0xFF), static_cast<int32_t>((c >> 8) & 0xFF),
                                  static_cast<int32_t>(c & 0xFF), static_cast<int32_t>(c >> 24));
            break;
        }
        case EC_Line: {
            const SLine l = Get<SLine>();
            DrawWorldLine(g, view, l.FromX, l.FromY, l.ToX, l.ToY);
            break;
        }
        case EC_Circle: {
            const SCircle c = Get<SCircle>();
            float px = c.X + c.Radius;
            float py = c.Y;
            for (int k = 1; k <= kCircleSegments; ++k) {
                const float angle = static_cast<float>(k) * kTwoPi / static_cast<float>(kCircleSegments);
                const float qx = c.X + c.Radius * std::cos(angle);
                const float qy = c.Y + c.Radius * std::sin(angle);
                DrawWorldLine(g, view, px, py, qx, qy);
                px = qx;
                py = qy;
            }
            break;
        }
        case EC_Box: {
            const SBox b = Get<SBox>();
            DrawWorldLine(g, view, b.MinX, b.MinY, b.MinX, b.MaxY); // left
            DrawWorldLine(g, view, b.MinX, b.MaxY, b.MaxX, b.MaxY); // top
            DrawWorldLine(g, view, b.MaxX, b.MaxY, b.MaxX, b.MinY); // right
            DrawWorldLine(g, view, b.MinX, b.MinY, b.MaxX, b.MinY); // bottom
            break;
        }
        case EC_Polyline: {
            // Joins the points that follow; the first is drawn as a line to itself. The first command that
            // is not a point ends the polyline and is handled by the loop.
            id = Next();
            bool first = true;
            SPoint previous{};
            while (id == EC_Point) {
                const SPoint p = Get<SPoint>();
                const SPoint& from = first ? p : previous;
                DrawWorldLine(g, view, from.X, from.Y, p.X, p.Y);
                previous = p;
                first = false;
                id = Next();
            }
            continue;
        }
        default: // a point outside a polyline
            break;
        }
        id = Next();
    }
    Data.clear();
    ReadPtr = 0;
    PayloadPtr = 0;
    CurCommand = -1;
}

void AddLine(const Vector2& from, const Vector2& to)
{
    gCommandBuffer.Add(SLine{from.x, from.y, to.x, to.y});
}

void AddCircle(const Vector2& centre, float radius)
{
    gCommandBuffer.Add(SCircle{centre.x, centre.y, radius});
}

void AddView(const Vector2& centre, float zoom)
{
    gCommandBuffer.Add(SView{centre.x, centre.y, zoom});
}

void SetColor(uint32_t colour)
{
    gCommandBuffer.Add(SColour{colour});
}

void AddBox(const BBox& box)
{
    gCommandBuffer.Add(SBox{box.minX, box.minY, box.maxX, box.maxY});
}

void Flush(Kit::Graphics& g)
{
    gCommandBuffer.Flush(g);
}

} // namespace DebugDraw
