// A running 64-bit hash of game state (FNV-1a over the bytes of each value), with which tests compare the
// world of a recorded run and its playback tick by tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

struct SStateHash {
    uint64_t mValue = 14695981039346656037ull;

    void AddBytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            mValue ^= bytes[i];
            mValue *= 1099511628211ull;
        }
    }
    // A plain value by its bytes (floats as their bit patterns, so -0 and 0 differ as they do in the game).
    template <class T>
    void Add(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        AddBytes(bytes, sizeof(T));
    }
};
