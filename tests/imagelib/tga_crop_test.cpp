// The opaque-area crop of an image file: a found file and a missing one.
#include "framework/imagelib/tga_crop.h"

#include "framework/imagelib/image_lib.h"
#include "space/foundation/base/error_report.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

TEST(TgaCrop, OfAFileAndOfAMissingOne)
{
    KitTest::TempDir dir;
    ImageLib::Image image(5, 4);
    // Two pixels are marked, at column 2 row 1 and column 3 row 2. The expected crop of 2, 1 and 2
    // x 2 is their bounding box, so the half-transparent 0x80 pixel counts as well.
    image.GetBits()[1 * 5 + 2] = 0xFF112233;
    image.GetBits()[2 * 5 + 3] = 0x80FFFFFF;
    const std::string path = (dir.Path() / "sprite.tga").string();
    ASSERT_TRUE(ImageLib::WriteTGAImage(path, image));
    int x = -1, y = -1, w = -1, h = -1;
    TgaCrop(path, x, y, w, h);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);

    // Static so that the capture-less handler can store the error history where the check below
    // reads it.
    static std::string seen;
    ScopedErrorReportHandler handler([](int) {
        char history[kErrorHistorySize];
        GetErrorHistory(history);
        seen = history;
    });
    TgaCrop((dir.Path() / "missing.tga").string(), x, y, w, h);
    EXPECT_EQ(seen, "Failed check at 'tga_crop' line 29\r\nCondition: img\nPress retry to debug");
    // After the failed check, the outputs are set to a 1 x 1 box at the origin.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}
