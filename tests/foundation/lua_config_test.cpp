// Tests of the LuaConfig cursor and of running texts in the configuration state.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <lua.hpp>

#include "foundation_test_util.h"
#include "platform/end_session.h"
#include "platform/window_test_hooks.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/lua_config_test_hooks.h"
#include "space/foundation/math_helpers.h"
#include "support/colliding_strings.h"

using FoundationTest::RunLua;
using FoundationTest::StackHeight;

namespace {

// The globals every cursor case reads, chosen for their edges: Int and Neg test truncation toward
// zero, Huge and Small test saturation, NotANumber is 0/0 (a NaN), and Str holds the text "12" so
// that string-to-number coercion can be checked. All cases share one state, so a case that removes
// T runs this text again before it ends.
const char* const kTables = R"(
    Num = 7
    Str = "12"
    T = { Flag = false, Int = 2.9, Neg = -2.9, Text = "abc", Count = 12,
          Arr = { 10, 20, 30 }, Inner = { Deep = { Value = 5 } },
          Huge = 1e20, Small = -1e20, NotANumber = 0/0 }
)";

// One named scenario. Its run gets a fresh cursor at depth 0 and must close every level it opens,
// failed opens included, because the loop below checks Last is 0 afterwards.
struct SCursorCase {
    const char* name;
    std::function<void(LuaConfig&)> run;
};

// Every operation of the cursor must leave the Lua stack empty.
template <class F>
auto Step(F f)
{
    // Runs the read and then checks that it left nothing on the Lua stack. The result must be a
    // value, so a call returning void cannot go through Step.
    auto result = f();
    EXPECT_EQ(StackHeight(), 0);
    return result;
}

}  // namespace

