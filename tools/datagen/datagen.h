// Shared pieces of the data generator: recipe access, output files that change only when their bytes
// change, and the generators' entry points.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/imagelib/image_lib.h"

class LuaConfig;

namespace DataGen {

// Runs a recipe file (a Lua text) in the configuration state; false with a message on standard error.
bool LoadRecipe(const std::string& path);
// Calls make with a cursor open on each entry of the recipe's list `table`, in order; false when an
// entry failed (every entry is still tried, so one run reports every broken entry).
bool ForEachRecipeEntry(const char* table, const std::function<bool(LuaConfig&)>& make);

// Writes bytes to path (creating its folders) unless the file already holds exactly these bytes, so an
// unchanged output keeps its time stamp and nothing downstream is redone. False with a message on failure.
bool WriteFileIfChanged(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteTextIfChanged(const std::string& path, const std::string& text);
// The same for pictures through the image writers (".png" or ".tga" by the path's extension).
bool WriteImageIfChanged(const std::string& path, const ImageLib::Image& image);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The generators: each reads its recipe and writes under the output folder; the result is the exit code.
int GenerateFonts(const std::string& recipe, const std::string& out);
int GenerateSprites(const std::string& recipe, const std::string& out);
int GenerateSounds(const std::string& recipe, const std::string& out);
int GenerateMusic(const std::string& recipe, const std::string& out);
// Writes one PNG showing every picture under a folder on a dark and on a light ground, with its name.
int WriteContactSheet(const std::string& folder, const std::string& output);

}  // namespace DataGen
