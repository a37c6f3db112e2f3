// The game-flow state the dialogs read, until its owners hold it.
#include "space/flow/dialog_inputs.h"

namespace Game {
SContext gContext;
}

namespace Joystick {
int gButton0 = kButtonUp;
int gButton1 = kButtonUp;
}  // namespace Joystick

namespace LevelScript {
std::string gMessageHeader;
std::string gMessageText;
}  // namespace LevelScript
