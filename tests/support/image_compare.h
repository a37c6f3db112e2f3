// Screenshot checks: compares drawn pixels with an approved reference picture within a tolerance, writes the
// actual and difference pictures on a mismatch, and rewrites references only when a developer asks.
#pragma once

#include "framework/imagelib/image_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace KitTest {

// Set to 1 to rewrite references from the actual pictures (refused while CI is set). Look at each
// rewritten picture before committing it: that look is the approval.
constexpr const char* kUpdateReferencesVariable = "KIT_UPDATE_REFERENCES";

struct SImageTolerance {
    int Levels = 4;               // a pixel is off when a channel differs by more than this
    double MaxOffFraction = 0.002;  // the picture matches while at most this share of pixels is off
};

inline int ChannelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
    return worst;
}

// Compares width x height ARGB pixels with an expected picture of the same size (a reference, or the
// same scene drawn another way). On a mismatch the actual picture and a difference picture are written.
inline testing::AssertionResult MatchesPicture(const uint32_t* pixels, const uint32_t* expected, int width,
                                               int height, const std::string& expectedName,
                                               const std::filesystem::path& actualPath,
                                               const std::filesystem::path& diffPath, SImageTolerance tolerance = {})
{
    ImageLib::Image actual(width, height);
    std::copy(pixels, pixels + static_cast<size_t>(width) * height, actual.GetBits());
    ImageLib::Image diff(width, height);
    size_t off = 0;
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        const bool bad = ChannelDistance(pixels[i], expected[i]) > tolerance.Levels;
        off += bad;
        diff.GetBits()[i] = bad ? 0xFFFF0000u : 0xFF000000u | ((pixels[i] >> 2) & 0x3F3F3Fu);
    }
    if (static_cast<double>(off) <= tolerance.MaxOffFraction * static_cast<double>(count))
        return testing::AssertionSuccess();
    std::filesystem::create_directories(actualPath.parent_path());
    std::filesystem::create_directories(diffPath.parent_path());
    const bool wrote = ImageLib::WritePNGImage(actualPath.string(), actual) &&
                       ImageLib::WritePNGImage(diffPath.string(), diff);
    return testing::AssertionFailure() << (wrote ? "" : "(the pictures below could not be written) ") << off
                                       << " of " << count << " pixels differ from " << expectedName
                                       << " by more than " << tolerance.Levels << " levels; see " << actualPath
                                       << " and " << diffPath;
}

// Compares width x height ARGB pixels with the reference PNG. On a mismatch (or without a reference) the
// actual picture and a difference picture (off pixels red, matching ones a dim copy) are written to
// outputFolder as <name>.actual.png and <name>.diff.png, and the message names them.
inline testing::AssertionResult MatchesReference(const uint32_t* pixels, int width, int height,
                                                 const std::filesystem::path& reference,
                                                 const std::filesystem::path& outputFolder,
                                                 SImageTolerance tolerance = {})
{
    ImageLib::Image actual(width, height);
    std::copy(pixels, pixels + static_cast<size_t>(width) * height, actual.GetBits());
    const std::string name = reference.stem().string();
    const char* update = std::getenv(kUpdateReferencesVariable);
    if (update && std::string(update) == "1") {
        if (std::getenv("CI"))
            return testing::AssertionFailure() << kUpdateReferencesVariable << " is refused in CI";
        std::filesystem::create_directories(reference.parent_path());
        if (!ImageLib::WritePNGImage(reference.string(), actual))
            return testing::AssertionFailure() << "cannot write " << reference;
        return testing::AssertionSuccess() << "rewrote " << reference;
    }

    std::filesystem::create_directories(outputFolder);
    const std::filesystem::path actualPath = outputFolder / (name + ".actual.png");
    std::unique_ptr<ImageLib::Image> approved = ImageLib::GetPNGImage(reference.string());
    if (!approved) {
        const bool wrote = ImageLib::WritePNGImage(actualPath.string(), actual);
        return testing::AssertionFailure() << "no reference " << reference << "; the actual picture is "
                                           << actualPath << (wrote ? "" : " (could not be written)") << " (approve it with " << kUpdateReferencesVariable
                                           << "=1 after looking at it)";
    }
    if (approved->GetWidth() != width || approved->GetHeight() != height)
        return testing::AssertionFailure() << "reference " << reference << " is " << approved->GetWidth() << "x"
                                           << approved->GetHeight() << ", the picture " << width << "x" << height;

    return MatchesPicture(pixels, approved->GetBits(), width, height, reference.string(), actualPath,
                          outputFolder / (name + ".diff.png"), tolerance);
}

// The same for a screenshot the program wrote as a PNG file.
inline testing::AssertionResult MatchesReferenceFile(const std::filesystem::path& screenshot,
                                                     const std::filesystem::path& reference,
                                                     const std::filesystem::path& outputFolder,
                                                     SImageTolerance tolerance = {})
{
    std::unique_ptr<ImageLib::Image> shot = ImageLib::GetPNGImage(screenshot.string());
    if (!shot)
        return testing::AssertionFailure() << "no screenshot " << screenshot;
    return MatchesReference(shot->GetBits(), shot->GetWidth(), shot->GetHeight(), reference, outputFolder, tolerance);
}

}  // namespace KitTest
