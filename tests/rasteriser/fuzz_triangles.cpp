// Fuzz target: arbitrary strips, flags and formats drawn into a buffer with canary margins; any
// write outside the clip rectangle aborts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/rasteriser/rasteriser.h"

namespace {

// The 40 × 30 canvas sits inside a 4-pixel border of kCanary bytes on every side.
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;
constexpr int32_t kMargin = 4;
constexpr uint8_t kCanary = 0xA5;

// Copies a T from the input with memcpy, so the bytes need no alignment, and advances past it. If
// fewer than sizeof(T) bytes remain, it returns a zero value and consumes nothing, so short inputs
// still reach the draw.
template <class T>
T Take(const uint8_t*& data, size_t& size)
{
    T value{};
    if (size >= sizeof(T)) {
        std::memcpy(&value, data, sizeof(T));
        data += sizeof(T);
        size -= sizeof(T);
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int32_t formats[] = {0x8888, 0x888, 0x565, 0x555};
    // Bits 0 and 1 choose the format. Bit 2 makes the colour opaque, bit 3 makes the texture
    // translucent, bit 4 passes the texture, bit 5 sets filter and bit 6 sets vertex colours.
    const uint8_t options = Take<uint8_t>(data, size);
    const int32_t format = formats[options & 3];
    const int32_t bpp = (options & 3) < 2 ? 4 : 2;
    // x and y run from 0 to 9, the width from 0 to 30 and the height from 0 to 20. At most x +
    // width is 39 and y + height is 29, so the clip always stays inside the canvas.
    const Kit::Rect clip(static_cast<int32_t>(Take<uint8_t>(data, size) % 10), static_cast<int32_t>(Take<uint8_t>(data, size) % 10),
                         static_cast<int32_t>(Take<uint8_t>(data, size) % 31), static_cast<int32_t>(Take<uint8_t>(data, size) % 21));
    const Kit::Color color(255, 255, 255, (options & 4) ? 255 : Take<uint8_t>(data, size));

    std::vector<uint32_t> texels(6);
    for (auto& t : texels)
        t = Take<uint32_t>(data, size);
    const Kit::RasterSource texture{texels.data(), 3, 2, (options & 8) != 0};

    std::vector<Kit::TriangleVertex> vertices;
    // Each vertex takes 20 bytes: four floats and one colour. At most 12 vertices are read.
    while (size >= 20 && vertices.size() < 12) {
        Kit::TriangleVertex v;
        v.x = Take<float>(data, size);
        v.y = Take<float>(data, size);
        v.u = Take<float>(data, size);
        v.v = Take<float>(data, size);
        v.color = Take<uint32_t>(data, size);
        vertices.push_back(v);
    }

    const int32_t pitch = (kWidth + 2 * kMargin) * bpp;
    std::vector<uint8_t> buffer(static_cast<size_t>(pitch) * (kHeight + 2 * kMargin), kCanary);
    uint8_t* origin = buffer.data() + kMargin * pitch + kMargin * bpp;
    Kit::RasterizeTriangleStripSource(clip, color, vertices.data(), static_cast<int32_t>(vertices.size()),
                                      (options & 16) ? &texture : nullptr, origin, pitch, format, (options & 32) != 0,
                                      (options & 64) != 0);
    // Row and column are measured in pixels from the origin, so bytes in the border get negative
    // or out-of-range values. Any changed byte outside the clip aborts.
    for (size_t i = 0; i < buffer.size(); ++i) {
        int64_t row = static_cast<int64_t>(i) / pitch - kMargin;
        int64_t col = static_cast<int64_t>(i % static_cast<size_t>(pitch)) / bpp - kMargin;
        bool inside = row >= clip.mY && row < clip.mY + clip.mHeight && col >= clip.mX && col < clip.mX + clip.mWidth;
        if (!inside && buffer[i] != kCanary)
            std::abort();
    }
    return 0;
}
