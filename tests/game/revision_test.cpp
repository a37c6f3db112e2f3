// Reading revision.txt: the data revision, the profile text and the version string made from them.
#include <gtest/gtest.h>

#include <string>

#include "space/flow/revision.h"
#include "support/data_folder.h"

namespace {

struct SRevisionCase {
    const char* mName;
    std::string mBytes;
    int mData;
    const char* mProfile;
    const char* mVersion;
};

class RevisionParse : public testing::TestWithParam<SRevisionCase> {};

TEST_P(RevisionParse, SplitsRevisionAndProfile)
{
    const SRevisionCase& c = GetParam();
    const Revision::SRevision r = Revision::ParseRevision(c.mBytes.data(), c.mBytes.size());
    EXPECT_EQ(r.mData, c.mData);
    EXPECT_EQ(r.mProfile, c.mProfile);
    EXPECT_EQ(Revision::MakeVersionString(r), c.mVersion);
}

INSTANTIATE_TEST_SUITE_P(Cases, RevisionParse,
    testing::Values(
        SRevisionCase{"RevisionAndProfile", "12 beta\n", 12, "beta", "v4701-12-beta"},
        SRevisionCase{"RevisionOnly", "12", 12, "", "v4701-12"},
        SRevisionCase{"TrailingControlAndHighBytes", "7 rc\r\n\t\x01\xC3\xA9", 7, "rc", "v4701-7-rc"},
        // Only the last blank splits; the revision is the leading number of what stands before it.
        SRevisionCase{"LastBlankSplits", "3 a b", 3, "b", "v4701-3-b"},
        // A blank in the first byte is not a separator.
        SRevisionCase{"LeadingBlank", " 5", 5, "", "v4701-5"},
        SRevisionCase{"Empty", "", 0, "", "v4701-0"},
        SRevisionCase{"NotANumber", "x y", 0, "y", "v4701-0-y"},
        SRevisionCase{"StopsAtNul", std::string("9 ab\0cd", 7), 9, "ab", "v4701-9-ab"},
        SRevisionCase{"HugeNumberClamps", "99999999999999999999 p", 2147483647, "p", "v4701-2147483647-p"},
        // Bytes after the 255th are not part of the text.
        SRevisionCase{"LongFileCut", "4" + std::string(253, 'x') + " tail", 4, "", "v4701-4"}),
    [](const testing::TestParamInfo<SRevisionCase>& info) { return std::string(info.param.mName); });

TEST(RevisionFile, ReadsFromDataFolderAndMissingFileGivesMinusOne)
{
    KitTest::ScopedDataFolder folder;
    Revision::SRevision missing = Revision::ReadRevision();
    EXPECT_EQ(missing.mData, -1);
    EXPECT_EQ(missing.mProfile, "");
    EXPECT_EQ(Revision::MakeVersionString(missing), "v4701--1");

    folder.Write("revision.txt", "12 beta\n");
    const Revision::SRevision r = Revision::ReadRevision();
    EXPECT_EQ(r.mData, 12);
    EXPECT_EQ(r.mProfile, "beta");
}

}  // namespace
