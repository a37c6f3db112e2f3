// Atlases from data files: a prebuilt atlas image, frame folders on disk and in the archive, the checks on
// frame files, the 32-bit texture flag and the atlas export.
#include <cstdio>
#include <filesystem>

#include "framework/imagelib/image_lib.h"
#include "kezpak/pak.h"
#include "kezpak/pak_writer.h"
#include "support/data_folder.h"
#include "world/animation_fixture.h"

namespace {

using namespace AnimationTest;
using Animation::AniDefs;

// A picture of w x h whose pixel (x, y) is opaque with red = seed, green = x, blue = y.
std::unique_ptr<ImageLib::Image> Picture(int w, int h, uint32_t seed)
{
    // Each pixel is 0xFF000000 | seed << 16 | x << 8 | y, so a pixel read back tells which picture
    // and which source coordinate it came from. For example, seed 9 at (5, 4) gives 0xFF090504.
    auto picture = std::make_unique<ImageLib::Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture->GetBits()[y * w + x] = 0xFF000000u | seed << 16 | static_cast<uint32_t>(x) << 8 |
                                            static_cast<uint32_t>(y);
    return picture;
}

void WriteTga(const std::filesystem::path& path, int w, int h, uint32_t seed)
{
    // Frame files go into subfolders such as ship/a.tga, so the folders are created before
    // writing.
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(ImageLib::WriteTGAImage(path.string(), *Picture(w, h, seed)));
}

uint32_t Pixel(const Kit::MemoryImage& image, int x, int y)
{
    return image.mBits[static_cast<size_t>(y) * image.mWidth + x];
}

// Atlases read from the data folder through the built-in image loader.
class AtlasTest : public AnimationFixture {
protected:
    void SetUp() override
    {
        AnimationFixture::SetUp();
        // The base fixture installs the in-memory store loader. Clearing it makes LoadAtlas read
        // the TGA files written into mData.
        World::SetImageLoader(nullptr);
    }
    void TearDown() override
    {
        // Closes any archive a test opened, including when an assertion returned before the test's
        // own ClosePak.
        KezPak::ClosePak();
        AnimationFixture::TearDown();
    }

    // "ship": two 8 x 6 frames trimmed to (1, 1, 4, 3) and (0, 2, 8, 4), packed one below the other.
    static Animation::SAniDef& Ship(int numFrames = 2)
    {
        // The records give atlas x, atlas y, trim x, trim y, width and height. Frame 0 sits at (0,
        // 0) and is 4 x 3; frame 1 sits at (0, 3) and is 8 x 4. A packed atlas is therefore max(4,
        // 8) = 8 wide and 3 + 4 = 7 high.
        Animation::SAniDef& def = AddDef("ship", numFrames, 10, Animation::Loop, 8, 6);
        def.Frames[0] = {0, 0, 1, 1, 4, 3};
        def.Frames[1] = {0, 3, 0, 2, 8, 4};
        return def;
    }

