// Live-tweakable constants: markers registered at first use, the reparse of their source files (values,
// strings, comments, errors and the change detection) and the messages it shows.
#include "framework/app/marked_values.h"
#include "platform/message_box.h"
#include "support/global_resets.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Last: M is a plain macro name that other headers use for their own purposes.
#include "framework/app/marked_value_macros.h"

namespace {

// Every test starts and ends with an empty marked-value registry. Each message box is answered
// IDOK and recorded as "caption: text", so tests can compare the exact wording and count how many
// boxes were shown.
class MarkedValuesTest : public ::testing::Test {
protected:
    MarkedValuesTest()
        : mAnswerer([this](const Platform::MessageBoxRequest& r) {
              mBoxes.push_back(r.caption + ": " + r.text);
              return Platform::IDOK;
          })
    {
        // The reset runs in both the constructor and the destructor, so registrations left by
        // another test or by this one never leak into the next.
        Kit::ResetMarkedValuesForTest();
    }
    ~MarkedValuesTest() override { Kit::ResetMarkedValuesForTest(); }

    // A marker of the source file as a marked value there would make it.
    Kit::SModMarker& Marker(const std::string& file, int number, int line)
    {
        mTexts.push_back(std::make_unique<std::string>(std::string(Kit::kModValPrefix) + file +
                                                       std::to_string(number) + "," + std::to_string(line)));
        // Markers are also heap-held, so the references handed back to tests survive later
        // push_backs.
        mMarkers.push_back(std::make_unique<Kit::SModMarker>());
        mMarkers.back()->mText = mTexts.back()->c_str();
        return *mMarkers.back();
    }
    // Writes a source file with a newer time than the program's.
    std::string Source(const std::string& name, const std::string& text)
    {
        std::filesystem::path p = mDir.Write(name, text);
        // Moving the write time an hour ahead makes the first reparse of each test count the file
        // as changed. The second reparse in the skip test shows that a file with no new write is
        // reported as unchanged.
        std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
        return p.string();
    }

