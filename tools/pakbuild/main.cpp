// pakbuild: packs a data folder into a pak archive (version 2), stored or LZMA-compressed per file.
#include <cstdio>
#include <cstring>
#include <string>

#include "kezpak/pak_writer.h"

namespace {

int Usage()
{
    std::fputs("usage: pakbuild [--store | --lzma] <data folder> <archive>\n"
               "  Packs every file and folder under the data folder (names beginning with \".\" left out)\n"
               "  with lower-case \"/\"-paths. By default a file is LZMA-compressed when that makes it\n"
               "  smaller, and PNG, Ogg and JPEG data (compressed already) are stored; --store stores\n"
               "  every file, --lzma compresses every file.\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Auto lets BuildPak choose store or LZMA for each file.
    KezPak::EPakCompression compression = KezPak::EPC_Auto;
    int arg = 1;
    // Options must come before the two paths, because the loop stops at the first argument that
    // does not start with "--". An unknown "--" option prints the usage.
    for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] == '-'; ++arg) {
        if (std::strcmp(argv[arg], "--store") == 0)
            compression = KezPak::EPC_Store;
        else if (std::strcmp(argv[arg], "--lzma") == 0)
            compression = KezPak::EPC_Lzma;
        else
            return Usage();
    }
    // Exactly the folder and the archive must remain after the options.
    if (argc - arg != 2)
        return Usage();
    std::string error;
    // On failure BuildPak leaves its reason in error, which is printed before exit status 1.
    if (!KezPak::BuildPak(argv[arg], argv[arg + 1], compression, error)) {
        std::fprintf(stderr, "pakbuild: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
