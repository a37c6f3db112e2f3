// Message boxes through SDL, with the headless policy and the test answerer.
#include "platform/message_box.h"

#include "platform/crash_handler.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Platform {
namespace {

struct SButton {
    int answer;
    const char* label;
};

// The buttons of a set in the order they are shown.
std::vector<SButton> Buttons(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

// The answer of a box closed without a button (window closed, Escape).
int CloseAnswer(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDIGNORE;
    default:
        return IDOK;
    }
}

std::mutex gAnswererLock;
MessageBoxAnswerer gAnswerer;
// Whether an answerer is installed, readable from the crash path without taking the lock.
volatile sig_atomic_t gHasAnswerer = 0;

// One box at a time, whichever thread asks.
std::mutex gShowLock;

// The crash box's own process: the program started again with this argument, the caption and the text shows
// the box and ends before main. A box in the crashed process could wait for good: SDL's box sets the cursor
// and raises the window through SDL's X connection, whose lock a fault inside an X call holds, and the child
// it forks for the box inherits that lock taken.
constexpr char kCrashBoxArgument[] = "--kit-crash-box";

__attribute__((constructor)) void ShowCrashBoxIfAsked(int argc, char** argv, char** /*envp*/)
{
    if (argc != 4 || std::strcmp(argv[1], kCrashBoxArgument) != 0)
        return;
    // Nothing of the crashed process's files (its locks, its log) is held while the box waits.
    close_range(3, ~0u, 0);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    static_cast<void>(SDL_InitSubSystem(SDL_INIT_VIDEO));
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, argv[2], argv[3], nullptr);
    _exit(0);
}

// True when standard output goes to a regular file (the log) rather than to the terminal.
bool StdoutIsLogFile()
{
    struct stat info {};
    return fstat(STDOUT_FILENO, &info) == 0 && S_ISREG(info.st_mode);
}

// The headless form of a box: caption, text and answer on standard error and in the log.
void PrintHeadless(const char* text, const char* caption, const char* answer)
{
    const int fds[2] = {STDERR_FILENO, StdoutIsLogFile() ? STDOUT_FILENO : -1};
    for (int fd : fds) {
        if (fd < 0) {
            continue;
        }
        WriteToFd(fd, "[message box] ");
        WriteToFd(fd, caption);
        WriteToFd(fd, ": ");
        WriteToFd(fd, text);
        if (answer != nullptr) {
            WriteToFd(fd, "\n[answer] ");
            WriteToFd(fd, answer);
        }
        WriteToFd(fd, "\n");
    }
}

Uint32 SdlIconFlags(unsigned flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
    case MB_ICONQUESTION:
        return SDL_MESSAGEBOX_WARNING;
    case MB_ICONINFORMATION:
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        return 0;
    }
}

// Shows the SDL box; false when SDL cannot show one.
bool ShowSdlBox(const std::string& text, const std::string& caption, unsigned flags, SDL_Window* owner,
                int& answer)
{
    const std::vector<SButton> buttons = Buttons(flags);
    const int closeAnswer = CloseAnswer(flags);
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 buttonFlags = 0;
        if (i == 0) {
            buttonFlags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        }
        if (buttons[i].answer == closeAnswer) {
            buttonFlags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        data.push_back({buttonFlags, buttons[i].answer, buttons[i].label});
    }
    SDL_MessageBoxData box{};
    box.flags = SdlIconFlags(flags) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = owner;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        return false;
    }
    answer = pressed < 0 ? closeAnswer : pressed;
    return true;
}

}  // namespace

const char* AnswerName(int answer)
{
    switch (answer) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "Abort";
    case IDRETRY:
        return "Retry";
    case IDIGNORE:
        return "Ignore";
    case IDYES:
        return "Yes";
    case IDNO:
        return "No";
    default:
        return "?";
    }
}

int DefaultAnswer(unsigned flags) { return Buttons(flags).front().answer; }

int HeadlessAnswer(unsigned flags)
{
    const char* wanted = std::getenv("KIT_MESSAGEBOX_ANSWER");
    if (wanted != nullptr) {
        for (const SButton& button : Buttons(flags)) {
            if (strcasecmp(button.label, wanted) == 0) {
                return button.answer;
            }
        }
    }
    return DefaultAnswer(flags);
}

bool IsHeadless()
{
    if (std::getenv("KIT_MESSAGEBOX_ANSWER") != nullptr) {
        return true;
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen")) {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 == nullptr || x11[0] == '\0') && (wayland == nullptr || wayland[0] == '\0');
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags, SDL_Window* owner)
{
    MessageBoxAnswerer answerer;
    {
        std::lock_guard<std::mutex> hold(gAnswererLock);
        answerer = gAnswerer;
    }
    if (answerer) {
        return answerer(MessageBoxRequest{text, caption, flags});
    }
    std::lock_guard<std::mutex> hold(gShowLock);
    int answer = 0;
    if (!IsHeadless() && ShowSdlBox(text, caption, flags, owner, answer)) {
        return answer;
    }
    answer = HeadlessAnswer(flags);
    PrintHeadless(text.c_str(), caption.c_str(), AnswerName(answer));
    return answer;
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    std::lock_guard<std::mutex> hold(gAnswererLock);
    gAnswerer = std::move(answerer);
    gHasAnswerer = gAnswerer ? 1 : 0;
}

ScopedMessageBoxAnswerer::ScopedMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    {
        std::lock_guard<std::mutex> hold(gAnswererLock);
        mPrevious = gAnswerer;
    }
    SetMessageBoxAnswerer(std::move(answerer));
}

ScopedMessageBoxAnswerer::~ScopedMessageBoxAnswerer() { SetMessageBoxAnswerer(std::move(mPrevious)); }

void FatalMessageBox(const std::string& text, const std::string& caption)
{
    const int fds[2] = {STDERR_FILENO, StdoutIsLogFile() ? STDOUT_FILENO : -1};
    for (int fd : fds) {
        if (fd >= 0) {
            WriteToFd(fd, caption.c_str());
            WriteToFd(fd, ": ");
            WriteToFd(fd, text.c_str());
            WriteToFd(fd, "\n");
        }
    }
    MessageBoxAnswerer answerer;
    {
        std::lock_guard<std::mutex> hold(gAnswererLock);
        answerer = gAnswerer;
    }
    const unsigned flags = MB_OK | MB_ICONERROR;
    if (answerer) {
        answerer(MessageBoxRequest{text, caption, flags});
        return;
    }
    if (IsHeadless()) {
        return;
    }
    std::lock_guard<std::mutex> hold(gShowLock);
    int answer = 0;
    static_cast<void>(ShowSdlBox(text, caption, flags, nullptr, answer));
}

void CrashMessageBox(const char* text, const char* caption)
{
    // Standard error always gets the text: the process is about to end and a box may not be seen.
    PrintHeadless(text, caption, nullptr);
    if (gHasAnswerer != 0 || IsHeadless()) {
        return;
    }
    // Started without allocating (the fault may have interrupted the allocator) and waited for until the
    // player closes it. Where it cannot be started, the text on standard error and the report stand alone.
    char self[] = "/proc/self/exe";
    char argument[sizeof kCrashBoxArgument];
    std::memcpy(argument, kCrashBoxArgument, sizeof kCrashBoxArgument);
    char* arguments[] = {self, argument, const_cast<char*>(caption), const_cast<char*>(text), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, self, nullptr, nullptr, arguments, environ) != 0) {
        return;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace Platform
