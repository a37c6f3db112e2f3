// Entry point of the game program.
#include <cstdio>

int main()
{
    std::printf("Zorvandel 1.0\n");
    return 0;
}
