// The game's image lookup by name: a hook the game application fills with its image cache at start-up.
#pragma once

#include <initializer_list>
#include <string>

namespace Kit {
class Image;
}

// Returns the image of that name, or null; the installer keeps ownership of every image it hands out.
// It may be called from the level loader thread during a load, so the installed lookup must be safe there.
using ImageLookup = Kit::Image* (*)(const std::string& name);

// Installs the lookup (null: every name gives null). Returns the previous one.
ImageLookup SetImageLookup(ImageLookup lookup);

// The image of that name through the installed lookup; null without one or when it cannot be had.
Kit::Image* GetCachedImage(const std::string& name);
// Looks each image up now, so that a later draw finds it loaded: what a level draws by name is loaded with
// the level (on the loader thread), never during play.
void PreloadImages(std::initializer_list<const char*> names);