TEST(LuaConfigCursor, CaseTable)
{
    // Loads the shared globals once. The "value stays readable" case replaces T and restores it
    // with this same text, so later cases still see it.
    RunLua(kTables);
    const SCursorCase cases[] = {
        {"open of a global number fails but adds a level",
         [](LuaConfig& c) {
             // Opening a number fails, yet Last still goes from 0 to 1. Every Open therefore needs
             // its own Close, whether it succeeded or not.
             EXPECT_FALSE(Step([&] { return c.Open("Num"); }));
             EXPECT_EQ(c.Last, 1);
             c.Close();
             EXPECT_EQ(c.Last, 0);
         }},
        {"a false field opens; ToBool false; ToNumber default",
         [](LuaConfig& c) {
             EXPECT_TRUE(Step([&] { return c.Open("T"); }));
             // A field that holds false still opens: Open reports that the field is there, not
             // what it holds. ToBool then returns the stored false rather than the default true,
             // and ToNumber on a boolean falls back to 3.5.
             EXPECT_TRUE(Step([&] { return c.Open("Flag"); }));
             EXPECT_FALSE(Step([&] { return c.ToBool(true); }));
             EXPECT_EQ(Step([&] { return c.ToNumber(3.5); }), 3.5);
             c.Close();
             c.Close();
         }},
        {"a numeric string is not a number, a number is not a string",
         [](LuaConfig& c) {
             // No coercion either way. The string "12" gives GetInt's default 99, and the number 7
             // gives GetString's default "dflt".
             EXPECT_EQ(Step([&] { return c.GetInt("Str", 99); }), 99);
             EXPECT_EQ(Step([&] { return c.GetString("Num", "dflt"); }), "dflt");
             c.Open("T");
             EXPECT_EQ(Step([&] { return c.GetString("Text", "dflt"); }), "abc");
             // With the key missing, the integer default 4 comes back as the float 4.0f.
             EXPECT_EQ(Step([&] { return c.GetFloatIntDefault("Missing", 4); }), 4.0f);
             c.Close();
         }},
        {"ToInt truncates toward zero and saturates",
         [](LuaConfig& c) {
             c.Open("T");
             // 2.9 reads as 2 and -2.9 as -2. 1e20 and -1e20 clamp to INT_MAX and INT_MIN. A NaN
             // gives the default 17 rather than any clamped value. GetFloat keeps the fraction.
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
             // At depth 0 the cursor stands on the global table. It counts as a table, but its
             // length is 0 here.
             EXPECT_TRUE(Step([&] { return c.IsTable(); }));
             EXPECT_EQ(Step([&] { return c.GetLength(); }), 0);
             c.Open("T");
             EXPECT_TRUE(Step([&] { return c.Open("Arr"); }));
             // Arr holds { 10, 20, 30 } and indexes start at 1, so index 2 gives 20 and index 4
             // gives the default -1. GetStringAt on the number 10 gives "x", again without
             // coercion.
             EXPECT_EQ(Step([&] { return c.GetLength(); }), 3);
             EXPECT_EQ(Step([&] { return c.GetIntAt(2, 0); }), 20);
             EXPECT_EQ(Step([&] { return c.GetIntAt(4, -1); }), -1);
             EXPECT_EQ(Step([&] { return c.GetStringAt(1, "x"); }), "x");
             // OpenIndex(9) fails but still adds a level. At that failed level IsTable is false
             // and the length is 0. The three Closes that follow undo the index 9, Arr and T.
             EXPECT_FALSE(Step([&] { return c.OpenIndex(9); }));
             EXPECT_FALSE(Step([&] { return c.IsTable(); }));
             EXPECT_EQ(Step([&] { return c.GetLength(); }), 0);
             c.Close();
             c.Close();
             c.Close();
             c.Open("T");
             c.Open("Text");
             // On a string GetLength gives its byte count: 3 for "abc".
             EXPECT_EQ(Step([&] { return c.GetLength(); }), 3);
             c.Close();
             c.Close();
         }},
        {"a failed open makes every deeper open fail",
         [](LuaConfig& c) {
             // Both opens fail and both add a level, so Last is 2. A read at that depth gives its
             // default.
             EXPECT_FALSE(Step([&] { return c.Open("Nowhere"); }));
             EXPECT_FALSE(Step([&] { return c.Open("Inner"); }));
             EXPECT_EQ(Step([&] { return c.GetInt("Deep", 8); }), 8);
             EXPECT_EQ(c.Last, 2);
             c.Close();
             c.Close();
             c.Open("T");
             c.Open("Text");  // a string: opening inside it fails
             // Opening inside a string fails even for a name that strings answer to as methods.
             // The three Closes undo len, Text and T.
             EXPECT_FALSE(Step([&] { return c.Open("len"); }));
             c.Close();
             c.Close();
             c.Close();
         }},
        {"two cursors at different depths do not disturb each other",
         [](LuaConfig& c) {
             // c stands two levels deep while other opens T on its own. Neither cursor's opens,
             // reads or Close change what the other sees: c still reaches Deep and reads Value 5
             // after other has closed.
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
        {"vectors read each component with its own default",
         [](LuaConfig& c) {
             // Each component falls back to its own default. P3 is a number, so both defaults come
             // back. The one-element { 5 } supplies only x for a Vector3. { 6, 7, 8 } gives its
             // first two for a Vector2. The bare 9 gives all the defaults.
             RunLua("Vec = { Pos = { 1, 2 }, List = { { 5 }, { 6, 7, 8 }, 9 }, SpawnPos = { 1, 2, 3 }, P3 = 4 }");
             c.Open("Vec");
             EXPECT_EQ(Step([&] { return c.GetVector2("Pos", -1, -2); }), Vector2(1, 2));
             EXPECT_EQ(Step([&] { return c.GetVector2Named(std::string("P3"), -1, -2); }), Vector2(-1, -2));
             c.Open("List");
             EXPECT_EQ(Step([&] { return c.GetVector3At(1, -1, -2, -3); }), Vector3(5, -2, -3));
             EXPECT_EQ(Step([&] { return c.GetVector2At(2, -1, -2); }), Vector2(6, 7));
             EXPECT_EQ(Step([&] { return c.GetVector2At(3, -1, -2); }), Vector2(-1, -2));
             c.Close();
             // Back at Vec's level, GetSpawnPos returns SpawnPos's { 1, 2, 3 } rather than its
             // zero defaults.
             EXPECT_EQ(Step([&] { return c.GetSpawnPos(0, 0, 0); }), Vector3(1, 2, 3));
             c.Close();
         }},
        {"a matrix is filled column by column",
         [](LuaConfig& c) {
             // Twelve numbers fill the 3x4 matrix column by column. The first three become column
             // 0 (rows 0 to 2), and the last three (10, 20, 30) become column 3, the translation.
             // The preset m[0][0] of 5 is overwritten by the list's 1.
             RunLua("Mat = { Full = { 1,0,0, 0,1,0, 0,0,1, 10,20,30 }, Part = { 7, 8 } }");
             c.Open("Mat");
             c.Open("Full");
             Matrix34 m;
             m.m[0][0] = 5;
             c.ToMatrix34(m);
             EXPECT_EQ(StackHeight(), 0);
             const float expected[3][4] = {{1, 0, 0, 10}, {0, 1, 0, 20}, {0, 0, 1, 30}};
             for (int r = 0; r < 3; ++r)
                 for (int k = 0; k < 4; ++k)
                     EXPECT_EQ(m.m[r][k], expected[r][k]) << r << "," << k;
             c.Close();
             // A two-number list writes only the top of column 0 (7 into m[0][0], 8 into m[1][0]).
             // Every other element keeps what it held, which is why the preset m[2][3] is still 4.
             c.Open("Part");
             Matrix34 p;
             p.m[2][3] = 4;
             c.ToMatrix34(p);
             EXPECT_EQ(p.m[0][0], 7);
             EXPECT_EQ(p.m[1][0], 8);
             EXPECT_EQ(p.m[2][0], 0);
             EXPECT_EQ(p.m[1][1], 1);
             EXPECT_EQ(p.m[2][3], 4);
             c.Close();
             c.Close();
         }},
        {"particle readers store into their variables",
         [](LuaConfig& c) {
             // The Read calls store into the variables they are given. A missing number key stores
             // its default (4). A missing bool key stores false, overwriting the true that off
             // held. MaxCount's 7.9 is stored as 7.
             RunLua("Part = { Rate = 2.5, Count = 3, On = true, MaxCount = 7.9 }");
             c.Open("Part");
             float rate = 0, count = 0, missing = 0;
             bool on = false, off = true;
             int maxCount = 0;
             c.ReadFloat("Rate", rate, 1.0f);
             c.ReadNumber("Count", count, 1);
             c.ReadNumber("Nope", missing, 4);
             c.ReadBool("On", on);
             c.ReadBool("Nope", off);
             c.ReadMaxCount(maxCount);
             EXPECT_EQ(rate, 2.5f);
             EXPECT_EQ(count, 3.0f);
             EXPECT_EQ(missing, 4.0f);
             EXPECT_TRUE(on);
             EXPECT_FALSE(off);
             EXPECT_EQ(maxCount, 7);
             EXPECT_EQ(Step([&] { return c.GetType(); }), 0);
             c.Close();
             EXPECT_EQ(StackHeight(), 0);
         }},
        {"a value stays readable after its global is replaced",
         [](LuaConfig& c) {
             // Once T is removed as a global and garbage is collected, the open cursor still reads
             // Count as 12. An opened table is therefore held by the cursor itself, not looked up
             // again by name. kTables is run again afterwards for the cases that follow.
             c.Open("T");
             RunLua("T = nil; collectgarbage()");
             EXPECT_EQ(Step([&] { return c.GetInt("Count", 0); }), 12);
             c.Close();
             RunLua(kTables);
         }},
    };
    // Every case starts from a fresh cursor, and each must end at depth 0 with the stack empty.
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
    // mKey is the light-userdata key of this cursor's slot in the Lua registry. The checks below
    // read that slot directly.
    const void* key = cursor->mKey;
    cursor->Open("T");
    cursor->Open("Inner");
    cursor->Open("Deep");

    // While the cursor has three levels open, its registry slot holds a table.
    lua_pushlightuserdata(l, const_cast<void*>(key));
    lua_rawget(l, LUA_REGISTRYINDEX);
    EXPECT_TRUE(lua_istable(l, -1));
    lua_pop(l, 1);

    // Destroying the cursor with its levels still open leaves the stack empty and sets its
    // registry slot back to nil.
    cursor.reset();
    EXPECT_EQ(StackHeight(), 0);
    lua_pushlightuserdata(l, const_cast<void*>(key));
    lua_rawget(l, LUA_REGISTRYINDEX);
    EXPECT_TRUE(lua_isnil(l, -1));
    lua_pop(l, 1);
}

// The same failures come back as an error string: a syntax error, an error raised with a string,
// one raised with a number (turned into "42"), and one raised with a table. The last case,
// precompiled bytecode as the comment further down calls it, must be refused with a message naming
// it.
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
        // Starting from "unset" proves that Execute wrote the message. The empty part of the
        // error({}) case, though, is found in any string, so that case only checks that Execute
        // failed.
        std::string error = "unset";
        EXPECT_EQ(LuaConfig::Execute(test.code, "chunk", &error), test.ok);
        if (!test.ok) {
            EXPECT_NE(error.find(test.errorPart), std::string::npos) << error;
        }
        EXPECT_EQ(StackHeight(), 0);
    }
    // A chunk that succeeds ran in the global table, so ExecOk can be read from the top level.
    LuaConfig config;
    EXPECT_EQ(config.GetInt("ExecOk", 0), 1);
}

