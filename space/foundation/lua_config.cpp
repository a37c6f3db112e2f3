// The configuration Lua state, its lock, and the LuaConfig cursor that walks the state's tables.
#include "space/foundation/lua_config.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <lua.hpp>

namespace {

LuaStatePtr gConfigStateOwner;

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
        std::printf("(WARN) LuaConfig already initialized\n");
        return;
    }
    gConfigStateOwner.reset(luaL_newstate());
    gState = gConfigStateOwner.get();
    luaL_openlibs(gState);
    lua_atpanic(gState, lua_panic);
}

void LuaConfig::Shutdown()
{
    ConfigLock lock;
    gState = nullptr;
    gConfigStateOwner.reset();
}

bool LuaConfig::Execute(const char* code, const char* chunkName, std::string* error)
{
    ConfigLock lock;
    lua_State* l = gState;
    assert(l);
    const char* name = chunkName ? chunkName : "";
    // Lua 5.1 runs precompiled chunks without verifying them, and a crafted one can corrupt memory.
    // Every data file is source text, so a chunk that starts with the binary signature is refused.
    int status;
    if (code[0] == LUA_SIGNATURE[0]) {
        lua_pushstring(l, "precompiled chunks are not accepted");
        status = LUA_ERRSYNTAX;
    } else {
        status = luaL_loadbuffer(l, code, std::strlen(code), name);
    }
    if (status != 0) {
        const std::string text = ErrorText(l);
        std::printf("(ERROR) Precompiling '%s' - '%s'\n", name, text.c_str());
        if (error)
            *error = text;
        lua_settop(l, 0);
        return false;
    }
    if (lua_pcall(l, 0, 0, 0) != 0) {
        const std::string text = ErrorText(l);
        std::printf("(ERROR) %s\n", text.c_str());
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

float LuaConfig::GetFloat(const char* name, float def)
{
    Open(name);
    const float value = ToFloat(def);
    Close();
    return value;
}

float LuaConfig::GetFloatIntDefault(const char* name, int def)
{
    Open(name);
    const float value = static_cast<float>(ToNumber(def));
    Close();
    return value;
}

int LuaConfig::GetInt(const char* name, int def)
{
    Open(name);
    const int value = ToInt(def);
    Close();
    return value;
}

bool LuaConfig::GetBool(const char* name, bool def)
{
    Open(name);
    const bool value = ToBool(def);
    Close();
    return value;
}

std::string LuaConfig::GetString(const char* name, const char* def)
{
    Open(name);
    const char* text = ToText(def);
    std::string value = text ? text : "";
    Close();
    return value;
}

int LuaConfig::GetType()
{
    Open("Type");
    const int value = LuaNumberToInt(ToNumber(0), 0);
    Close();
    return value;
}

float LuaConfig::GetFloatAt(int index, float def)
{
    OpenIndex(index);
    const float value = ToFloat(def);
    Close();
    return value;
}

int LuaConfig::GetIntAt(int index, int def)
{
    OpenIndex(index);
    const int value = ToInt(def);
    Close();
    return value;
}

std::string LuaConfig::GetStringAt(int index, const std::string& def)
{
    OpenIndex(index);
    std::string value = ToString(def);
    Close();
    return value;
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
