// The data check: loads the game's data set the way the game does (through the file layer, from the pak
// archive or the disk of the current folder) and lists everything missing or malformed.
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "space/objects/entity_factory.h"
#include "space/ui/dialog_descriptions.h"

namespace GameDataTest {

// Windows-1252 bytes that show a character (control codes and the five undefined bytes left out).
bool IsPrintableCp1252(int code);

// The identifiers the program looks up in the string table: every "$$ID$$" text and every framework
// GetString("ID", ...) in the sources under the given repository root (comments and tests left out).
std::set<std::string> IdentifiersUsedBySources(const std::string& sourceRoot);

// The translated texts the sources format values into: the English fallback of every
// FormatTranslated("$$ID$$fallback", ...) by identifier.
std::map<std::string, std::string> TranslatedFormatsUsedBySources(const std::string& sourceRoot);

// Runs every check over the data folder that is the current folder; one line per problem, each naming
// the missing or broken item. Empty when the set is complete. Each formatted identifier's translation must
// ask for the values its fallback asks for; each layout of `dialogs` must hold what its description lists.
std::vector<std::string> CheckGameData(const std::set<std::string>& identifiers,
                                       const std::map<std::string, std::string>& formats = {},
                                       Dialogs::List dialogs = Dialogs::kAll);

// The object-kind part of CheckGameData over the given factory rows (the game's, or any a test makes): every
// picture, animation, sound and particle system a row's kind names is in the data folder that is the current
// folder (the animations by manifest.lua's names). One line per missing name, naming the first row that asks
// for it.
std::vector<std::string> CheckObjectKinds(std::span<const LevelLoader::SFactoryRow> rows);

// The 3D test's card lists in the given folder (where the program runs): vhw.dat and vhwb.dat are there,
// loose; every line is readable text within the reader's 4000 characters; and the lists let 3D run on
// every renderer the platform's 3D device can report (SDL's software renderer, its OpenGL renderer on
// Mesa and on the common GPU drivers). One line per problem.
std::vector<std::string> CheckCardLists(const std::string& folder);

}  // namespace GameDataTest
