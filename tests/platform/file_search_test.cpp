// Folder-search masks: "*" and "?" wildcards without regard to letter case, and "*.*" for every name.
#include <gtest/gtest.h>

#include "platform/file_search.h"

namespace {

TEST(FileMask, MatchesAsTheFolderSearchDoes)
{
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "readme", true},       {"*.*", "a.b.c", true},        {"*.*", ".", true},
        {"*.ogg", "menu.ogg", true},   {"*.ogg", "MENU.OGG", true},   {"*.ogg", "ogg", false},
        {"*.ogg", "menu.ogg.bak", false}, {"*.ogg", ".ogg", true},    {"level?.lev", "level1.lev", true},
        {"level?.lev", "level10.lev", false}, {"*a*b", "xaYab", true}, {"*", "", true},
        {"a", "", false},               {"*.lua", "tweaks.lu", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::MatchFileMask(c.mask, c.name), c.match) << c.mask << " / " << c.name;
}

}  // namespace
