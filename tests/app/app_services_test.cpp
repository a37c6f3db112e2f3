// The application's services: the memory-image set, shared images (case, counts, deferred freeing,
// '!' names, missing files, two threads on one key), mutes and the volumes the parts receive, and the
// clipboard with its demo synchronisation.
#include "app/app_fixture.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"

#include "framework/graphics/dd_image.h"
#include "framework/graphics/image_font.h"
#include "framework/imagelib/image_codecs.h"
#include "framework/imagelib/image_lib.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "space/foundation/file_io.h"

#include <atomic>
#include <thread>

namespace {

// Records every volume given to the music interface and the sound manager.
class VolumeApp : public KitTest::TestApp {
public:
    // Each volume ApplyMusicVolume receives, in call order, so the mute test can compare the whole
    // sequence at once, zeros from muting included.
    std::vector<double> mMusic;
    std::vector<double> mSfx;

protected:
    // These hooks record volumes instead of applying them; the base class decides when and with
    // which value to call them.
    void ApplyMusicVolume(double v) override { mMusic.push_back(v); }
    void ApplySfxVolume(double v) override { mSfx.push_back(v); }
};

// Counts calls to SlowOpen; it is atomic because the concurrency test runs the opener on two
// threads at once.
std::atomic<int> gOpens{0};

// Opens slowly, so that a second lookup of the same key arrives while the first is still loading.
Stream::StreamPtr SlowOpen(const char* path)
{
    // The call is counted before the open, so a lookup that finds no file still counts.
    ++gOpens;
    Stream::StreamPtr stream = IO::OpenFile(path);
    // Only a file that opened is delayed, by 30 ms, so missing files fail at once.
    if (stream)
        Platform::SleepMs(30);
    return stream;
}

class AppServicesTest : public KitTest::AppTest {
protected:
    // Moves into the temporary folder so relative names such as "pics/ship" resolve there, then
    // writes a 3x2 PNG whose pixel i is 0xFF102030 + i, e.g. pixel 5 is 0xFF102035.
    AppServicesTest()
    {
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mDir.Path());
        ImageLib::Image image(3, 2);
        for (int i = 0; i < 6; ++i)
            image.GetBits()[i] = 0xFF102030u + static_cast<uint32_t>(i);
        std::filesystem::create_directories(mDir.Path() / "pics");
        EXPECT_TRUE(ImageLib::WritePNGImage((mDir.Path() / "pics" / "ship.png").string(), image));
    }
    // Clears the file opener that some tests install and puts back the working folder saved by the
    // constructor.
    ~AppServicesTest() override
    {
        ImageLib::SetFileOpener(nullptr);
        std::filesystem::current_path(mOldCwd);
    }
    std::filesystem::path mOldCwd;
};

TEST_F(AppServicesTest, MemoryImagesEnterAndLeaveTheSet)
{
    KitTest::TestApp app;
    // Constructing the app makes it the image host that new images register with.
    EXPECT_EQ(Kit::GetImageHost(), &app);
    size_t before = app.GetMemoryImageCount();
    auto* image = new Kit::DDImage();
    EXPECT_EQ(app.GetMemoryImageCount(), before + 1);
    // These calls run while the new image is still in the set; only the count after the delete is
    // checked, and it shows the delete took out the one image added.
    app.ReInitImages();
    app.DeleteNativeImageData();
    app.DeleteExtraImageData();
    delete image;
    EXPECT_EQ(app.GetMemoryImageCount(), before);
}

TEST_F(AppServicesTest, FontLayersLoadTheirImagesAsSharedImages)
{
    KitTest::TestApp app;
    // The font takes its image path relative to its own folder, so '../pics/ship.png' from fonts/
    // lands on the entry keyed "pics/ship.png".
    mDir.Write("fonts/tiny.txt", "Define Chars ('A');\n"
                                  "CreateHorzSpanRectList Rects (0 0 0 2) (3);\n"
                                  "CreateLayer Main;\n"
                                  "LayerSetImage Main '../pics/ship.png';\n"
                                  "LayerSetImageMap Main Chars Rects;\n"
                                  "LayerSetCharWidths Main Chars (3);\n");
    {
        Kit::ImageFont font(&app, "fonts/tiny.txt");
        EXPECT_GT(font.StringWidth("A"), 0);
        // The live font holds at least one reference to the image.
        EXPECT_GE(app.GetSharedImageRefCount("pics/ship.png"), 1);
    }
    // The font's block has ended, so its references are gone; the clean-up drops entries at zero,
    // and -1 means no entry exists.
    app.CleanSharedImages();
    EXPECT_EQ(app.GetSharedImageRefCount("pics/ship.png"), -1);  // freed with the font's last reference
}

