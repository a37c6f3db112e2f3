// The picture lookup: extension search order through a logging file layer, the separate alpha image, and
// empty files of every extension.
#include "imagelib/image_test_util.h"
#include "space/foundation/file_io.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ImageTest;

namespace {

// Every path handed to LoggingOpen, in call order; it is cleared in SetUp and before each case so
// a comparison sees the attempts of one lookup only.
std::vector<std::string> gOpened;

// Installed as the file opener in SetUp. The path is recorded before the open is tried, so names
// that do not exist are logged too, which is how the tests see the search order.
Stream::StreamPtr LoggingOpen(const char* path)
{
    gOpened.push_back(path);
    return IO::OpenFile(path);
}

// Runs each test in a fresh data folder as the current folder, with every file opening logged.
class GetImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        mOldCwd = std::filesystem::current_path();
        // Relative names such as "images/ship" resolve inside the temporary folder only while it
        // is the current folder; TearDown restores mOldCwd.
        std::filesystem::current_path(mDir.Path());
        gOpened.clear();
        ImageLib::SetFileOpener(LoggingOpen);
    }
    void TearDown() override
    {
        // The opener and gAlphaComposeColor are shared globals; one test changes the compose
        // colour, so both are put back here or later tests would inherit them.
        ImageLib::SetFileOpener(nullptr);
        std::filesystem::current_path(mOldCwd);
        ImageLib::gAlphaComposeColor = 0xFFFFFF;
    }

    void WriteTga(const std::string& path, const std::vector<uint32_t>& px, int w, int h)
    {
        // Makes the parent folders, such as "_images" for "_images/ship.png", before the writer
        // creates the file.
        std::filesystem::create_directories(std::filesystem::path(mDir.Path() / path).parent_path());
        ImageLib::Image image(w, h);
        // Copies px.size() words, so px should hold exactly w * h pixels.
        std::copy(px.begin(), px.end(), image.GetBits());
        ASSERT_TRUE(ImageLib::WriteTGAImage((mDir.Path() / path).string(), image));
    }
    void WritePng(const std::string& path, const std::vector<uint32_t>& px, int w, int h)
    {
        std::filesystem::create_directories(std::filesystem::path(mDir.Path() / path).parent_path());
        ImageLib::Image image(w, h);
        std::copy(px.begin(), px.end(), image.GetBits());
        ASSERT_TRUE(ImageLib::WritePNGImage((mDir.Path() / path).string(), image));
    }

    KitTest::TempDir mDir;
    std::filesystem::path mOldCwd;
};

}  // namespace

TEST_F(GetImageTest, NamesSelectTheReaders)
{
    using V = std::vector<std::string>;
    struct Case {
        std::string name;
        V tried;
    } cases[] = {
        {"images/ship", {"images/ship.tga", "images/ship.jpg", "images/ship.png", "images/ship.gif",
                         "images/ship.j2k", "images/ship.jp2"}},
        {"images/ship.PNG", {"images/ship.png"}},
        {"images/ship.Jp2", {"images/ship.jp2"}},
        {"images/ship.bmp", {}},
        {"a.b/file", {"a.b/file.tga", "a.b/file.jpg", "a.b/file.png", "a.b/file.gif", "a.b/file.j2k",
                      "a.b/file.jp2"}},
        {"a.b\\file", {"a.b\\file.tga", "a.b\\file.jpg", "a.b\\file.png", "a.b\\file.gif", "a.b\\file.j2k",
                       "a.b\\file.jp2"}},
        {"a/b.c\\file.gif", {"a/b.c\\file.gif"}},
    };
    // A bare name tries tga, jpg, png, gif, j2k and jp2 in that order; a known extension in any
    // case is tried alone in lower case; ".bmp" tries nothing; a dot in a folder name, after "/"
    // or "\\", is no extension.
    for (const Case& c : cases) {
        gOpened.clear();
        // No files exist here, so every lookup returns null and only the opened names matter.
        EXPECT_FALSE(ImageLib::GetImage(c.name, false)) << c.name;
        EXPECT_EQ(gOpened, c.tried) << c.name;
    }
}

