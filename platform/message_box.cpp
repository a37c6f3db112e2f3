// Message boxes through SDL, each shown by a process of its own, with the headless policy and the test answerer.
#include "platform/message_box.h"

#include "platform/child_process.h"
#include "platform/crash_handler.h"
#include "platform/end_session.h"
#include "platform/unique_fd.h"
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <mutex>
#include <pthread.h>
#include <spawn.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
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

// True when standard output goes to a regular file (the log) other than standard error's.
bool StdoutIsLogFile()
{
    struct stat out {};
    struct stat err {};
    if (fstat(STDOUT_FILENO, &out) != 0 || !S_ISREG(out.st_mode)) {
        return false;
    }
    // A log without a file of its own writes to standard error: a line there once is enough.
    return fstat(STDERR_FILENO, &err) != 0 || err.st_dev != out.st_dev || err.st_ino != out.st_ino;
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

// Characters a box shows on one line: some 600 pixels in the X11 box's font, within the smallest screen.
constexpr size_t kBoxColumns = 80;

// Shows the SDL box; false when SDL cannot show one.
bool ShowSdlBox(const char* text, const char* caption, unsigned flags, int& answer)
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
    box.title = caption;
    const std::string wrapped = WrapForBox(text, kBoxColumns);
    box.message = wrapped.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        return false;
    }
    answer = pressed < 0 ? closeAnswer : pressed;
    return true;
}

// The characters of a piece of UTF-8 text: its bytes less the continuation bytes.
size_t Columns(std::string_view text)
{
    size_t columns = 0;
    for (const char c : text) {
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return columns;
}

// The bytes of the first `columns` characters of a text (all of it when it has fewer).
size_t BytesOfColumns(std::string_view text, size_t columns)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == columns) {
            return i;
        }
    }
    return text.size();
}

// A box is shown by a process of its own: the program started again as
// "<program> --kit-box <pid> <answer fd> <flags> <caption> <text>" shows it and ends before main, writing the
// answer into the pipe it got. So the thread that waits for it can end it: a session's end or a lost display closes
// the box (the waiting thread kills it), and the box dies with that thread, also when the program is killed
// (SIGKILL). SDL's X11 box shows from a child process of its own, so the box's process leads a process group of its
// own, which goes whole, and goes whole whenever the box's process ends (killed, faulted or answered). In a crashed
// process an SDL box could wait for good besides: it sets the cursor and raises the window through SDL's X
// connection, whose lock a fault inside an X call holds, and the child it forks for the box inherits that lock
// taken. The answer travels in a pipe, not in the exit status: a program started with SIGCHLD ignored has its
// children reaped by the kernel, their status lost (platform/child_process.h).
constexpr char kBoxArgument[] = "--kit-box";
// The byte a box's process writes when SDL could not start on the display; an answered box writes its answer (an
// ID, 1 to 7). A process that writes nothing (the display lost under the box, the process killed) closed the box
// without an answer.
constexpr char kNotShownByte = 0;
// The descriptor the box's process keeps its end of the answer's pipe at.
constexpr int kBoxAnswerFd = 3;
// How long the waiting thread sleeps between its looks at the box and the session, in nanoseconds (20 ms).
constexpr long kBoxPollNs = 20'000'000;
// The stack the box's process shows it on: the stack limit may be tiny (the start that tells of a too small
// limit shows its box then), and the X library's locale and fonts go deep.
constexpr size_t kBoxStackBytes = 1024 * 1024;

// How a box shown by its process ended where no button answered.
enum EBoxEnd {
    EBE_NotShown = 0,  // no box could be shown (no process, no display)
    EBE_Closed = -1,   // closed from outside: the session ended, the display went away or the program crashed
};

struct SBoxRequest {
    const char* text;
    const char* caption;
    unsigned flags;
    int answer;  // the answer pressed, 0 where SDL showed no box, -1 where SDL could not start
};

void* ShowRequestedBox(void* data)
{
    auto* request = static_cast<SBoxRequest*>(data);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    int answer = 0;
    request->answer = ShowSdlBox(request->text, request->caption, request->flags, answer) ? answer : 0;
    return nullptr;
}

// Ends the box's process group (its own, which SDL's box process shares), and the box's process in any case.
void EndBoxGroup(int)
{
    kill(-getpid(), SIGKILL);
    _exit(0);
}

// The box's process, which SDL's box process must not outlive.
pid_t gBoxProcess = 0;

// In the process SDL forks to show the box from: it dies with the box's process whatever ends that (SIGKILL too),
// where the waiting thread is gone as well and cannot end the group.
void DieWithTheBoxProcess()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != gBoxProcess)
        _exit(0);
}

