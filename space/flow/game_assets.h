// The game's four fonts and its image cache by name, shared by every drawing part of the game.
#pragma once

#include <memory>
#include <string>

#include "space/world/image_lookup.h"

namespace Kit {
class Image;
class ImageFont;
class KitAppBase;
}  // namespace Kit

// Font numbers as layout files name them: 0 "standard", 1 "header", 2 "hud", 3 "system" ("couriernew8").
constexpr int kNumGameFonts = 4;
extern Kit::ImageFont* gFonts[kNumGameFonts];

// The font folder of a language, with its trailing slash: "europe/" for none and for english, spanish,
// french and german, "japan1/" for japan, else the language's own name.
std::string FontFolder(const std::string& language);
// Loads "fonts/" + FontFolder(gLanguage) + name + ".txt" into gFonts[index], replacing and deleting what
// stood there. For japan the same name from "fonts/japan2/" becomes its secondary font.
void LoadFont(const std::string& name, Kit::KitAppBase* app, int index);
// Deletes the four fonts.
void FreeFonts();

// The image name without its extension: what follows the last '.' when that lies after the last '/' and
// the last backslash ("ships/a.png" is looked up as "ships/a"; "v1.2/a" keeps its name).
std::string ImageNameWithoutExtension(const std::string& name);

// Loads an image by name through the application's image loader (straight from the file layer without an
// application); null when it cannot be loaded. The caller owns it.
std::unique_ptr<Kit::Image> LoadGameImage(const std::string& name);

// Installs the game's image cache as the world's image lookup (GetCachedImage): an image is loaded on first
// use through the application's image loader (or straight from the file layer without an application); a
// name that cannot be loaded gives null. Names fold as data file names do (IO::FoldDataName): "Pointer" is
// the image "pointer" is. The cache keeps the images.
void InstallImageCache();
// Deletes every cached image.
void ClearImageCache();
