// Fuzz target: colour-coded text and word wrapping over arbitrary bytes, box sizes and clip rectangles.
#include "framework/graphics/graphics.h"
#include "tests/support/recording_image.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

int32_t ReadInt(const uint8_t*& data, size_t& size)
{
    int32_t v = 0;
    if (size >= 4) {
        std::memcpy(&v, data, 4);
        data += 4;
        size -= 4;
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int32_t width = ReadInt(data, size);
    const int32_t offset = ReadInt(data, size);
    const int32_t length = ReadInt(data, size);
    const int32_t flags = ReadInt(data, size);
    const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 4096));

    KitTest::RecordingImage dest(64, 48);
    KitTest::FixedFont font(1 + (flags & 15), 8, 1, 12, (flags >> 4) & 7);
    Kit::Graphics g(&dest);
    g.mFont = &font;
    g.mWriteColoredString = (flags & 0x100) == 0;
    g.mTransY = static_cast<float>((flags >> 12) & 0xFF) - 128.0f;
    const int32_t justification = ((flags >> 9) & 3) - 1;

    const Kit::Color before = g.mColor;
    g.WriteString(text, 0, 10, width, justification, true, offset, length, flags);
    g.mColor = before;
    const int32_t height = g.WriteWordWrapped(Kit::Rect(0, 0, width, 0), text, -1, justification);
    if (g.mColor != before)
        __builtin_trap();  // wrapping must leave the colour as it found it
    // The measured height does not depend on what is visible.
    if (g.mWriteColoredString && g.GetWordWrappedHeight(width, text) != height)
        __builtin_trap();
    return 0;
}
