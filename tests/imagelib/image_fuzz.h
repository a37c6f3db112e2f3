// The body shared by the image readers' fuzz targets: decode arbitrary bytes, expect a picture or null.
#pragma once

#include "framework/imagelib/image_codecs.h"

#include <cstddef>
#include <cstdint>

namespace ImageTest {

inline int FuzzDecode(decltype(&ImageLib::DecodeTGA) decoder, const uint8_t* data, size_t size)
{
    ImageLib::MemoryStream src(data, size);
    // At most 4 Mpixels, so that one run stays short.
    auto image = decoder(src, "fuzz", ImageLib::SDecodeLimits{uint64_t(1) << 22});
    if (image && image->mWidth > 0 && image->mHeight > 0) {
        // Touch the first and the last pixel, so that a short pixel array shows under ASan.
        const size_t last = size_t(image->mWidth) * size_t(image->mHeight) - 1;
        volatile uint32_t sink = image->GetBits()[0] ^ image->GetBits()[last];
        (void)sink;
    }
    return 0;
}

}  // namespace ImageTest
