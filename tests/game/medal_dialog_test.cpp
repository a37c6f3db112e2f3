// The announcements after a completed level: the medal's line, sound, set-up and frames, the fade of every
// announcement, and the congratulations' lines for a high-score place and a time record.
#include "framework/graphics/memory_image.h"
#include "framework/widgets/button_widget.h"
#include "space/ui/medal_dialog.h"
#include "space/world/animation_detail.h"
#include "tests/game/level_end_chain_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives each of the three medal animations three frames of 40 x 50 and a 120 x 50 atlas (3 x 40
// wide), so looking a medal up loads nothing from disk; the destructor erases the entries so later
// tests do not see them.
class Announcements : public LevelEndTest::LevelEndFixture {
protected:
    Announcements()
    {
        for (const char* medal : {"medal_gold", "medal_silver", "medal_bronze"}) {
            Animation::AniDefs[medal].NumFrames = 3;
            Animation::AniDefs[medal].Size = {40, 50};
            // An atlas in place: the lookup loads nothing.
            Animation::AniDefs[medal].Image = std::make_unique<Kit::MemoryImage>();
            Animation::AniDefs[medal].Image->Create(120, 50);
        }
    }
    ~Announcements() override
    {
        for (const char* medal : {"medal_gold", "medal_silver", "medal_bronze"})
            Animation::AniDefs.erase(medal);
    }
    // Builds a level result from a medal number, a high-score place and the best-time flag; place
    // 0 is the case the congratulations cases below give no place line.
    static Game::SLevelResult Result(int medal, int place = 0, bool record = false)
    {
        Game::SLevelResult r;
        r.Medal = medal;
        r.HiscorePlace = place;
        r.MadeBestTime = record;
        return r;
    }
};

// Silver is medal 2: the dialog fades in for 50 updates, and only on update 51 does the medal
// sound play and the animation appear.
TEST_F(Announcements, SilverMedalShowsItsColourPlaysOnceAndAnimates)
{
    CMedalDialog* dialog = Open(new CMedalDialog(Result(2)));
    const std::string line = PanelText(dialog, "line1");
    EXPECT_NE(line.find("^DCD5CE*SILVER"), std::string::npos) << line;
    std::vector<int> played;
    std::vector<int> frames;
    // Frames are sampled from update 51 onwards, so index i of frames belongs to update 51 + i.
    for (int update = 1; update <= 100; ++update) {
        Update();
        for (const std::string& sound : TakeSounds())
            if (sound.rfind("medal", 0) == 0)
                played.push_back(update);
        if (update == 50) {
            EXPECT_EQ(dialog->mMedalAnimation, nullptr) << "not before the fade has ended";
        }
        if (update >= 51)
            frames.push_back(dialog->MedalFrame());
    }
    EXPECT_EQ(played, std::vector<int>{51});
    ASSERT_NE(dialog->mMedalAnimation, nullptr);
    // Medal time 2 on update 51: frame 1 from update 59, then every 10 updates, wrapping after 3.
    std::vector<int> changes;
    // A change between index i - 1 and i is recorded as update i + 51, which is why the first
    // expected change is 59 rather than 8.
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i] != frames[i - 1])
            changes.push_back(static_cast<int>(i) + 51);
    EXPECT_EQ(frames.front(), 0);
    EXPECT_EQ(changes, (std::vector<int>{59, 69, 79, 89, 99}));
    // Five changes after frame 0 on three frames leave the last frame at 5 % 3 = 2.
    EXPECT_EQ(frames.back(), 5 % 3);
    // Hung from the anchor's bottom middle, centred on it.
    const UI::CPanel* anchor = Panel(dialog, "medal_anchor");
    // The medal is 40 wide, so subtracting half of it (20) from the anchor's middle centres it.
    EXPECT_EQ(dialog->mMedalX, anchor->GetPos().x + anchor->GetSize().width / 2 - 20);
    EXPECT_EQ(dialog->mMedalY, anchor->GetPos().y + anchor->GetSize().height);
    EXPECT_TRUE(mReports.Messages().empty()) << mReports.Messages().front();
}

// Medal 0 still opens the dialog: line1 stays empty, the void sound plays exactly once over 120
// updates, one report is raised and no animation is made.
TEST_F(Announcements, AMedalDialogWithoutAMedalReportsOnce)
{
    CMedalDialog* dialog = Open(new CMedalDialog(Result(0)));
    EXPECT_EQ(PanelText(dialog, "line1"), "");
    std::vector<std::string> sounds;
    for (int update = 1; update <= 120; ++update) {
        Update();
        for (const std::string& sound : TakeSounds())
            sounds.push_back(sound);
    }
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "medal_void"), 1);
    ASSERT_EQ(mReports.Messages().size(), 1u);
    EXPECT_NE(mReports.Messages().front().find("medal dialog invoked without medal"), std::string::npos);
    EXPECT_EQ(dialog->mMedalAnimation, nullptr);
}

