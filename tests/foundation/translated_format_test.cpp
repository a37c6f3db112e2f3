// Tests of formatting values into translated texts: a translation is used as a format only when it asks for
// the fallback's values, and the result is bounded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "space/foundation/localize.h"
#include "space/foundation/translated_format.h"

namespace {

using Conversions = std::vector<std::string>;

TEST(TranslatedFormat, ConversionsOfFormats)
{
    const struct {
        const char* format;
        std::optional<Conversions> expected;
    } cases[] = {
        {"plain text", Conversions{}},
        {"100%% sure", Conversions{}},
        {"%d/%d", Conversions{"d", "d"}},
        {"%i and %5.2f", Conversions{"d", "f"}},
        {"%-08ld %lld %hhu %zu", Conversions{"ld", "lld", "hhu", "zu"}},
        {"%*d", Conversions{"d", "d"}},
        {"%.*s", Conversions{"d", "s"}},
        {"^%s*GOLD ^FFFFFF*medal", Conversions{"s"}},
        {"%d%n", std::nullopt},
        {"%1$s", std::nullopt},
        {"ends in %", std::nullopt},
        {"%y", std::nullopt},
        // Widths and precisions of up to four digits, as the texts use them; more would format gigabytes.
        {"%9999d %.9999f %0009s", Conversions{"d", "f", "s"}},
        {"%0001962252195d", std::nullopt},
        {"%10000d", std::nullopt},
        {"%.10000f", std::nullopt},
        {"%5.00001f", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatConversions(c.format), c.expected) << c.format;
}

class TranslatedFormatTest : public ::testing::Test {
protected:
    void TearDown() override { FreeStrings(); }
};

TEST_F(TranslatedFormatTest, UsesATranslationOnlyWhenItAsksForTheFallbacksValues)
{
    LoadStringsFromText("COUNT_OF %d von %d\n"
                        "MET_GOD %d%n\n"
                        "SWAPPED %d for %s\n"
                        "PERCENT 100%% of %s\n"
                        "WIDE %0001962252195d points\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(FormatTranslated("$$COUNT_OF$$%d/%d", 3, 7), "3 von 7");
    EXPECT_EQ(FormatTranslated("$$MISSING$$%d/%d", 3, 7), "3/7") << "no translation: the fallback";
    EXPECT_EQ(FormatTranslated("$$PERCENT$$all of %s", "it"), "100% of it");
    // A translation that would read what was not passed, or write through "%n", gives the fallback.
    EXPECT_EQ(FormatTranslated("$$MET_GOD$$%s met God", "Ann"), "Ann met God");
    EXPECT_EQ(FormatTranslated("$$MET_GOD$$%s met God", "Bob"), "Bob met God");
    EXPECT_EQ(FormatTranslated("$$SWAPPED$$%s for %d", "x", 2), "x for 2");
    EXPECT_EQ(FormatTranslated("$$WIDE$$%d points", 5), "5 points") << "a huge width gives the fallback";
    const std::string log = testing::internal::GetCapturedStdout();
    size_t warnings = 0;
    for (size_t at = log.find("MET_GOD"); at != std::string::npos; at = log.find("MET_GOD", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << "one warning per identifier:\n" << log;
    EXPECT_NE(log.find("SWAPPED"), std::string::npos) << log;
}

TEST_F(TranslatedFormatTest, CutsTheResultAtItsBound)
{
    const std::string name(300, 'n');
    const std::string text = FormatTranslated("$$LONG$$%s!", name.c_str());
    EXPECT_EQ(text, std::string(kTranslatedFormatBytes - 1, 'n'));
}

}  // namespace
