// Per-thread state of the game's 15-bit generator.
#include "space/foundation/game_random.h"

namespace GameRandom {

SGenerator& ThreadGenerator()
{
    thread_local SGenerator generator;
    return generator;
}

}  // namespace GameRandom