TEST(LuaConfigExecute, AnOwnTableSeesNothingOfTheStateAndIsKept)
{
    FoundationTest::ConfigState();
    RunLua("OwnOutside = 5");
    // The text runs with OwnTable as its only environment. Kept lands in OwnTable and not in the
    // globals. The global OwnOutside is invisible there, so Seen stays nil and reads as 0. The
    // string library is absent too, so Lib is nil and cannot be opened.
    ASSERT_EQ(LuaConfig::ExecuteInOwnTable("Kept = 1; Seen = OwnOutside; Lib = string", "own", "OwnTable"),
              LuaConfig::EDR_Ran);
    EXPECT_EQ(StackHeight(), 0);
    LuaConfig config;
    EXPECT_EQ(config.GetInt("Kept", 0), 0);
    config.Open("OwnTable");
    EXPECT_EQ(config.GetInt("Kept", 0), 1);
    EXPECT_EQ(config.GetInt("Seen", 0), 0);
    EXPECT_FALSE(config.Open("Lib"));
    config.Close();
    config.Close();
    // Library calls are not there to be made, bytecode is refused as by Execute, and a text that loops or
    // recurses for ever runs out of its instruction budget instead of hanging the caller.
    for (const char* code : {"x = print('hi')", "\x1bLua\x51", "while true do end", "repeat local a = {} until false",
                             "local function f() return f() end f()", "for i = 1, 1e300 do Kept = i end"}) {
        std::string error;
        // Each of these texts must end in EDR_Failed with a message and an empty stack: a library
        // call, bytecode, endless loops, an endless recursion and a loop of about 1e300 steps.
        EXPECT_EQ(LuaConfig::ExecuteInOwnTable(code, "own", "OwnTable", &error), LuaConfig::EDR_Failed) << code;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(StackHeight(), 0);
    }
    // The budget is gone afterwards: other code runs as long as it likes, and a large table still builds.
    RunLua("Count = 0 for i = 1, 3000000 do Count = Count + 1 end");
    // Three million iterations pass through RunLua, outside any own-table run.
    EXPECT_EQ(config.GetInt("Count", 0), 3000000);
    // 100,000 entries, each with a nested table. A legitimate large data text must stay within the
    // limits that stop the texts above.
    std::string big = "Users = {";
    for (int i = 0; i < 100000; ++i)
        big += "{Name=\"P" + std::to_string(i) + "\", Score=" + std::to_string(i) + ", Levels={{L=\"c01\",T=1}}},";
    big += "}";
    EXPECT_EQ(LuaConfig::ExecuteInOwnTable(big.c_str(), "own", "OwnTable"), LuaConfig::EDR_Ran);
}

