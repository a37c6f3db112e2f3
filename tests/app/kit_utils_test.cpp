// Framework utilities: formatting, number parsing, path texts and folder functions.
#include "space/foundation/base/kit_utils.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// The lengths 159, 160 and 161 sit on either side of one size, and 1000 and 100000 lie far past
// it. Each text must come back unchanged, and an empty argument must give an empty result.
TEST(KitUtils, StrFormatKeepsLongTextsWhole)
{
    EXPECT_EQ(Kit::StrFormat("%d-%s", 7, "x"), "7-x");
    for (size_t length : {159u, 160u, 161u, 1000u, 100000u}) {
        const std::string text(length, 'q');
        EXPECT_EQ(Kit::StrFormat("%s", text.c_str()), text) << length;
    }
    EXPECT_EQ(Kit::StrFormat("%s", ""), "");
    // Beyond 1,310,720 bytes the text is cut, not lost.
    const std::string huge(2'000'000, 'h');
    // The 2,000,000-byte text comes back as its first 1,310,719 characters, one short of the limit
    // named above.
    EXPECT_EQ(Kit::StrFormat("%s", huge.c_str()), huge.substr(0, 1'310'719));
}

TEST(KitUtils, StringToInt)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Both 0x and 0X mark hex, and a lone minus sign reads as 0. Values past 32 bits wrap:
    // 4294967297 (2^32 + 1) gives 1, and 2147483648 gives the lowest int. Trailing letters, a
    // negative hex value, a leading space and empty text all fail.
    const Case cases[] = {
        {"0X10", true, 16},          {"0x1F", true, 31},   {"-12", true, -12}, {"-", true, 0},
        {"1x0", false, 0},           {"12a", false, 0},    {"", false, 0},     {"x1", false, 0},
        {"0xFF000000", true, -16777216}, {"4294967297", true, 1}, {"0xffffffff", true, -1},
        {"2147483648", true, -2147483647 - 1}, {"-0x10", false, 0}, {" 1", false, 0},
    };
    for (const Case& c : cases) {
        // Starting at 99 shows that a failed parse still writes 0 instead of leaving the old value
        // in place.
        int value = 99;
        EXPECT_EQ(Kit::StringToInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(KitUtils, StringToDouble)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // No exponent and no leading plus are accepted. A trailing dot is accepted ("5." is 5), but a
    // second dot fails.
    const Case cases[] = {{"3.25", true, 3.25}, {"-0.5", true, -0.5}, {"1e3", false, 0.0}, {"5.", true, 5.0},
                          {"", false, 0.0},     {"+1", false, 0.0},   {"1.2.3", false, 0.0}, {"12", true, 12.0}};
    for (const Case& c : cases) {
        double value = 99;
        EXPECT_EQ(Kit::StringToDouble(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(KitUtils, TextHelpers)
{
    EXPECT_EQ(Kit::Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(Kit::Trim("   "), "");
    EXPECT_EQ(Kit::Upper("aBc1"), "ABC1");
    EXPECT_EQ(Kit::Lower("AbC1"), "abc1");
    // The single byte 0xE9 widens to U+00E9, so the byte is taken as its own code point, not
    // decoded as UTF-8.
    EXPECT_EQ(Kit::NarrowToWide("a\xE9"), std::wstring(L"a\u00E9"));
    EXPECT_EQ(Kit::WideToNarrow(L"plain"), "plain");
    EXPECT_TRUE(Kit::StringLessNoCase("apple", "Banana"));
    // Texts that differ only in case are not less than each other, and a prefix sorts before the
    // longer text whatever its case.
    EXPECT_FALSE(Kit::StringLessNoCase("APPLE", "apple"));
    EXPECT_TRUE(Kit::StringLessNoCase("app", "APPLE"));
    EXPECT_EQ(Kit::StrFindNoCase("Hello World", "WORLD"), 6);
    EXPECT_EQ(Kit::StrFindNoCase("Hello", "xyz"), -1);
    // An empty needle is found at 0 in non-empty text but gives -1 in empty text. A needle longer
    // than the text gives -1.
    EXPECT_EQ(Kit::StrFindNoCase("Hello", ""), 0);
    EXPECT_EQ(Kit::StrFindNoCase("", ""), -1);
    EXPECT_EQ(Kit::StrFindNoCase("Hi", "Hello"), -1);
    struct Case {
        int value;
        const char* text;
    };
    // Negative values format to empty text, not to a signed number.
    const Case thousands[] = {{1234567, "1,234,567"}, {1000, "1,000"}, {999, "999"}, {0, "0"}, {-5, ""}};
    for (const Case& c : thousands) {
        EXPECT_EQ(Kit::FormatThousands(c.value), c.text);
    }
}

TEST(KitUtils, PathTexts)
{
    // The directory ends at the last separator of either kind, and a bare name has an empty
    // directory.
    EXPECT_EQ(Kit::GetFileDir("a/b\\c.txt"), "a/b");
    EXPECT_EQ(Kit::GetFileDir("c.txt"), "");
    // Only the last path part is searched for the extension, and only the text after its last dot
    // is cut.
    EXPECT_EQ(Kit::GetFileNameNoExt("dir.old/name"), "name");
    EXPECT_EQ(Kit::GetFileNameNoExt("x.y.z"), "x.y");
    EXPECT_EQ(Kit::GetFileNameNoExt("plain"), "plain");
    EXPECT_EQ(Kit::GetFileNameNoExt("a\\b.png"), "b");
    EXPECT_EQ(Kit::RemoveTrailingSlash("a/b/"), "a/b");
    EXPECT_EQ(Kit::RemoveTrailingSlash("a\\"), "a");
    // Empty text stays empty, an existing backslash is kept, and otherwise a forward slash is
    // appended.
    EXPECT_EQ(Kit::AddTrailingSlash(""), "");
    EXPECT_EQ(Kit::AddTrailingSlash("a\\"), "a\\");
    EXPECT_EQ(Kit::AddTrailingSlash("a"), "a/");
    EXPECT_EQ(Kit::ToSystemPath("_dump\\imagelist.html"), "_dump/imagelist.html");

    struct Case {
        const char* path;
        const char* base;
        const char* result;
    };
    // A relative path joins the base, adding a separator if the base lacks one. A backslash base
    // gives backslashes throughout. A leading ../ climbs out of "fonts/", but is appended to a
    // base that is itself ../. A leading ./ is dropped. Drive and root paths come back as given,
    // and an inner .. is kept.
    const Case cases[] = {
        {"images/a.png", "fonts/", "fonts/images/a.png"},
        {"images/a.png", "fonts", "fonts/images/a.png"},
        {"images/a.png", "c:\\data\\fonts", "c:\\data\\fonts\\images\\a.png"},
        {"../b.png", "fonts/", "b.png"},
        {"./b.png", "fonts/", "fonts/b.png"},
        {"../../b.png", "../", "../../../b.png"},
        {"d:\\x.png", "fonts/", "d:\\x.png"},
        {"/abs.png", "fonts/", "/abs.png"},
        {"a.png", "", "a.png"},
        {"sub/../b.png", "fonts/", "fonts/sub/../b.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kit::GetPathFrom(c.path, c.base), c.result) << c.path << " from " << c.base;
    }
}

TEST(KitUtils, FoldersAndFiles)
{
    KitTest::TempDir dir;
    const std::string root = dir.Path().string();
    // Backslash paths become folders, never names with a backslash in them.
    Kit::MkDir(root + "\\one\\two/three");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "one" / "two" / "three"));
    Kit::MkDir(root + "/one/two");  // existing levels are fine
    // The walk checks that no created entry has a backslash inside its name.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();
    }

    dir.Write("one/file.txt", "x");
    dir.Write("one/two/three/deep.txt", "y");
    // The modification time is read through a backslash path and counts seconds since the epoch.
    // It must lie within a minute of the clock, and a missing file gives 0.
    const int64_t modified = Kit::GetFileModifiedSeconds(root + "\\one\\file.txt");
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LE(std::llabs(now - modified), 60);
    EXPECT_EQ(Kit::GetFileModifiedSeconds(root + "/missing"), 0);

    // The root and a missing folder are refused, and a trailing backslash on a real folder is
    // accepted.
    EXPECT_FALSE(Kit::RemoveFolderTree("/"));
    EXPECT_FALSE(Kit::RemoveFolderTree(root + "/missing"));
    EXPECT_TRUE(Kit::RemoveFolderTree(root + "\\one\\"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "one"));

    // Permissions are never widened.
    const auto file = dir.Write("private.txt", "secret");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // An owner-only file keeps exactly its owner read and write bits.
    Kit::AllowAllAccess(file.string());
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(KitUtils, AppDataFolderEndsInSeparator)
{
    // The folder is shared by the whole process, so the old value is put back at the end. Setting
    // it appends a slash when one is missing, keeps an existing one, and leaves empty text empty.
    const std::string old = Kit::GetAppDataFolder();
    Kit::SetAppDataFolder("/tmp/kez");
    EXPECT_EQ(Kit::GetAppDataFolder(), "/tmp/kez/");
    Kit::SetAppDataFolder("/tmp/kez/");
    EXPECT_EQ(Kit::GetAppDataFolder(), "/tmp/kez/");
    Kit::SetAppDataFolder("");
    EXPECT_EQ(Kit::GetAppDataFolder(), "");
    Kit::SetAppDataFolder(old);
}

// One thread takes the same CritSect three times: twice through AutoCrit and once as a standard
// lockable. Reaching SUCCEED without deadlock is the check.
TEST(KitUtils, CritSectIsRecursive)
{
    Kit::CritSect crit;
    Kit::AutoCrit outer(crit);
    {
        Kit::AutoCrit inner(crit);
        std::lock_guard<Kit::CritSect> again(crit);
    }
    SUCCEED();
}