// Each dialog kind is opened, faded, checked and closed in turn; closing with ok and one update
// ends it, so three cases leave three ok entries in mEnded.
TEST_F(Announcements, EachFadesInOverFiftyUpdatesWithACyanHeader)
{
    const struct {
        const char* what;
        std::function<CLevelResultDialog*()> make;
        std::vector<std::string> panels;
    } cases[] = {
        {"medal", [] { return new CMedalDialog(Result(1)); }, {"bg", "header", "line1"}},
        {"congratulations", [] { return new CCongratulationsDialog(Result(0, 2)); }, {"bg", "header", "line1", "line2"}},
        {"game complete", [] { return new CGameCompleteDialog(Result(0)); }, {"bg", "header", "line1", "line2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLevelResultDialog* dialog = Open(c.make());
        auto alphas = [&] {
            std::vector<int> out;
            for (const std::string& panel : c.panels)
                out.push_back(Alpha(Panel(dialog, panel)->GetColor()));
            out.push_back(dialog->GetButton("ok")->mAlpha);
            return out;
        };
        // One value more than the panels, for the ok button, which fades along with them from
        // alpha 1 to 255.
        const std::vector<int> start(c.panels.size() + 1, 1), full(c.panels.size() + 1, 255);
        EXPECT_EQ(alphas(), start);
        for (int update = 1; update <= 49; ++update)
            Update();
        // After 49 of 50 updates the alpha is 49 * 254 / 50 + 1 = 248 + 1 = 249 in integer
        // arithmetic; the 50th update reaches 255 and further updates keep it there.
        EXPECT_EQ(alphas(), std::vector<int>(c.panels.size() + 1, 49 * 254 / 50 + 1));
        Update();
        EXPECT_EQ(alphas(), full);
        for (int update = 0; update < 30; ++update)
            Update();
        EXPECT_EQ(alphas(), full);
        // Only the colour bits are compared, since the alpha byte is what the fade changes.
        EXPECT_EQ(Panel(dialog, "header")->GetColor() & 0xFFFFFFu, 0x00FBFBu);
        dialog->OnButton("ok", true);
        Update();
    }
    EXPECT_EQ(mEnded, (std::vector<std::string>{"ok", "ok", "ok"}));
    EXPECT_TRUE(mReports.Messages().empty()) << mReports.Messages().front();
}

TEST_F(Announcements, CongratulationsFillTheLinesInOrder)
{
    const std::string record = "This is ^FFFF00*your best time ^FFFFFF*on this level";
    // With nothing to say, only line1 is emptied: line2 keeps what the layout gives it.
    mFolder.Write("congratulations.xml", "<panel width='300' height='200'><text id='line1' width='300' height='20'>a</text>"
                                         "<text id='line2' p7='$:7 0;40' width='300' height='20'>Hello</text>"
                                         "</panel>");
    // A place fills line1 with its ordinal; the best-time line goes to line1 when there is no
    // place and to line2 when there is one.
    const struct {
        int place;
        bool record;
        std::string line1;
        std::string line2;
    } cases[] = {
        {3, false, "You are ^FFFF00*3rd ^FFFFFF*in the ^FFFF00*High Score Table", ""},
        {6, false, "You are ^FFFF00*6th ^FFFFFF*in the ^FFFF00*High Score Table", ""},
        {10, false, "You are ^FFFF00*10th ^FFFFFF*in the ^FFFF00*High Score Table", ""},
        {0, true, record, ""},
        {4, true, "You are ^FFFF00*4th ^FFFFFF*in the ^FFFF00*High Score Table", record},
        {0, false, "", "Hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.place) + (c.record ? " with record" : ""));
        CCongratulationsDialog* dialog = Open(new CCongratulationsDialog(Result(0, c.place, c.record)));
        EXPECT_EQ(PanelText(dialog, "line1"), c.line1);
        EXPECT_EQ(PanelText(dialog, "line2"), c.line2);
        // The dialog is killed and one update run so that each case opens on an app with no dialog
        // left from the case before.
        mApp.KillDialog(dialog);
        Update();
    }
}

TEST_F(Announcements, OrdinalsAreTranslated)
{
    // The strings give 3 its own form and every other number the suffix e, so 7 becomes 7e, while
    // 1 keeps the English form.
    LoadStringsFromText(EnglishWith("NUM_THIRD 3e\nNUM_SUFFIX e\n").c_str());
    EXPECT_TRUE(mReports.Messages().empty()) << mReports.Messages().front();
    EXPECT_EQ(CCongratulationsDialog::Ordinal(3), "3e");
    EXPECT_EQ(CCongratulationsDialog::Ordinal(1), "1st");
    EXPECT_EQ(CCongratulationsDialog::Ordinal(7), "7e");
}

}  // namespace