    KitTest::ScopedDataFolder mData;
};

TEST_F(AtlasTest, PrebuiltAtlasImageIsUsedAsItIs)
{
    WriteTga(mData.Dir().Path() / "ship.tga", 16, 6, 9);
    Animation::SAniDef& def = Ship();
    Animation::LoadAtlas("ship", def);
    ASSERT_NE(def.Image, nullptr);
    // The 16 x 6 file is kept whole rather than rebuilt into the 8 x 7 packing, and pixel (5, 4)
    // still holds seed 9's value 0xFF090504.
    EXPECT_EQ(def.Image->mWidth, 16);
    EXPECT_EQ(Pixel(*def.Image, 5, 4), 0xFF090504u);
    EXPECT_EQ(def.Image->mNumRows, 1);
    EXPECT_EQ(def.Image->mNumCols, 2);
    // Without Use32Bit the flags stay 0; ThirtyTwoBitDefinitionsKeepAnArgbTexture expects 8 with
    // it.
    EXPECT_EQ(def.Image->mTextureFlags, 0u);
}

// Frame files are taken in name order and their trimmed rectangles copied to their packed places, from
// loose files and from the archive alike.
TEST_F(AtlasTest, FrameFolderIsPackedInNameOrder)
{
    for (const bool fromPak : {false, true}) {
        SCOPED_TRACE(fromPak ? "archive" : "disk");
        KitTest::TempDir source;
        KitTest::TempDir out;
        // The disk pass writes straight into the data folder. The archive pass writes into a
        // separate source folder that is then built into data.pak.
        const std::filesystem::path root = fromPak ? source.Path() : mData.Dir().Path();
        // b is written before a, so finding a first proves name order rather than creation order.
        WriteTga(root / "ship" / "b.tga", 8, 6, 0xB);
        WriteTga(root / "ship" / "a.tga", 8, 6, 0xA);
        if (fromPak) {
            // Removes the loose folder left by the disk pass, so only the archive can supply the
            // frames.
            std::filesystem::remove_all(mData.Dir().Path() / "ship");
            const std::string pak = (out.Path() / "data.pak").string();
            std::string error;
            ASSERT_TRUE(KezPak::BuildPak(source.Path().string(), pak, KezPak::EPC_Auto, error)) << error;
            KezPak::gPak = KezPak::OpenPak(std::fopen(pak.c_str(), "rb"));
            ASSERT_NE(KezPak::gPak, nullptr);
        }
        // Clears the registry so the second pass starts from a definition with no atlas from the
        // first.
        AniDefs.clear();
        Animation::SAniDef& def = Ship();
        Animation::LoadAtlas("ship", def);
        ASSERT_NE(def.Image, nullptr);
        EXPECT_EQ(def.Image->mWidth, 8);
        EXPECT_EQ(def.Image->mHeight, 7);
        // Frame a's (1, 1) lands on (0, 0); frame b's (0, 2) on (0, 3).
        EXPECT_EQ(Pixel(*def.Image, 0, 0), 0xFF0A0101u);
        // Atlas (3, 2) lies in frame a at source (1 + 3, 1 + 2) = (4, 3), giving 0xFF0A0403.
        EXPECT_EQ(Pixel(*def.Image, 3, 2), 0xFF0A0403u);
        // Atlas (7, 6) is row 3 of frame b, at source (7, 2 + 3) = (7, 5), giving 0xFF0B0705.
        EXPECT_EQ(Pixel(*def.Image, 7, 6), 0xFF0B0705u);
        // Outside every frame the atlas is transparent.
        EXPECT_EQ(Pixel(*def.Image, 6, 0), 0u);
        EXPECT_EQ(TakeReports(), std::vector<std::string>{});
        KezPak::ClosePak();
    }
}

TEST_F(AtlasTest, BrokenFrameFilesAreReportedUnderTheAtlasContext)
{
    struct SCase {
        const char* name;
        int numFrames;
        std::vector<std::pair<const char*, int>> files; // name, width
        std::vector<std::string> reports;
        int16_t thirdFrameX = 8; // atlas x of the third frame record, when there is one
    };
    // The last case places an 8-wide third frame at x 32759, so the atlas would be 32759 + 8 =
    // 32767 wide and, from frames 0 and 1, 3 + 4 = 7 high. The first and fourth cases trip the
    // same count check from opposite sides.
    const SCase cases[] = {
        {"one frame missing", 3, {{"a.tga", 8}, {"b.tga", 8}}, {"(int)images.size() == def.NumFrames"}},
        {"wrong size", 2, {{"a.tga", 8}, {"b.tga", 9}}, {"Inconsistent image size"}},
        {"no folder", 2, {}, {"Failed to load animation 'ship'"}},
        {"more files than frames", 2, {{"a.tga", 8}, {"b.tga", 8}, {"c.tga", 8}},
         {"(int)images.size() == def.NumFrames"}},
        {"frame far outside any atlas", 3, {{"a.tga", 8}, {"b.tga", 8}, {"c.tga", 8}},
         {"Animation atlas of 32767 x 7 pixels is too large"},
         32759},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder; otherwise files from an earlier case would still
        // be found.
        std::filesystem::remove_all(mData.Dir().Path() / "ship");
        for (const auto& [file, width] : c.files)
            WriteTga(mData.Dir().Path() / "ship" / file, width, 6, 1);
        AniDefs.clear();
        Animation::SAniDef& def = Ship(c.numFrames);
        // Ship allocates numFrames records but fills only the first two.
        if (c.numFrames == 3)
            def.Frames[2] = {c.thirdFrameX, 0, 0, 0, 8, 6};
        Animation::LoadAtlas("ship", def);
        const std::vector<std::string> histories = FoundationTest::ReportRecorder::Histories();
        EXPECT_EQ(TakeReports(), c.reports);
        ASSERT_FALSE(histories.empty());
        // In every case, the missing folder included, the first recorded history names the loading
        // context for 'ship'.
        EXPECT_NE(histories[0].find("loading animation frames for 'ship'"), std::string::npos);
    }
}

TEST_F(AtlasTest, ThirtyTwoBitDefinitionsKeepAnArgbTexture)
{
    WriteTga(mData.Dir().Path() / "ship.tga", 16, 6, 1);
    Animation::SAniDef& def = Ship();
    def.Use32Bit = true;
    Animation::LoadAtlas("ship", def);
    ASSERT_NE(def.Image, nullptr);
    EXPECT_EQ(def.Image->mTextureFlags, 8u);
}

TEST_F(AtlasTest, ExportWritesEveryAtlasBuiltFromItsFrames)
{
    WriteTga(mData.Dir().Path() / "ship" / "a.tga", 8, 6, 0xA);
    WriteTga(mData.Dir().Path() / "ship" / "b.tga", 8, 6, 0xB);
    // Only registers the definition. ExportAtlases finds it in the registry and builds its atlas
    // from the frame folder.
    Ship();
    Animation::ExportAtlases();
    std::unique_ptr<ImageLib::Image> written = ImageLib::GetTGAImage("jp2/ship.tga");
    ASSERT_NE(written, nullptr);
    std::unique_ptr<Kit::MemoryImage> built = Animation::BuildAtlasFromFrames("ship", AniDefs["ship"]);
    ASSERT_EQ(written->GetWidth(), built->mWidth);
    ASSERT_EQ(written->GetHeight(), built->mHeight);
    EXPECT_TRUE(std::equal(written->GetBits(), written->GetBits() + built->mWidth * built->mHeight,
                           built->mBits.get()));
    // Exporting builds atlases without storing them on the definition.
    EXPECT_EQ(AniDefs["ship"].Image, nullptr);
}

TEST_F(AtlasTest, ExportRefusesNamesThatLeaveItsFolder)
{
    AddDef("../escape", 1);
    Animation::ExportAtlases();
    // A name containing ".." is reported instead of written, so nothing lands outside the export
    // folder.
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"Animation name '../escape' cannot be exported"});
}

} // namespace
