// The resource manager: descriptions parsed into records (ids, defaults, flags, animations, errors with
// their line), groups loaded and unloaded (alpha images, fonts, sounds through the sound seam), and the
// lookups that throw.
#include "app/app_fixture.h"

#include "framework/app/resource_manager.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/sys_font.h"
#include "framework/imagelib/image_lib.h"
#include "support/data_folder.h"

#include <functional>
#include <map>
#include <vector>

namespace {

using RM = Kit::ResourceManager;

// Sound ids 0 to mCapacity - 1, files "ok*" load; every call is recorded.
class FakeSounds : public Kit::IResourceSounds {
public:
    // With capacity 2, a third sound finds no free id, and the manager reports "Out of free sound
    // ids".
    int mCapacity = 2;
    std::map<int, std::string> mLoaded;
    std::map<int, double> mVolumes;
    std::map<int, int> mPans;
    std::vector<int> mReleased;

    int GetFreeSoundId() override
    {
        // This returns the lowest id not currently loaded, so ids freed by ReleaseSound are handed
        // out again.
        for (int id = 0; id < mCapacity; ++id)
            if (!mLoaded.count(id))
                return id;
        return -1;
    }
    bool LoadSound(int id, const std::string& path) override
    {
        // rfind at position 0 is a prefix test, so only paths starting with "ok" load, and
        // "bad.wav" fails.
        if (path.rfind("ok", 0) != 0)
            return false;
        mLoaded[id] = path;
        return true;
    }
    void SetBaseVolume(int id, double volume) override { mVolumes[id] = volume; }
    void SetBasePan(int id, int pan) override { mPans[id] = pan; }
    // The release order is recorded so tests can check which ids an unload gave back.
    void ReleaseSound(int id) override
    {
        mReleased.push_back(id);
        mLoaded.erase(id);
    }
};

class ResourceManagerTest : public KitTest::AppTest {
protected:
    // mRes is declared after mApp, so the app already exists when its resource manager is bound
    // here. From then on, sound loading goes to the fake.
    ResourceManagerTest() : mRes(*mApp.GetResourceManager()) { mRes.SetSounds(&mSounds); }

    // A picture of the size, every pixel the colour.
    void WriteImage(const std::string& name, int width, int height, uint32_t argb)
    {
        ImageLib::Image image(width, height);
        // Every pixel gets the same ARGB word, which makes the alpha merge easy to check on a
        // single pixel.
        std::fill(image.GetBits(), image.GetBits() + width * height, argb);
        // Creating the parent directories lets names such as "pics/a.png" be written.
        std::filesystem::create_directories((mData.Dir().Path() / name).parent_path());
        ASSERT_TRUE(ImageLib::WritePNGImage((mData.Dir().Path() / name).string(), image));
    }
    // "res.xml" is only a name, and it appears in the parse error texts.
    bool Parse(const std::string& sections) { return mRes.ParseResourcesBuffer(sections, "res.xml"); }
    // This returns nullptr for an unknown id. The map holds base records, and the cast assumes
    // that every id looked up here belongs to an image.
    RM::ImageRes* Image(const std::string& id)
    {
        auto it = mRes.mImageMap.find(id);
        return it == mRes.mImageMap.end() ? nullptr : static_cast<RM::ImageRes*>(it->second.get());
    }

