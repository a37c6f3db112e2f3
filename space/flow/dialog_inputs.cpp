// The game-flow state the dialogs read, until its owners hold it.
#include "space/flow/dialog_inputs.h"

namespace Game {
SContext gContext;
}

namespace LevelScript {
std::string gMessageHeader;
std::string gMessageText;
}  // namespace LevelScript
