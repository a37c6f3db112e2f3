// Message boxes: the test answerer, the headless policy and its output, and a box on a real screen that goes
// with its program, telling a box closed from outside from one answered.
#include "platform/message_box.h"

#include "platform/window.h"
#include "support/test_support.h"
#include "support/xvfb_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(MessageBox, AnswererSeesTheRequest)
{
    Platform::MessageBoxRequest seen;
    Platform::ScopedMessageBoxAnswerer answerer([&seen](const Platform::MessageBoxRequest& request) {
        seen = request;
        return Platform::IDNO;
    });
    EXPECT_EQ(Platform::MessageBox("Really?", "Question", Platform::MB_YESNO | Platform::MB_ICONQUESTION),
              Platform::IDNO);
    EXPECT_EQ(seen.text, "Really?");
    EXPECT_EQ(seen.caption, "Question");
    EXPECT_EQ(seen.flags, Platform::MB_YESNO | Platform::MB_ICONQUESTION);
}

// An answerer stands for a box that the session's end, a lost display or a crash closed: the set's close answer,
// which AskMessageBox tells apart from the same answer given.
TEST(MessageBox, AnAnswererStandsForABoxClosedFromOutside)
{
    struct Case {
        unsigned flags;
        int answer;
    };
    const Case cases[] = {
        {Platform::MB_OK, Platform::IDOK},
        {Platform::MB_YESNO | Platform::MB_ICONQUESTION, Platform::IDNO},
        {Platform::MB_OKCANCEL, Platform::IDCANCEL},
        {Platform::MB_ABORTRETRYIGNORE, Platform::IDIGNORE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        {
            Platform::ScopedMessageBoxAnswerer closed([](const Platform::MessageBoxRequest&) {
                return Platform::kClosedFromOutside;
            });
            EXPECT_EQ(Platform::MessageBox("Keep it?", "Question", c.flags), c.answer);
            const Platform::SBoxOutcome outcome = Platform::AskMessageBox("Keep it?", "Question", c.flags);
            EXPECT_EQ(outcome.mAnswer, c.answer);
            EXPECT_TRUE(outcome.mClosedFromOutside);
        }
        Platform::ScopedMessageBoxAnswerer given([&c](const Platform::MessageBoxRequest&) { return c.answer; });
        const Platform::SBoxOutcome outcome = Platform::AskMessageBox("Keep it?", "Question", c.flags);
        EXPECT_EQ(outcome.mAnswer, c.answer);
        EXPECT_FALSE(outcome.mClosedFromOutside);
    }
}

TEST(MessageBox, HeadlessAnswerFollowsTheSetting)
{
    struct Case {
        const char* setting;
        unsigned flags;
        int answer;
    };
    const Case cases[] = {
        {nullptr, Platform::MB_OK, Platform::IDOK},
        {nullptr, Platform::MB_YESNO, Platform::IDYES},
        {nullptr, Platform::MB_ABORTRETRYIGNORE, Platform::IDABORT},
        {"ignore", Platform::MB_ABORTRETRYIGNORE | Platform::MB_ICONERROR, Platform::IDIGNORE},
        {"No", Platform::MB_YESNO, Platform::IDNO},
        {"no", Platform::MB_OK, Platform::IDOK},  // not in the set: the default
        {"cancel", Platform::MB_OKCANCEL, Platform::IDCANCEL},
        {"retry", Platform::MB_RETRYCANCEL, Platform::IDRETRY},
    };
    for (const Case& c : cases) {
        KitTest::ScopedEnv env("KIT_MESSAGEBOX_ANSWER", c.setting);
        EXPECT_EQ(Platform::HeadlessAnswer(c.flags), c.answer) << (c.setting ? c.setting : "(unset)");
    }
}

TEST(MessageBox, HeadlessBoxPrintsTextAndAnswer)
{
    KitTest::ScopedEnv env("KIT_MESSAGEBOX_ANSWER", "retry");
    EXPECT_TRUE(Platform::IsHeadless());
    testing::internal::CaptureStderr();
    const int answer = Platform::MessageBox("Something broke\n...WinMain", "Fatal error",
                                            Platform::MB_ABORTRETRYIGNORE);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, Platform::IDRETRY);
    EXPECT_EQ(printed, "[message box] Fatal error: Something broke\n...WinMain\n[answer] Retry\n");
}

