// Message boxes (MessageBox's role): SDL message boxes with the Win32 button sets and answers, each shown by a
// process of its own (the program started again) that the waiting thread ends when the session ends (SIGTERM,
// SIGINT, SIGHUP), the display goes away or the program crashes, and that dies with that thread. Headless (no
// display, or KIT_MESSAGEBOX_ANSWER set) the answer comes from a policy and the text goes to standard error
// and the log; tests install their own answerer.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// Button sets (the low four bits of the flags), numbered as the Win32 flags so flags pass through unchanged.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned flags = MB_OK;
};

// Answers a message box instead of the user; returns one of the ID answers, or kClosedFromOutside.
using MessageBoxAnswerer = std::function<int(const MessageBoxRequest&)>;
// What an answerer returns for a box that the session's end, a lost display or a crash closed before anyone
// answered: the box gives its close answer, and AskMessageBox says it was closed from outside.
constexpr int kClosedFromOutside = -1;

// Shows a modal message box and returns the button pressed. A box the user closes without a button gives
// the set's cancel answer (IDCANCEL, or IDNO for Yes/No, or IDOK for OK), and so does one closed from outside
// (the session's end, a lost display, a crash), whose text then goes to standard error and the log; while the
// session ends no box is shown. Thread-safe; the caller blocks.
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

// How a box ended: its answer, and whether nobody gave it: the session's end, a lost display or a crash took
// the box away (or kept it from showing) and its close answer stands in. A caller that keeps an answer as the
// player's choice (a stored setting) keeps none of such a box. The headless policy's answer and an answerer's
// count as given.
struct SBoxOutcome {
    int mAnswer = IDOK;
    bool mClosedFromOutside = false;
};
// MessageBox, telling how the box ended.
SBoxOutcome AskMessageBox(const std::string& text, const std::string& caption, unsigned flags);

// The answers of a button set, in button order; the first is the default.
int DefaultAnswer(unsigned flags);
// The answer a headless run gives: KIT_MESSAGEBOX_ANSWER ("ok", "cancel", "abort", "retry", "ignore", "yes",
// "no") when the button set has that button, else the set's default.
int HeadlessAnswer(unsigned flags);
// True when no box can be shown: KIT_MESSAGEBOX_ANSWER is set, SDL's video driver is "dummy" or
// "offscreen", or neither DISPLAY nor WAYLAND_DISPLAY is set.
bool IsHeadless();
// The name of an answer ("OK", "Cancel", ...), for logs.
const char* AnswerName(int answer);

// The text as a box on the screen shows it: each line broken at spaces into lines of at most `columns`
// characters (UTF-8 sequences counted as one), a longer word (a path) after its last '/' within them, or at
// `columns` where it has none. SDL's boxes break lines only where the text does, so one long line made the box
// wider than the screen, its text cut off at both sides.
std::string WrapForBox(std::string_view text, size_t columns);

// Installs an answerer for every following box (null puts the normal behaviour back).
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

// Installs an answerer for its lifetime and puts the previous one back.
class ScopedMessageBoxAnswerer {
public:
    explicit ScopedMessageBoxAnswerer(MessageBoxAnswerer answerer);
    ~ScopedMessageBoxAnswerer();
    ScopedMessageBoxAnswerer(const ScopedMessageBoxAnswerer&) = delete;
    ScopedMessageBoxAnswerer& operator=(const ScopedMessageBoxAnswerer&) = delete;

private:
    MessageBoxAnswerer mPrevious;
};

// The box of a failure that ends the program: the caption and text always go to standard error (and to
// standard output when that is the log file), so a player who started the program from a terminal reads
// them; then the box with an OK button shows, through the installed answerer or SDL, unless headless.
void FatalMessageBox(const std::string& text, const std::string& caption);

// The crash path's box: usable from a signal handler. Headless (or with an answerer installed) it only
// writes caption and text to standard error and to standard output when that is a file; otherwise it writes
// them there too and shows the box with an OK button, and returns when the box is closed, by the player or by
// the session's end or a lost display.
void CrashMessageBox(const char* text, const char* caption);

}  // namespace Platform
