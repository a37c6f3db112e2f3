// pakcat: lists the files of a pak archive with their sizes and how each is kept (stored or LZMA), or writes
// one file to standard output as the game reads it (through IO::OpenFile).
#include <cstdio>
#include <string>
#include <vector>

#include "kezpak/pak.h"
#include "space/foundation/file_io.h"
#include "space/foundation/base/stream.h"

namespace {

constexpr int kMaxEntries = 1000000;

int Usage()
{
    std::fputs("usage: pakcat <archive>          lists every file: size in bytes, method (stored or lzma),\n"
               "                                 then path\n"
               "       pakcat <archive> <path>   writes the file to standard output\n",
               stderr);
    return 2;
}

// Lists a folder and everything below it; false once the entry limit is passed.
bool List(const std::string& folder, int& count)
{
    std::vector<IO::SFileInfo> entries;
    KezPak::ListDirectory(folder.c_str(), nullptr, entries);
    for (const IO::SFileInfo& e : entries) {
        if (++count > kMaxEntries)
            return false;
        const std::string path = folder.empty() ? e.Name : folder + "/" + e.Name;
        if (e.IsDirectory) {
            if (!List(path, count))
                return false;
            continue;
        }
        Stream::StreamPtr s(KezPak::OpenStream(path.c_str()));
        const char* method = KezPak::GetEntryMethod(path.c_str()) == KezPak::EPM_Lzma ? "lzma" : "stored";
        if (s)
            std::printf("%10u %-6s %s\n", s->Size(), method, path.c_str());
        else
            std::printf("%10s %-6s %s\n", "?", method, path.c_str());
    }
    return true;
}

int Print(const char* path)
{
    Stream::StreamPtr s(IO::OpenFile(path));
    if (!s) {
        std::fprintf(stderr, "pakcat: '%s' not found\n", path);
        return 1;
    }
    char buffer[65536];
    while (uint32_t n = s->Read(buffer, sizeof(buffer))) {
        if (std::fwrite(buffer, 1, n, stdout) != n)
            return 1;
    }
    if (!s->Eof()) {
        std::fprintf(stderr, "pakcat: cannot read all of '%s'\n", path);
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
        return Usage();
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::fprintf(stderr, "pakcat: cannot open '%s'\n", argv[1]);
        return 1;
    }
    // Refusals are logged on standard output, as in the game.
    KezPak::gPak = KezPak::OpenPak(file);
    if (!KezPak::gPak)
        return 1;
    int result = 0;
    if (argc == 2) {
        int count = 0;
        if (!List("", count)) {
            std::fputs("pakcat: too many entries\n", stderr);
            result = 1;
        }
    } else {
        result = Print(argv[2]);
    }
    KezPak::ClosePak();
    return result;
}
