// Windows-1252 <-> UTF-8 conversions of the clipboard and the in-process clipboard.
#include "platform/clipboard.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipboardTest, Windows1252ConvertsBothWays)
{
    struct Case {
        std::string cp1252;
        std::string utf8;
    } cases[] = {
        {"plain", "plain"},
        {"\x80", "\xE2\x82\xAC"},          // euro sign
        {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},  // curly quotes
        {"\xE9\xFF", "\xC3\xA9\xC3\xBF"},  // Latin-1 range
        {"\x81", "\xC2\x81"},              // undefined code passes through
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::Utf8FromWindows1252(c.cp1252), c.utf8) << c.utf8;
        EXPECT_EQ(Platform::Windows1252FromUtf8(c.utf8), c.cp1252) << c.utf8;
    }
    // Characters without a code become '?', broken sequences do not swallow what follows.
    EXPECT_EQ(Platform::Windows1252FromUtf8("\xE4\xB8\xADx"), "?x");
    EXPECT_EQ(Platform::Windows1252FromUtf8("\xC3x\x80y"), "?xy");
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Platform::Windows1252FromUtf8(Platform::Utf8FromWindows1252(one)), one) << b;
    }
}

TEST(ClipboardTest, InProcessClipboardKeepsTheTextUpToItsTerminator)
{
    ASSERT_TRUE(Platform::SetClipboardText(std::string("ab\0cd", 5)));
    std::string out = "x";
    ASSERT_TRUE(Platform::GetClipboardText(out));
    EXPECT_EQ(out, "ab");
    Platform::SetClipboardUnavailable(true);
    EXPECT_FALSE(Platform::SetClipboardText("zz"));
    EXPECT_FALSE(Platform::GetClipboardText(out));
    Platform::SetClipboardUnavailable(false);
    ASSERT_TRUE(Platform::GetClipboardText(out));
    EXPECT_EQ(out, "ab");
}

}  // namespace
