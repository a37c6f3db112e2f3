// The dialogs of a completed level's chain keep their own copy of the level result, which the board reads from
// the dialog that just ended to open the next one.
#pragma once

#include "space/flow/game_context.h"
#include "space/ui/custom_widget.h"

class CLevelResultDialog : public CCustomDialog {
public:
    CLevelResultDialog(int dialogId, const Game::SLevelResult& result) : CCustomDialog(dialogId), mResult(result) {}

    // A copy: the caller's record may belong to a dialog that is about to be deleted.
    Game::SLevelResult mResult;
};
