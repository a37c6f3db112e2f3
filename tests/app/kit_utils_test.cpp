// Framework utilities: formatting, number parsing, path texts and folder functions.
#include "framework/app/kit_utils.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

TEST(KitUtils, StrFormatKeepsLongTextsWhole)
{
    EXPECT_EQ(Kit::StrFormat("%d-%s", 7, "x"), "7-x");
    for (size_t length : {159u, 160u, 161u, 1000u, 100000u}) {
        const std::string text(length, 'q');
        EXPECT_EQ(Kit::StrFormat("%s", text.c_str()), text) << length;
    }
    EXPECT_EQ(Kit::StrFormat("%s", ""), "");
}

TEST(KitUtils, StringToInt)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"0X10", true, 16},          {"0x1F", true, 31},   {"-12", true, -12}, {"-", true, 0},
        {"1x0", false, 0},           {"12a", false, 0},    {"", false, 0},     {"x1", false, 0},
        {"0xFF000000", true, -16777216}, {"4294967297", true, 1}, {"0xffffffff", true, -1},
        {"2147483648", true, -2147483647 - 1}, {"-0x10", false, 0}, {" 1", false, 0},
    };
    for (const Case& c : cases) {
        int value = 99;
        EXPECT_EQ(Kit::StringToInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}