// Tiny data texts that crashed or hung whoever loaded them, or took gigabytes: the C pattern matcher
// recursing until the stack overflows, its exponential backtracking, and strings of 2 GiB or of 16 GiB in
// all. Each fails within the limits of data, and the state is as it was afterwards: strings have their
// methods again and a caller's own hook and allocator are back.
TEST(LuaConfigExecute, AnOwnTableRunsWithinTheLimitsOfData)
{
    // What each case attempts: a pattern of a million "a?" (deep recursion in the matcher), forty
    // "a?" followed by forty a's (exponential backtracking), a string of 2147483647 bytes, a
    // thousand 16 MiB strings (16 GiB in all), and 40 doublings (2^40 bytes). The first four call
    // string methods and fail at the first one with "index a string". The last uses only .. and
    // meets the memory limit.
    lua_State* l = FoundationTest::ConfigState();
    struct SCase {
        const char* code;
        const char* problemPart;
    };
    const SCase cases[] = {
        {"local p=(\"a?\"):rep(1000000) local s=(\"a\"):rep(1000000) local r=s:find(p)", "index a string"},
        {"local s=(\"a\"):rep(40) local p=(\"a?\"):rep(40)..s local r=s:find(p)", "index a string"},
        {"local s=(\"x\"):rep(2147483647)", "index a string"},
        {"t={} for i=1,1000 do t[i]=(\"x\"):rep(16777216)..i end", "index a string"},
        {"local s = \"x\" for i = 1, 40 do s = s .. s end", "more memory than any data file needs"},
    };
    // A caller's own count hook and allocator are installed or recorded first. After every failed
    // run the checks below require the same hook, count 100, allocator and userdata pointer.
    const lua_Hook ownHook = [](lua_State*, lua_Debug*) {};
    lua_sethook(l, ownHook, LUA_MASKCOUNT, 100);
    void* ownData = nullptr;
    const lua_Alloc ownAlloc = lua_getallocf(l, &ownData);
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.code);
        std::string error;
        EXPECT_EQ(LuaConfig::ExecuteInOwnTable(test.code, "own", "OwnTable", &error), LuaConfig::EDR_Failed);
        EXPECT_NE(error.find(test.problemPart), std::string::npos) << error;
        EXPECT_EQ(StackHeight(), 0);
        EXPECT_EQ(lua_gethook(l), ownHook);
        EXPECT_EQ(lua_gethookcount(l), 100);
        void* data = nullptr;
        EXPECT_EQ(lua_getallocf(l, &data), ownAlloc);
        EXPECT_EQ(data, ownData);
    }
    // The test's hook is removed. Then "ab" repeated twice joined to "c" repeated twice must give
    // "ababcc", which shows that string methods and the string library are back.
    lua_sethook(l, nullptr, 0, 0);
    RunLua("Back = (\"ab\"):rep(2) .. string.rep(\"c\", 2)");
    LuaConfig config;
    EXPECT_EQ(config.GetString("Back", ""), "ababcc");
    // The memory a failed text took is given back.
    EXPECT_LT(lua_gc(l, LUA_GCCOUNT, 0), 16 * 1024);
}

