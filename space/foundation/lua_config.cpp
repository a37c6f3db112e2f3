// The configuration Lua state, its lock, and the LuaConfig cursor that walks the state's tables.
#include "space/foundation/lua_config.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdarg>
#include <cstring>
#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

#include <lua.hpp>

#include "platform/clock.h"
#include "platform/end_session.h"
#include "platform/thread_info.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/file_io.h"
#include "space/foundation/base/log.h"
#include "space/foundation/math_helpers.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/lua_config_test_hooks.h"

namespace {

LuaStatePtr gConfigStateOwner;
// The states made so far in this process, and the number of the current one (0: none).
uint64_t gStatesMade = 0;
uint64_t gStateNumber = 0;

// A Lua error outside any protected call cannot be recovered from: the state is unusable.
int lua_panic(lua_State*)
{
    std::fputs("lua_panic called", stdout);
    std::fflush(stdout);
    std::exit(1);
}

// The error value on top of the stack as text: strings and numbers have one, other values none.
std::string ErrorText(lua_State* l)
{
    const char* text = lua_tostring(l, -1);
    return text ? std::string(text, lua_objlen(l, -1)) : std::string();
}

}  // namespace

void LuaStateCloser::operator()(lua_State* state) const
{
    if (state)
        lua_close(state);
}

std::recursive_mutex& ConfigMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

LuaStackGuard::LuaStackGuard(lua_State* state, int change)
    : mState(state), mHeight(lua_gettop(state)), mChange(change)
{
}

LuaStackGuard::~LuaStackGuard()
{
    const int np = lua_gettop(mState);
    const int Df = mChange;
    const int P = mHeight;
    assert(np - Df == P);
    (void)np;
    (void)Df;
    (void)P;
}

