// The game's entry function: everything the framework does not know about is prepared around one run of
// the application, and torn down again in a fixed order.
#pragma once

#include <string>
#include <vector>

class CGameApp;
namespace Kit {
class Graphics;
}

// How the game sees a threaded level load under way at one of its updates (IGameRunObserver::LoadPolled).
enum ELoadPoll {
    ELP_AsLoaderSays,  // ended when the loader has ended
    ELP_NotYet,        // still loading, whatever the loader says
    ELP_Ended,         // ended: the update waits for the loader to end
};

// What a test watches of a run (the game test harness installs one); the program runs without.
class IGameRunObserver {
public:
    virtual ~IGameRunObserver() = default;
    // The run's error-report handler is in place; an observer may put its own over it.
    virtual void ErrorHandlerInstalled() {}
    // The application exists and its Init is next.
    virtual void AppMade(CGameApp&) {}
    // After every framework update of 10 ms.
    virtual void Updated(CGameApp&) {}
    // After every drawn frame.
    virtual void Drawn(CGameApp&) {}
    // After every game tick (inside a draw).
    virtual void Ticked(CGameApp&) {}
    // On the loader thread, as a level load begins and when it has ended (live, failed or given up).
    virtual void LoadBegins() {}
    virtual void LoadEnds() {}
    // On the main thread, at each update while a threaded level load is under way (poll counts them from 1 since
    // it started): whether the game sees it ended. A run on a virtual clock answers by the count, so that the
    // update at which the level goes live does not follow the speed of the machine. A demo's playback takes the
    // recorded answer all the same.
    virtual ELoadPoll LoadPolled(int /*poll*/) { return ELP_AsLoaderSays; }
    // The run is over and the application is about to be deleted.
    virtual void Ending(CGameApp&) {}
};
void SetGameRunObserver(IGameRunObserver* observer);
IGameRunObserver* GetGameRunObserver();

namespace GameMain {

// Runs the game on the data folder with the command-line arguments (program name excluded); returns the
// process's exit code. The data folder becomes the current folder and stays so.
int RunGame(const std::string& dataFolder, const std::vector<std::string>& args);

}  // namespace GameMain
