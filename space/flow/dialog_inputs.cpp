// The level script's pending message, until the level script holds it.
#include "space/flow/dialog_inputs.h"

namespace LevelScript {
std::string gMessageHeader;
std::string gMessageText;
}  // namespace LevelScript
