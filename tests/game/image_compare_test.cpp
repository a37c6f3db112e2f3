// The screenshot comparison: its tolerance and what it leaves behind on a mismatch.
#include "support/image_compare.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The reference is a 100x10 image, so 1000 pixels of one opaque colour, written to a temporary
// PNG; every comparison below reads it back, and "out" is where a mismatch leaves its files.
TEST(ImageCompare, AllowsAFewPixelsOffByMoreThanTheLevelsAndNoMore)
{
    KitTest::TempDir dir;
    std::vector<uint32_t> pixels(1000, 0xFF204060u);
    ImageLib::Image reference(100, 10);
    std::copy(pixels.begin(), pixels.end(), reference.GetBits());
    ASSERT_TRUE(ImageLib::WritePNGImage((dir.Path() / "ref.png").string(), reference));
    const auto out = dir.Path() / "out";

    // Off by 4 levels everywhere: within the tolerance.
    std::vector<uint32_t> close(1000, 0xFF24445Cu);
    EXPECT_TRUE(KitTest::MatchesReference(close.data(), 100, 10, dir.Path() / "ref.png", out));
    // Two of 1000 pixels (0.2 %) off by 5: still a match; a third is one too many.
    pixels[0] = pixels[1] = 0xFF254060u;
    // Red 0x25 against 0x20 is 5 levels off, beyond the per-channel allowance, but only 2 of 1000
    // pixels differ.
    EXPECT_TRUE(KitTest::MatchesReference(pixels.data(), 100, 10, dir.Path() / "ref.png", out));
    // A match writes no diff image.
    EXPECT_FALSE(std::filesystem::exists(out / "ref.diff.png"));
    // Only alpha differs here, and the test expects a mismatch, so alpha is compared too; 3 of
    // 1000 (0.3 %) is over the allowance.
    pixels[2] = 0x00204060u;
    EXPECT_FALSE(KitTest::MatchesReference(pixels.data(), 100, 10, dir.Path() / "ref.png", out));
    // The mismatch files are named after the reference's stem ("ref") inside the output folder.
    EXPECT_TRUE(std::filesystem::exists(out / "ref.actual.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "ref.diff.png"));
    // Another size never matches.
    EXPECT_FALSE(KitTest::MatchesReference(pixels.data(), 10, 100, dir.Path() / "ref.png", out));
}

TEST(ImageCompare, RewritesReferencesOnlyWhenAskedAndNeverInCi)
{
    KitTest::TempDir dir;
    const std::vector<uint32_t> pixels(4, 0xFFFFFFFFu);
    const auto reference = dir.Path() / "refs" / "new.png";
    // The reference file does not exist yet: without the update variable that is a plain mismatch,
    // and nothing is written.
    EXPECT_FALSE(KitTest::MatchesReference(pixels.data(), 2, 2, reference, dir.Path()));
    EXPECT_FALSE(std::filesystem::exists(reference));
    {
        // Both variables hold only for this block.
        KitTest::ScopedEnv update(KitTest::kUpdateReferencesVariable, "1");
        KitTest::ScopedEnv ci("CI", "true");
        // With CI set, the update request is refused and the reference is still not created.
        EXPECT_FALSE(KitTest::MatchesReference(pixels.data(), 2, 2, reference, dir.Path()));
        EXPECT_FALSE(std::filesystem::exists(reference));
    }
    {
        KitTest::ScopedEnv update(KitTest::kUpdateReferencesVariable, "1");
        // A null value removes CI for the block, so a CI setting from the real environment cannot
        // block the update.
        KitTest::ScopedEnv ci("CI", nullptr);
        // The update writes the reference, including the missing "refs" folder, and counts as a
        // match.
        EXPECT_TRUE(KitTest::MatchesReference(pixels.data(), 2, 2, reference, dir.Path()));
    }
    // Outside the block no update is requested, so this match compares against the file just
    // written.
    EXPECT_TRUE(KitTest::MatchesReference(pixels.data(), 2, 2, reference, dir.Path()));
}

}  // namespace