    // The data folder comes first so it exists before the application is built.
    KitTest::ScopedDataFolder mData;
    FakeSounds mSounds;  // outlives the application, whose resource manager releases sounds at the end
    KitTest::TestApp mApp;
    RM& mRes;
};

// Without an id, the id is the file's stem ("plain", "ship"). Once SetDefaults has run, idprefix
// is put before both stem and given ids, and "data\" becomes the path prefix "data/". The image
// before SetDefaults gets neither prefix. "!program" paths keep no prefix and are marked as made
// by the program; other "!" paths are not marked.
TEST_F(ResourceManagerTest, IdsPathsAndDefaults)
{
    ASSERT_TRUE(Parse("<ResourceManifest>\n"
                      "<Resources id=\"Init\">\n"
                      "  <Image path=\"images/plain.png\"></Image>\n"
                      "  <SetDefaults path=\"data\\\" idprefix=\"IMAGE_\"/>\n"
                      "  <Image path=\"images/ship.png\"/>\n"
                      "  <Image path=\"x.png\" id=\"X\"/>\n"
                      "  <Image path=\"!program\" id=\"MADE\"/>\n"
                      "  <Image path=\"!other\" id=\"OTHER\"/>\n"
                      "</Resources>\n"
                      "</ResourceManifest>\n"))
        << mRes.GetErrorText();
    struct Case {
        const char* id;
        const char* path;
        bool fromProgram;
    } cases[] = {
        {"plain", "images/plain.png", false},
        {"IMAGE_ship", "data/images/ship.png", false},
        {"IMAGE_X", "data/x.png", false},
        {"IMAGE_MADE", "!program", true},
        {"IMAGE_OTHER", "!other", false},
    };
    for (const Case& c : cases) {
        RM::ImageRes* r = Image(c.id);
        ASSERT_NE(r, nullptr) << c.id;
        EXPECT_EQ(r->mPath, c.path) << c.id;
        EXPECT_EQ(r->mFromProgram, c.fromProgram) << c.id;
        EXPECT_EQ(r->mResGroup, "Init") << c.id;
    }
    // SetDefaults is not a record, so the group holds 5 records.
    EXPECT_EQ(mRes.GetGroupRecords("Init").size(), 5u);
    // The raw attributes keep the id as written, before the prefix.
    EXPECT_EQ(Image("IMAGE_X")->mXMLAttributes.at("id"), "X");
}

TEST_F(ResourceManagerTest, ImageAttributesAndAnimationTypes)
{
    // Flags are bare attributes. "nopal" turns off palettizing, which image b shows is on by
    // default. Animation type names match in any case, and alphacolor is read as hex.
    ASSERT_TRUE(Parse("<Resources id=\"g\">"
                      "<Image path=\"a\" nopal a8r8g8b8 minsubdivide nobits alphacolor=\"ff8000\" rows=\"2\" "
                      "cols=\"3\" anim=\"LOOP\" framedelay=\"5\" perframedelay=\"1,2,x3\" framemap=\"2,1,0\"/>"
                      "<Image path=\"b\" anim=\"PingPong\" nobits3d/>"
                      "</Resources>"))
        << mRes.GetErrorText();
    RM::ImageRes* a = Image("a");
    EXPECT_FALSE(a->mPalletize);
    EXPECT_TRUE(a->mA8R8G8B8);
    EXPECT_TRUE(a->mMinimizeSubdivisions);
    EXPECT_TRUE(a->mPurgeBits);
    EXPECT_EQ(a->mAlphaColor, 0xFF8000u);
    EXPECT_EQ(a->mRows, 2);
    EXPECT_EQ(a->mCols, 3);
    EXPECT_EQ(a->mAnimInfo.mAnimType, Kit::AnimInfo::AT_LOOP);
    EXPECT_EQ(a->mAnimInfo.mFrameDelay, 5);
    EXPECT_EQ(a->mAnimInfo.mNumCels, 3);
    ASSERT_EQ(a->mAnimInfo.mPerFrameDelay.size(), 3u);
    EXPECT_EQ(a->mAnimInfo.mPerFrameDelay[1], 2);
    EXPECT_EQ(a->mAnimInfo.mFrameMap, (std::vector<int32_t>{2, 1, 0}));
    RM::ImageRes* b = Image("b");
    EXPECT_TRUE(b->mPalletize);
    EXPECT_EQ(b->mAnimInfo.mAnimType, Kit::AnimInfo::AT_PINGPONG);
    EXPECT_FALSE(b->mPurgeBits);  // "nobits3d" only counts on a 3D display
}

TEST_F(ResourceManagerTest, BrokenDescriptionsGiveTheFirstErrorWithLineAndFile)
{
    struct Case {
        const char* body;
        const char* error;
    } cases[] = {
        {"<Image path=\"a.png\" id=\"A\"/>\n\n\n\n<Image path=\"b.png\" id=\"A\"/>",
         "Resource already defined. on Line 7 in File 'res.xml'"},
        {"<Image path=\"a.png\" anim=\"bounce\"/>", "Invalid animation type. on Line 3 in File 'res.xml'"},
        {"<Image id=\"A\"/>", "No path specified. on Line 3 in File 'res.xml'"},
        {"<Font path=\"!sys:Arial\"/>", "SysFont needs point size on Line 3 in File 'res.xml'"},
        {"<Font path=\"!sys:Arial\" size=\"0\"/>", "SysFont needs point size on Line 3 in File 'res.xml'"},
        {"<Music path=\"a.ogg\"/>", "Invalid Section 'Music' on Line 3 in File 'res.xml'"},
        {"stray words", "Element Not Expected 'stray words' on Line 4 in File 'res.xml'"},
        {"<Image path=\"a.png\"><x/></Image>", "Unexpected element found. on Line 3 in File 'res.xml'"},
        {"<Image path=\"a.png\"></Sound>", "End 'Sound' Doesn't Match Start 'Image' on Line 3 in File 'res.xml'"},
    };
    for (const Case& c : cases) {
        RM res(&mApp);
        EXPECT_FALSE(res.ParseResourcesBuffer(std::string("<ResourceManifest>\n<Resources id=\"g\">\n") + c.body +
                                                  "\n</Resources>\n</ResourceManifest>\n",
                                              "res.xml"))
            << c.body;
        EXPECT_EQ(res.GetErrorText(), c.error) << c.body;
    }
}

TEST_F(ResourceManagerTest, RedefinitionReplacesPathWhenAllowed)
{
    // With redefinitions allowed, the second definition replaces the record's path and attributes
    // ("nopal" is gone) and adds no second group record.
    mRes.mAllowAlreadyDefinedResources = true;
    ASSERT_TRUE(Parse("<Resources id=\"g\"><Image path=\"a.png\" id=\"A\" nopal/>"
                      "<Image path=\"b.png\" id=\"A\" rows=\"4\"/></Resources>"))
        << mRes.GetErrorText();
    RM::ImageRes* a = Image("A");
    EXPECT_EQ(a->mPath, "b.png");
    EXPECT_EQ(a->mRows, 4);
    EXPECT_EQ(a->mXMLAttributes.count("nopal"), 0u);
    EXPECT_EQ(mRes.GetGroupRecords("g").size(), 1u);
}

TEST_F(ResourceManagerTest, AlphaImagesGiveTheirBlueChannel)
{
    // The alpha image's blue channel becomes the alpha: blue 0x80 over 0xFF102030 gives
    // 0x80102030.
    WriteImage("ship.png", 4, 2, 0xFF102030);
    WriteImage("ship_a.png", 4, 2, 0xFF000080);  // blue 0x80 becomes the alpha
    WriteImage("cel_a.png", 2, 2, 0xFF0000C0);
    WriteImage("small_a.png", 3, 2, 0xFF000080);
    // Every group is described now, but images load only through LoadGroup, one group at a time.
    ASSERT_TRUE(Parse("<Resources id=\"ok\">"
                      "<Image path=\"ship.png\" alphaimage=\"ship_a.png\" nopal/>"
                      "<Image path=\"ship.png\" id=\"grid\" variant=\"g\" alphagrid=\"cel_a.png\" cols=\"2\" nopal/>"
                      "</Resources>"
                      "<Resources id=\"bad\"><Image path=\"ship.png\" id=\"bad\" variant=\"b\" "
                      "alphaimage=\"small_a.png\"/></Resources>"
                      "<Resources id=\"badgrid\"><Image path=\"ship.png\" id=\"bg\" variant=\"c\" "
                      "alphagrid=\"ship_a.png\" cols=\"2\"/></Resources>"))
        << mRes.GetErrorText();
    ASSERT_TRUE(mRes.LoadGroup("ok")) << mRes.GetErrorText();
    Kit::MemoryImage* ship = mRes.FindImageOrThrow("ship").GetMemoryImage();
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->GetBits()[0], 0x80102030u);
    Kit::MemoryImage* grid = mRes.FindImageOrThrow("grid").GetMemoryImage();
    // The grid alpha is applied per cel. With 2 columns over the 4-pixel width, pixel 3 lies in
    // the second cel and takes 0xC0 from cel_a.png.
    EXPECT_EQ(grid->GetBits()[3], 0xC0102030u);
    EXPECT_EQ(grid->mNumCols, 2);