// A text that copies and compares megabytes at each of its few instructions would run for minutes within its
// instruction budget and its memory: its processor time ends it (10 s; a tenth of a second here).
TEST(LuaConfigExecute, AnOwnTableEndsOnItsProcessorTime)
{
    FoundationTest::ConfigState();
    // The previous limit is returned and is put back straight after the run, before any
    // expectation. 100'000'000 is the tenth of a second named above. The text doubles s to 1 MiB,
    // and then each loop step copies 2 MiB in C while using only a few instructions.
    const uint64_t limit = LuaConfigTestSeam::SetDataProcessorLimit(100'000'000);
    std::string error;
    const LuaConfig::EDataRun run = LuaConfig::ExecuteInOwnTable(
        "local s = \"x\" for i = 1, 20 do s = s .. s end for i = 1, 1e9 do local t = s .. s end", "own", "OwnTable",
        &error);
    LuaConfigTestSeam::SetDataProcessorLimit(limit);
    EXPECT_EQ(run, LuaConfig::EDR_Failed);
    EXPECT_NE(error.find("more processor time than any data file needs"), std::string::npos) << error;
    EXPECT_EQ(StackHeight(), 0);
}

// A termination request ends a data text that would run for minutes within its limits (each step copies and
// compares megabytes in C); the caller learns that it was stopped, not that the text is damaged.
TEST(LuaConfigExecute, ATerminationRequestStopsAnOwnTable)
{
    FoundationTest::ConfigState();
    // A termination request is raised before the run, and ExecuteInOwnTable returns EDR_Stopped
    // with "asked to end" rather than EDR_Failed.
    Platform::WindowTestSeam::RaiseEndSession();
    std::string error;
    const LuaConfig::EDataRun run = LuaConfig::ExecuteInOwnTable(
        "local s = \"x\" for i = 1, 20 do s = s .. s end for i = 1, 1e9 do local t = s .. s end", "own", "OwnTable",
        &error);
    // The next message pump takes the request.
    Platform::Message message;
    // Draining the message queue consumes the request, so EndSessionRequested is false afterwards
    // and the later run is not stopped.
    while (Platform::PeekMessage(message)) {
    }
    EXPECT_FALSE(Platform::EndSessionRequested());
    EXPECT_EQ(run, LuaConfig::EDR_Stopped);
    EXPECT_NE(error.find("asked to end"), std::string::npos) << error;
    EXPECT_EQ(StackHeight(), 0);
    // Without the request a text that builds its tables runs as before.
    EXPECT_EQ(LuaConfig::ExecuteInOwnTable("Kept = 2", "own", "OwnTable"), LuaConfig::EDR_Ran);
}