TEST(MessageBox, NoDisplayIsHeadless)
{
    KitTest::ScopedEnv answer("KIT_MESSAGEBOX_ANSWER", nullptr);
    {
        KitTest::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
        KitTest::ScopedEnv display("DISPLAY", ":0");
        EXPECT_TRUE(Platform::IsHeadless());
    }
    KitTest::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    KitTest::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    {
        KitTest::ScopedEnv display("DISPLAY", nullptr);
        EXPECT_TRUE(Platform::IsHeadless());
    }
    KitTest::ScopedEnv display("DISPLAY", ":0");
    EXPECT_FALSE(Platform::IsHeadless());
}

// The text a box shows breaks into lines of a width: at spaces, a path after a '/', a word without either where
// the width ends; UTF-8 characters count as one and are never split; the text's own line breaks stay.
TEST(MessageBox, ALongTextIsBrokenIntoLinesOfTheBoxsWidth)
{
    struct SCase {
        const char* Name;
        const char* Text;
        size_t Columns;
        const char* Wrapped;
    };
    const SCase cases[] = {
        {"short", "Go on?", 10, "Go on?"},
        {"at spaces", "one two three four", 9, "one two\nthree\nfour"},
        {"exactly the width", "one two", 7, "one two"},
        {"own breaks kept", "one\n\ntwo three", 5, "one\n\ntwo\nthree"},
        {"a path after a slash", "in /tmp/hand/data/saves now", 10, "in\n/tmp/hand/\ndata/saves\nnow"},
        {"a word without a slash", "abcdefghij", 4, "abcd\nefgh\nij"},
        {"characters, not bytes", "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9", 3, "\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9"},
        {"a long word split whole characters", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9\n\xC3\xA9"},
        {"empty", "", 5, ""},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Platform::WrapForBox(c.Text, c.Columns), c.Wrapped) << c.Name;
    }
}

