// The animation manifest: the text of a fixture data folder, the change check against the marker file,
// data-preparation mode with its atlas layout, and broken sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/foundation_test_util.h"
#include "game/tga_fixture.h"
#include "space/world/animation_detail.h"
#include "space/world/manifest.h"
#include "support/data_folder.h"
#include "support/report_recorder.h"

namespace {

namespace fs = std::filesystem;

class ManifestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FoundationTest::ConfigState();
        Animation::AniDefs.clear();
        ASSERT_TRUE(LuaConfig::Execute("Manifest=nil", "test"));
    }
    void TearDown() override { Animation::AniDefs.clear(); }

    // ship.ani with a frame folder of three frames, ship2.ani with both an image and a folder, a lone image,
    // an animation without images, a hidden folder and a lone image whose name holds a quote.
    void WriteTree()
    {
        mData.Write("ship.ani", "FPS=10,\r\n\tType=Once");
        for (const char* frame : {"ship/a.tga", "ship/b.tga", "ship/c.tga"})
            mData.Write(frame, GameTest::Tga(8, 6));
        mData.Write("ship2.ani", "FPS=5");
        mData.Write("ship2.tga", GameTest::Tga(10, 4));
        mData.Write("ship2/x.tga", GameTest::Tga(3, 3));
        mData.Write("foo.tga", GameTest::Tga(5, 7));
        mData.Write("bar.ani", "Type=Loop");
        mData.Write(".hidden/ghost.ani", "FPS=1");
        mData.Write(".hidden/ghost.tga", GameTest::Tga(1, 1));
        mData.Write("deep/say\"hi.tga", GameTest::Tga(2, 3));
    }

    // Every file of the folder gets the same time, and the marker file one second later.
    void WriteMarkerAfterEverything()
    {
        const auto time = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const auto& entry : fs::recursive_directory_iterator(mData.Dir().Path()))
            fs::last_write_time(entry.path(), time);
        mData.Write("manifest", "");
        fs::last_write_time(mData.Dir().Path() / "manifest", time + std::chrono::seconds(1));
    }

    // Runs LoadOrBuild and returns its log.
    std::string LoadOrBuild(bool prepareData)
    {
        testing::internal::CaptureStdout();
        Manifest::LoadOrBuild(prepareData);
        return testing::internal::GetCapturedStdout();
    }

    std::string ReadFile(const std::string& name)
    {
        std::ifstream in(mData.Dir().Path() / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    KitTest::ScopedDataFolder mData;
    KitTest::ReportRecorder mReports;  // an animation without frames is reported by the reader
};

TEST_F(ManifestTest, TextOfAFixtureFolder)
{
    WriteTree();
    const std::string text = Manifest::Build(false);
    EXPECT_EQ(text,
              "Manifest={\n"
              "{ Name=\"bar\",HasFolder=false,NumFrames=0,Frames={},Def={Type=Loop},Size = {0, 0}},\n"
              "{ Name=\"ship\",HasFolder=true,NumFrames=3,Frames={0, 0, 0, 0, 8, 6,  8, 0, 0, 0, 8, 6,  "
              "16, 0, 0, 0, 8, 6,  },Def={FPS=10,   Type=Once},Size = {8, 6}},\n"
              "{ Name=\"ship2\",HasFolder=false,NumFrames=1,Frames={0, 0, 0, 0, 10, 4,  },Def={FPS=5},"
              "Size = {10, 4}},\n"
              "{ Name=\"deep/say\\\"hi\",HasFolder=false,NumFrames=1,Frames={0, 0, 0, 0, 2, 3,  },Def={},"
              "Size = {2, 3}},\n"
              "{ Name=\"foo\",HasFolder=false,NumFrames=1,Frames={0, 0, 0, 0, 5, 7,  },Def={},Size = {5, 7}},\n"
              "};\n");

    // The text runs, and the quoted name comes back whole.
    std::string error;
    ASSERT_TRUE(LuaConfig::Execute(text.c_str(), "manifest", &error)) << error;
    Animation::LoadManifest(text.c_str());
    EXPECT_EQ(Animation::AniDefs.count("deep/say\"hi"), 1u);
    ASSERT_EQ(Animation::AniDefs.count("ship"), 1u);
    EXPECT_EQ(Animation::AniDefs["ship"].NumFrames, 3);
    EXPECT_EQ(Animation::AniDefs["ship"].FPS, 10);
    EXPECT_EQ(Animation::AniDefs.count("ghost"), 0u);
}

TEST_F(ManifestTest, ChangeCheckAgainstTheMarker)
{
    WriteTree();
    // No marker: everything is newer, so the manifest is rebuilt and run.
    std::string log = LoadOrBuild(false);
    EXPECT_NE(log.find("Checking manifest up to date...\n"), std::string::npos);
    EXPECT_NE(log.find("ship.ani has changed\n"), std::string::npos) << log;
    EXPECT_NE(log.find("foo.tga has changed\n"), std::string::npos);
    EXPECT_NE(log.find("Manifest is not up to date, rebuilding...\n"), std::string::npos);
    EXPECT_NE(log.find("===GENERATED MANIFEST==="), std::string::npos);
    EXPECT_EQ(Animation::AniDefs.count("ship"), 1u);
    EXPECT_FALSE(fs::exists(mData.Dir().Path() / "manifest.lua"));

    // A newer marker: nothing changed and nothing is run.
    WriteMarkerAfterEverything();
    Animation::AniDefs.clear();
    log = LoadOrBuild(false);
    EXPECT_NE(log.find("Manifest is ok\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("has changed"), std::string::npos);
    EXPECT_TRUE(Animation::AniDefs.empty());

    // One frame touched after the marker: that frame alone is named.
    fs::last_write_time(mData.Dir().Path() / "ship/b.tga", fs::file_time_type::clock::now());
    log = LoadOrBuild(false);
    EXPECT_NE(log.find("(INFO) ship/b.tga has changed\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("ship.ani has changed"), std::string::npos);
    EXPECT_NE(log.find("rebuilding"), std::string::npos);
}

TEST_F(ManifestTest, PresentManifestIsLoadedWithoutWalking)
{
    WriteTree();
    mData.Write("manifest.lua", "Manifest={ { Name=\"only\",HasFolder=false,NumFrames=1,Frames={0, 0, 0, 0, 4, 4,  },"
                                "Def={},Size = {4, 4}},\n};\n");
    const std::string log = LoadOrBuild(false);
    EXPECT_EQ(log.find("Checking manifest"), std::string::npos) << log;
    EXPECT_EQ(Animation::AniDefs.count("only"), 1u);
    EXPECT_EQ(Animation::AniDefs.count("ship"), 0u);
}

TEST_F(ManifestTest, PrepareModePacksFrameFoldersAndWritesTheManifest)
{
    const struct {
        const char* name;
        int width;                 // of each of three frames, all opaque but a 1-pixel border
        int stripLines;            // strip widths tried
        const char* firstFrames;   // the frames of the entry
    } cases[] = {
        {"crops of 300 pack at 1024 only", 302, 1,
         "Frames={0, 0, 1, 1, 300, 2,  300, 0, 1, 1, 300, 2,  600, 0, 1, 1, 300, 2,  }"},
        {"crops of 600 are not packed", 602, 0,
         "Frames={0, 0, 1, 1, 600, 2,  0, 0, 1, 1, 600, 2,  0, 0, 1, 1, 600, 2,  }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(mData.Dir().Path() / "wide");
        fs::remove(mData.Dir().Path() / "manifest.lua");
        mData.Write("wide.ani", "");
        for (const char* frame : {"wide/1.tga", "wide/2.tga", "wide/3.tga"})
            mData.Write(frame, GameTest::Tga(c.width, 4, 1, 1, c.width - 2, 2));
        const std::string log = LoadOrBuild(true);
        size_t lines = 0;
        for (size_t at = log.find("  - "); at != std::string::npos; at = log.find("  - ", at + 1))
            ++lines;
        EXPECT_EQ(lines, static_cast<size_t>(c.stripLines)) << log;
        const std::string written = ReadFile("manifest.lua");
        EXPECT_NE(written.find(c.firstFrames), std::string::npos) << written;
        EXPECT_EQ(written.rfind("Manifest={\n", 0), 0u);
        EXPECT_EQ(Animation::AniDefs["wide"].NumFrames, 3);
    }
}

TEST_F(ManifestTest, BrokenSources)
{
    // An .ani that cannot be read is a failed check; its entry still lists its frames.
    fs::create_symlink(mData.Dir().Path() / "nowhere.txt", mData.Dir().Path() / "gone.ani");
    mData.Write("gone/1.tga", GameTest::Tga(4, 4));
    // A header cut short gives size 0 x 0.
    mData.Write("stub.tga", std::string(10, '\0'));
    // A comment swallows the rest of the definition once line ends are blanks: kept, with a warning.
    mData.Write("commented.ani", "FPS=10 -- fast\nType=Once");
    KitTest::ReportRecorder::Histories().clear();
    testing::internal::CaptureStdout();
    const std::string text = Manifest::Build(false);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(KitTest::ReportRecorder::Messages(),
              (std::vector<std::string>{"def.get() && \"cannot load .ani file\""}));
    EXPECT_NE(text.find("{ Name=\"gone\",HasFolder=true,NumFrames=1,Frames={0, 0, 0, 0, 4, 4,  },Def={},"),
              std::string::npos) << text;
    EXPECT_NE(text.find("{ Name=\"stub\",HasFolder=false,NumFrames=1,Frames={0, 0, 0, 0, 0, 0,  },Def={},"
                        "Size = {0, 0}}"), std::string::npos) << text;
    EXPECT_NE(text.find("Def={FPS=10 -- fast Type=Once}"), std::string::npos) << text;
    EXPECT_NE(log.find("(WARN) commented.ani holds a '--' comment"), std::string::npos) << log;
}

TEST(ReadTgaSize, HeaderFields)
{
    KitTest::ScopedDataFolder data;
    const struct {
        const char* name;
        std::string bytes;
        int width;
        int height;
    } cases[] = {
        {"plain", GameTest::Tga(300, 2), 300, 2},
        {"negative values are taken as sizes", std::string(12, '\0') + "\xF6\xFF\x05\x80", 10, 32763},
        {"short", std::string(15, '\0'), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.Write("t.tga", c.bytes);
        int w = -1;
        int h = -1;
        ReadTgaSize("t.tga", w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    int w = -1;
    int h = -1;
    ReadTgaSize("missing.tga", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

}  // namespace
