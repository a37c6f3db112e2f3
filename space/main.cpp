// Entry point of the game program: runs the game on the data folder beside the executable.
#include <string>
#include <vector>

#include "platform/folders.h"
#include "space/flow/game_main.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return GameMain::RunGame(Platform::ProgramFolder() + "/data", args);
}