// A box on the screen, shown for a program (a child process here) that then hears the player, the session's end
// or its own end, or whose box's process ends: the pressed button's answer comes back, also to a program started
// with SIGCHLD ignored (the kernel reaps its children, their exit status lost: that No came back as Yes) or with
// every signal it can block blocked; SIGTERM and SIGHUP close the box, and the set's close answer comes back at
// once; SIGKILL takes the box along; the box's process killed or faulted gives the close answer, and SDL's box
// process goes with it (it stayed on the screen, its buttons answering nobody). Neither the box nor any process of
// it outlives the program or the box's process. Runs itself again under Xvfb, with and without a window manager.
TEST(MessageBox, ABoxOnTheScreenGoesWithItsProgram)
{
    if (!std::getenv("KIT_XVFB_FBDIR")) {
        KitTest::RunSelfWithAndWithoutWindowManager("MessageBox.ABoxOnTheScreenGoesWithItsProgram");
        return;
    }
    KitTest::AdoptOrphans();
    KitTest::TempDir dir;
    const std::string title = "A box of the test";
    // A text as long as the one of a second copy refused: one line with the path of a demo.
    const std::string longText = "Another copy of the program runs on these folders, so this one cannot play the demo "
                                  "/tmp/some/where/data/KezGames/Zorvandel/v4701-1/kitapp.dmo. Close it, then start this "
                                  "one again. Go on?";
    // The program's exit status: the answer, and kClosed more for a box closed from outside.
    constexpr int kClosed = 100;
    // What the program was started with.
    enum EInherited { EI_Defaults, EI_ChildSignalIgnored, EI_SignalsBlocked };
    // What happens while the box waits.
    enum EEvent { EE_PressReturn, EE_PressEscape, EE_SignalProgram, EE_SignalBoxProcess };
    struct SCase {
        const char* Name;
        EInherited Inherited;
        EEvent Event;
        int Signal;  // sent to the program or to the box's process
        int Status;  // the program's exit status, or the signal that ended it
    };
    const SCase cases[] = {
        {"the player's answer", EI_Defaults, EE_PressReturn, 0, Platform::IDYES},
        {"the player's No, SIGCHLD ignored", EI_ChildSignalIgnored, EE_PressEscape, 0, Platform::IDNO},
        {"the player's Yes, SIGCHLD ignored", EI_ChildSignalIgnored, EE_PressReturn, 0, Platform::IDYES},
        {"the player's No, signals blocked", EI_SignalsBlocked, EE_PressEscape, 0, Platform::IDNO},
        {"SIGTERM", EI_Defaults, EE_SignalProgram, SIGTERM, kClosed + Platform::IDNO},
        {"SIGHUP", EI_Defaults, EE_SignalProgram, SIGHUP, kClosed + Platform::IDNO},
        {"SIGKILL", EI_Defaults, EE_SignalProgram, SIGKILL, SIGKILL},
        {"the box's process killed", EI_Defaults, EE_SignalBoxProcess, SIGKILL, kClosed + Platform::IDNO},
        {"a fault in the box's process", EI_Defaults, EE_SignalBoxProcess, SIGSEGV, kClosed + Platform::IDNO},
        {"the box's process killed, SIGCHLD ignored", EI_ChildSignalIgnored, EE_SignalBoxProcess, SIGKILL,
         kClosed + Platform::IDNO},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path errors = dir.Path() / "errors.txt";
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            unsetenv("KIT_MESSAGEBOX_ANSWER");
            const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (errorFile < 0 || dup2(errorFile, STDERR_FILENO) < 0)
                _exit(100);
            if (c.Inherited == EI_ChildSignalIgnored)
                signal(SIGCHLD, SIG_IGN);
            if (c.Inherited == EI_SignalsBlocked) {
                sigset_t all;
                sigfillset(&all);
                sigprocmask(SIG_BLOCK, &all, nullptr);
            }
            Platform::InstallEndSessionSignals();
            const Platform::SBoxOutcome outcome =
                Platform::AskMessageBox(longText, title, Platform::MB_YESNO | Platform::MB_ICONQUESTION);
            _exit(outcome.mAnswer + (outcome.mClosedFromOutside ? kClosed : 0));
        }
        std::vector<std::string> boxes;
        KitTest::WaitUntil([&] { return !(boxes = KitTest::ServerWindowsTitled(title)).empty(); });
        ASSERT_EQ(boxes.size(), 1u) << "no box on the screen";
        // A long line of text is broken, so the box is narrower than the screen (1024 pixels): it was some 1,600.
        const int width = KitTest::ValueAfter(KitTest::CommandOutput("xwininfo -id " + boxes[0]), "Width:");
        EXPECT_GT(width, 0);
        EXPECT_LT(width, 1024);
        switch (c.Event) {
        case EE_PressReturn:
        case EE_PressEscape:
            EXPECT_TRUE(KitTest::PressKeyIn(boxes[0], c.Event == EE_PressReturn ? "Return" : "Escape"));
            break;
        case EE_SignalProgram:
            kill(program, c.Signal);
            break;
        case EE_SignalBoxProcess: {
            const int box = KitTest::BoxProcessOf(program);
            EXPECT_NE(box, 0) << "no process of the box";
            if (box != 0)
                kill(box, c.Signal);
            break;
        }
        }
        // The box's end is looked for every 50 ms; a program that has not ended in a minute waits for good.
        int status = 0;
        pid_t ended = 0;
        KitTest::WaitUntil([&] { return (ended = waitpid(program, &status, WNOHANG)) != 0; });
        const std::string printed = KitTest::ReadFile(errors);
        if (ended == 0) {
            kill(program, SIGKILL);
            waitpid(program, &status, 0);
            ADD_FAILURE() << "the program waits for its box";
        } else if (c.Signal == SIGKILL && c.Event == EE_SignalProgram) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.Status) << status << "\n" << printed;
        }
        // A box the player answered is told nowhere else; one closed from outside prints its text.
        if (c.Event == EE_PressReturn || c.Event == EE_PressEscape)
            EXPECT_EQ(printed, "");
        // What the program's end takes along goes within a moment (longer on a busy machine).
        KitTest::WaitUntil(
            [&] { return KitTest::ServerWindowsTitled(title).empty() && KitTest::ChildProcesses().empty(); });
        EXPECT_TRUE(KitTest::ServerWindowsTitled(title).empty()) << "the box outlived its program";
        for (const int left : KitTest::ChildProcesses()) {
            ADD_FAILURE() << "a process of the box outlived its program: " << left;
            kill(left, SIGKILL);
        }
    }
}

}  // namespace
