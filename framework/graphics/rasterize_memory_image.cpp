// Entry point of the rasteriser for memory-image textures: brings the image's flags up to date and
// hands its pixels to the strip rasteriser.
#include "framework/graphics/rasterize_memory_image.h"

#include "framework/graphics/memory_image.h"
#include "framework/rasteriser/rasteriser.h"

namespace Kit {

void RasterizeTriangleStrip(const Rect& clip, const Color& color, const TriangleVertex* vertices, int32_t count,
                            MemoryImage* texture, void* bits, int32_t pitch, int32_t formatCode, bool filter,
                            bool vertexColors)
{
    if (texture == nullptr) {
        RasterizeTriangleStripSource(clip, color, vertices, count, nullptr, bits, pitch, formatCode, filter,
                                     vertexColors);
        return;
    }
    texture->CommitBits();
    RasterSource source;
    source.translucent = texture->mHasAlpha || texture->mHasTrans;
    source.width = texture->mWidth;
    source.height = texture->mHeight;
    source.bits = texture->GetBits();
    RasterizeTriangleStripSource(clip, color, vertices, count, &source, bits, pitch, formatCode, filter, vertexColors);
}

}  // namespace Kit
