// A read-only stream over bytes in memory.
#include "space/foundation/base/memory_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Stream {

// A size above UINT32_MAX is cut to UINT32_MAX, so bytes past that are never readable.
MemoryStream::MemoryStream(const void* data, size_t size)
    : mData(static_cast<const uint8_t*>(data)), mSize(uint32_t(std::min<size_t>(size, UINT32_MAX)))
{
}

uint32_t MemoryStream::Read(void* buffer, uint32_t count)
{
    // Reads only what remains: size 10, position 8, count 5 gives 2 bytes.
    uint32_t n = mPos < mSize ? std::min(count, mSize - mPos) : 0;
    if (n > 0)
        std::memcpy(buffer, mData + mPos, n);
    mPos += n;
    return n;
}

void MemoryStream::Seek(int32_t offset, int origin)
{
    int64_t base = origin == SEEK_CUR ? int64_t(mPos) : origin == SEEK_END ? int64_t(mSize) : 0;
    // Any other origin counts from 0, and the target is clamped to 0..size.
    mPos = uint32_t(std::clamp<int64_t>(base + offset, 0, mSize));
}

}  // namespace Stream
