// The read-only byte stream through which every data file is read, and its owning pointer.
#pragma once

#include <cstdint>
#include <memory>

namespace Stream {

// A seekable read-only stream; whoever opened it owns it and closes it by deleting it. Origins of
// Seek are those of the C runtime: 0 from the start, 1 from the current position, 2 from the end.
class IStream {
public:
    virtual ~IStream() = default;
    // Reads up to count bytes into the buffer; returns the bytes read, 0 at the end.
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    virtual uint32_t Tell() = 0;
    virtual void Seek(int32_t offset, int origin) = 0;
    // True when the position has reached the end.
    virtual bool Eof() = 0;
    // Size in bytes.
    virtual uint32_t Size() = 0;
};

// Owning pointer to a stream: deletes the stream (closing the file) when it goes.
using StreamPtr = std::unique_ptr<IStream>;

}  // namespace Stream