// A data text whose parse alone takes seconds (string constants that Lua 5.1's hash cannot tell apart, in a
// function that never runs, so that no instruction runs for the hook to count): its processor time and a
// termination request end the parse itself, as they end a run.
TEST(LuaConfigExecute, AnOwnTableIsStoppedWhileItIsParsed)
{
    // Never is never called, so all the cost lies in parsing the 20,000 colliding constants. Both
    // the processor limit and a termination request must end the parse itself, with the same
    // results as for a run.
    FoundationTest::ConfigState();
    const std::string text =
        "local function Never() return {" + KitTest::CollidingStringConstants(20000) + "} end Kept = 1";
    {
        const uint64_t limit = LuaConfigTestSeam::SetDataProcessorLimit(100'000'000);
        std::string error;
        const LuaConfig::EDataRun run = LuaConfig::ExecuteInOwnTable(text.c_str(), "own", "OwnTable", &error);
        LuaConfigTestSeam::SetDataProcessorLimit(limit);
        EXPECT_EQ(run, LuaConfig::EDR_Failed);
        EXPECT_NE(error.find("more processor time than any data file needs"), std::string::npos) << error;
        EXPECT_EQ(StackHeight(), 0);
    }
    {
        Platform::WindowTestSeam::RaiseEndSession();
        std::string error;
        const LuaConfig::EDataRun run = LuaConfig::ExecuteInOwnTable(text.c_str(), "own", "OwnTable", &error);
        Platform::Message message;
        while (Platform::PeekMessage(message)) {
        }
        EXPECT_EQ(run, LuaConfig::EDR_Stopped);
        EXPECT_NE(error.find("asked to end"), std::string::npos) << error;
        EXPECT_EQ(StackHeight(), 0);
    }
    // A text that is handed to the parser in many pieces reads as a whole.
    std::string pieces = "Kept = {";
    // The list holds 0 to 4999, so its length is 5000 and index 4321 (counting from 1) holds 4320.
    for (int i = 0; i < 5000; ++i)
        pieces += std::to_string(i) + ",";
    EXPECT_EQ(LuaConfig::ExecuteInOwnTable((pieces + "}").c_str(), "own", "OwnTable"), LuaConfig::EDR_Ran);
    LuaConfig config;
    config.Open("OwnTable");
    config.Open("Kept");
    EXPECT_EQ(config.GetLength(), 5000);
    EXPECT_EQ(config.GetIntAt(4321, 0), 4320);
}

