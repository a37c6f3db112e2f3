// A temporary data folder that is the current folder while the fixture lives, as the game's data
// folder is while it runs.
#pragma once

#include <filesystem>

#include "support/test_support.h"

namespace KitTest {

class ScopedDataFolder {
public:
    ScopedDataFolder() : mOld(std::filesystem::current_path()) { std::filesystem::current_path(mDir.Path()); }
    ~ScopedDataFolder() { std::filesystem::current_path(mOld); }
    ScopedDataFolder(const ScopedDataFolder&) = delete;
    ScopedDataFolder& operator=(const ScopedDataFolder&) = delete;

    const TempDir& Dir() const { return mDir; }
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const
    {
        return mDir.Write(relative, bytes);
    }

private:
    TempDir mDir;
    std::filesystem::path mOld;
};

}  // namespace KitTest