TEST_F(AppServicesTest, GetImageLoadsPixelsAndName)
{
    KitTest::TestApp app;
    // GetImage hands over ownership, so the unique_ptr deletes it; the name is given without the
    // .png extension.
    std::unique_ptr<Kit::DDImage> image(app.GetImage("pics/ship"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mFilePath, "pics/ship");
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(image->GetBits()[5], 0xFF102035u);
    EXPECT_EQ(app.GetImage("pics/nothing"), nullptr);

    // Rect(1, 1, 2, 1) takes 2 pixels of row 1 from column 1: source indices 1*3+1 = 4 and 5,
    // hence the expected 0xFF102034 and 0xFF102035.
    std::unique_ptr<Kit::DDImage> part(app.CopyImage(image.get(), Kit::Rect(1, 1, 2, 1)));
    ASSERT_EQ(part->GetWidth(), 2);
    ASSERT_EQ(part->GetHeight(), 1);
    // Drawn over the new image's transparent black by the blending path: each channel within one step.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 32; shift += 8) {
            int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d < -1 || d > 1)
                return false;
        }
        return true;
    };
    EXPECT_PRED2(near, part->GetBits()[0], 0xFF102034u);
    EXPECT_PRED2(near, part->GetBits()[1], 0xFF102035u);
}