TEST(LuaConfigState, EachNewStateHasANumberOfItsOwnAndNoStateHasNone)
{
    FoundationTest::ConfigState();
    // A live configuration state has a nonzero number. A second Init keeps both the state and its
    // number. Shutdown makes the number 0, and the next Init gives a new, different number. That
    // new state is the one left in place for the tests that follow.
    const uint64_t first = LuaConfig::StateNumber();
    EXPECT_NE(first, 0u);
    // A second Init keeps the state, and its number.
    LuaConfig::Init();
    EXPECT_EQ(LuaConfig::StateNumber(), first);
    LuaConfig::Shutdown();
    EXPECT_EQ(LuaConfig::StateNumber(), 0u);
    LuaConfig::Init();
    const uint64_t second = LuaConfig::StateNumber();
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
}

TEST(LoadToLUA, ContextNameWrapsTheFileIntoATable)
{
    FoundationTest::ConfigState();
    KitTest::ScopedDataFolder folder;
    FoundationTest::ReportRecorder reports;
    folder.Write("x.lev", "A=1");
    // With "Level" as the context name, the file's assignments land in a table of that name. With
    // "" they land at the top level. Both loads succeed and report nothing.
    ASSERT_TRUE(LoadToLUA("x.lev", "Level", false));
    ASSERT_TRUE(LoadToLUA("x.lev", "", true));
    LuaConfig config;
    config.Open("Level");
    EXPECT_EQ(config.GetInt("A", 0), 1);
    config.Close();
    EXPECT_EQ(config.GetInt("A", 0), 1);
    EXPECT_TRUE(FoundationTest::ReportRecorder::Histories().empty());
    EXPECT_EQ(StackHeight(), 0);
}

TEST(LoadToLUA, ErrorsAreFatalReportsInsideTheCallersContext)
{
    FoundationTest::ConfigState();
    KitTest::ScopedDataFolder folder;
    FoundationTest::ReportRecorder reports;
    folder.Write("x", "A = = 1");
    {
        // The context stays in force only within this scope, and each failing load's report ends
        // with its "...loading level 'x'" line followed by "Press retry to debug".
        SErrorContext context("loading level '%s'", "x");
        EXPECT_FALSE(LoadToLUA("x", "Level", false));
        EXPECT_FALSE(LoadToLUA("missing.lua", "", false));
    }
    const auto& histories = FoundationTest::ReportRecorder::Histories();
    ASSERT_EQ(histories.size(), 2u);
    // A syntax error's report names the file and the context name, and Lua's message uses the
    // context name as the chunk name.
    EXPECT_EQ(histories[0].rfind("Failed to load LUA file 'x'. ctx_name = 'Level'\n[string \"Level\"]:1:", 0), 0u)
        << histories[0];
    EXPECT_NE(histories[0].find("\n...loading level 'x'\nPress retry to debug"), std::string::npos) << histories[0];
    // A missing file's report says where it was looked for: the archive beside the data folder, and the folder.
    const std::string folderName = std::filesystem::current_path().string();
    // A missing file is looked for in data.pak in the parent of the current folder, then in the
    // current folder, and the report lists both and says the archive does not exist.
    const std::string archive = (std::filesystem::current_path().parent_path() / "data.pak").string();
    EXPECT_EQ(histories[1], "Failed to open LUA file 'missing.lua'\nmissing.lua not found in " + archive + " or " +
                                folderName + "\n" + archive + " does not exist\n...loading level 'x'\nPress retry to debug");
    EXPECT_EQ(StackHeight(), 0);
}

