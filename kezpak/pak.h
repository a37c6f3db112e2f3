// Reader of the game's pak archive: a hash table of paths, a directory tree of 13-byte entries, and
// stored or LZMA-compressed file data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_search.h"
#include "space/foundation/base/byte_order.h"
#include "space/foundation/base/file_info.h"
#include "space/foundation/base/stream.h"

namespace KezPak {

// Layout of the archive, little-endian, offsets from the start of the file.
inline constexpr uint32_t kHeaderSize = 21;
inline constexpr uint32_t kEntrySize = 13;
inline constexpr uint32_t kSlotSize = 8;
inline constexpr uint8_t kVersion = 2;
inline constexpr uint8_t kKindMask = 3;         // flags bits 0-1: entry kind
inline constexpr uint8_t kKindDirectory = 1;    // any other kind is a file
inline constexpr uint8_t kFlagCompressed = 4;   // flags bit 2: LZMA data
inline constexpr uint32_t kLzmaPropertiesSize = 5;
// The archive's property byte allows lc + lp up to 12, but liblzma decodes only lc + lp <= 4; the
// writer never goes beyond it, and the reader names the properties of an entry that does.
inline constexpr uint32_t kLzmaMaxLcPlusLp = 4;

// An open archive: its FILE (owned; every read is positioned, so streams on several threads may
// share it) and its whole index, the first IndexSize bytes of the file.
struct SPak {
    Platform::FilePtr File;
    std::vector<uint8_t> Index;
    uint64_t FileSize = 0;
    uint32_t SlotCount = 0;
    uint32_t RootEntry = 0;
    uint32_t HashTable = 0;
};

// The archive the file layer reads from; null when there is none.
extern SPak* gPak;

// Takes over an archive FILE opened "rb", reads and checks its index. Null (the FILE closed and an
// "(ERROR) ..." line logged) when the archive is unreadable or damaged; problem, when given, then says
// why in words that follow the archive's name ("is empty", "is not a data archive", "is truncated ...").
SPak* OpenPak(FILE* file, std::string* problem = nullptr);
// Closes gPak (every stream of it must be gone) and leaves it null.
void ClosePak();
// Opens a file of gPak by its lower-case "/"-path; null when it is not there or names a directory.
Stream::StreamPtr OpenStream(const char* path);
// How a file of gPak is kept in the archive.
enum EPakMethod {
    EPM_None,    // no such file (or a folder)
    EPM_Stored,  // the bytes as they are
    EPM_Lzma,    // LZMA-compressed
};
EPakMethod GetEntryMethod(const char* path);
// Appends the children of a gPak folder (lower-case "/"-path, "" for the root) whose names end in
// "." + extension (all for a null extension), each with size 0.
void ListDirectory(const char* path, const char* extension, std::vector<IO::SFileInfo>& list);

// A compressed file: decoded on demand, forward only (see decompress.cpp).
Stream::StreamPtr CreateCompStream(FILE* file, uint32_t dataOffset, uint32_t unpackedSize);

}  // namespace KezPak
