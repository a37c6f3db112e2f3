// Fuzz target: the debug drawing buffer replayed from arbitrary bytes onto an 800 x 600 image.
#include <cstddef>
#include <cstdint>

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "space/world/command_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DebugDraw::CommandBuffer& buffer = DebugDraw::gCommandBuffer;
    buffer = DebugDraw::CommandBuffer();
    // Exact-size storage, so that any read past the bytes is caught.
    buffer.Data.assign(data, data + size);
    buffer.Data.shrink_to_fit();
    Kit::Image image;
    image.mWidth = 800;
    image.mHeight = 600;
    Kit::Graphics g(&image);
    DebugDraw::Flush(g);
    if (!buffer.Data.empty() || buffer.ReadPtr != 0 || buffer.CurCommand != -1)
        __builtin_trap();
    return 0;
}
