// The level script: its own Lua state, the prelude, the coroutine `LevelScript` stepped once per game tick,
// the message window it waits on, and the named events the game raises in it.
#pragma once

#include <string>
#include <vector>

struct lua_State;

namespace LevelScript {

// Message window contents set by the script: header, text and button labels (list order = button index).
extern std::string gMessageHeader;
extern std::string gMessageText;
extern std::vector<std::string> gButtonLabels;

// Coroutine bookkeeping, read and written by the script functions.
extern bool gScriptSuspended;    // while true the tick does not resume the coroutine
extern int gScriptWaitTicks;     // game ticks (0.01 s each) left of a Wait
extern int gScriptDialogState;   // 1 open the message window at the next tick, 2 it was closed, 0 nothing
extern int gScriptResumeValue;   // the last pressed message button; every resume passes it
extern bool gScriptRestart;      // RestartLevel asked during the running resume

// Creates the state with the standard libraries and the script functions (once at start-up).
void RegisterApi();
// Closes the state (exit; RegisterApi too) and puts back what the script set for its run outside it: the
// bands' detail flag (Fake3D::gForceDetail).
void CloseState();
// The state, or null before RegisterApi and after CloseState.
lua_State* GetState();
// True while a coroutine exists.
bool HasThread();

// Runs the prelude and then the level script text (null: none); false when the script failed. With
// `fileProblem`, a file the text runs (Execute) that cannot be read ends the run, is told there (the file
// named, and why) and is not reported.
bool Load(const char* text, std::string* fileProblem = nullptr);
// Starts the coroutine `LevelScript` when the script defines it.
void Start();
// Resumes the coroutine with gScriptResumeValue.
void Resume();
// One game tick: the wait count, the message window, one resume and a restart asked by it.
void Update();
// Calls the global function `name` with no arguments when the script defines it.
void CallEvent(const char* name);
// Calls the global function `name` with one number; its number result (truncated), else 0.
int CallEventInt(const char* name, int value);
// The game's ScriptEvent hook: CallEvent without a value, CallEventInt with one.
int HandleEvent(const char* name, const int* value);
// Runs a further script file in the state. False only when the file cannot be read while Load asks what
// for (the problem is then Load's): the script must stop there.
bool Execute(const char* file);
// Opens the message window with the script's header, text and buttons.
void ShowMessageDialog();
// The message window's result: resumes the coroutine at once with the button index.
void OnDialogResult(int button);

// A Lua number as int, truncated towards zero; NaN gives 0 and values beyond the int range the nearest end.
int ClampToInt(double value);

// Registers the script functions as globals of the state (level_script_api.cpp).
void RegisterFunctions(lua_State* state);

}  // namespace LevelScript
