// Comparison of a picture against an approved reference PNG kept in the test data: a missing reference
// is written (and the check fails, so it gets looked at and checked in); otherwise pixels may differ by a
// few levels, and only a given number of pixels may differ by more.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/imagelib/image_lib.h"

namespace KitTest {

inline ::testing::AssertionResult MatchesApprovedPicture(const std::string& referencePath, const ImageLib::Image& actual,
                                                         int levels = 8, size_t maxOffPixels = 0)
{
    if (!std::filesystem::exists(referencePath)) {
        if (!ImageLib::WritePNGImage(referencePath, actual))
            return ::testing::AssertionFailure() << "cannot write the new reference " << referencePath;
        return ::testing::AssertionFailure() << "new reference written, look at it and check it in: " << referencePath;
    }
    std::unique_ptr<ImageLib::Image> reference = ImageLib::GetPNGImage(referencePath);
    if (!reference)
        return ::testing::AssertionFailure() << "unreadable reference " << referencePath;
    const std::string actualPath = referencePath + ".actual.png";
    if (reference->mWidth != actual.mWidth || reference->mHeight != actual.mHeight) {
        ImageLib::WritePNGImage(actualPath, actual);
        return ::testing::AssertionFailure() << "size " << actual.mWidth << "x" << actual.mHeight << ", reference "
                                             << reference->mWidth << "x" << reference->mHeight << "; see " << actualPath;
    }
    size_t off = 0;
    const size_t count = static_cast<size_t>(actual.mWidth) * actual.mHeight;
    for (size_t i = 0; i < count; ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = (actual.GetBits()[i] >> shift) & 0xFF, b = (reference->GetBits()[i] >> shift) & 0xFF;
            if (std::abs(a - b) > levels) {
                ++off;
                break;
            }
        }
    if (off > maxOffPixels) {
        ImageLib::WritePNGImage(actualPath, actual);
        return ::testing::AssertionFailure() << off << " pixels differ by more than " << levels << " levels from "
                                             << referencePath << "; see " << actualPath;
    }
    std::filesystem::remove(actualPath);
    return ::testing::AssertionSuccess();
}

}  // namespace KitTest
