// The credits screen (its pages, their cycle and fades, files that cannot be loaded, mouse look while it is up,
// and the way back to the main menu) and the question-mark window (its entry, growing, closing, frames, place and
// texts that cannot be loaded).
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/imagelib/image_lib.h"
#include "platform/message_box.h"
#include "space/flow/mouse_look.h"
#include "space/foundation/lua_config.h"
#include "space/ui/credits_dialog.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/question_mark_dialog.h"
#include "space/world/animation_detail.h"
#include "support/game/run_state_resets.h"
#include "tests/game/front_end_fixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using FrontEndTest::FrontEndFixture;

// The Lua globals the dialogs read are dropped, so each test reads its own files.
void ForgetLuaTable(const char* name)
{
    if (!LuaConfig::gState)
        LuaConfig::Init();
    lua_pushnil(LuaConfig::gState);
    lua_setglobal(LuaConfig::gState, name);
}

class CreditsTest : public FrontEndFixture {
protected:
    CreditsTest()
    {
        ForgetLuaTable("Credits");
        mFolder.Write("credits.xml", GameTest::RepositoryData("credits.xml"));
    }
    ~CreditsTest() override
    {
        mApp.KillDialog(EDI_Credits);
        Update();
        ForgetLuaTable("Credits");
    }
    CCredits* Open()
    {
        auto* credits = new CCredits();
        mApp.AddDialog(credits);
        return credits;
    }
};

TEST_F(CreditsTest, PagesAreReadTranslatedAndCycleEvery420Updates)
{
    LoadStringsFromText("TEAM The team\n");
    mFolder.Write("credits.lua", "Credits = { { \"$$TEAM$$Team\", \"Hello\", 7 }, { \"Hello\" }, 5 }\n");
    CCredits* credits = Open();
    const std::vector<std::vector<std::string>> pages = {{"The team", "Hello", ""}, {"Hello"}, {}};
    EXPECT_EQ(credits->mPages, pages);
    Updates(1259);
    EXPECT_EQ(credits->mUpdateCounter, 1259);
    Update();
    EXPECT_EQ(credits->mUpdateCounter, 0);
    EXPECT_TRUE(mReports.Messages().empty());
}

