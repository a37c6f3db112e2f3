// Image names are looked up without their extension, and only a dot in the last path part starts one.
#include <gtest/gtest.h>

#include "space/flow/game_assets.h"

namespace {

TEST(ImageName, ExtensionIsCutOnlyFromTheLastPathPart)
{
    const struct {
        const char* mName;
        const char* mLookup;
    } cases[] = {{"ships/a.png", "ships/a"},   {"ships/a", "ships/a"},     {"v1.2/a", "v1.2/a"},
                 {"v1.2\\a", "v1.2\\a"},       {"a.b.jp2", "a.b"},         {"dir\\pic.tga", "dir\\pic"},
                 {".hidden", ""},              {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageNameWithoutExtension(c.mName), c.mLookup) << c.mName;
}

}  // namespace