int LuaNumberToInt(double number, int fallback)
{
    if (std::isnan(number))
        return fallback;
    if (number >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (number <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(number);
}

int64_t LuaNumberToInt64(double number, int64_t fallback)
{
    if (std::isnan(number))
        return fallback;
    // 2^63 is exactly representable; every double below it converts without overflow.
    if (number >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (number <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(number);
}

// ---- the state ----

lua_State* LuaConfig::gState = nullptr;

void LuaConfig::Init()
{
    ConfigLock lock;
    if (gState) {
        LogWarn("LuaConfig already initialized\n");
        return;
    }
    gConfigStateOwner.reset(luaL_newstate());
    gState = gConfigStateOwner.get();
    gStateNumber = ++gStatesMade;
    luaL_openlibs(gState);
    lua_atpanic(gState, lua_panic);
}

void LuaConfig::Shutdown()
{
    ConfigLock lock;
    gState = nullptr;
    gStateNumber = 0;
    gConfigStateOwner.reset();
}

uint64_t LuaConfig::StateNumber()
{
    ConfigLock lock;
    return gStateNumber;
}

bool LuaConfig::Execute(std::string_view code, const char* chunkName, std::string* error)
{
    return Run(code, chunkName, error, nullptr);
}

namespace {

// A text run in a table of its own is data: it builds tables and nothing else. Code without loops and calls
// runs each instruction once, and its compiled form has fewer than a few instructions per byte of text, so
// this budget lies far above anything such a file needs; a text that spends it loops (`while true do end`)
// and would hang the start.
int64_t InstructionBudget(size_t textBytes)
{
    constexpr int64_t kBase = 1000000;
    constexpr int64_t kPerByte = 64;
    return kBase + kPerByte * int64_t(textBytes);
}

// Instructions between two looks of the hook at its limits and at a termination request: short enough that
// the request is answered at once, long enough to cost nothing.
constexpr int kDataHookStep = 1000;

// The processor time a data text may take: a profile of a few KB takes milliseconds. The instruction budget
// counts one instruction where `s .. s` in a loop copies and compares megabytes at each step; this ends it.
uint64_t gDataProcessorLimitNs = 10'000'000'000ull;

// The limits of one data text's run, set on the state while it lives and put back as they were (the fuzz
// targets' sandbox keeps its own hook and allocator around them): the instruction budget and the termination
// request, looked at by a count hook and, while the text is parsed (when no instruction runs), between the
// pieces the parser is handed; the memory, through an allocator over the state's own; and strings without
// their metatable, so that ("a"):rep(n) and the pattern functions, which run in C where no instruction is
// counted (the matcher recursing until the stack overflows), are out of reach. Made under the configuration
// lock, which is held for the whole run, so one lives at a time.
class ScopedDataLimits {
public:
    ScopedDataLimits(lua_State* l, size_t textBytes)
        : mState(l), mBudget(InstructionBudget(textBytes)), mHook(lua_gethook(l)), mHookMask(lua_gethookmask(l)),
          mHookCount(lua_gethookcount(l))
    {
        assert(!gActive);
        gActive = this;
        lua_pushliteral(l, "");
        if (lua_getmetatable(l, -1)) {
            mStringMetatable = luaL_ref(l, LUA_REGISTRYINDEX);
            lua_pushnil(l);
            lua_setmetatable(l, -2);
        }
        lua_pop(l, 1);
        mProcessorStart = Platform::ThreadCpuNanoseconds();
        lua_sethook(l, OnHook, LUA_MASKCOUNT, kDataHookStep);
        mAlloc = lua_getallocf(l, &mAllocData);
        mBytes = size_t(lua_gc(l, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(l, LUA_GCCOUNTB, 0));
        mLimit = mBytes + LuaConfig::kDataMemoryBytes;
        lua_setallocf(l, Allocate, this);
    }
    ~ScopedDataLimits()
    {
        lua_setallocf(mState, mAlloc, mAllocData);
        lua_sethook(mState, mHook, mHookMask, mHookCount);
        if (mStringMetatable != LUA_NOREF) {
            lua_pushliteral(mState, "");
            lua_rawgeti(mState, LUA_REGISTRYINDEX, mStringMetatable);
            lua_setmetatable(mState, -2);
            lua_pop(mState, 1);
            luaL_unref(mState, LUA_REGISTRYINDEX, mStringMetatable);
        }
        // What a text that spent its memory left is garbage now: the state gives it back at once.
        if (mSpent == ESpent_Memory)
            lua_gc(mState, LUA_GCCOLLECT, 0);
        gActive = nullptr;
    }
    ScopedDataLimits(const ScopedDataLimits&) = delete;
    ScopedDataLimits& operator=(const ScopedDataLimits&) = delete;

    // Whether a termination request ended the run.
    bool Stopped() const { return mSpent == ESpent_Termination; }
    // What to say of a run the memory limit ended, in place of Lua's own "not enough memory"; null otherwise.
    const char* Problem() const
    {
        static_assert(LuaConfig::kDataMemoryBytes == size_t{64} << 20, "the text below names the limit");
        return mSpent == ESpent_Memory ? "it takes more memory than any data file needs (more than 64 MB)" : nullptr;
    }

    // Between two pieces of a text being parsed: a Lua error ends the parse when the program is asked to end or
    // the text has taken its processor time. Nothing without a data text's run.
    static void CheckWhileParsing(lua_State* l)
    {
        if (gActive)
            gActive->Check(l);
    }

private:
    enum ESpent { ESpent_None, ESpent_Instructions, ESpent_Processor, ESpent_Memory, ESpent_Termination };

    static void OnHook(lua_State* l, lua_Debug*)
    {
        gActive->mInstructions += kDataHookStep;
        gActive->Check(l);
    }

    // Ends the run with a Lua error (which does not return) when a limit is spent or the program is asked to end.
    void Check(lua_State* l)
    {
        if (Platform::EndSessionRequested()) {
            mSpent = ESpent_Termination;
            luaL_error(l, "the program is asked to end");
        }
        if (mInstructions > mBudget) {
            mSpent = ESpent_Instructions;
            luaL_error(l, "it runs on without end (more instructions than any data file needs)");
        }
        if (Platform::ThreadCpuNanoseconds() - mProcessorStart > gDataProcessorLimitNs) {
            mSpent = ESpent_Processor;
            luaL_error(l, "it runs on without end (more processor time than any data file needs)");
        }
    }

    // Counts the state's bytes as Lua's own count does; only growth is refused, never a release or a shrink.
    static void* Allocate(void* data, void* block, size_t oldSize, size_t newSize)
    {
        ScopedDataLimits& self = *static_cast<ScopedDataLimits*>(data);
        const size_t previous = block ? oldSize : 0;
        if (newSize > previous && newSize - previous > self.mLimit - std::min(self.mLimit, self.mBytes)) {
            self.mSpent = ESpent_Memory;
            return nullptr;
        }
        void* result = self.mAlloc(self.mAllocData, block, oldSize, newSize);
        if (result || newSize == 0)
            self.mBytes = self.mBytes - previous + newSize;
        return result;
    }

    static inline ScopedDataLimits* gActive = nullptr;

    lua_State* mState;
    int64_t mBudget;
    int64_t mInstructions = 0;
    uint64_t mProcessorStart = 0;
    lua_Hook mHook;
    int mHookMask;
    int mHookCount;
    lua_Alloc mAlloc = nullptr;
    void* mAllocData = nullptr;
    size_t mBytes = 0;
    size_t mLimit = 0;
    int mStringMetatable = LUA_NOREF;
    ESpent mSpent = ESpent_None;
};

// A text handed to the parser in pieces, so that a data text's limits are looked at while it is parsed: Lua 5.1
// hashes at most 32 bytes of a string, so megabytes of string constants that differ only in the bytes it passes
// over make each new constant compare against all the others, and the parse alone takes minutes.
class SPieceReader {
public:
    SPieceReader(const char* text, size_t size) : mNext(text), mLeft(size) {}

    static const char* Read(lua_State* l, void* data, size_t* size)
    {
        SPieceReader& self = *static_cast<SPieceReader*>(data);
        ScopedDataLimits::CheckWhileParsing(l);
        *size = std::min(self.mLeft, kPieceBytes);
        const char* piece = self.mNext;
        self.mNext += *size;
        self.mLeft -= *size;
        return *size != 0 ? piece : nullptr;
    }

private:
    // About 60 string constants of 64 bytes: even when each is compared with a hundred thousand before it, the
    // limits are looked at many times a second.
    static constexpr size_t kPieceBytes = 4096;

    const char* mNext;
    size_t mLeft;
};

}  // namespace

uint64_t LuaConfigTestSeam::SetDataProcessorLimit(uint64_t nanoseconds)
{
    ConfigLock lock;
    return std::exchange(gDataProcessorLimitNs, nanoseconds);
}

LuaConfig::EDataRun LuaConfig::ExecuteInOwnTable(std::string_view code, const char* chunkName, const char* tableName,
                                                 std::string* error)
{
    ConfigLock lock;
    ScopedDataLimits limits(gState, code.size());
    if (Run(code, chunkName, error, tableName))
        return EDR_Ran;
    if (error && limits.Problem())
        *error = limits.Problem();
    return limits.Stopped() ? EDR_Stopped : EDR_Failed;
}

bool LuaConfig::Run(std::string_view code, const char* chunkName, std::string* error, const char* tableName)
{
    ConfigLock lock;
    lua_State* l = gState;
    assert(l);
    const char* name = chunkName ? chunkName : "";
    // Lua 5.1 runs precompiled chunks without verifying them, and a crafted one can corrupt memory.
    // Every data file is source text, so a chunk that starts with the binary signature is refused.
    int status;
    if (!code.empty() && code[0] == LUA_SIGNATURE[0]) {
        lua_pushstring(l, "precompiled chunks are not accepted");
        status = LUA_ERRSYNTAX;
    } else {
        if (tableName) {
            // The chunk's globals are a fresh table, published under the name before the chunk runs. Made
            // before the parse: under a data text's memory limit only protected calls may allocate after it.
            lua_newtable(l);
            lua_setglobal(l, tableName);
        }
        SPieceReader reader(code.data(), code.size());
        status = lua_load(l, &SPieceReader::Read, &reader, name);
    }
    if (status != 0) {
        const std::string text = ErrorText(l);
        LogError("Precompiling '%s' - '%s'\n", name, text.c_str());
        if (error)
            *error = text;
        lua_settop(l, 0);
        return false;
    }
    if (tableName) {
        lua_getglobal(l, tableName);
        lua_setfenv(l, -2);
    }
    if (lua_pcall(l, 0, 0, 0) != 0) {
        const std::string text = ErrorText(l);
        LogError("%s\n", text.c_str());
        lua_settop(l, 0);
        if (error)
            *error = text;
        return false;
    }
    return true;
}

// ---- the cursor ----

LuaConfig::LuaConfig() : mKey(this), Last(0)
{
    ConfigLock lock;
    lua_State* l = gState;
    assert(l);
    LuaStackGuard guard(l, 0);
    lua_pushlightuserdata(l, const_cast<void*>(mKey));
    lua_newtable(l);
    lua_rawset(l, LUA_REGISTRYINDEX);
}

LuaConfig::~LuaConfig()
{
    ConfigLock lock;
    lua_State* l = gState;
    if (!l)
        return;
    LuaStackGuard guard(l, 0);
    while (Last > 0)
        Close();
    lua_pushlightuserdata(l, const_cast<void*>(mKey));
    lua_pushnil(l);
    lua_rawset(l, LUA_REGISTRYINDEX);
}

void LuaConfig::PushLevelKey(int level) const
{
    lua_State* l = gState;
    LuaStackGuard guard(l, 2);
    lua_pushlightuserdata(l, const_cast<void*>(mKey));
    lua_rawget(l, LUA_REGISTRYINDEX);
    lua_pushinteger(l, level);
}

void LuaConfig::PushLevel(int level) const
{
    lua_State* l = gState;
    LuaStackGuard guard(l, 1);
    if (level <= 0) {
        lua_pushnil(l);
        return;
    }
    PushLevelKey(level);
    lua_rawget(l, -2);
    lua_remove(l, -2);
}

void LuaConfig::StoreLevel(int level)
{
    lua_State* l = gState;
    LuaStackGuard guard(l, -1);
    PushLevelKey(level);  // value, levels, n
    lua_pushvalue(l, -3);  // value, levels, n, value
    lua_rawset(l, -3);  // value, levels
    lua_pop(l, 2);
}

bool LuaConfig::OpenPushedKey()
{
    lua_State* l = gState;
    LuaStackGuard guard(l, -1);
    bool ok;
    if (Last == 0) {
        lua_gettable(l, LUA_GLOBALSINDEX);  // globals[k], metamethods respected
        ok = lua_istable(l, -1);
    } else {
        PushLevel(Last);  // k, value
        if (!lua_istable(l, -1)) {
            lua_pop(l, 2);
            lua_pushnil(l);
            ok = false;
        } else {
            lua_insert(l, -2);  // value, k
            lua_gettable(l, -2);  // value, value[k]
            lua_remove(l, -2);
            ok = !lua_isnil(l, -1);
        }
    }
    ++Last;
    StoreLevel(Last);
    return ok;
}

bool LuaConfig::OpenField(const char* name, size_t length)
{
    ConfigLock lock;
    LuaStackGuard guard(gState, 0);
    lua_pushlstring(gState, name, length);
    return OpenPushedKey();
}

bool LuaConfig::Open(const char* name)
{
    return OpenField(name, std::strlen(name));
}

bool LuaConfig::OpenString(const std::string& name)
{
    return OpenField(name.data(), name.size());
}

bool LuaConfig::OpenIndex(int index)
{
    ConfigLock lock;
    LuaStackGuard guard(gState, 0);
    lua_pushinteger(gState, index);
    return OpenPushedKey();
}

void LuaConfig::Close()
{
    ConfigLock lock;
    assert(Last > 0);
    if (Last <= 0)
        return;
    LuaStackGuard guard(gState, 0);
    lua_pushnil(gState);
    StoreLevel(Last);
    --Last;
}

// Pushes the innermost value for a reader and pops it again when the reader is done.
namespace {
class ReaderScope {
public:
    explicit ReaderScope(lua_State* l) : mState(l) { assert(lua_gettop(l) == 0); }
    ~ReaderScope() { lua_settop(mState, 0); }
    ReaderScope(const ReaderScope&) = delete;
    ReaderScope& operator=(const ReaderScope&) = delete;

private:
    lua_State* mState;
};
}  // namespace

double LuaConfig::ToNumber(double def) const
{
    ConfigLock lock;
    ReaderScope scope(gState);
    PushLevel(Last);
    return lua_type(gState, -1) == LUA_TNUMBER ? lua_tonumber(gState, -1) : def;
}

float LuaConfig::ToFloat(float def) const
{
    return static_cast<float>(ToNumber(def));
}

int LuaConfig::ToInt(int def) const
{
    ConfigLock lock;
    ReaderScope scope(gState);
    PushLevel(Last);
    return lua_type(gState, -1) == LUA_TNUMBER ? LuaNumberToInt(lua_tonumber(gState, -1), def) : def;
}

std::string LuaConfig::ToString(const std::string& def) const
{
    ConfigLock lock;
    ReaderScope scope(gState);
    PushLevel(Last);
    if (lua_type(gState, -1) != LUA_TSTRING)
        return def;
    return std::string(lua_tostring(gState, -1), lua_objlen(gState, -1));
}

const char* LuaConfig::ToText(const char* def) const
{
    ConfigLock lock;
    ReaderScope scope(gState);
    PushLevel(Last);
    // The string is anchored in this cursor's level table, so the pointer outlives the pop.
    return lua_type(gState, -1) == LUA_TSTRING ? lua_tostring(gState, -1) : def;
}

bool LuaConfig::ToBool(bool def) const
{
    ConfigLock lock;
    ReaderScope scope(gState);
    PushLevel(Last);
    return lua_type(gState, -1) == LUA_TBOOLEAN ? lua_toboolean(gState, -1) != 0 : def;
}

int LuaConfig::GetLength() const
{
    ConfigLock lock;
    if (Last == 0)
        return 0;
    ReaderScope scope(gState);
    PushLevel(Last);
    return static_cast<int>(lua_objlen(gState, -1));
}

bool LuaConfig::IsTable() const
{
    ConfigLock lock;
    if (Last == 0)
        return true;
    ReaderScope scope(gState);
    PushLevel(Last);
    return lua_istable(gState, -1);
}

namespace {

// Opens one field (by name, or by index for an int key), reads it and closes it again.
template <typename Key, typename Read>
auto ReadField(LuaConfig& config, Key key, Read read)
{
    if constexpr (std::is_same_v<Key, int>)
        config.OpenIndex(key);
    else
        config.Open(key);
    auto value = read();
    config.Close();
    return value;
}

// The numbers [1] and [2] of the table at a field or element (defaults where they are missing).
template <typename Key>
Vector2 ReadVector2(LuaConfig& config, Key key, float defX, float defY)
{
    return ReadField(config, key, [&] { return Vector2{config.GetFloatAt(1, defX), config.GetFloatAt(2, defY)}; });
}

}  // namespace

float LuaConfig::GetFloat(const char* name, float def)
{
    return ReadField(*this, name, [&] { return ToFloat(def); });
}

float LuaConfig::GetFloatIntDefault(const char* name, int def)
{
    return ReadField(*this, name, [&] { return static_cast<float>(ToNumber(def)); });
}

int LuaConfig::GetInt(const char* name, int def)
{
    return ReadField(*this, name, [&] { return ToInt(def); });
}

bool LuaConfig::GetBool(const char* name, bool def)
{
    return ReadField(*this, name, [&] { return ToBool(def); });
}

std::string LuaConfig::GetString(const char* name, const char* def)
{
    // The whole string: a NUL in it is one of its bytes.
    return ReadField(*this, name, [&] { return ToString(def ? def : ""); });
}

int LuaConfig::GetType()
{
    return ReadField(*this, "Type", [&] { return LuaNumberToInt(ToNumber(0), 0); });
}

float LuaConfig::GetFloatAt(int index, float def)
{
    return ReadField(*this, index, [&] { return ToFloat(def); });
}

int LuaConfig::GetIntAt(int index, int def)
{
    return ReadField(*this, index, [&] { return ToInt(def); });
}

std::string LuaConfig::GetStringAt(int index, const std::string& def)
{
    return ReadField(*this, index, [&] { return ToString(def); });
}

void LuaConfig::ReadFloat(const char* name, float& variable, float def)
{
    variable = GetFloat(name, def);
}

void LuaConfig::ReadNumber(const char* name, float& variable, int def)
{
    variable = GetFloatIntDefault(name, def);
}

void LuaConfig::ReadBool(const char* name, bool& variable)
{
    variable = GetBool(name, false);
}

void LuaConfig::ReadMaxCount(int& variable)
{
    variable = GetInt("MaxCount", 100);
}

Vector2 LuaConfig::GetVector2(const char* name, float defX, float defY)
{
    return ReadVector2(*this, name, defX, defY);
}

Vector2 LuaConfig::GetVector2Named(const std::string& name, float defX, float defY)
{
    return GetVector2(name.c_str(), defX, defY);
}

Vector2 LuaConfig::GetVector2At(int index, float defX, float defY)
{
    return ReadVector2(*this, index, defX, defY);
}

Vector3 LuaConfig::GetVector3At(int index, float defX, float defY, float defZ)
{
    return ReadField(*this, index,
                     [&] { return Vector3{GetFloatAt(1, defX), GetFloatAt(2, defY), GetFloatAt(3, defZ)}; });
}

Vector3 LuaConfig::GetSpawnPos(float defX, float defY, float defZ)
{
    Open("SpawnPos");
    Vector3 v;
    v.x = GetFloatAt(1, defX);
    v.y = GetFloatAt(2, defY);
    v.z = GetFloatAt(3, defZ);
    Close();
    return v;
}

void LuaConfig::ToMatrix34(Matrix34& matrix)
{
    // [1] to [3] are the first column (the x axis), ..., [10] to [12] the fourth (the translation).
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 3; ++row) {
            float& element = matrix.m[row][column];
            element = GetFloatAt(column * 3 + row + 1, element);
        }
    }
}

// ---- loading files ----

bool LoadToLUA(const char* path, const char* contextName, bool timing, std::string* problem)
{
    ConfigLock lock;
    int64_t start = Platform::PerformanceCounter();
    size_t size = 0;
    TextBuffer text(IO::ReadWholeFile(path, &size));
    if (!text) {
        // Where the file was looked for and why it could not be read.
        const std::string unreadable = IO::DescribeUnreadable(path);
        if (problem)
            *problem = unreadable;
        else
            ReportError("Failed to open LUA file '%s'\n%s", path, unreadable.c_str());
        return false;
    }
    if (timing) {
        LogTime("Loaded '%s' in %d ms\n", path, GetElapsedMs(start));
        start = Platform::PerformanceCounter();
    }
    const char* context = contextName ? contextName : "";
    std::string error;
    bool ok;
    if (*context) {
        std::string code = std::string(context) + "={";
        code.append(text.Get(), size);
        code += "\n}";
        ok = LuaConfig::Execute(code, context, &error);
    } else {
        ok = LuaConfig::Execute({text.Get(), size}, path, &error);
    }
    if (!ok) {
        if (problem)
            *problem = std::string(path) + " is damaged: " + error;
        else
            ReportError("Failed to load LUA file '%s'. ctx_name = '%s'\n%s", path, context, error.c_str());
        return false;
    }
    if (timing)
        LogTime("Executed '%s' in %d ms\n", path, GetElapsedMs(start));
    return true;
}

// ---- call-stack report ----

namespace {

// Appends formatted text to a fixed buffer, cutting what does not fit; the buffer stays NUL-terminated.
class BoundedWriter {
public:
    BoundedWriter(char* buffer, size_t size) : mBuffer(buffer), mSize(size), mUsed(0) { mBuffer[0] = 0; }

    void Printf(const char* format, ...) KIT_PRINTF_FORMAT(2, 3)
    {
        if (mUsed + 1 >= mSize)
            return;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(mBuffer + mUsed, mSize - mUsed, format, args);
        va_end(args);
        if (n > 0)
            mUsed = std::min(mSize - 1, mUsed + static_cast<size_t>(n));
    }

private:
    char* mBuffer;
    size_t mSize;
    size_t mUsed;
};

}  // namespace

void DumpLuaCallStack(char* buffer, lua_State* state, size_t size)
{
    if (!buffer || size == 0)
        return;
    BoundedWriter out(buffer, size);
    out.Printf("\n---LUA CALL STACK:---\n");
    lua_State* l = state;
    lua_Debug ld;
    for (int i = 0; lua_getstack(l, i, &ld); ++i) {
        CHECK(lua_getinfo(l, "nSluf", &ld));
        lua_pop(l, 1);  // the function that the "f" option pushed
        out.Printf("%d:         %s %s Line:%d\n", i, ld.name ? ld.name : "<no name>", ld.source ? ld.source : "",
                   ld.currentline);
    }
    out.Printf("------\n");
}

void ReportLuaError(const char* message, lua_State* state)
{
    char buffer[2048];
    // The message is cut so that it and its NUL always fit; the call stack gets what room is left.
    size_t length = 0;
    for (; message && length < sizeof(buffer) - 1 && message[length]; ++length)
        buffer[length] = message[length];
    buffer[length] = 0;
    DumpLuaCallStack(buffer + length, state, sizeof(buffer) - length);
    ReportError("%s", buffer);
}
