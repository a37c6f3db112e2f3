// Owner of a text buffer returned by IO::ReadWholeFile, released with the C runtime's free.
#pragma once

#include <cstdlib>
#include <utility>

class TextBuffer {
public:
    TextBuffer() = default;
    explicit TextBuffer(char* text) : mText(text) {}
    ~TextBuffer() { std::free(mText); }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    TextBuffer(TextBuffer&& other) noexcept : mText(std::exchange(other.mText, nullptr)) {}
    TextBuffer& operator=(TextBuffer&& other) noexcept
    {
        if (this != &other) {
            std::free(mText);
            mText = std::exchange(other.mText, nullptr);
        }
        return *this;
    }

    char* Get() const { return mText; }
    explicit operator bool() const { return mText != nullptr; }
    // Gives the buffer up without freeing it.
    char* Release() { return std::exchange(mText, nullptr); }

private:
    char* mText = nullptr;
};