    KitTest::TempDir mDir;
    std::vector<std::string> mBoxes;
    Platform::ScopedMessageBoxAnswerer mAnswerer;
    // mTexts and mMarkers own the storage that registered markers point into; the destructor's
    // reset runs before these members are destroyed.
    std::vector<std::unique_ptr<std::string>> mTexts;
    std::vector<std::unique_ptr<Kit::SModMarker>> mMarkers;
};

// With nothing registered, the reparse returns false and shows one warning that lists "none" as
// the parsed files.
TEST_F(MarkedValuesTest, WithoutMarkersTheReparseWarns)
{
    EXPECT_FALSE(Kit::ReparseMarkedValues());
    ASSERT_EQ(mBoxes.size(), 1u);
    EXPECT_EQ(mBoxes[0], "MODVAL WARNING!: WARNING: No file changes detected.  Files parsed: \r\n  none");
}

TEST_F(MarkedValuesTest, ValuesAreParsedFromTheSource)
{
    struct Case {
        const char* line;
        bool ok;
        int intValue;
        double realValue;
        const char* text;
    } cases[] = {
        {"int a = M(0x1F);", true, 31, 0.0, ""},
        {"float b = M(-2.5f);", true, 0, -2.5, ""},
        {"auto c = M3(\"a\\tb\");", true, 0, 0.0, "a\tb"},
        {"int d = M(-12);", true, -12, 0.0, ""},
        {"double e = M(5.);", true, 0, 5.0, ""},
        {"int f = M(kSeven);", true, 7, 0.0, ""},
        {"double g = M(1e3);", false, 0, 0.0, ""},
        {"auto h = M(\"a\\qb\");", false, 0, 0.0, ""},
        {"int i = M(12 );", false, 0, 0.0, ""},
    };
    // The named-constant table is global, so it is filled here and cleared after the loop so other
    // tests do not see kSeven.
    Kit::ModValNamedConstants()["kSeven"] = 7;
    for (const Case& c : cases) {
        Kit::ResetMarkedValuesForTest();
        mBoxes.clear();
        std::string file = Source("value.cpp", std::string("// a marked value\n") + c.line + "\n");
        Kit::SModMarker& m = Marker(file, 1, 2);
        EXPECT_EQ(m.Read(99), 99);  // registers; the compiled-in value until a reparse
        EXPECT_EQ(Kit::ReparseMarkedValues(), c.ok) << c.line;
        if (!c.ok) {
            ASSERT_EQ(mBoxes.size(), 1u) << c.line;
            EXPECT_EQ(mBoxes[0], "MODVAL ERROR: ERROR in " + file + " on line 2.  Parsing Error.") << c.line;
            // A failed parse leaves the value not overridden, so Read keeps returning the default
            // it is given.
            EXPECT_FALSE(m.mValue->mOverridden) << c.line;
            continue;
        }
        EXPECT_TRUE(mBoxes.empty()) << c.line;
        EXPECT_TRUE(m.mValue->mOverridden) << c.line;
        EXPECT_EQ(m.mValue->mInt, c.intValue) << c.line;
        EXPECT_DOUBLE_EQ(m.mValue->mReal, c.realValue) << c.line;
        EXPECT_EQ(m.mValue->mText, c.text) << c.line;
    }
    Kit::ModValNamedConstants().clear();
}

TEST_F(MarkedValuesTest, StringsCommentsAndLinesAreSkippedAndMarkersMatchByNumber)
{
    std::string file = Source("skip.cpp",
                              "const char* s = \"M(1)\"; // M(2)\n"          // 1
                              "/* M(3)\n   M(4) */ int x = M(5);\n"        // 2, 3
                              "char q = '\"'; int y = M(6), z = M9(7);\n"  // 4
                              "FORM(8); SUM(9); int w = M(10);\n"          // 5
                              "// a comment going on \\\n M(11)\n"         // 6, 7
                              "int v = M(12);\n");                         // 8
    Kit::SModMarker& x = Marker(file, 1, 3);
    Kit::SModMarker& y = Marker(file, 2, 4);
    Kit::SModMarker& z = Marker(file, 3, 4);
    Kit::SModMarker& w = Marker(file, 4, 5);
    Kit::SModMarker& v = Marker(file, 5, 8);
    // A marker joins the registry at its first Read, so each one is read once before the reparse.
    for (Kit::SModMarker* m : {&x, &y, &z, &w, &v})
        m->Read(0);
    ASSERT_TRUE(Kit::ReparseMarkedValues()) << (mBoxes.empty() ? "" : mBoxes[0]);
    EXPECT_EQ(x.Read(0), 5);
    EXPECT_EQ(y.Read(0), 6);
    EXPECT_EQ(z.Read(0), 7);
    EXPECT_EQ(w.Read(0), 10);
    EXPECT_EQ(v.Read(0), 12);
    // The same parsed value is readable as a double: the integer 12 reads as 12.0.
    EXPECT_DOUBLE_EQ(v.Read(0.0), 12.0);

    // Untouched since: parsed and set again, but reported as no change.
    *x.mValue = Kit::SModValue{};
    EXPECT_FALSE(Kit::ReparseMarkedValues());
    EXPECT_EQ(x.Read(0), 5);
    ASSERT_EQ(mBoxes.size(), 1u);
    EXPECT_EQ(mBoxes[0], "MODVAL WARNING!: WARNING: No file changes detected.  Files parsed: \r\n  " + file);
}

TEST_F(MarkedValuesTest, MarkersFarAlongLongLinesAreFound)
{
    // The marker starts after that many characters of its line: well past 8192 chars, and across 8192.
    for (size_t before : {size_t{10000}, size_t{8190}, size_t{8189}, size_t{8192}}) {
        Kit::ResetMarkedValuesForTest();
        mBoxes.clear();
        std::string longLine = "int a =" + std::string(before - 7, ' ') + "M(41);";
        std::string file = Source("long.cpp", "// long lines\n" + longLine + "\nint b = M(42);\n");
        Kit::SModMarker& a = Marker(file, 1, 2);
        Kit::SModMarker& b = Marker(file, 2, 3);
        a.Read(0);
        b.Read(0);
        EXPECT_TRUE(Kit::ReparseMarkedValues()) << before << (mBoxes.empty() ? "" : mBoxes[0]);
        EXPECT_EQ(a.Read(0), 41) << before;
        EXPECT_EQ(b.Read(0), 42) << before;
    }
}

TEST_F(MarkedValuesTest, UnterminatedTextsAndMissingFilesAreReported)
{
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"int a = M(1);\n/* never closed\n\n", ": Error parsing c comment"},
        {"int a = M(1);\nconst char* s = \"open\\\n", ": Error parsing quotes"},
        {"int a = M(1);\n// going on \\\n", ": Error parsing c++ comment"},
    };
    for (const Case& c : cases) {
        Kit::ResetMarkedValuesForTest();
        mBoxes.clear();
        std::string file = Source("broken.cpp", c.source);
        Kit::SModMarker& m = Marker(file, 1, 1);
        m.Read(0);
        EXPECT_FALSE(Kit::ReparseMarkedValues()) << c.source;
        ASSERT_EQ(mBoxes.size(), 1u);
        int lines = static_cast<int>(std::count(c.source, c.source + std::strlen(c.source), '\n'));
        EXPECT_EQ(mBoxes[0], "MODVAL ERROR: ERROR in " + file + " on line " + std::to_string(lines) + c.error);
        // The value before the problem stays applied.
        EXPECT_EQ(m.Read(0), 1) << c.source;
    }

    Kit::ResetMarkedValuesForTest();
    mBoxes.clear();
    std::string gone = (mDir.Path() / "gone.cpp").string();
    Marker(gone, 1, 1).Read(0);
    EXPECT_FALSE(Kit::ReparseMarkedValues());
    ASSERT_EQ(mBoxes.size(), 1u);
    // An unopenable file uses the caption "MODVAL ERROR!", with an exclamation mark, unlike the
    // "MODVAL ERROR" caption of parse errors.
    EXPECT_EQ(mBoxes[0], "MODVAL ERROR!: ERROR: Unable to open " + gone + " for reparsing.");
}

