// A stand-in for the shared-memory file server's tool: a block with the file table, the served root and the
// files' data, under names of this test process.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "platform/folders.h"
#include "platform/shared_memory.h"
#include "space/foundation/file_server.h"
#include "space/foundation/math_helpers.h"

namespace KitTest {

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The serving tool's side.
class FakeServer {
public:
    // The tag tells apart the servers of one process.
    explicit FakeServer(const std::string& tag = "")
        : mLockName("kittest-fs-lock-" + std::to_string(getpid()) + tag),
          mBlockName("kittest-fs-block-" + std::to_string(getpid()) + tag)
    {
        if (!mBlock.Create(mBlockName, IO::kFileServerViewSize))
            throw std::runtime_error("cannot create the shared block");
        // The root is the executable's folder, lower-case, with "\" separators.
        std::string root = Platform::ProgramFolder();
        std::transform(root.begin(), root.end(), root.begin(),
                       [](char c) { return c == '/' ? '\\' : static_cast<char>(std::tolower(c)); });
        mRootBytes = PutWide(IO::kFileServerRootOffset, Wide(root));
    }
    ~FakeServer() { Platform::NamedLock::Remove(mLockName); }

    // Writes a table entry and its name, description and data; returns the data's offset.
    uint32_t Add(uint32_t index, const std::string& name, const std::string& info, const std::string& data)
    {
        const uint32_t nameOffset = mNext;
        const uint32_t nameLength = PutWide(nameOffset, Wide(name));
        const uint32_t infoLength = PutWide(nameOffset + nameLength, Wide(info)) - 2;  // no NUL counted
        const uint32_t dataOffset = nameOffset + nameLength + infoLength;
        std::copy(data.begin(), data.end(), mBlock.Data() + dataOffset);
        mNext = dataOffset + static_cast<uint32_t>(data.size()) + 16;
        std::u16string wide = Wide(name);
        std::string bytes;
        for (char16_t c : wide) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        SetEntry(index, {JenkinsHash(bytes.data(), bytes.size()), 0, nameOffset, nameLength, infoLength,
                         static_cast<uint32_t>(data.size())});
        return dataOffset;
    }
    void SetEntry(uint32_t index, std::array<uint32_t, 6> fields)
    {
        for (int f = 0; f < 6; ++f)
            PutU32(index * IO::kFileServerEntrySize + 4 * f, fields[f]);
    }
    uint32_t RootBytes() const { return mRootBytes; }
    void Fill(size_t from, size_t to, unsigned char value) { std::fill(mBlock.Data() + from, mBlock.Data() + to, value); }
    bool Connect() { return IO::OpenFileServer(mLockName.c_str(), mBlockName.c_str()); }
    const std::string& LockName() const { return mLockName; }
    const std::string& BlockName() const { return mBlockName; }
    Platform::SharedMemoryBlock& Block() { return mBlock; }

private:
    void PutU32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            mBlock.Data()[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
    // Writes a NUL-terminated UTF-16LE text; returns its length in bytes with the NUL.
    uint32_t PutWide(size_t at, const std::u16string& text)
    {
        size_t p = at;
        for (char16_t c : text) {
            mBlock.Data()[p++] = static_cast<unsigned char>(c & 0xFF);
            mBlock.Data()[p++] = static_cast<unsigned char>(c >> 8);
        }
        mBlock.Data()[p++] = 0;
        mBlock.Data()[p++] = 0;
        return static_cast<uint32_t>(p - at);
    }

    std::string mLockName, mBlockName;
    Platform::SharedMemoryBlock mBlock;
    uint32_t mRootBytes = 0;
    uint32_t mNext = 0x20000;
};

}  // namespace KitTest
