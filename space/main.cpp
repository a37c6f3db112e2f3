// Entry point of the game program: runs the game on the data folder beside the executable.
#include <csignal>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "space/flow/game_main.h"

int main(int argc, char** argv)
{
    // A file-size limit (ulimit -f) must fail a write with EFBIG, which the saves report as a full disk,
    // rather than end the program in the middle of its exit save.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return GameMain::RunGame(Platform::ProgramFolder() + "/data", args);
}