// A NUL byte is one of a text's bytes on every way a text runs in the configuration state: outside a string it
// does not parse, so the text fails instead of running up to it (a damaged file is not read in part), and a
// string keeps it.
TEST(LuaConfigExecute, ATextRunsWholeWithItsNulBytes)
{
    FoundationTest::ConfigState();
    KitTest::ScopedDataFolder folder;
    FoundationTest::ReportRecorder reports;
    // sizeof minus 1 drops only the terminating NUL, so the text keeps its inner NUL and the
    // "After" part.
    static const char kCut[] = "Before = 1\0After = 2";
    const std::string cut(kCut, sizeof kCut - 1);
    folder.Write("cut.lua", cut);
    struct SCase {
        const char* Name;
        std::function<bool(std::string&)> Run;
    };
    const SCase cases[] = {
        {"Execute", [&](std::string& error) { return LuaConfig::Execute(cut, "cut", &error); }},
        {"ExecuteInOwnTable",
         [&](std::string& error) {
             return LuaConfig::ExecuteInOwnTable(cut, "cut", "Own", &error) == LuaConfig::EDR_Ran;
         }},
        {"LoadToLUA", [](std::string& error) { return LoadToLUA("cut.lua", "", false, &error); }},
        {"LoadToLUA into a table", [](std::string& error) { return LoadToLUA("cut.lua", "Wrapped", false, &error); }},
    };
    // Every way of running the text must fail with a message. Before must stay unset, so nothing
    // ran up to the NUL, and no Wrapped table may appear. When an error string is passed, the
    // expected report list is empty, so no report is made.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The globals are cleared first so that no case sees what an earlier one left.
        RunLua("Before = nil Own = nil Wrapped = nil");
        std::string error;
        EXPECT_FALSE(c.Run(error));
        EXPECT_FALSE(error.empty());
        LuaConfig config;
        EXPECT_EQ(config.GetInt("Before", 0), 0);
        EXPECT_FALSE(config.Open("Wrapped"));
        config.Close();
        EXPECT_EQ(StackHeight(), 0);
    }
    EXPECT_TRUE(FoundationTest::ReportRecorder::Histories().empty());

    // Raw holds a literal NUL inside its quotes and Escaped holds the \0 escape. Both read back as
    // three bytes.
    static const char kStrings[] = "Raw = \"a\0b\" Escaped = \"c\\0d\"";
    RunLua(std::string(kStrings, sizeof kStrings - 1));
    LuaConfig config;
    EXPECT_EQ(config.GetString("Raw", ""), std::string("a\0b", 3));
    EXPECT_EQ(config.GetString("Escaped", ""), std::string("c\0d", 3));
}

namespace {

// Registered as "report": it passes its first argument and the calling state to ReportLuaError,
// then returns no results to Lua.
int ReportFromLua(lua_State* l)
{
    ReportLuaError(lua_tostring(l, 1), l);
    return 0;
}

}  // namespace

TEST(ReportLuaError, MessageThenCallStackCutToTheBuffer)
{
    FoundationTest::ReportRecorder reports;
    // A separate state with the standard libraries, apart from the configuration state.
    LuaStatePtr owner(luaL_newstate());
    lua_State* l = owner.get();
    luaL_openlibs(l);
    lua_register(l, "report", ReportFromLua);
    const char* script = "function Outer(msg)\n  report(msg)\nend\nOuter(...)\n";
    const std::string longMessage(3000, 'm');
    for (const std::string& message : {std::string("script failed"), longMessage}) {
        ASSERT_EQ(luaL_loadbuffer(l, script, std::strlen(script), "@script.lua"), 0);
        lua_pushstring(l, message.c_str());
        ASSERT_EQ(lua_pcall(l, 1, 0, 0), 0);
        EXPECT_EQ(lua_gettop(l), 0);
    }
    const auto& histories = FoundationTest::ReportRecorder::Histories();
    ASSERT_EQ(histories.size(), 2u);
    const std::string& first = histories[0];
    EXPECT_EQ(first.rfind("script failed\n---LUA CALL STACK:---\n0:         report =[C] Line:-1\n", 0), 0u) << first;
    EXPECT_NE(first.find("1:         Outer @script.lua Line:2\n"), std::string::npos) << first;
    EXPECT_NE(first.find("------\n"), std::string::npos) << first;
    // The long message is cut to 2047 chars and leaves no room for the stack.
    std::string cut(2047, 'm');
    cut += "\nPress retry to debug";
    EXPECT_EQ(histories[1], cut);

    char small[12];
    lua_getglobal(l, "Outer");
    // A 12-byte buffer takes 11 characters of the call-stack header plus the terminating NUL.
    DumpLuaCallStack(small, l, sizeof(small));
    lua_pop(l, 1);
    EXPECT_STREQ(small, "\n---LUA CAL");
}