TEST_F(GetImageTest, FirstReaderThatSucceedsEndsTheSearch)
{
    WritePng("images/ship.png", Pattern(3, 2), 3, 2);
    auto image = ImageLib::GetImage("images/ship", false);
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(image.get()), Pattern(3, 2));
    // The png decodes, so gif, j2k and jp2 are never opened.
    EXPECT_EQ(gOpened, (std::vector<std::string>{"images/ship.tga", "images/ship.jpg", "images/ship.png"}));
}

TEST_F(GetImageTest, SeparateAlphaImageGivesItsBlueChannel)
{
    const std::vector<uint32_t> colour = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    const std::vector<uint32_t> alpha = {0xFF000011, 0xFFFFFF22, 0x00000033, 0xFF0000FF};
    // Each alpha byte is the blue byte of the alpha image, whatever its own alpha: 0xFFFFFF22
    // gives 0x22 and 0x00000033 gives 0x33.
    const std::vector<uint32_t> merged = {0x11102030, 0x22405060, 0x33708090, 0xFFA0B0C0};

    WritePng("images/ship.png", colour, 2, 2);
    WriteTga("images/_ship.tga", alpha, 2, 2);
    auto image = ImageLib::GetImage("images/ship", true);
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(image.get()), merged);
    // After the picture itself, the alpha name "images/_ship" is searched.
    ASSERT_GE(gOpened.size(), 4u);
    // The picture search opened tga, jpg and png, so the fourth name is the first alpha attempt.
    EXPECT_EQ(gOpened[3], "images/_ship.tga");

    // With the alpha picture only under "_" + the whole name.
    std::filesystem::remove(mDir.Path() / "images/_ship.tga");
    WritePng("_images/ship.png", alpha, 2, 2);
    gOpened.clear();
    image = ImageLib::GetImage("images/ship.png", true);
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(image.get()), merged);
    // With an extension given, alpha names keep it: "_" before the file name first, then "_"
    // before the whole path.
    EXPECT_EQ(gOpened, (std::vector<std::string>{"images/ship.png", "images/_ship.png", "_images/ship.png"}));
}

TEST_F(GetImageTest, AlphaImageOfAnotherSizeIsIgnored)
{
    WritePng("ship.png", {0xFF102030}, 1, 1);
    // A 2x1 alpha image for a 1x1 picture is skipped, so the picture keeps its own alpha 0xFF.
    WritePng("_ship.png", {0xFF000011, 0xFF000022}, 2, 1);
    auto image = ImageLib::GetImage("ship", true);
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(image.get()), std::vector<uint32_t>{0xFF102030});
}

TEST_F(GetImageTest, AlphaImageAloneIsTheComposeColourWithItsBlueAsAlpha)
{
    WriteTga("images/_ship.tga", {0xFF000011, 0x12345680}, 2, 1);
    auto image = ImageLib::GetImage("images/ship", true);
    ASSERT_TRUE(image);
    // With no colour picture each pixel is the compose colour 0xFFFFFF under the blue byte as
    // alpha: 0x11 and 0x80.
    EXPECT_EQ(Pixels(image.get()), (std::vector<uint32_t>{0x11FFFFFF, 0x80FFFFFF}));

    // The top byte of the compose colour is replaced: 0x00123456 yields 0x11123456.
    ImageLib::gAlphaComposeColor = 0x00123456;
    image = ImageLib::GetImage("images/ship", true);
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(image.get()), (std::vector<uint32_t>{0x11123456, 0x80123456}));
    // Without looking for alpha nothing is found.
    EXPECT_FALSE(ImageLib::GetImage("images/ship", false));
}

TEST_F(GetImageTest, EmptyFilesOfEveryExtensionGiveNullAndALogLine)
{
    for (const char* name : {"e.tga", "e.jpg", "e.png", "e.gif", "e.j2k", "e.jp2"}) {
        // The empty file opens but cannot be decoded, which logs an error naming the file in
        // quotes.
        mDir.Write(name, "");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ImageLib::GetImage(name, false)) << name;
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("(ERROR) Cannot read"), std::string::npos) << name << ": " << log;
        EXPECT_NE(log.find(std::string("'") + name + "'"), std::string::npos) << name << ": " << log;
    }
    // A missing file is no error: the search simply goes on.
    testing::internal::CaptureStdout();
    // Nothing exists under "missing", so every open fails quietly and stdout stays empty.
    EXPECT_FALSE(ImageLib::GetImage("missing", true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
