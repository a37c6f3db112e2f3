// For tests: resets of the game's state that lives for a whole run, back to how a fresh process has it. Each is
// defined beside the state it resets, the only code that reaches that state; the program calls none.
#pragma once

namespace Terrain {
// The planets' frame generator starts again.
void ResetRunStateForTesting();
}  // namespace Terrain

namespace Stars {
// The stars' colour picker and their shared "star_dust" voice start afresh.
void ResetRunStateForTesting();
}  // namespace Stars

namespace QuestionMarks {
// Forgets that "question_marks.lua" was read, so the next question mark window reads it again.
void ForgetTextsForTesting();
}  // namespace QuestionMarks