// Runs before the program's own static objects are made: the box's process needs none of them.
__attribute__((constructor(101))) void ShowBoxIfAsked(int argc, char** argv, char** /*envp*/)
{
    if (argc != 7 || std::strcmp(argv[1], kBoxArgument) != 0) {
        return;
    }
    // Started so, the process leads a group already; started by hand it leads one from here on.
    setpgid(0, 0);
    struct sigaction end {};
    end.sa_handler = EndBoxGroup;
    sigemptyset(&end.sa_mask);
    sigaction(SIGTERM, &end, nullptr);
    // When the thread that waits for the box ends, the box goes too; a parent gone before this line shows below.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != static_cast<pid_t>(std::strtol(argv[2], nullptr, 10))) {
        _exit(0);
    }
    // SDL waits for the process it shows the box from and reads its answer from it: with SIGCHLD ignored, as the
    // program may have been started and its children inherit, the kernel would reap it and SDL lose the answer.
    struct sigaction reaped {};
    reaped.sa_handler = SIG_DFL;
    sigemptyset(&reaped.sa_mask);
    sigaction(SIGCHLD, &reaped, nullptr);
    gBoxProcess = getpid();
    pthread_atfork(nullptr, nullptr, DieWithTheBoxProcess);
    // Nothing of the program's files (its locks, its log) is held while the box waits; only the answer's pipe.
    const int answerFd = static_cast<int>(std::strtol(argv[3], nullptr, 10));
    if (answerFd != kBoxAnswerFd && dup2(answerFd, kBoxAnswerFd) != kBoxAnswerFd) {
        _exit(0);
    }
    close_range(kBoxAnswerFd + 1, ~0u, 0);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SBoxRequest request{argv[6], argv[5], static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)), -1};
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) == 0 && pthread_attr_setstacksize(&attributes, kBoxStackBytes) == 0 &&
        pthread_create(&thread, &attributes, ShowRequestedBox, &request) == 0) {
        pthread_join(thread, nullptr);
    }
    if (request.answer != 0) {
        const char byte = request.answer > 0 ? static_cast<char>(request.answer) : kNotShownByte;
        while (write(kBoxAnswerFd, &byte, 1) < 0 && errno == EINTR) {
        }
    }
    _exit(0);
}

// Starts the box's process with the write end of the answer's pipe; -1 when it cannot be started. Allocates
// nothing: the crash path runs it.
pid_t StartBoxProcess(const char* text, const char* caption, unsigned flags, int answerFd)
{
    char self[] = "/proc/self/exe";
    char argument[sizeof kBoxArgument];
    std::memcpy(argument, kBoxArgument, sizeof kBoxArgument);
    char parent[24];
    FixedText(parent, sizeof parent).AddInt(getpid());
    char fdText[24];
    FixedText(fdText, sizeof fdText).AddInt(answerFd);
    char flagText[24];
    FixedText(flagText, sizeof flagText).AddInt(flags);
    char* arguments[] = {
        self, argument, parent, fdText, flagText, const_cast<char*>(caption), const_cast<char*>(text), nullptr};
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        return -1;
    }
    // A process group of its own, and no signal blocked (the crash path blocks the fault's).
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    pid_t child = -1;
    const int started = posix_spawn(&child, self, nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    return started == 0 ? child : -1;
}

// Whether a box must close now: the session is ending, the display went away, or (`closeOnCrash`) a crash is
// being reported, which ends the run.
bool BoxMustClose(bool closeOnCrash)
{
    return SessionEndAsked() || EndSessionRequested() || DisplayLost() || (closeOnCrash && CrashBeingReported());
}

// Ends what is left of the box's process group and reaps the box's process. The group's id stays taken while the
// ended process waits to be reaped, and while any process of the group lives.
void EndBoxProcess(pid_t child)
{
    kill(-child, SIGKILL);
    int status = 0;
    static_cast<void>(ReapChild(child, status));
}

// What the box's process wrote into the answer's pipe: an answer, or an EBoxEnd.
int AnswerOfBox(int readFd)
{
    char byte = 0;
    ssize_t got = 0;
    while ((got = read(readFd, &byte, 1)) < 0 && errno == EINTR) {
    }
    if (got != 1) {
        return EBE_Closed;
    }
    return byte == kNotShownByte ? static_cast<int>(EBE_NotShown) : static_cast<int>(static_cast<unsigned char>(byte));
}

