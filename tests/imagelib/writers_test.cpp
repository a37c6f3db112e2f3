// The image writers' failures: unwritable folders and failed writes leave no file behind.
#include "imagelib/image_test_util.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ImageWriters, UnwritableFolderGivesFalseAndNoFile)
{
    KitTest::TempDir dir;
    // A plain file where the folder should be cannot be written into, whatever the user's rights.
    dir.Write("locked", "not a folder");
    ImageLib::Image image(4, 4);
    struct Case {
        const char* name;
        bool (*write)(const std::string&, const ImageLib::Image&);
    } cases[] = {
        {"a.tga", ImageLib::WriteTGAImage},
        {"a.png", ImageLib::WritePNGImage},
        {"a.jpg", ImageLib::WriteJPEGImage},
    };
    for (const Case& c : cases) {
        const auto path = dir.Path() / "locked" / c.name;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.write(path.string(), image)) << c.name;
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
        EXPECT_EQ(dir.Read("locked"), "not a folder");
        // A folder that does not exist fails the same way.
        EXPECT_FALSE(c.write((dir.Path() / "missing" / c.name).string(), image)) << c.name;
    }
}

TEST(ImageWriters, FailedWriteRemovesThePartialFile)
{
    KitTest::TempDir dir;
    // The output file every writer uses: only a committed file stays.
    const std::string kept = (dir.Path() / "kept.bin").string();
    const std::string failed = (dir.Path() / "failed.bin").string();
    const std::string abandoned = (dir.Path() / "abandoned.bin").string();
    testing::internal::CaptureStdout();
    {
        ImageLib::OutputFile ok("TGA", kept);
        ASSERT_TRUE(ok.Write("abc", 3));
        EXPECT_TRUE(ok.Commit());
    }
    {
        ImageLib::OutputFile bad("PNG", failed);
        ASSERT_TRUE(bad.Write("abc", 3));
        bad.Fail("encoder error");
        EXPECT_FALSE(bad.Commit());
    }
    {
        ImageLib::OutputFile left("JPEG", abandoned);
        ASSERT_TRUE(left.Write("abc", 3));
    }
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_FALSE(std::filesystem::exists(failed));
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_NE(log.find("(ERROR) Cannot write PNG image '" + failed + "': encoder error"), std::string::npos) << log;

    // A libpng error after the file was opened (a width above libpng's limit) leaves no file either.
    const std::string png = (dir.Path() / "wide.png").string();
    ImageLib::Image wide(1000001, 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ImageLib::WritePNGImage(png, wide));
    log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(std::filesystem::exists(png));
    EXPECT_NE(log.find("(ERROR) Cannot write PNG image"), std::string::npos) << log;
}

TEST(ImageWriters, BackslashesInTheNameAreFolderSeparators)
{
    KitTest::TempDir dir;
    std::filesystem::create_directory(dir.Path() / "shots");
    ImageLib::Image image(2, 2);
    EXPECT_TRUE(ImageLib::WritePNGImage(dir.Path().string() + "\\shots\\a.png", image));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "shots" / "a.png"));
}