TEST_F(AppServicesTest, SharedImagesIgnoreCaseAndAreFreedAtTheNextClean)
{
    KitTest::TestApp app;
    bool isNew = false;
    // Keys ignore case, so this lookup and the next one share an entry; isNew is true only for the
    // lookup that created it.
    Kit::SharedImageRef a = app.GetSharedImage("Pics/SHIP", "", &isNew);
    EXPECT_TRUE(isNew);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetWidth(), 3);
    Kit::SharedImageRef b = app.GetSharedImage("pics/ship", "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(a.GetImage(), b.GetImage());
    // Two references, a and b, are live.
    EXPECT_EQ(app.GetSharedImageRefCount("PICS/Ship"), 2);
    // Another variant is another entry.
    Kit::SharedImageRef c = app.GetSharedImage("pics/ship", "red", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_NE(c.GetImage(), a.GetImage());

    size_t images = app.GetMemoryImageCount();
    a.Release();
    b.Release();
    EXPECT_EQ(app.GetSharedImageRefCount("pics/ship"), 0);
    EXPECT_EQ(app.GetMemoryImageCount(), images);  // not freed until the next update's clean-up
    app.CleanSharedImages();
    // The ship entry is gone and one memory image with it; the one entry left is the "red"
    // variant, still held by c.
    EXPECT_EQ(app.GetSharedImageRefCount("pics/ship"), -1);
    EXPECT_EQ(app.GetSharedImageCount(), 1u);
    EXPECT_EQ(app.GetMemoryImageCount(), images - 1);
    // A clean-up without a released entry leaves the referenced one alone.
    app.CleanSharedImages();
    // The variant is matched without regard to case, like the name.
    EXPECT_EQ(app.GetSharedImageRefCount("pics/ship", "RED"), 1);
}

TEST_F(AppServicesTest, BangNamesAreNeverLoadedAndMissingFilesGiveNullEntries)
{
    KitTest::TestApp app;
    ImageLib::SetFileOpener(SlowOpen);
    gOpens = 0;
    bool isNew = false;
    // A name starting with '!' gets an entry with an empty image, and the opener is never called
    // for it.
    Kit::SharedImageRef bang = app.GetSharedImage("!pics/ship", "", &isNew);
    EXPECT_TRUE(isNew);
    ASSERT_TRUE(bang);
    EXPECT_EQ(bang->GetWidth(), 0);
    EXPECT_EQ(gOpens.load(), 0);

    // A missing file still gets an entry, counted once, though the reference it gives is null.
    Kit::SharedImageRef missing = app.GetSharedImage("pics/gone", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_FALSE(missing);
    EXPECT_EQ(app.GetSharedImageRefCount("pics/gone"), 1);
    // The second lookup finds the existing null entry, so it is not new.
    Kit::SharedImageRef again = app.GetSharedImage("pics/gone", "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_FALSE(again);
}

TEST_F(AppServicesTest, ConcurrentLookupsOfOneKeyBothGetTheImage)
{
    KitTest::TestApp app;
    ImageLib::SetFileOpener(SlowOpen);
    // Three rounds, as the way the two threads interleave can differ from run to run.
    for (int round = 0; round < 3; ++round) {
        Kit::SharedImageRef refs[2];
        bool isNew[2] = {false, false};
        // The two keys differ only in case; SlowOpen's delay keeps one load running while the
        // other lookup arrives.
        std::thread first([&] { refs[0] = app.GetSharedImage("pics/ship", "", &isNew[0]); });
        std::thread second([&] { refs[1] = app.GetSharedImage("PICS/SHIP", "", &isNew[1]); });
        first.join();
        second.join();
        ASSERT_TRUE(refs[0]) << round;
        ASSERT_TRUE(refs[1]) << round;
        EXPECT_EQ(refs[0].GetImage(), refs[1].GetImage());
        // Exactly one of the two lookups created the entry.
        EXPECT_NE(isNew[0], isNew[1]);
        EXPECT_EQ(app.GetSharedImageRefCount("pics/ship"), 2);
        refs[0].Release();
        refs[1].Release();
        app.CleanSharedImages();
        // Released and cleaned, the set is empty, so each round starts without an entry.
        EXPECT_EQ(app.GetSharedImageCount(), 0u);
    }
}

TEST_F(AppServicesTest, MuteCountsAndTheVolumesThePartsReceive)
{
    VolumeApp app;
    app.SetMusicVolume(0.5);
    app.SetSfxVolume(0.75);
    // Mute(true) raises both mMuteCount and mAutoMuteCount, so after two of these and one
    // Unmute(true) the difference is still 0.
    app.Mute(true);
    app.Mute(true);
    app.Unmute(true);
    EXPECT_TRUE(app.IsMuted());
    EXPECT_EQ(app.Volumes().mMuteCount - app.Volumes().mAutoMuteCount, 0);  // "Muted" would be stored as 0
    app.SetMusicVolume(0.25);  // while muted: stored, the music interface gets 0
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.25);
    app.Unmute(true);
    EXPECT_FALSE(app.IsMuted());
    // Unmute at a count of 0 leaves both counts at 0 rather than going negative.
    app.Unmute(false);  // nothing left to unmute
    EXPECT_EQ(app.Volumes().mMuteCount, 0);
    EXPECT_EQ(app.Volumes().mAutoMuteCount, 0);
    app.Mute(false);
    // Mute(false) raises only mMuteCount, so the difference becomes 1.
    EXPECT_EQ(app.Volumes().mMuteCount - app.Volumes().mAutoMuteCount, 1);

    // Music trace: 0.5 set, 0 for each of two mutes, 0 for the unmute that leaves one mute, 0 for
    // the set while muted, 0.25 on the last unmute, 0 on the final mute; sfx has no entry for the
    // music set, hence six values.
    EXPECT_EQ(app.mMusic, (std::vector<double>{0.5, 0.0, 0.0, 0.0, 0.0, 0.25, 0.0}));
    EXPECT_EQ(app.mSfx, (std::vector<double>{0.75, 0.0, 0.0, 0.0, 0.75, 0.0}));
}

TEST_F(AppServicesTest, ClipboardRoundTripsAndDemosSyncIt)
{
    KitTest::TestApp app;
    // The text holds bytes above 0x7F, which must come back byte for byte.
    const std::string text = "Caf\xE9 \x80 5";
    app.CopyToClipboard(text);
    EXPECT_EQ(app.GetClipboard(), text);

    // Recording keeps the text; playback returns it whatever the clipboard holds.
    app.Demo().Record();
    // The read below is recorded at update 3.
    app.Clock().SetUpdateCount(3);
    EXPECT_EQ(app.GetClipboard(), text);
    app.Demo().End();
    app.Demo().Play();
    app.Demo().Rewind();
    // The system clipboard is set to differ from the recorded text, so the read below can only be
    // answered from the recording.
    ASSERT_TRUE(Platform::SetClipboardText("live"));
    // Copying during playback leaves the system clipboard alone, as the "live" read after End
    // shows.
    app.CopyToClipboard("ignored while playing");
    EXPECT_EQ(app.GetClipboard(), text);
    app.Demo().End();
    std::string now;
    ASSERT_TRUE(Platform::GetClipboardText(now));
    EXPECT_EQ(now, "live");

    // A clipboard that cannot be opened gives an empty text.
    Platform::SetClipboardUnavailable(true);
    EXPECT_EQ(app.GetClipboard(), "");
    Platform::SetClipboardUnavailable(false);
}

}  // namespace
