// For tests: resets of the game's state that lives for a whole run, back to how a fresh process has it. A reset
// of state that only its source file reaches is defined there; the program calls none.
#pragma once

#include "space/flow/game_context.h"
#include "space/flow/music_selection.h"

namespace Game {
// The level rules' state: the game state, the end reason and the level context (a run leaves its last level's,
// whose goal targets point into the scene the run deleted).
inline void ResetRulesForTesting()
{
    gContext = {};
    GameState = EGS_WaitingForInput;
    GameEndReason = EGER_Invalid;
    GameEndValue = 0;
    gWaitingForInput = false;
    gKeepTimer = false;
    gLevelEndCountdown = 0;
}
}  // namespace Game

namespace Terrain {
// The planets' frame generator starts again.
void ResetRunStateForTesting();
}  // namespace Terrain

namespace Stars {
// The stars' colour picker and their shared "star_dust" voice start afresh.
void ResetRunStateForTesting();
}  // namespace Stars

namespace MusicSelection {
// Forgets every track number and both current songs (the program keeps them for the whole run).
inline void Reset()
{
    gMusicIds.clear();
    gCurrentMusic = 0;
    gBerserkMusic = 0;
}
}  // namespace MusicSelection

namespace QuestionMarks {
// Forgets that "question_marks.lua" was read, so the next question mark window reads it again.
void ForgetTextsForTesting();
}  // namespace QuestionMarks
