// Message boxes: the test answerer, the headless policy and its output.
#include "platform/message_box.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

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

}  // namespace
