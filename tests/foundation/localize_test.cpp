// Tests of the localised string table: reading language files and looking texts up.
#include <gtest/gtest.h>

#include <string>

#include "foundation_test_util.h"
#include "space/foundation/localize.h"

using FoundationTest::ReportRecorder;

namespace {

// Each test writes its language file into a scoped data folder; mReports collects the error
// reports that loading raises.
class LocalizeTest : public ::testing::Test {
protected:
    // Frees the table after each test, so the next one starts from an empty table.
    void TearDown() override { FreeStrings(); }

    KitTest::ScopedDataFolder mFolder;
    ReportRecorder mReports;
};

}  // namespace

TEST_F(LocalizeTest, LookupCases)
{
    // The blank line adds no entry. The identifier ends at its first blank and the text is the
    // rest of the line, so SPACED keeps "  two  blanks" and EMPTY gets "".
    mFolder.Write("language/english.txt", "LOADING Loading...\nGOOD Well done!\n\n  EMPTY \nSPACED   two  blanks\n");
    LoadStrings("language/english.txt");
    EXPECT_TRUE(ReportRecorder::Histories().empty());
    EXPECT_EQ(StringTable::StringCount, 4u);
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"$$GOOD$$Good!", "Well done!"},
        {"$$LOADING$$LOADING", "Loading..."},
        {"$$EMPTY$$Nothing", ""},
        {"$$SPACED$$x", "  two  blanks"},
        {"$$MISSING$$Text", "$$MISSING$$Text"},
        {"$$good$$case matters", "$$good$$case matters"},
        {"Plain text", "Plain text"},
        {"$GOOD$$single", "$GOOD$$single"},
        {"$$NOEND", "$$NOEND"},
        {"$$GOOD$x", "$$GOOD$x"},
        {"", ""},
    };
    // Both lookups run per case. Identifiers match case-sensitively. Input without a well-formed
    // "$$ID$$" head, or with an unknown ID, comes back unchanged.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_STREQ(Localize(test.text), test.expected);
        EXPECT_EQ(LocalizeString(test.text), test.expected);
    }
    // A text that is not translated comes back as the very same pointer.
    const char* missing = "$$MISSING$$Text";
    EXPECT_EQ(Localize(missing), missing);
}

TEST_F(LocalizeTest, CarriageReturnsStayInTheText)
{
    mFolder.Write("language/english.txt", "A first\r\nB second\r\n");
    LoadStrings("language/english.txt");
    // The text runs up to the '\n', so a "\r\n" file leaves the '\r' at the end of each text.
    EXPECT_STREQ(Localize("$$A$$"), "first\r");
    // A line that holds only a carriage return starts the next identifier ("\r\nB" up to the blank).
    mFolder.Write("language/english.txt", "A first\r\n\r\nB second\r\n");
    LoadStrings("language/english.txt");
    EXPECT_STREQ(Localize("$$A$$"), "first\r");
    // With the "\r"-only line, "B" on its own is no identifier; the key now begins with "\r\n".
    EXPECT_STREQ(Localize("$$B$$"), "$$B$$");
    EXPECT_STREQ(Localize("$$\r\nB$$"), "second\r");
}

TEST_F(LocalizeTest, FailuresAreFatalReportsThatNameTheFileAndLineAndLeaveAConsistentTable)
{
    const std::string context = "\n...Loading strings from 'language/english.txt'\nPress retry to debug";
    const auto& histories = ReportRecorder::Histories();

    // No file: the report names the file and where it was sought, the table stays empty, and
    // lookups hand their input back.
    LoadStrings("language/english.txt");
    ASSERT_EQ(histories.size(), 1u);
    EXPECT_EQ(histories[0].rfind("language/english.txt not found in ", 0), 0u) << histories[0];
    EXPECT_NE(histories[0].find("data.pak or "), std::string::npos) << histories[0];
    EXPECT_EQ(StringTable::StringCount, 0u);
    EXPECT_STREQ(Localize("$$A$$x"), "$$A$$x");

    mFolder.Write("language/english.txt", "");
    LoadStrings("language/english.txt");
    ASSERT_EQ(histories.size(), 2u);
    EXPECT_EQ(histories[1], "language/english.txt is empty" + context);
    EXPECT_EQ(StringTable::StringCount, 0u);

    // An identifier at the very end without its blank: the entries before it are kept.
    mFolder.Write("language/english.txt", "A one\n\nB two\nTAIL");
    LoadStrings("language/english.txt");
    ASSERT_EQ(histories.size(), 3u);
    // The report gives the line (4) and the identifier; the context names the file.
    EXPECT_EQ(histories[2], "Unexpected end of file\nLine 4: the identifier 'TAIL' has no text" + context);
    EXPECT_EQ(StringTable::StringCount, 2u);
    EXPECT_STREQ(Localize("$$B$$"), "two");

    // ID_22260 and ID_26504 have the same hash; after the ignored report the first one is found.
    mFolder.Write("language/english.txt", "ID_22260 first\nOTHER other\nID_26504 second\n");
    LoadStrings("language/english.txt");
    ASSERT_EQ(histories.size(), 4u);
    EXPECT_EQ(histories[3], "Line 3: the identifier 'ID_26504' has the same hash as 'ID_22260' in line 1" + context);
    // The colliding entry still counts, but a lookup by its hash finds the earlier text.
    EXPECT_EQ(StringTable::StringCount, 3u);
    EXPECT_STREQ(Localize("$$ID_26504$$"), "first");
    EXPECT_STREQ(Localize("$$OTHER$$"), "other");
}

TEST_F(LocalizeTest, TableLayout)
{
    mFolder.Write("language/english.txt", "A xy\nB \nC z");
    // B's text is empty and C has no trailing newline.
    LoadStrings("language/english.txt");
    ASSERT_EQ(StringTable::StringCount, 3u);
    // The texts lie back to back, each ended by a NUL: "xy", "" and "z" make 6 bytes.
    EXPECT_EQ(std::string(StringTable::Strings.begin(), StringTable::Strings.end()), std::string("xy\0\0z\0", 6));
    // The index is kept in strictly increasing hash order.
    for (uint32_t i = 1; i < StringTable::StringCount; ++i)
        EXPECT_LT(StringTable::StringIndex[i - 1].Hash, StringTable::StringIndex[i].Hash);
}
