// Shared fixtures of the foundation tests: the configuration Lua state and a recorder of error reports.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "space/foundation/base/error_report.h"
#include "space/foundation/lua_config.h"
#include "support/data_folder.h"
#include "support/report_recorder.h"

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
    ASSERT_TRUE(LuaConfig::Execute(code, "test", &error)) << error;
}

inline int StackHeight()
{
    return lua_gettop(ConfigState());
}

using KitTest::ReportRecorder;

}  // namespace FoundationTest
