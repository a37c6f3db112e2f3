// datagen: the game's data generator; one kind of data per run.
#include <cstdio>
#include <cstring>

#include "tools/datagen/datagen.h"

namespace {

// Prints the accepted command lines to stderr and gives exit status 2, which keeps a bad command
// line apart from the 1 that GenerateFonts returns when it fails.
int Usage()
{
    std::fputs("usage: datagen fonts|sprites|sounds|music <recipe.lua> <output folder>\n"
               "       datagen contact <picture folder> <sheet.png>\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every form takes exactly three arguments, so any other count is rejected before the kind is
    // read.
    if (argc != 4)
        return Usage();
    const char* kind = argv[1];
    if (std::strcmp(kind, "fonts") == 0)
        return DataGen::GenerateFonts(argv[2], argv[3]);
    if (std::strcmp(kind, "sprites") == 0)
        return DataGen::GenerateSprites(argv[2], argv[3]);
    if (std::strcmp(kind, "sounds") == 0)
        return DataGen::GenerateSounds(argv[2], argv[3]);
    if (std::strcmp(kind, "music") == 0)
        return DataGen::GenerateMusic(argv[2], argv[3]);
    if (std::strcmp(kind, "contact") == 0)
        return DataGen::WriteContactSheet(argv[2], argv[3]);
    // An unknown kind gets the same usage text.
    return Usage();
}