TEST_F(CreditsTest, FadeAndEaseOverAPage)
{
    struct Case {
        int c;
        int alpha;
        float ease;
    } cases[] = {{0, 1, 0.0f}, {25, 128, 0.25f}, {50, 255, 1.0f}, {350, 255, 1.0f}, {351, 252, 1.0f}, {419, 5, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(CCredits::AlphaAt(c.c), c.alpha) << c.c;
        EXPECT_FLOAT_EQ(CCredits::EaseAt(c.c), c.ease) << c.c;
    }
}

TEST_F(CreditsTest, TheHeadingDropsFromTheTopAndRestsAboveTheOtherLines)
{
    mFolder.Write("credits.lua", "Credits = { { \"Hello\", \"Hello\" } }\n");
    CCredits* credits = Open();
    // The rows the page's glyphs cover at update c, drawn alone into a black screen.
    auto inkedRows = [&](int c) {
        credits->mUpdateCounter = c;
        Kit::MemoryImage screen;
        screen.Create(800, 600);
        Kit::Graphics g(&screen);
        credits->CCredits::Draw(&g);
        std::vector<int> rows;
        for (int y = 0; y < 600; ++y)
            for (int x = 380; x < 420; ++x)
                if ((screen.GetBits()[y * 800 + x] & 0xFF) > 0x80) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    const std::vector<int> atRest = inkedRows(50);
    ASSERT_FALSE(atRest.empty());
    // At rest the page is centred: its lines lie around the middle of the dialog.
    EXPECT_GT(atRest.front(), 250);
    EXPECT_LT(atRest.back(), 350);
    // At the start the heading stands at the top edge and the second line far below its place: nothing of
    // the page is near the middle.
    const std::vector<int> start = inkedRows(1);
    EXPECT_TRUE(std::none_of(start.begin(), start.end(), [&](int y) { return y > 20 && y < 550; }));
}

// The credits' files are the installation's: one that cannot be read or run is named in a box, not reported
// (after the start a report is a crash report), and the screen closes at its first update; the main menu, closed
// for the credits, comes back.
TEST_F(CreditsTest, ACreditsFileThatCannotBeLoadedIsNamedAndTheMainMenuComesBack)
{
    struct SCase {
        const char* name;
        const char* credits;  // credits.lua; null: none
        bool layout;          // credits.xml there
        const char* told;     // the start of the box's text
    };
    const SCase cases[] = {
        {"no texts", nullptr, true, "The credits cannot be shown:\ncredits.lua not found in "},
        {"broken texts", "Credits = { {", true, "The credits cannot be shown:\ncredits.lua is damaged: [string "},
        {"no layout", "Credits = { { \"Hello\" } }\n", false, "The layout credits.xml cannot be loaded:\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(mFolder.Dir().Path() / "credits.lua");
        if (c.credits)
            mFolder.Write("credits.lua", c.credits);
        if (!c.layout)
            std::filesystem::remove(mFolder.Dir().Path() / "credits.xml");
        std::vector<std::string> boxes;
        Platform::ScopedMessageBoxAnswerer answerer([&boxes](const Platform::MessageBoxRequest& box) {
            boxes.push_back(box.text);
            return Platform::IDOK;
        });
        CCredits* credits = Open();
        EXPECT_TRUE(credits->mPages.empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind(c.told, 0), 0u) << boxes[0];
        EXPECT_TRUE(mReports.Messages().empty()) << mReports.Messages().front();
        Update();
        EXPECT_EQ(mApp.GetDialog(EDI_Credits), nullptr);
        EXPECT_NE(mApp.GetDialog(EDI_MainMenu), nullptr);
        mApp.KillDialog(EDI_MainMenu);
        Update();
    }
}

TEST_F(CreditsTest, MouseLookIsOffWhileOpenAndCancelBringsTheMainMenuBack)
{
    mFolder.Write("credits.lua", "Credits = { { \"Hello\" } }\n");
    Game::gContext.MouseLook = true;
    Open();
    EXPECT_FALSE(Game::gContext.MouseLook);
    // What the settings store at exit meanwhile is the player's own choice.
    EXPECT_TRUE(MouseLook::PlayerChoice());
    dynamic_cast<CCustomDialog*>(mApp.GetDialog(EDI_Credits))->OnButton("cancel", true);
    EXPECT_NE(mApp.GetDialog(EDI_MainMenu), nullptr);
    EXPECT_EQ(mApp.GetDialog(EDI_Credits), nullptr);
    Update();
    EXPECT_TRUE(Game::gContext.MouseLook);
}

class QuestionMarkTest : public FrontEndFixture {
protected:
    QuestionMarkTest()
    {
        ForgetLuaTable("QuestionMarks");
        QuestionMarks::ForgetTextsForTesting();
        mFolder.Write("question_mark.xml", GameTest::RepositoryData("question_mark.xml"));
        for (const char* picture : {"zv_logo.png", "door.png", "question_mark_dialog_bg.png"}) {
            ImageLib::Image image(40, 20);
            std::fill(image.GetBits(), image.GetBits() + 40 * 20, 0xFF80C0FFu);
            EXPECT_TRUE(ImageLib::WritePNGImage((mFolder.Dir().Path() / picture).string(), image));
        }
        mFolder.Write("question_marks.lua", "Door = { Text = \"Hello\", Img = \"door\" },\n"
                                            "Spin = { Text = \"Hello\", Ani = \"five\" },\n"
                                            "Still = { Text = \"Hello\", Ani = \"five\", Frame = 2 },\n"
                                            "Single = { Text = \"Hello\", Ani = \"single\" },\n"
                                            "Below = { Text = \"Hello\", Ani = \"five\", Frame = -4 },\n");
        Animation::AniDefs["five"].NumFrames = 5;
        Animation::AniDefs["five"].Size = {16, 16};
        Animation::AniDefs["single"].NumFrames = 1;
        Animation::AniDefs["single"].Size = {16, 16};
    }
    ~QuestionMarkTest() override
    {
        mApp.KillDialog(EDI_QuestionMark);
        Update();
        for (const char* name : {"five", "single"})
            Animation::AniDefs.erase(name);
        ForgetLuaTable("QuestionMarks");
        QuestionMarks::ForgetTextsForTesting();
    }
    CQuestionMarkDialog* Open(const std::string& id, int x = 400, int y = 300)
    {
        auto* window = new CQuestionMarkDialog(id, x, y);
        window->mUserData = this;
        window->mResultCallback = &QuestionMarkTest::Ended;
        mApp.AddDialog(window);
        return window;
    }
    static void Ended(void* self, const std::string& name, CCustomDialog* /*dialog*/)
    {
        static_cast<QuestionMarkTest*>(self)->mEnded.push_back(name);
    }

    std::vector<std::string> mEnded;
};

TEST_F(QuestionMarkTest, AnUnknownIdShowsInvalidIdWithTheLogo)
{
    CQuestionMarkDialog* window = Open("Nowhere");
    EXPECT_EQ(PanelText(window->mLayout->FindPanel("text")), "Invalid ID");
    ASSERT_NE(window->mPicture, nullptr);
    EXPECT_EQ(window->mPicture->GetWidth(), 40);
    EXPECT_EQ(window->mAnimation, nullptr);
    EXPECT_TRUE(mReports.Messages().empty());
}

TEST_F(QuestionMarkTest, GrowsShowsItsPromptAndEndsOnInputOnlyFromUpdate60)
{
    CQuestionMarkDialog* window = Open("Door");
    EXPECT_NE(window->mPicture, nullptr);
    Updates(29);
    EXPECT_FALSE(PanelVisible(window, "window"));
    Update();
    EXPECT_TRUE(PanelVisible(window, "window"));
    EXPECT_FALSE(PanelVisible(window, "continue_text"));
    Updates(29);
    window->KeyDown(32);
    window->MouseDown(10, 10, 1, 1);
    EXPECT_TRUE(mEnded.empty());
    Update();
    EXPECT_TRUE(PanelVisible(window, "continue_text"));
    window->KeyDown(32);
    EXPECT_EQ(mEnded, std::vector<std::string>{"continue_level"});
}

TEST_F(QuestionMarkTest, TheJoystickFireButtonEndsItOnRelease)
{
    Game::gContext.Joystick = true;
    Open("Door");
    Joystick::gButton0 = Joystick::EBS_Released;
    Updates(59);
    EXPECT_TRUE(mEnded.empty());
    Update();
    EXPECT_EQ(mEnded, std::vector<std::string>{"continue_level"});
}

TEST_F(QuestionMarkTest, AnimationFrames)
{
    struct Case {
        const char* id;
        std::vector<int> frames;  // at updates 0, 10, 20, ...
    } cases[] = {
        {"Spin", {0, 1, 2, 3, 4, 3, 2, 1, 0, 1}},
        {"Still", {2, 2, 2, 2}},
        {"Single", {0, 0, 0}},
        {"Below", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CQuestionMarkDialog* window = Open(c.id);
        ASSERT_NE(window->mAnimation, nullptr);
        EXPECT_EQ(window->mPicture, nullptr);
        std::vector<int> frames;
        for (size_t i = 0; i < c.frames.size(); ++i)
            frames.push_back(window->FrameAt(static_cast<int>(i) * 10 + 5));
        EXPECT_EQ(frames, c.frames);
        // Drawing any of them at any stage is safe.
        Kit::MemoryImage screen;
        screen.Create(800, 600);
        Kit::Graphics g(&screen);
        for (int c : {0, 15, 30, 75}) {
            window->mUpdateCounter = c;
            window->Draw(&g);
        }
        mApp.KillDialog(EDI_QuestionMark);
        Update();
    }
}

TEST_F(QuestionMarkTest, TheWindowComesToRestOnItsPointButInsideTheScreen)
{
    CQuestionMarkDialog* window = Open("Door", 790, 300);
    const UI::SSize size = window->mLayout->FindPanel("window")->GetSize();
    EXPECT_EQ(window->mCentreX, 800 - size.width / 2);
    EXPECT_EQ(window->mCentreY, 300);
    mApp.KillDialog(EDI_QuestionMark);
    Update();
    window = Open("Door", 5, 20);
    EXPECT_EQ(window->mCentreX, size.width / 2);
    EXPECT_EQ(window->mCentreY, size.height / 2);
}

TEST_F(QuestionMarkTest, TheTextsAreReadOnceARun)
{
    Open("Door");
    mApp.KillDialog(EDI_QuestionMark);
    Update();
    mFolder.Write("question_marks.lua", "Door = { Text = \"Changed\" },\n");
    CQuestionMarkDialog* window = Open("Door");
    EXPECT_EQ(PanelText(window->mLayout->FindPanel("text")), "Hello");
}

// The texts are the installation's: when they cannot be read or run, every window names the file in a box, not
// in a report (in play a report is a crash report), and closes at its first update as after a click, so the
// level goes on.
TEST_F(QuestionMarkTest, TextsThatCannotBeLoadedAreNamedAtEveryWindowWhichClosesAtOnce)
{
    struct SCase {
        const char* name;
        const char* texts;  // question_marks.lua; null: none
        const char* told;   // the start of the box's second line
    };
    const SCase cases[] = {
        {"no texts", nullptr, "question_marks.lua not found in "},
        {"broken texts", "Door = {", "question_marks.lua is damaged: [string \"QuestionMarks\"]:"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        QuestionMarks::ForgetTextsForTesting();
        std::filesystem::remove(mFolder.Dir().Path() / "question_marks.lua");
        if (c.texts)
            mFolder.Write("question_marks.lua", c.texts);
        std::vector<std::string> boxes;
        Platform::ScopedMessageBoxAnswerer answerer([&boxes](const Platform::MessageBoxRequest& box) {
            boxes.push_back(box.text);
            return Platform::IDOK;
        });
        for (int window = 1; window <= 2; ++window) {
            Open("Door");
            ASSERT_EQ(boxes.size(), static_cast<size_t>(window));
            const std::string first = "The question mark's message cannot be shown:\n";
            EXPECT_EQ(boxes.back().rfind(first + c.told, 0), 0u) << boxes.back();
            mEnded.clear();
            Update();
            EXPECT_EQ(mEnded, std::vector<std::string>{"continue_level"});
            EXPECT_EQ(mApp.GetDialog(EDI_QuestionMark), nullptr);
        }
        EXPECT_TRUE(mReports.Messages().empty()) << mReports.Messages().front();
    }
}

TEST_F(QuestionMarkTest, ANewConfigurationStateReadsTheTextsAgain)
{
    Open("Door");
    mApp.KillDialog(EDI_QuestionMark);
    Update();
    // A new game in the same process: the old state, and the texts read into it, are gone.
    mFolder.Write("question_marks.lua", "Door = { Text = \"Changed\" },\n");
    LuaConfig::Shutdown();
    LuaConfig::Init();
    CQuestionMarkDialog* window = Open("Door");
    EXPECT_EQ(PanelText(window->mLayout->FindPanel("text")), "Changed");
    EXPECT_TRUE(mReports.Messages().empty());
}

}  // namespace
