// The functions a level script calls: messages and buttons, waiting, level changes, tutorial aids, HUD
// messages, sounds, difficulty and help.
#include <climits>
#include <cmath>
#include <cstdint>

#include <lua.hpp>

#include "framework/widgets/widget.h"
#include "space/flow/game_shell.h"
#include "space/flow/game_context.h"
#include "space/flow/level_script.h"
#include "space/flow/player_profile.h"
#include "space/foundation/base/log.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/objects/player_interface.h"
#include "space/ui/game_button.h"
#include "space/world/fake_3d_item.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/sound.h"


namespace LevelScript {

// Binds the C functions a Lua level script calls and swaps math.random and math.randomseed for
// versions that draw on the game's generator. Each binding checks its argument count with
// CheckArgs and reads its arguments through the Get*Arg helpers, which report a wrong type and go
// on with 0 or an empty string. It then sets shared script globals or calls the game shell.
// MainMessage, Update, ChangeLevel, RestartLevel and Wait yield the coroutine after setting the
// flags (gScriptSuspended, gScriptWaitTicks, gScriptDialogState, gScriptRestart) that the resuming
// code reads. ClampToInt turns script numbers into ints by truncating toward zero, mapping NaN to
// 0 and saturating at the int limits: 3.9 gives 3, -3.9 gives -3 and 1e12 gives INT_MAX.
int ClampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

namespace {

// Tutorial message defaults: a pale lilac, shown 10 s and faded over 2 s.
constexpr uint32_t kTutorialColor = 0xFFC5C4FE;
constexpr float kTutorialShowSeconds = 10.0f;
constexpr float kTutorialFadeSeconds = 2.0f;
// Game ticks per second of a Wait.
constexpr int kTicksPerSecond = 100;

// Reports a wrong argument count; the script goes on after an ignored report.
void CheckArgs(lua_State* l, int expected)
{
    if (lua_gettop(l) == expected)
        return;
    // The count is written as one digit over the X: an expected count of 4 gives "4 parameter(s)
    // expected".
    char message[] = "X parameter(s) expected";
    message[0] = static_cast<char>('0' + expected);
    ReportLuaError(message, l);
}

double GetNumberArg(lua_State* l, int index)
{
    // lua_isnumber also accepts a string that converts to a number, so "10" passes as 10. Anything
    // else is reported, and the caller goes on with 0.
    if (!lua_isnumber(l, index)) {
        ReportLuaError("Number expected", l);
        return 0.0;
    }
    return lua_tonumber(l, index);
}

// Truncates and saturates through ClampToInt: 2.7 gives 2 and 1e10 gives INT_MAX.
int GetIntArg(lua_State* l, int index) { return ClampToInt(GetNumberArg(l, index)); }

float GetFloatArg(lua_State* l, int index) { return static_cast<float>(GetNumberArg(l, index)); }

// A colour written as 0xAARRGGBB in the script: the number's low 32 bits (colours above 0x7FFFFFFF do
// not fit an int).
SColor GetColorArg(lua_State* l, int index)
{
    const double value = GetNumberArg(l, index);
    // Values past about 9.22e18 cannot be converted to int64_t, so those values and non-finite
    // ones give colour 0. Going through int64_t lets a negative number wrap: -1 becomes
    // 0xFFFFFFFF, with every bit set.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
        return SColor(0);
    return SColor(static_cast<uint32_t>(static_cast<int64_t>(value)));
}

std::string GetStringArg(lua_State* l)
{
    // Always reads argument 1. lua_isstring also accepts a number, which lua_tolstring converts in
    // place to its text.
    if (!lua_isstring(l, 1)) {
        ReportLuaError("String expected", l);
        return {};
    }
    size_t length = 0;
    // Taking the length keeps any embedded zero bytes in the returned string.
    const char* text = lua_tolstring(l, 1, &length);
    return std::string(text, length);
}

// Ends a yielding function; the resume value becomes its result.
int YieldForResume(lua_State* l) { return lua_yield(l, 0); }

int MainMessage(lua_State* l)
{
    CheckArgs(l, 1);
    // The text and the dialog state are set before the yield, so they are already in place when
    // control reaches the code that resumed the coroutine.
    gMessageText = GetStringArg(l);
    gScriptSuspended = true;
    gScriptDialogState = 1;
    return YieldForResume(l);
}

int Update(lua_State* l)
{
    CheckArgs(l, 0);
    // Changes no flag and only hands control back to the resumer.
    return YieldForResume(l);
}

int ChangeLevel(lua_State* l)
{
    CheckArgs(l, 1);
    const std::string level = GetStringArg(l);
    // A level the script has completed (EndGame, or its goal met) is passed, and its entry opens the next level
    // of the list; one left while it is still to be played (First Light's way into the training room) is not.
    if (GameState == EGS_Finishing && GameEndReason == EGER_Complete)
        PlayerProfile::EnsureLevelEntry(Game::gContext.LevelName);
    // The script does not run past ChangeLevel until it is resumed, because the call yields right
    // after the request.
    Game::Shell().RequestLevel(level);
    return YieldForResume(l);
}

int RestartLevel(lua_State* l)
{
    CheckArgs(l, 0);
    // The flag is set before the yield, so the resumer sees the restart request as soon as control
    // comes back to it.
    gScriptRestart = true;
    return YieldForResume(l);
}

int Wait(lua_State* l)
{
    CheckArgs(l, 1);
    const int seconds = GetIntArg(l, 1);
    // Under one second there is no count that could end the wait: the script goes on at the next tick.
    if (seconds > 0) {
        gScriptSuspended = true;
        // Wait(3) gives 300 ticks, and Wait(2.9) also gives 300 because the argument is truncated
        // first. Wait(30000000) would overflow at 3e9, so any count above INT_MAX / 100 (21474836)
        // saturates at INT_MAX.
        gScriptWaitTicks = seconds > INT_MAX / kTicksPerSecond ? INT_MAX : seconds * kTicksPerSecond;
    }
    return YieldForResume(l);
}

int EndGame(lua_State* l)
{
    CheckArgs(l, 0);
    // Returns without yielding, so the statements after EndGame still run in the same resume.
    Game::FinishGame(EGER_Complete, 1);
    Game::EndLevel(0, false);
    return 0;
}

int SetCamPos(lua_State* l)
{
    CheckArgs(l, 1);
    static_cast<void>(GetFloatArg(l, 1));
    return 0;
}

int EnableAccel(lua_State* l)
{
    CheckArgs(l, 1);
    static_cast<void>(GetIntArg(l, 1));
    LogLine("TODO: restore enable accel for script\n");
    return 0;
}

int AddButton(lua_State* l)
{
    CheckArgs(l, 1);
    // Labels accumulate, duplicates included, until ClearButtons empties the list.
    gButtonLabels.push_back(GetStringArg(l));
    return 0;
}

int ClearButtons(lua_State* l)
{
    CheckArgs(l, 0);
    gButtonLabels.clear();
    return 0;
}

int Print(lua_State* l)
{
    CheckArgs(l, 1);
    // The text goes in as the argument of "%s", so a '%' in a script message is printed as it is.
    LogLine("%s", GetStringArg(l).c_str());
    return 0;
}

int SetMessageHeader(lua_State* l)
{
    CheckArgs(l, 1);
    gMessageHeader = GetStringArg(l);
    return 0;
}

int StopPlayer(lua_State* l)
{
    CheckArgs(l, 0);
    // The entity's body and the player object are each stopped only if present. With neither
    // present the call does nothing.
    if (gPlayerEntity)
        if (Physics::IBody* body = gPlayerEntity->GetBody())
            body->SetVelocity(Vector2(0.0f, 0.0f));
    if (gPlayer)
        gPlayer->SetMovementMode(1, Vector2(0.0f, 0.0f));
    return 0;
}

int EnableGoalSystem(lua_State* l)
{
    CheckArgs(l, 1);
    const int flag = GetIntArg(l, 1);
    // Any nonzero value enables the system, so 2 and -1 do. EnableMouseInput below differs on
    // this.
    Game::gContext.GoalSystemEnabled = flag != 0;
    LogLine("Enable GS: %d\n", flag);
    return 0;
}

int EnableSPSelection(lua_State* l)
{
    CheckArgs(l, 1);
    static_cast<void>(GetIntArg(l, 1));
    return 0;
}

int ShowUI(lua_State* l)
{
    CheckArgs(l, 1);
    // The number is passed on unchanged as a set of HUD bits after truncation, so 3.5 acts as 3.
    const int bits = GetIntArg(l, 1);
    Game::Shell().ShowHudParts(bits);
    return 0;
}

int HideUI(lua_State* l)
{
    CheckArgs(l, 1);
    const int bits = GetIntArg(l, 1);
    Game::Shell().HideHudParts(bits);
    return 0;
}

int SetShowFinalScore(lua_State* l)
{
    CheckArgs(l, 1);
    Game::gContext.ShowFinalScore = GetIntArg(l, 1) != 0;
    return 0;
}

int MoveMouse(lua_State* l)
{
    CheckArgs(l, 2);
    // The script passes (x, y). Each is truncated to an int before the pointer is moved.
    const int y = GetIntArg(l, 2);
    const int x = GetIntArg(l, 1);
    Game::Shell().MovePointer(x, y);
    return 0;
}

int MouseDown(lua_State* l)
{
    CheckArgs(l, 1);
    const int flag = GetIntArg(l, 1);
    Game::Shell().HoldFire(flag != 0);
    return 0;
}

int BonusGainMessage(lua_State* l)
{
    CheckArgs(l, 1);
    const std::string text = GetStringArg(l);
    Game::Shell().ShowBonusGain(text);
    return 0;
}

int EnableMouseInput(lua_State* l)
{
    CheckArgs(l, 1);
    const int flag = GetIntArg(l, 1);
    // Only exactly 1 enables the pointer: 2 or -1 disables it, unlike the nonzero tests of the
    // other flags.
    Game::Shell().EnablePointerInput(flag == 1);
    return 0;
}

int ShowReplayCursor(lua_State* l)
{
    CheckArgs(l, 1);
    const int mode = GetIntArg(l, 1);
    Game::Shell().ShowReplayPointer(mode);
    return 0;
}

int ExecuteFile(lua_State* l)
{
    CheckArgs(l, 1);
    // A file that cannot be read stops the level's script here; the level's load then fails, naming it.
    if (!Execute(GetStringArg(l).c_str()))
        return luaL_error(l, "a file the script runs cannot be read");
    return 0;
}

int TutorialMessage(lua_State* l)
{
    CheckArgs(l, 1);
    const std::string text = GetStringArg(l);
    Game::Shell().ShowTutorialMessage(text, SColor(kTutorialColor), kTutorialShowSeconds, kTutorialFadeSeconds);
    return 0;
}

int TutorialMessageEx(lua_State* l)
{
    CheckArgs(l, 4);
    // Arguments are (text, colour, show seconds, fade seconds). Unlike TutorialMessage, the caller
    // picks all three values.
    const float fadeSeconds = GetFloatArg(l, 4);
    const float showSeconds = GetFloatArg(l, 3);
    const SColor color = GetColorArg(l, 2);
    const std::string text = GetStringArg(l);
    Game::Shell().ShowTutorialMessage(text, color, showSeconds, fadeSeconds);
    return 0;
}

int PlaySound(lua_State* l)
{
    CheckArgs(l, 1);
    Sound::Play(GetStringArg(l), 0, false);
    return 0;
}

int SetFullscreenFade(lua_State* l)
{
    CheckArgs(l, 1);
    const int value = GetIntArg(l, 1);
    Game::Shell().SetFullscreenFade(value);
    return 0;
}

int ShowTutorialButton(lua_State* l)
{
    CheckArgs(l, 1);
    const int flag = GetIntArg(l, 1);
    Game::Shell().ShowSkipButton(flag != 0);
    return 0;
}

int SetGameDifficulty(lua_State* l)
{
    CheckArgs(l, 1);
    const int d = GetIntArg(l, 1);
    // CHECK reports an out-of-range level, and the test below keeps it from being stored.
    // SetGameDifficulty(12) leaves the old value, while 3.7 stores 3.
    CHECK(d >= 0 && d <= 9);
    // Out of range the old speed stays: a factor of 0 or less would stop the board's clock.
    if (d >= 0 && d <= 9)
        Game::gContext.Difficulty = d;
    return 0;
}

int GetGameDifficulty(lua_State* l)
{
    CheckArgs(l, 0);
    // Pushed as a Lua number, so the script sees the stored int 0..9 unchanged.
    lua_pushnumber(l, Game::gContext.Difficulty);
    return 1;
}

int AlwaysDrawFake3DArrays(lua_State* l)
{
    CheckArgs(l, 1);
    Fake3D::gForceDetail = GetIntArg(l, 1) != 0;
    return 0;
}

int StopGame(lua_State* l)
{
    CheckArgs(l, 0);
    Game::Shell().HoldBoard();
    return 0;
}

int ShowGameHelp(lua_State* l)
{
    CheckArgs(l, 0);
    Game::Shell().ShowHelpOnce();
    return 0;
}

int IsHelpShown(lua_State* l)
{
    CheckArgs(l, 0);
    const PlayerProfile::SUserRef user = PlayerProfile::GetActiveUser();
    // Pushes 1 when there is no valid active user or no user record. Without a profile, help
    // therefore counts as already shown.
    lua_pushnumber(l, !user.IsValid || !user.User || user.User->HelpShown ? 1 : 0);
    return 1;
}

// math.random over the game's generator, so a replayed level draws the same numbers: no argument gives
// [0, 1), (m) gives 1..m, (m, n) gives m..n.
int MathRandom(lua_State* l)
{
    // Dividing by kMax + 1 rather than kMax keeps r below 1 even for the largest draw, so floor(r
    // * m) stays below m.
    const double r = static_cast<double>(GameRandom::Next()) / (GameRandom::kMax + 1);
    switch (lua_gettop(l)) {
    case 0:
        lua_pushnumber(l, r);
        return 1;
    case 1: {
        const int upper = ClampToInt(luaL_checknumber(l, 1));
        luaL_argcheck(l, 1 <= upper, 1, "interval is empty");
        // With m = 6, r = 0 gives 1 and r = 0.999 gives floor(5.994) + 1 = 6, so every value 1..6
        // can come out.
        lua_pushnumber(l, std::floor(r * upper) + 1);
        return 1;
    }
    case 2: {
        const int lower = ClampToInt(luaL_checknumber(l, 1));
        const int upper = ClampToInt(luaL_checknumber(l, 2));
        luaL_argcheck(l, lower <= upper, 2, "interval is empty");
        // The span is worked out in double because upper - lower + 1 can exceed int, as for the
        // range INT_MIN..INT_MAX. For (3, 5) the span is 3, and r = 0.5 gives floor(1.5) + 3 = 4.
        const double span = static_cast<double>(upper) - lower + 1;
        lua_pushnumber(l, std::floor(r * span) + lower);
        return 1;
    }
    default:
        return luaL_error(l, "wrong number of arguments");
    }
}

int MathRandomSeed(lua_State* l)
{
    // The seed is clamped to int and then wrapped to 32 bits, so -1 seeds with 0xFFFFFFFF and 1e12
    // seeds with INT_MAX.
    GameRandom::Seed(static_cast<uint32_t>(ClampToInt(luaL_checknumber(l, 1))));
    return 0;
}

}  // namespace

void RegisterFunctions(lua_State* state)
{
    static const luaL_Reg kFunctions[] = {
        {"MainMessage", MainMessage},
        {"Update", Update},
        {"ChangeLevel", ChangeLevel},
        {"RestartLevel", RestartLevel},
        {"Wait", Wait},
        {"EndGame", EndGame},
        {"SetCamPos", SetCamPos},
        {"EnableAccel", EnableAccel},
        {"AddButton", AddButton},
        {"ClearButtons", ClearButtons},
        {"Print", Print},
        {"SetMessageHeader", SetMessageHeader},
        {"StopPlayer", StopPlayer},
        {"EnableGoalSystem", EnableGoalSystem},
        {"EnableSPSelection", EnableSPSelection},
        {"ShowUI", ShowUI},
        {"HideUI", HideUI},
        {"SetShowFinalScore", SetShowFinalScore},
        {"MoveMouse", MoveMouse},
        {"MouseDown", MouseDown},
        {"BonusGainMessage", BonusGainMessage},
        {"EnableMouseInput", EnableMouseInput},
        {"ShowReplayCursor", ShowReplayCursor},
        {"Execute", ExecuteFile},
        {"TutorialMessage", TutorialMessage},
        {"TutorialMessageEx", TutorialMessageEx},
        {"PlaySound", PlaySound},
        {"SetFullscreenFade", SetFullscreenFade},
        {"ShowTutorialButton", ShowTutorialButton},
        {"SetCamPos", SetCamPos},
        {"SetGameDifficulty", SetGameDifficulty},
        {"GetGameDifficulty", GetGameDifficulty},
        {"AlwaysDrawFake3DArrays", AlwaysDrawFake3DArrays},
        {"StopGame", StopGame},
        {"ShowGameHelp", ShowGameHelp},
        {"IsHelpShown", IsHelpShown},
    };
    // Each entry becomes a global of that name in the state, replacing any global already there.
    for (const luaL_Reg& function : kFunctions)
        lua_register(state, function.name, function.func);

    // The random overrides apply only if a math table exists when this runs; otherwise the
    // library's own functions are left alone.
    lua_getglobal(state, "math");
    if (lua_istable(state, -1)) {
        lua_pushcfunction(state, MathRandom);
        lua_setfield(state, -2, "random");
        lua_pushcfunction(state, MathRandomSeed);
        lua_setfield(state, -2, "randomseed");
    }
    // lua_getglobal always pushes a value, even nil, so this pop keeps the stack balanced on both
    // paths.
    lua_pop(state, 1);
}

}  // namespace LevelScript
