// Entry point of the game program: runs the game on the data folder beside the executable.
#include <csignal>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/folders.h"
#include "space/flow/game_main.h"

namespace {

// Before any other code of the program runs (101 is the first priority left to programs; the libraries'
// initialisers run at the default one, after it): a file opened while a standard descriptor is closed would
// take its number, and the log's redirection would then replace that file with the log.
__attribute__((constructor(101))) void TakeStandardDescriptorsFirst()
{
    static_cast<void>(Platform::TakeStandardDescriptors());
}

}  // namespace

int main(int argc, char** argv)
{
    // A file-size limit (ulimit -f) must fail a write with EFBIG, which the saves report as a full disk,
    // rather than end the program in the middle of its exit save.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return GameMain::RunGame(Platform::ProgramFolder() + "/data", args);
}
