// The names of the data set that a level-object kind's code asks for, kept beside the kind's factory row.
#pragma once

#include <span>

namespace LevelLoader {

using NameList = std::span<const char* const>;

// Each list holds the names exactly as the kind's code passes them (a sound by its stem, a particle system
// without its folder); the data check looks every one up in the set and the tests stand in for them.
struct SKindNames {
    NameList Pictures = {};    // the image cache's "<name>.png" or "<name>.tga"
    NameList Animations = {};  // definitions of manifest.lua
    NameList Sounds = {};      // "sound/<name>.<ext>", any case
    NameList Particles = {};   // systems of the first particle system: "particles/<name>.lua"
    NameList Particles2 = {};  // systems of the second: "particles2/<name>.lua"
};

} // namespace LevelLoader
