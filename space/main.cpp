// Entry point of the game program.
#include <cstdio>

#include "space/foundation/tweak_files.h"

int main()
{
    // Tweakable values are registered before anything saves their defaults or reads the tweak files.
    RegisterFoundationTweaks();
    std::printf("Zorvandel 1.0\n");
    return 0;
}
