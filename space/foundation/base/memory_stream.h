// A read-only stream over bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "space/foundation/base/stream.h"

namespace Stream {

// A read-only stream over memory the caller keeps alive (for decoding buffers: tests, fuzz targets).
class MemoryStream final : public Stream::IStream {
public:
    MemoryStream(const void* data, size_t size);
    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t Tell() override { return mPos; }
    void Seek(int32_t offset, int origin) override;
    bool Eof() override { return mPos >= mSize; }
    uint32_t Size() override { return mSize; }

private:
    const uint8_t* mData;
    uint32_t mSize;
    uint32_t mPos = 0;
};

}  // namespace Stream
