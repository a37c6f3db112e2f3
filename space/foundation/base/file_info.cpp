// Listing order and entries of folder listings.
#include "space/foundation/base/file_info.h"

namespace IO {

bool SFileInfo::Less(const SFileInfo& a, const SFileInfo& b)
{
    if (a.Name != b.Name)
        return a.Name < b.Name;  // std::string compares bytes as unsigned chars
    return a.Size > b.Size;
}

void AddFileInfo(const char* name, bool isDirectory, std::vector<SFileInfo>& list)
{
    list.push_back(SFileInfo{name, isDirectory, 0});
}

}  // namespace IO
