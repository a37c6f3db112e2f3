// Builds a pak archive (version 2) from a folder tree: the developer tool pakbuild and the tests use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KezPak {

enum EPakCompression {
    EPC_Auto,   // LZMA where it makes the file smaller, stored otherwise; PNG, Ogg and JPEG data always stored
    EPC_Store,  // every file stored
    EPC_Lzma,   // every file LZMA-compressed
};

// Packs every file and folder under folder (names beginning with "." left out) into a new archive at
// output. Paths are stored lower-case with "/" between components. Two files whose lower-case paths
// are equal, or two paths with equal hashes, are refused: the reader would silently serve one for
// the other. False with a readable reason in error; the output is then not written.
[[nodiscard]] bool BuildPak(const std::string& folder, const std::string& output, EPakCompression compression, std::string& error);

// Raw LZMA1 of data: the 5 property bytes, then the compressed stream (with an end marker).
[[nodiscard]] bool CompressLzma(const uint8_t* data, size_t size, std::vector<uint8_t>& packed);

}  // namespace KezPak
