// The configuration Lua state, its lock, and the LuaConfig cursor that walks the state's tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "space/foundation/math_helpers.h"

struct lua_State;

// Closes a Lua state; the deleter of every owned state.
struct LuaStateCloser {
    void operator()(lua_State* state) const;
};
using LuaStatePtr = std::unique_ptr<lua_State, LuaStateCloser>;

// The one lock of the configuration: the configuration Lua state and the tweak variables are used by
// the main thread and the level loader thread, so every cursor operation, every run of a text and
// every tweak load holds it. It is recursive: a tweak load runs Lua texts and cursors under it.
std::recursive_mutex& ConfigMutex();

// Holds the configuration lock for its lifetime. Code that reads tweak variables on a thread other
// than the one that may reload them takes one around the reads.
class ConfigLock {
public:
    ConfigLock() : mLock(ConfigMutex()) {}
    ConfigLock(const ConfigLock&) = delete;
    ConfigLock& operator=(const ConfigLock&) = delete;

private:
    std::unique_lock<std::recursive_mutex> mLock;
};

// Checks at scope end that a Lua operation changed the stack height by exactly what it promised
// (0 for a balanced operation, +1 for one that pushes a value, and so on).
class LuaStackGuard {
public:
    LuaStackGuard(lua_State* state, int change);
    ~LuaStackGuard();
    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;

private:
    lua_State* mState;
    int mHeight;
    int mChange;
};

// Lua numbers to integers, truncated toward zero and saturated at the type's limits; NaN gives the
// fallback (a plain cast of an out-of-range double is undefined).
int LuaNumberToInt(double number, int fallback);
int64_t LuaNumberToInt64(double number, int64_t fallback);

// A cursor over the configuration state's tables. Its path of open values lives in the Lua registry
// under the cursor's own address, so any number of cursors can be alive at once and every operation
// leaves the Lua stack empty. Every open adds one level whatever its result and must be closed; a
// failed open makes every deeper open fail and every read return its default.
class LuaConfig {
public:
    // The one configuration state of the process, null before Init and after Shutdown.
    static lua_State* gState;

    // Creates the state with the standard libraries and the panic handler; a second call only warns.
    static void Init();
    // Closes the state (the entry point does this at exit).
    static void Shutdown();
    // The number of the current state: each Init that makes a state gives it the next number (from 1), and
    // 0 stands for none. Code that fills the state once compares it to tell a new state from the one it filled.
    static uint64_t StateNumber();
    // Loads and runs a text as a chunk named chunkName. On failure logs the Lua error, stores its text
    // in error when given, and returns false. Precompiled (binary) chunks are refused. The parser sees every
    // byte of the text: a NUL in it is a byte like any other (outside a string it does not parse), never its end.
    [[nodiscard]] static bool Execute(std::string_view code, const char* chunkName, std::string* error = nullptr);
    // What the run of a data text came to: it ran; it failed (it does not parse or run, or it spent a limit:
    // the text is damaged); or the program was asked to end while it ran (the text may well be sound).
    enum EDataRun { EDR_Ran, EDR_Failed, EDR_Stopped };
    // Execute with a fresh empty table as the chunk's globals, stored as the global tableName before the
    // chunk runs: the text sees nothing of the state and can only fill that table. It is data, so it runs
    // within limits far above what building its tables needs: an instruction budget (a text that loops for
    // ever fails), 10 s of processor time, at most kDataMemoryBytes more memory, and no string methods
    // (strings lose their metatable while it runs, so neither the pattern matcher nor string.rep is in
    // reach). A termination request (Platform::EndSessionRequested) ends it as well. The processor time and the
    // termination request hold for its parse too, which alone may take minutes.
    [[nodiscard]] static EDataRun ExecuteInOwnTable(std::string_view code, const char* chunkName, const char* tableName,
                                                    std::string* error = nullptr);
    // The memory a data text may take beyond what the state held before it: a profile of a few KB takes
    // well under 1 MB.
    static constexpr size_t kDataMemoryBytes = size_t{64} << 20;

    LuaConfig();
    ~LuaConfig();
    LuaConfig(const LuaConfig&) = delete;
    LuaConfig& operator=(const LuaConfig&) = delete;

    // Open one level deeper by field name or array index. True when the value is worth reading: at
    // the globals only a table counts, inside a table any non-nil value.
    bool Open(const char* name);
    bool OpenString(const std::string& name);
    bool OpenIndex(int index);
    // Closes the innermost level.
    void Close();

    // Readers of the innermost level's value; a value of another Lua type gives the default.
    double ToNumber(double def) const;
    float ToFloat(float def) const;
    int ToInt(int def) const;
    std::string ToString(const std::string& def) const;
    // The text stays valid while its level is open.
    const char* ToText(const char* def) const;
    bool ToBool(bool def) const;
    int GetLength() const;
    bool IsTable() const;
    // Fills the matrix column by column from the numbers [1] to [12]; missing numbers keep elements.
    void ToMatrix34(Matrix34& matrix);

    // Open a field or element, read it, close it again.
    float GetFloat(const char* name, float def);
    float GetFloatIntDefault(const char* name, int def);
    int GetInt(const char* name, int def);
    bool GetBool(const char* name, bool def);
    std::string GetString(const char* name, const char* def);
    int GetType();
    float GetFloatAt(int index, float def);
    int GetIntAt(int index, int def);
    std::string GetStringAt(int index, const std::string& def);
    Vector2 GetVector2(const char* name, float defX, float defY);
    Vector2 GetVector2Named(const std::string& name, float defX, float defY);
    Vector2 GetVector2At(int index, float defX, float defY);
    Vector3 GetVector3At(int index, float defX, float defY, float defZ);
    Vector3 GetSpawnPos(float defX, float defY, float defZ);
    void ReadFloat(const char* name, float& variable, float def);
    void ReadNumber(const char* name, float& variable, int def);
    void ReadBool(const char* name, bool& variable);
    void ReadMaxCount(int& variable);

    // The registry key of this cursor's level table (its own address).
    const void* const mKey;
    // Number of open levels; 0 means the cursor stands at the globals.
    int Last;

private:
    static bool Run(std::string_view code, const char* chunkName, std::string* error, const char* tableName);
    bool OpenField(const char* name, size_t length);
    // Opens one level with the key already pushed on the stack (consumes it).
    bool OpenPushedKey();
    void PushLevelKey(int level) const;
    void PushLevel(int level) const;
    void StoreLevel(int level);
};

// Reads a file through the file layer and runs it in the configuration state, every byte that was read. With a
// context name the file's text becomes the global table of that name (contextName={ text }), otherwise it runs
// unchanged.
// A file that cannot be read or does not run is a fatal report, unless the caller asks for the problem: then
// the problem (the file named, and why it cannot be read or run) is stored there and nothing is reported.
// The result says whether the text ran.
[[nodiscard]] bool LoadToLUA(const char* path, const char* contextName, bool timing, std::string* problem = nullptr);

// Writes the call stack of any Lua state into the buffer, cut to its size (always NUL-terminated).
void DumpLuaCallStack(char* buffer, lua_State* state, size_t size);
// Reports the message (cut to fit) followed by the state's call stack through ReportError.
void ReportLuaError(const char* message, lua_State* state);
