// The level script's pending message, which the script window reads. A stand-in: the level script will
// own these globals once it exists.
#pragma once

#include <string>

namespace LevelScript {

// Header and text of the next message window, set by the script's message functions.
extern std::string gMessageHeader;
extern std::string gMessageText;

}  // namespace LevelScript