// Shows a box from its own process and waits for it: the answer, or an EBoxEnd. Async-signal-safe.
int ShowBoxInProcess(const char* text, const char* caption, unsigned flags, bool closeOnCrash)
{
    if (BoxMustClose(closeOnCrash)) {
        return EBE_Closed;
    }
    // The write end goes to the box's process across its start (it is no close-on-exec descriptor until this one
    // has closed it); the read end stays here, and is read once the box's process has ended.
    int ends[2];
    if (pipe2(ends, 0) != 0) {
        return EBE_NotShown;
    }
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    fcntl(readEnd.Get(), F_SETFD, FD_CLOEXEC);
    fcntl(readEnd.Get(), F_SETFL, O_NONBLOCK);
    const pid_t child = StartBoxProcess(text, caption, flags, writeEnd.Get());
    writeEnd.Reset();
    if (child < 0) {
        return EBE_NotShown;
    }
    for (;;) {
        if (LookAtChild(child) != ECS_Running) {
            // However it ended, nothing of its group stays: SDL's box process would stay on the screen, an orphan
            // whose buttons answer nobody.
            EndBoxProcess(child);
            return AnswerOfBox(readEnd.Get());
        }
        if (BoxMustClose(closeOnCrash)) {
            EndBoxProcess(child);
            return EBE_Closed;
        }
        const timespec rest{0, kBoxPollNs};
        nanosleep(&rest, nullptr);
    }
}

// A box of the running program (not the crash's): the answer of the box on the screen, or, where none can be
// shown or it was closed from outside, the headless answer or the close answer, printed with the text.
SBoxOutcome ShowProgramBox(const std::string& text, const std::string& caption, unsigned flags)
{
    std::lock_guard<std::mutex> hold(gShowLock);
    const int shown = IsHeadless() ? EBE_NotShown : ShowBoxInProcess(text.c_str(), caption.c_str(), flags, true);
    if (shown > 0) {
        return {shown, false};
    }
    const bool closed = shown == EBE_Closed;
    const int answer = closed ? CloseAnswer(flags) : HeadlessAnswer(flags);
    PrintHeadless(text.c_str(), caption.c_str(), AnswerName(answer));
    return {answer, closed};
}

}  // namespace

std::string WrapForBox(std::string_view text, size_t columns)
{
    columns = std::max<size_t>(columns, 1);
    std::string wrapped;
    wrapped.reserve(text.size() + text.size() / columns + 1);
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        std::string_view rest = text.substr(lineStart, lineEnd - lineStart);
        size_t used = 0;  // characters on the output line so far
        while (!rest.empty()) {
            const size_t wordEnd = std::min(rest.find(' '), rest.size());
            std::string_view word = rest.substr(0, wordEnd);
            rest.remove_prefix(std::min(wordEnd + 1, rest.size()));
            size_t wordColumns = Columns(word);
            if (used > 0 && used + 1 + wordColumns > columns) {
                wrapped += '\n';
                used = 0;
            } else if (used > 0) {
                wrapped += ' ';
                ++used;
            }
            // A word longer than a line starts one of its own (above) and goes on over the next ones.
            while (wordColumns > columns) {
                const size_t room = BytesOfColumns(word, columns);
                const size_t slash = word.substr(0, room).rfind('/');
                const size_t piece = slash != std::string_view::npos && slash > 0 ? slash + 1 : room;
                wrapped.append(word.substr(0, piece));
                wrapped += '\n';
                word.remove_prefix(piece);
                wordColumns = Columns(word);
            }
            wrapped.append(word);
            used += wordColumns;
        }
        if (lineEnd == text.size()) {
            break;
        }
        wrapped += '\n';
        lineStart = lineEnd + 1;
    }
    return wrapped;
}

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

SBoxOutcome AskMessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    MessageBoxAnswerer answerer;
    {
        std::lock_guard<std::mutex> hold(gAnswererLock);
        answerer = gAnswerer;
    }
    if (answerer) {
        const int answer = answerer(MessageBoxRequest{text, caption, flags});
        if (answer == kClosedFromOutside) {
            return {CloseAnswer(flags), true};
        }
        return {answer, false};
    }
    return ShowProgramBox(text, caption, flags);
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    return AskMessageBox(text, caption, flags).mAnswer;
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
    static_cast<void>(ShowBoxInProcess(text.c_str(), caption.c_str(), flags, true));
}

void CrashMessageBox(const char* text, const char* caption)
{
    // Standard error always gets the text: the process is about to end and a box may not be seen.
    PrintHeadless(text, caption, nullptr);
    if (gHasAnswerer != 0 || IsHeadless()) {
        return;
    }
    // Started without allocating (the fault may have interrupted the allocator) and waited for until the
    // player closes it or the session ends. Where it cannot be started, the text on standard error and the report
    // stand alone.
    static_cast<void>(ShowBoxInProcess(text, caption, MB_OK | MB_ICONERROR, false));
}

}  // namespace Platform