    // A 3x2 alpha under a 4x2 image fails, and the record is left with no image.
    EXPECT_FALSE(mRes.LoadGroup("bad"));
    EXPECT_EQ(mRes.GetErrorText(), "AlphaImage size mismatch between ship.png and small_a.png");
    EXPECT_FALSE(Image("bad")->mImage);
    // The 4x2 ship_a.png fails as a grid alpha here, where the 2x2 cel_a.png worked for the same
    // 2-column grid.
    EXPECT_FALSE(mRes.LoadGroup("badgrid"));
    EXPECT_EQ(mRes.GetErrorText(), "GridAlphaImage size mismatch between ship.png and ship_a.png");
}

TEST_F(ResourceManagerTest, FailedGroupKeepsEarlierGroupsAndLookupsThrow)
{
    WriteImage("pics/a.png", 2, 2, 0xFFFF0000);
    ASSERT_TRUE(Parse("<Resources id=\"first\"><Image path=\"pics/a.png\" id=\"A\"/>"
                      "<Image path=\"!program\" id=\"MADE\"/></Resources>"
                      "<Resources id=\"second\"><Image path=\"pics/missing.png\" id=\"M\"/></Resources>"))
        << mRes.GetErrorText();
    ASSERT_TRUE(mRes.LoadGroup("first"));
    EXPECT_TRUE(mRes.IsGroupLoaded("first"));
    // A failed group is not marked loaded, and groups loaded earlier stay usable.
    EXPECT_FALSE(mRes.LoadGroup("second"));
    EXPECT_EQ(mRes.GetErrorText(), "Failed to load image: pics/missing.png");
    EXPECT_FALSE(mRes.IsGroupLoaded("second"));
    EXPECT_EQ(mRes.FindImageOrThrow("A")->GetWidth(), 2);
    // Loading a group that was never described succeeds and does nothing.
    EXPECT_TRUE(mRes.LoadGroup("never described"));

    struct Case {
        std::function<void()> lookup;
        const char* text;
    } cases[] = {
        {[&] { mRes.FindImageOrThrow("missing"); }, "Image resource not found: missing"},
        {[&] { mRes.FindImageOrThrow("M"); }, "Image resource not found: M"},
        {[&] { mRes.FindImageOrThrow("MADE"); }, "Image resource not found: MADE"},
        {[&] { mRes.FindSoundOrThrow("s"); }, "Sound resource not found: s"},
        {[&] { mRes.FindFontOrThrow("f"); }, "Font resource not found: f"},
    };
    // Each lookup must throw ResourceManagerException with the given text. That includes an image
    // whose group failed and a program-made image nobody supplied.
    for (const Case& c : cases) {
        try {
            c.lookup();
            ADD_FAILURE() << c.text;
        } catch (const Kit::ResourceManagerException& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    // With missing program resources allowed, the same lookup returns an empty image instead of
    // throwing.
    mRes.mAllowMissingProgramResources = true;
    EXPECT_FALSE(mRes.FindImageOrThrow("MADE"));

    // Unloading drops the group's references; the records stay for a later load.
    EXPECT_EQ(mApp.GetSharedImageRefCount("pics/a.png"), 1);
    mRes.UnloadGroup("first");
    EXPECT_EQ(mApp.GetSharedImageRefCount("pics/a.png"), 0);
    EXPECT_FALSE(mRes.IsGroupLoaded("first"));
    EXPECT_TRUE(mRes.LoadGroup("first"));
}

// LoadNextRecord returns true once per record it loads. The "!program" record is passed over, so
// three records give two steps.
TEST_F(ResourceManagerTest, StepwiseLoadingReportsEachRecord)
{
    WriteImage("a.png", 1, 1, 0xFFFFFFFF);
    WriteImage("b.png", 1, 1, 0xFFFFFFFF);
    ASSERT_TRUE(Parse("<Resources id=\"g\"><Image path=\"a.png\"/><Image path=\"!program\" id=\"P\"/>"
                      "<Image path=\"b.png\"/></Resources>"));
    mRes.BeginGroupLoad("g");
    int steps = 0;
    while (mRes.LoadNextRecord())
        ++steps;
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(mRes.HadError());
    // Loaded records are passed over next time.
    mRes.BeginGroupLoad("g");
    EXPECT_FALSE(mRes.LoadNextRecord());
}

// Sound ids come from the fake in order, 0 then 1. Volume and pan are set only when the attribute
// is present, so only id 0 appears in those maps. The unload frees both ids, which lets the
// "bad.wav" group reach the fake's LoadSound and fail there.
TEST_F(ResourceManagerTest, SoundsGoThroughTheSoundSeam)
{
    ASSERT_TRUE(Parse("<Resources id=\"g\"><Sound path=\"ok_a.wav\" volume=\"0.5\" pan=\"-20\"/>"
                      "<Sound path=\"ok_b.wav\"/></Resources>"
                      "<Resources id=\"more\"><Sound path=\"ok_c.wav\"/></Resources>"
                      "<Resources id=\"broken\"><Sound path=\"bad.wav\"/></Resources>"));
    ASSERT_TRUE(mRes.LoadGroup("g")) << mRes.GetErrorText();
    EXPECT_EQ(mRes.FindSoundOrThrow("ok_a"), 0);
    EXPECT_EQ(mRes.FindSoundOrThrow("ok_b"), 1);
    EXPECT_EQ(mSounds.mVolumes, (std::map<int, double>{{0, 0.5}}));
    EXPECT_EQ(mSounds.mPans, (std::map<int, int>{{0, -20}}));
    EXPECT_FALSE(mRes.LoadGroup("more"));
    EXPECT_EQ(mRes.GetErrorText(), "Out of free sound ids");
    mRes.UnloadGroup("g");
    EXPECT_EQ(mSounds.mReleased, (std::vector<int>{0, 1}));
    EXPECT_FALSE(mRes.LoadGroup("broken"));
    EXPECT_EQ(mRes.GetErrorText(), "Failed to load sound: bad.wav");
}

TEST_F(ResourceManagerTest, FontsSystemReferencedAndMissing)
{
    ASSERT_TRUE(Parse("<Resources id=\"g\"><Font path=\"!sys:Arial\" id=\"SYS\" size=\"12\" bold shadow/>"
                      "<Font path=\"!ref:SYS\" id=\"COPY\"/></Resources>"
                      "<Resources id=\"noref\"><Font path=\"!ref:NOPE\" id=\"R\"/></Resources>"
                      "<Resources id=\"nofile\"><Font path=\"fonts/none.txt\" id=\"N\"/></Resources>"
                      "<Resources id=\"noimage\"><Font path=\"f.txt\" image=\"none.png\" id=\"I\"/></Resources>"));
    ASSERT_TRUE(mRes.LoadGroup("g")) << mRes.GetErrorText();
    // "!sys:" makes a system font with the given size and shadow. "!ref:SYS" yields a distinct
    // font object, not the SYS pointer itself.
    auto* sys = dynamic_cast<Kit::SysFont*>(mRes.FindFontOrThrow("SYS"));
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(sys->mDrawShadow);
    EXPECT_NE(mRes.FindFontOrThrow("COPY"), nullptr);
    EXPECT_NE(mRes.FindFontOrThrow("COPY"), sys);

    struct Case {
        const char* group;
        const char* error;
    } cases[] = {
        {"noref", "Ref font not found: NOPE"},
        {"nofile", "Failed to load font: fonts/none.txt"},
        {"noimage", "Failed to load image: none.png"},
    };
    // Each group fails on its own cause: an unknown referenced font, a missing font file, or a
    // missing font image.
    for (const Case& c : cases) {
        EXPECT_FALSE(mRes.LoadGroup(c.group));
        EXPECT_EQ(mRes.GetErrorText(), c.error);
    }
}

}  // namespace
