// Test fixtures of the rasteriser: a pixel canvas with canary margins, strip drawing helpers and a
// recording stand-in for the filler table.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "framework/rasteriser/rasteriser.h"

namespace RasterTest {

// Destination memory of width × height pixels (2 or 4 bytes each) surrounded by a margin of
// canary bytes on every side; pixel (0, 0) is the first pixel inside the margin.
class Canvas {
public:
    Canvas(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t margin = 8)
        : mWidth(width), mHeight(height), mBpp(bytesPerPixel), mMargin(margin),
          mPitch((width + 2 * margin) * bytesPerPixel),
          mBytes(static_cast<size_t>(mPitch) * (height + 2 * margin), kCanary)
    {
        Fill(0);
    }

    static constexpr uint8_t kCanary = 0xA5;

    void* Bits() { return mBytes.data() + Offset(0, 0); }
    int32_t Pitch() const { return mPitch; }
    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    Kit::Rect Area() const { return Kit::Rect(0, 0, mWidth, mHeight); }

    uint32_t Get(int32_t x, int32_t y) const
    {
        uint32_t v = 0;
        std::memcpy(&v, mBytes.data() + Offset(x, y), static_cast<size_t>(mBpp));
        return v;
    }
    void Set(int32_t x, int32_t y, uint32_t v) { std::memcpy(mBytes.data() + Offset(x, y), &v, static_cast<size_t>(mBpp)); }
    void Fill(uint32_t v)
    {
        for (int32_t y = 0; y < mHeight; ++y)
            for (int32_t x = 0; x < mWidth; ++x)
                Set(x, y, v);
    }
    // Bytes outside the rectangle (margins included) that differ from the snapshot.
    int32_t ChangedOutside(const std::vector<uint8_t>& before, const Kit::Rect& r) const
    {
        int32_t changed = 0;
        for (size_t i = 0; i < mBytes.size(); ++i) {
            int64_t row = static_cast<int64_t>(i) / mPitch - mMargin;
            int64_t col = (static_cast<int64_t>(i) % mPitch) / mBpp - mMargin;
            bool inside = row >= r.mY && row < r.mY + r.mHeight && col >= r.mX && col < r.mX + r.mWidth;
            if (!inside && mBytes[i] != before[i])
                ++changed;
        }
        return changed;
    }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

    // Number of pixels whose value differs from v.
    int32_t CountNot(uint32_t v) const
    {
        int32_t n = 0;
        for (int32_t y = 0; y < mHeight; ++y)
            for (int32_t x = 0; x < mWidth; ++x)
                n += Get(x, y) != v;
        return n;
    }

private:
    size_t Offset(int32_t x, int32_t y) const
    {
        return static_cast<size_t>(y + mMargin) * static_cast<size_t>(mPitch) + static_cast<size_t>(x + mMargin) * static_cast<size_t>(mBpp);
    }

    int32_t mWidth;
    int32_t mHeight;
    int32_t mBpp;
    int32_t mMargin;
    int32_t mPitch;
    std::vector<uint8_t> mBytes;
};

inline int32_t BytesPerPixel(int32_t format)
{
    return (format == Kit::RASTER_FORMAT_RGB565 || format == Kit::RASTER_FORMAT_RGB555) ? 2 : 4;
}

inline Kit::TriangleVertex V(float x, float y, float u = 0, float v = 0, uint32_t color = 0)
{
    return Kit::TriangleVertex{x, y, u, v, color};
}

// An axis-aligned quad as a strip (top-left, top-right, bottom-left, bottom-right) with texture
// coordinates 0..1 and one vertex colour.
inline std::vector<Kit::TriangleVertex> Quad(float x0, float y0, float x1, float y1, uint32_t color = 0)
{
    return {V(x0, y0, 0, 0, color), V(x1, y0, 1, 0, color), V(x0, y1, 0, 1, color), V(x1, y1, 1, 1, color)};
}

struct DrawArgs {
    Kit::Color color = Kit::Color::White;
    const Kit::RasterSource* texture = nullptr;
    int32_t format = Kit::RASTER_FORMAT_ARGB8888;
    bool filter = false;
    bool vertexColors = false;
};

inline void Draw(Canvas& canvas, const std::vector<Kit::TriangleVertex>& strip, const DrawArgs& args,
                 const Kit::Rect* clip = nullptr)
{
    Kit::Rect area = clip ? *clip : canvas.Area();
    Kit::RasterizeTriangleStripSource(area, args.color, strip.data(), static_cast<int32_t>(strip.size()), args.texture,
                                      canvas.Bits(), canvas.Pitch(), args.format, args.filter, args.vertexColors);
}

// Replaces every table entry with a recorder of the index and vertices it is called with, and
// puts the real fillers back at scope end.
struct FillerCall {
    int index;
    Kit::RasterVertex vertices[3];
};

class RecordingTable {
public:
    RecordingTable()
    {
        Calls().clear();
        Kit::gTriangleRasterizers = Recorders(std::make_index_sequence<128>{});
    }
    ~RecordingTable()
    {
        Kit::InitTriangleRasterizerTable();
        Calls().clear();
    }
    RecordingTable(const RecordingTable&) = delete;
    RecordingTable& operator=(const RecordingTable&) = delete;

    static std::vector<FillerCall>& Calls()
    {
        static std::vector<FillerCall> calls;
        return calls;
    }

private:
    template <int I>
    static void Record(const Kit::RasterVertex* v, void*, int32_t, const Kit::RasterTexture*, const Kit::RasterColor*,
                       const Kit::Rect*)
    {
        Calls().push_back(FillerCall{I, {v[0], v[1], v[2]}});
    }
    template <std::size_t... I>
    static std::array<Kit::TriangleRasterizer, 128> Recorders(std::index_sequence<I...>)
    {
        return {&Record<static_cast<int>(I)>...};
    }
};

}  // namespace RasterTest
