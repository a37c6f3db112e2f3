// Fuzz target: any resource description is read into records or stops with an error text.
#include "framework/app/resource_manager.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Kit::ResourceManager manager(nullptr);
    manager.mAllowAlreadyDefinedResources = size > 0 && (data[0] & 1);
    bool ok = manager.ParseResourcesBuffer(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml");
    if (!ok && manager.GetErrorText().empty())
        __builtin_trap();
    // Every parsed record is filed in its group.
    size_t records = 0;
    for (const auto& [group, list] : manager.mResGroupMap)
        records += list.size();
    if (records != manager.mImageMap.size() + manager.mSoundMap.size() + manager.mFontMap.size())
        __builtin_trap();
    return 0;
}
