// demodump: prints a demo file's header, markers and event stream, one event per line.
#include "framework/app/demo_file.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demodump <file.dmo>\n");
        return 2;
    }
    Kit::SDemoFile demo;
    std::string error;
    // Any product version is listed: the tool is for looking at files of other builds too.
    if (!Kit::ReadDemoFileParts(argv[1], nullptr, demo, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::fputs(Kit::DescribeDemoFile(demo).c_str(), stdout);
    return 0;
}
