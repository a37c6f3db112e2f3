// Shared fixtures of the foundation tests: the configuration Lua state and a temporary data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "space/foundation/lua_config.h"
#include "support/test_support.h"

#include <lua.hpp>

namespace FoundationTest {

// Makes sure the configuration state exists (it lives for the whole test program).
inline lua_State* ConfigState()
{
    if (!LuaConfig::gState)
        LuaConfig::Init();
    return LuaConfig::gState;
}

// Runs a Lua text in the configuration state and fails the test when it does not run.
inline void RunLua(const std::string& code)
{
    ConfigState();
    std::string error;
    ASSERT_TRUE(LuaConfig::Execute(code.c_str(), "test", &error)) << error;
}

inline int StackHeight()
{
    return lua_gettop(ConfigState());
}

// Makes a temporary folder the working folder (the data folder that relative paths open from).
class ScopedDataFolder {
public:
    ScopedDataFolder() : mOld(std::filesystem::current_path()) { std::filesystem::current_path(mDir.Path()); }
    ~ScopedDataFolder() { std::filesystem::current_path(mOld); }
    ScopedDataFolder(const ScopedDataFolder&) = delete;
    ScopedDataFolder& operator=(const ScopedDataFolder&) = delete;

    void Write(const std::string& relative, const std::string& bytes) const { mDir.Write(relative, bytes); }
    void Remove(const std::string& relative) const { std::filesystem::remove(mDir.Path() / relative); }

private:
    KitTest::TempDir mDir;
    std::filesystem::path mOld;
};

}  // namespace FoundationTest
