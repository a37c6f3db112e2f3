// Tests of the LuaConfig cursor and of running texts in the configuration state.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "foundation_test_util.h"
#include "space/foundation/lua_config.h"

using FoundationTest::RunLua;
using FoundationTest::StackHeight;

namespace {

const char* const kTables = R"(
    Num = 7
    Str = "12"
    T = { Flag = false, Int = 2.9, Neg = -2.9, Text = "abc", Count = 12,
          Arr = { 10, 20, 30 }, Inner = { Deep = { Value = 5 } },
          Huge = 1e20, Small = -1e20, NotANumber = 0/0 }
)";

struct SCursorCase {
    const char* name;
    std::function<void(LuaConfig&)> run;
};

// Every operation of the cursor must leave the Lua stack empty.
template <class F>
auto Step(F f)
{
    auto result = f();
    EXPECT_EQ(StackHeight(), 0);
    return result;
}

}  // namespace

TEST(LuaConfigCursor, CaseTable)
{
    RunLua(kTables);
    const SCursorCase cases[] = {
        {"open of a global number fails but adds a level",
         [](LuaConfig& c) {
             EXPECT_FALSE(Step([&] { return c.Open("Num"); }));
             EXPECT_EQ(c.Last, 1);
             c.Close();
             EXPECT_EQ(c.Last, 0);
         }},
        {"a false field opens; ToBool false; ToNumber default",
         [](LuaConfig& c) {
             EXPECT_TRUE(Step([&] { return c.Open("T"); }));
             EXPECT_TRUE(Step([&] { return c.Open("Flag"); }));
             EXPECT_FALSE(Step([&] { return c.ToBool(true); }));
             EXPECT_EQ(Step([&] { return c.ToNumber(3.5); }), 3.5);
             c.Close();
             c.Close();
         }},
        {"a numeric string is not a number, a number is not a string",
         [](LuaConfig& c) {
             EXPECT_EQ(Step([&] { return c.GetInt("Str", 99); }), 99);
             EXPECT_EQ(Step([&] { return c.GetString("Num", "dflt"); }), "dflt");
             c.Open("T");
             EXPECT_EQ(Step([&] { return c.GetString("Text", "dflt"); }), "abc");
             EXPECT_EQ(Step([&] { return c.GetFloatIntDefault("Missing", 4); }), 4.0f);
             c.Close();
         }},
        {"ToInt truncates toward zero and saturates",
         [](LuaConfig& c) {
             c.Open("T");
             EXPECT_EQ(Step([&] { return c.GetInt("Int", 0); }), 2);
             EXPECT_EQ(Step([&] { return c.GetInt("Neg", 0); }), -2);
             EXPECT_EQ(Step([&] { return c.GetInt("Huge", 0); }), INT_MAX);
             EXPECT_EQ(Step([&] { return c.GetInt("Small", 0); }), INT_MIN);
             EXPECT_EQ(Step([&] { return c.GetInt("NotANumber", 17); }), 17);
             EXPECT_EQ(Step([&] { return c.GetFloat("Int", 0); }), 2.9f);
             c.Close();
         }},
        {"indexes, lengths and tables",
         [](LuaConfig& c) {
             EXPECT_TRUE(Step([&] { return c.IsTable(); }));
             EXPECT_EQ(Step([&] { return c.GetLength(); }), 0);
             c.Open("T");
             EXPECT_TRUE(Step([&] { return c.Open("Arr"); }));
             EXPECT_EQ(Step([&] { return c.GetLength(); }), 3);
             EXPECT_EQ(Step([&] { return c.GetIntAt(2, 0); }), 20);
             EXPECT_EQ(Step([&] { return c.GetIntAt(4, -1); }), -1);
             EXPECT_EQ(Step([&] { return c.GetStringAt(1, "x"); }), "x");
             EXPECT_FALSE(Step([&] { return c.OpenIndex(9); }));
             EXPECT_FALSE(Step([&] { return c.IsTable(); }));
             EXPECT_EQ(Step([&] { return c.GetLength(); }), 0);
             c.Close();
             c.Close();
             c.Close();
             c.Open("T");
             c.Open("Text");
             EXPECT_EQ(Step([&] { return c.GetLength(); }), 3);
             c.Close();
             c.Close();
         }},
        {"a failed open makes every deeper open fail",
         [](LuaConfig& c) {
             EXPECT_FALSE(Step([&] { return c.Open("Nowhere"); }));
             EXPECT_FALSE(Step([&] { return c.Open("Inner"); }));
             EXPECT_EQ(Step([&] { return c.GetInt("Deep", 8); }), 8);
             EXPECT_EQ(c.Last, 2);
             c.Close();
             c.Close();
             c.Open("T");
             c.Open("Text");  // a string: opening inside it fails
             EXPECT_FALSE(Step([&] { return c.Open("len"); }));
             c.Close();
             c.Close();
             c.Close();
         }},
        {"two cursors at different depths do not disturb each other",
         [](LuaConfig& c) {
             c.Open("T");
             c.Open("Inner");
             LuaConfig other;
             other.Open("T");
             EXPECT_TRUE(Step([&] { return c.Open("Deep"); }));
             EXPECT_EQ(Step([&] { return other.GetInt("Count", 0); }), 12);
             EXPECT_EQ(Step([&] { return c.GetInt("Value", 0); }), 5);
             other.Close();
             EXPECT_EQ(Step([&] { return c.GetInt("Value", 0); }), 5);
             c.Close();
             c.Close();
             c.Close();
         }},
        {"a value stays readable after its global is replaced",
         [](LuaConfig& c) {
             c.Open("T");
             RunLua("T = nil; collectgarbage()");
             EXPECT_EQ(Step([&] { return c.GetInt("Count", 0); }), 12);
             c.Close();
             RunLua(kTables);
         }},
    };
    for (const SCursorCase& test : cases) {
        SCOPED_TRACE(test.name);
        LuaConfig cursor;
        test.run(cursor);
        EXPECT_EQ(cursor.Last, 0);
        EXPECT_EQ(StackHeight(), 0);
    }
}

