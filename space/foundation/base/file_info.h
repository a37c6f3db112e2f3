// One entry of a folder listing, shared by the disk listing of the file layer and the archive's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace IO {

// One entry of a folder listing.
struct SFileInfo {
    std::string Name;  // name without folder
    bool IsDirectory = false;
    uint64_t Size = 0;  // bytes; 0 for archive entries

    // Listing order: names ascending by bytes; for equal names the larger size first.
    static bool Less(const SFileInfo& a, const SFileInfo& b);
};

// Appends an entry with size 0.
void AddFileInfo(const char* name, bool isDirectory, std::vector<SFileInfo>& list);

}  // namespace IO
