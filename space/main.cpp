// Entry point of the game program.
#include <cstdio>

#include "space/foundation/tweak_files.h"
#include "space/objects/object_tweaks.h"
#include "space/ui/ui_layout.h"
#include "space/world/world_tweaks.h"

int main()
{
    // Tweakable values are registered before anything saves their defaults or reads the tweak files.
    RegisterFoundationTweaks();
    RegisterWorldTweaks();
    RegisterObjectTweaks();
    UI::RegisterTweaks();
    std::printf("Zorvandel 1.0\n");
    return 0;
}
