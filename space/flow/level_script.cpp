// The level-script runtime: the state, the prelude, the coroutine stepped by the game tick, the message
// window and the events.
#include "space/flow/level_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <lua.hpp>

#include "framework/widgets/widget_manager.h"
#include "space/flow/game_shell.h"
#include "space/flow/level_load.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/foundation/file_io.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/simple_dialog.h"
#include "space/world/fake_3d_item.h"
#include "space/world/image_lookup.h"
#include "space/world/particle.h"
#include "space/world/scene.h"

namespace LevelScript {

std::string gMessageHeader;
std::string gMessageText;
std::vector<std::string> gButtonLabels;
bool gScriptSuspended = false;
int gScriptWaitTicks = 0;
int gScriptDialogState = 0;
int gScriptResumeValue = 0;
bool gScriptRestart = false;

namespace {

// The frame of the script's message dialog (MainMessage).
constexpr const char* kMessageImage = CSimpleDialog::kScriptFrameImage;

struct SStateCloser {
    void operator()(lua_State* state) const { lua_close(state); }
};
struct SFreeText {
    void operator()(char* text) const { std::free(text); }
};
using FileText = std::unique_ptr<char, SFreeText>;

// A check whose reported condition is the given text (the expression names the state as scripts know it).
#define SCRIPT_CHECK(ok, conditionText)                                                                       \
    do {                                                                                                      \
        if (!(ok))                                                                                            \
            ReportError("Failed check at '%s' line %d\r\nCondition: %s", __FILE__, __LINE__, conditionText);  \
    } while (0)

std::unique_ptr<lua_State, SStateCloser> gState;
// The coroutine and its registry reference, which keeps the collector off it while it runs.
lua_State* gThread = nullptr;
int gThreadRef = LUA_NOREF;
std::string gPrelude;
bool gPreludeRead = false;
// While Load runs a level's text for a caller that asks what a file it runs cannot be read for: where Execute
// tells it. Null otherwise (a file that cannot be read is then a failed check).
std::string* gFileProblem = nullptr;

void DropThread()
{
    if (gState && gThreadRef != LUA_NOREF)
        luaL_unref(gState.get(), LUA_REGISTRYINDEX, gThreadRef);
    gThreadRef = LUA_NOREF;
    gThread = nullptr;
}

// The error object on top of the stack as text. Converting a number in place would allocate outside
// protected mode, where running out of memory aborts the program, so numbers are formatted here.
std::string ErrorText(lua_State* state)
{
    if (lua_type(state, -1) == LUA_TSTRING)
        return lua_tostring(state, -1);
    if (lua_type(state, -1) == LUA_TNUMBER) {
        char number[64];
        std::snprintf(number, sizeof(number), "%.14g", lua_tonumber(state, -1));
        return number;
    }
    return "(error object is not a string)";
}

// The outcome of one resume of the coroutine: a yield keeps it, an end or an error drops it. An error is
// logged and reported (a resume names the level script); both stacks are emptied so a broken script leaks no slots. True
// on a yield.
bool FinishResume(int status, bool resumed)
{
    if (status == LUA_YIELD) {
        lua_settop(gThread, 0);
        return true;
    }
    if (status != 0) {
        const std::string message = ErrorText(gThread);
        LogError("%s\n", message.c_str());
        if (resumed)
            ReportError("Level script error. %s", message.c_str());
        else
            ReportError("%s", message.c_str());
    }
    lua_settop(gThread, 0);
    lua_settop(gState.get(), 0);
    DropThread();
    return false;
}

void ResumeWith(int value)
{
    if (!gThread)
        return;
    // A script can end or resume its own coroutine from Lua; only a suspended one can go on here.
    if (lua_status(gThread) != LUA_YIELD) {
        DropThread();
        return;
    }
    lua_settop(gThread, 0);
    lua_pushnumber(gThread, value);
    FinishResume(lua_resume(gThread, 1), true);
}

// The restart RestartLevel asked for during the last resume; the script is loaded and started again.
void RestartIfAsked()
{
    if (!gScriptRestart)
        return;
    gScriptRestart = false;
    Game::Shell().ResetBoardLevel();
    Particle::DeleteReleasedFrames();
    Scene::ResetAll();
    Game::StartLevel(false);
}

void OnDialogResultCallback(void*, int button, CSimpleDialog*) { OnDialogResult(button); }

// One event call. The lookup runs in protected mode as well: interning the name may allocate.
struct SEventCall {
    const char* mName = nullptr;
    bool mWithValue = false;
    int mValue = 0;
    int mResult = 0;
};

int CallEventBody(lua_State* state)
{
    auto* call = static_cast<SEventCall*>(lua_touserdata(state, 1));
    lua_getglobal(state, call->mName);
    if (lua_isnil(state, -1))
        return 0;
    if (call->mWithValue)
        lua_pushnumber(state, call->mValue);
    lua_call(state, call->mWithValue ? 1 : 0, call->mWithValue ? 1 : 0);
    if (call->mWithValue && lua_isnumber(state, -1))
        call->mResult = ClampToInt(lua_tonumber(state, -1));
    return 0;
}

// Calls the event when the script defines it; an error is logged and reported with the event name.
void CallEventProtected(SEventCall& call)
{
    lua_State* state = gState.get();
    if (!state)
        return;
    const int top = lua_gettop(state);
    if (lua_cpcall(state, &CallEventBody, &call) != 0) {
        call.mResult = 0;
        const std::string message = ErrorText(state);
        LogError("(while calling %s) %s\n", call.mName, message.c_str());
        ReportError("error calling level script event. %s", message.c_str());
    }
    lua_settop(state, top);
}

// Makes the coroutine with `LevelScript` on it when the global is set. In protected mode: the new
// thread and its registry slot allocate.
int NewThreadBody(lua_State* state)
{
    lua_getglobal(state, "LevelScript");
    if (lua_isnil(state, -1))
        return 0;
    lua_State* thread = lua_newthread(state);
    lua_pushvalue(state, -1);
    gThreadRef = luaL_ref(state, LUA_REGISTRYINDEX);
    gThread = thread;
    lua_pop(state, 1);
    lua_xmove(state, thread, 1);
    return 0;
}

}  // namespace

void RegisterApi()
{
    CloseState();
    gState.reset(luaL_newstate());
    if (!gState) {
        ReportError("Cannot create the level script state");
        return;
    }
    luaL_openlibs(gState.get());
    RegisterFunctions(gState.get());
}

void CloseState()
{
    DropThread();
    gState.reset();
    gPrelude.clear();
    gPreludeRead = false;
    // The bands' detail flag a script sets (AlwaysDrawFake3DArrays) holds for the rest of its run, every later
    // level too, and goes with the script's state: the next run in this process draws as a fresh one.
    Fake3D::gForceDetail = false;
}

lua_State* GetState() { return gState.get(); }

bool HasThread() { return gThread != nullptr; }

bool Load(const char* text, std::string* fileProblem)
{
    if (!gState)
        return false;
    lua_State* state = gState.get();
    lua_settop(state, 0);
    // A script may show its message at any time of the level: its frame comes with the script.
    PreloadImages({kMessageImage});
    if (!gPreludeRead) {
        FileText prelude(IO::ReadWholeFile("script_prelude.lua"));
        if (!prelude) {
            // The data's fault, as a file the script runs: the caller that asks for the problem fails the level's
            // load with it (the menu level's ends the start); others get a report. Either names the file.
            const std::string unreadable = IO::DescribeUnreadable("script_prelude.lua");
            if (fileProblem) {
                *fileProblem = unreadable;
                return false;
            }
            ReportError("Failed to read the script prelude\n%s", unreadable.c_str());
        }
        if (prelude)
            gPrelude = prelude.get();
        gPreludeRead = true;
    }
    if (!gPrelude.empty()) {
        const bool loaded = !luaL_loadbuffer(state, gPrelude.c_str(), gPrelude.size(), "Script prelude");
        SCRIPT_CHECK(loaded, "!luaL_loadbuffer(State, ScriptPrelude.c_str(), ScriptPrelude.size(), \"Script prelude\")");
        if (loaded) {
            const bool ran = !lua_pcall(state, 0, 0, 0);
            SCRIPT_CHECK(ran, "!lua_pcall(State, 0, 0, 0)");
        }
        lua_settop(state, 0);
    }
    gScriptSuspended = false;
    gScriptWaitTicks = 0;
    DropThread();
    if (!text)
        return true;
    if (luaL_loadbuffer(state, text, std::strlen(text), "Level script") != 0) {
        const std::string message = ErrorText(state);
        lua_settop(state, 0);
        LogError("Precompiling '%s' - '%s'\n", "Level script", message.c_str());
        ReportError("%s", message.c_str());
        return false;
    }
    gFileProblem = fileProblem;
    const int status = lua_pcall(state, 0, 0, 0);
    gFileProblem = nullptr;
    if (status != 0) {
        const std::string message = ErrorText(state);
        lua_settop(state, 0);
        LogError("%s\n", message.c_str());
        // A file the script runs that cannot be read is the data's fault, told by the caller.
        if (!fileProblem || fileProblem->empty())
            ReportError("%s", message.c_str());
        return false;
    }
    lua_settop(state, 0);
    return true;
}

void Start()
{
    lua_State* state = gState.get();
    if (!state)
        return;
    DropThread();
    if (lua_cpcall(state, &NewThreadBody, nullptr) != 0) {
        const std::string message = ErrorText(state);
        lua_settop(state, 0);
        DropThread();
        LogError("%s\n", message.c_str());
        ReportError("%s", message.c_str());
        return;
    }
    lua_settop(state, 0);
    if (!gThread)
        return;
    const bool function = lua_isfunction(gThread, -1);
    SCRIPT_CHECK(function, "lua_isfunction(Thread, -1)");
    if (!function) {
        DropThread();
        return;
    }
    if (!FinishResume(lua_resume(gThread, 0), false))
        ReportError("Level script should yield at least once\n");
}

void Resume() { ResumeWith(gScriptResumeValue); }

void Update()
{
    if (gScriptWaitTicks > 0 && --gScriptWaitTicks == 0)
        gScriptSuspended = false;
    if (gScriptDialogState == 1) {
        ShowMessageDialog();
        gScriptDialogState = 0;
    } else if (gScriptDialogState == 2) {
        gScriptDialogState = 0;
    }
    if (gScriptSuspended)
        return;
    gScriptRestart = false;
    Resume();
    RestartIfAsked();
}

void CallEvent(const char* name)
{
    SEventCall call;
    call.mName = name;
    CallEventProtected(call);
}

int CallEventInt(const char* name, int value)
{
    SEventCall call;
    call.mName = name;
    call.mWithValue = true;
    call.mValue = value;
    CallEventProtected(call);
    return call.mResult;
}

int HandleEvent(const char* name, const int* value)
{
    if (value)
        return CallEventInt(name, *value);
    CallEvent(name);
    return 0;
}

bool Execute(const char* file)
{
    lua_State* state = gState.get();
    if (!state)
        return true;
    SErrorContext context("executing script '%s'", file);
    const std::string name = file;
    FileText text(IO::ReadWholeFile(file));
    if (!text && gFileProblem) {
        *gFileProblem = IO::DescribeUnreadable(file);
        return false;
    }
    CHECK(text.get() && "cannot load");
    if (!text)
        return true;
    const int top = lua_gettop(state);
    const bool loaded = !luaL_loadbuffer(state, text.get(), std::strlen(text.get()), name.c_str());
    SCRIPT_CHECK(loaded, "!luaL_loadbuffer(State, text.get(), strlen(text.get()), name.c_str()) && \"error loading to lua\"");
    if (loaded) {
        const bool ran = !lua_pcall(state, 0, 0, 0);
        // A file this one runs could not be read: the outer script stops as well.
        if (!ran && gFileProblem && !gFileProblem->empty()) {
            lua_settop(state, top);
            return false;
        }
        SCRIPT_CHECK(ran, "!lua_pcall(State, 0, 0, 0) && \"execution error\"");
    }
    lua_settop(state, top);
    return true;
}

void ShowMessageDialog()
{
    auto* dialog = new CSimpleDialog(gMessageHeader, gMessageText);
    dialog->mComponentImage = GetCachedImage(kMessageImage);
    if (gButtonLabels.empty())
        gButtonLabels.emplace_back("Ok");
    for (size_t i = 0; i < gButtonLabels.size(); ++i)
        dialog->AddButton(gButtonLabels[i], static_cast<int>(i));
    dialog->mResultCallback = &OnDialogResultCallback;
    dialog->Resize(CSimpleDialog::kScriptX, CSimpleDialog::kScriptY, CSimpleDialog::kScriptWidth,
                   CSimpleDialog::kScriptHeight);
    Game::Shell().ShowDialog(dialog);
}

void OnDialogResult(int button)
{
    gScriptResumeValue = button;
    gScriptDialogState = 2;
    gScriptSuspended = false;
    Game::Shell().CloseDialog(EDI_ScriptMessage);
    Game::Shell().FocusBoard();
    gScriptRestart = false;
    Resume();
    // A restart asked in this resume is carried out now; the tick that follows would miss it.
    RestartIfAsked();
}

}  // namespace LevelScript