// The cases show that the line is taken after the last comma, the number is the run of digits just
// before that comma, and everything left becomes the file, commas included. The split fails with
// no comma, with no file left over ("3,120"), or with no number.
TEST_F(MarkedValuesTest, MarkerTextsSplitIntoFileNumberAndLine)
{
    struct Case {
        const char* text;
        bool ok;
        const char* file;
        int number;
        int line;
    } cases[] = {
        {"foo.cpp3,120", true, "foo.cpp", 3, 120},
        {"a/b.cpp12,7", true, "a/b.cpp", 12, 7},
        {"foo.cpp120", false, "", 0, 0},
        {"3,120", false, "", 0, 0},
        {"foo.cpp", false, "", 0, 0},
        {"foo.cpp,1,2", true, "foo.cpp,", 1, 2},
    };
    for (const Case& c : cases) {
        std::string file;
        int number = 0, line = 0;
        EXPECT_EQ(Kit::SplitMarkerText(c.text, file, number, line), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(file, c.file);
            EXPECT_EQ(number, c.number);
            EXPECT_EQ(line, c.line);
        }
    }
}

// The M macro registers a marker for this file and line at its first evaluation and returns 17
// until a reparse changes it.
int MarkedSeventeen() { return M(17); }

TEST_F(MarkedValuesTest, MarkedExpressionsRegisterThemselvesAndReadTheirSource)
{
    EXPECT_EQ(MarkedSeventeen(), 17);
    // The test's own source is found through the marker the expression made; its text gives 17 again.
    Kit::ReparseMarkedValues();
    ASSERT_FALSE(mBoxes.empty());
    EXPECT_NE(mBoxes.back().find("marked_values_test.cpp"), std::string::npos) << mBoxes.back();
    EXPECT_EQ(MarkedSeventeen(), 17);
}

}  // namespace
