// Flying fragments left by destroyed objects.
#pragma once

#include "space/foundation/math_helpers.h"

class CDebris {
public:
    // Adds a fragment of the animation at the position with the box +-32. Until fragments fly and fade it is
    // a still placeholder that names its animation ("CDebris <animation>").
    static void Spawn(const char* animation, Vector2 direction, float speed, Vector2 position);
};