TEST(LuaConfigCursor, DestroyedCursorLeavesStackEmptyAndFreesItsSlot)
{
    RunLua(kTables);
    lua_State* l = FoundationTest::ConfigState();
    auto cursor = std::make_unique<LuaConfig>();
    const void* key = cursor->mKey;
    cursor->Open("T");
    cursor->Open("Inner");
    cursor->Open("Deep");

    lua_pushlightuserdata(l, const_cast<void*>(key));
    lua_rawget(l, LUA_REGISTRYINDEX);
    EXPECT_TRUE(lua_istable(l, -1));
    lua_pop(l, 1);

    cursor.reset();
    EXPECT_EQ(StackHeight(), 0);
    lua_pushlightuserdata(l, const_cast<void*>(key));
    lua_rawget(l, LUA_REGISTRYINDEX);
    EXPECT_TRUE(lua_isnil(l, -1));
    lua_pop(l, 1);
}

TEST(LuaConfigExecute, ErrorsAreReturnedAndLeaveTheStackEmpty)
{
    FoundationTest::ConfigState();
    struct {
        const char* code;
        bool ok;
        const char* errorPart;
    } cases[] = {
        {"ExecOk = 1", true, ""},
        {"ExecBad = = 1", false, "unexpected symbol"},
        {"error('boom')", false, "boom"},
        {"error(42)", false, "42"},
        {"error({})", false, ""},
        {"\x1bLua\x51", false, "precompiled"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.code);
        std::string error = "unset";
        EXPECT_EQ(LuaConfig::Execute(test.code, "chunk", &error), test.ok);
        if (!test.ok)
            EXPECT_NE(error.find(test.errorPart), std::string::npos) << error;
        EXPECT_EQ(StackHeight(), 0);
    }
    LuaConfig config;
    EXPECT_EQ(config.GetInt("ExecOk", 0), 1);
}
