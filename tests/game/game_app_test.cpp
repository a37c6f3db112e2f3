// The game's application object on its own: the stored mouse-look flag and the order in which images are
// looked for, with the decoded-image cache in the write folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_fixture.h"
#include "framework/graphics/dd_image.h"
#include "framework/imagelib/image_lib.h"
#include "platform/settings_store.h"
#include "space/flow/game_context.h"
#include "space/flow/game_app.h"
#include "space/foundation/base/kit_utils.h"
#include "support/data_folder.h"
#include "tga_fixture.h"

namespace {

class GameAppTest : public KitTest::AppTest {
protected:
    ~GameAppTest() override { Game::gContext = {}; }
};

TEST_F(GameAppTest, MouseLookIsTakenOnlyFromAFourByteValue)
{
    struct Case {
        std::string bytes;
        bool before;
        bool after;
    };
    const Case cases[] = {
        {std::string("\x01\x00\x00\x00", 4), false, true},
        {std::string("\x00\x00\x00\x00", 4), true, false},
        {std::string("\x00\x00\x01\x00", 4), false, true},
        {std::string("\x01\x00", 2), false, false},
        {std::string("\x01\x00", 2), true, true},
        {std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8), false, false},
        {std::string(), true, true},
    };
    for (const Case& c : cases) {
        CGameApp app;
        app.RegistryEraseValue("MouseLook");
        if (!c.bytes.empty()) {
            ASSERT_TRUE(app.RegistryWrite("MouseLook", Platform::ERVT_Binary, c.bytes.data(),
                                          static_cast<uint32_t>(c.bytes.size())));
        }
        Game::gContext.MouseLook = c.before;
        app.ReadFromRegistry();
        EXPECT_EQ(Game::gContext.MouseLook, c.after) << c.bytes.size() << " bytes, before " << c.before;
    }
    // Written back as a four-byte number that the next start reads.
    CGameApp app;
    Game::gContext.MouseLook = true;
    app.WriteToRegistry();
    Game::gContext.MouseLook = false;
    app.ReadFromRegistry();
    EXPECT_TRUE(Game::gContext.MouseLook);
}

// Writes a PNG of the size.
void WritePng(const std::filesystem::path& path, int size)
{
    std::filesystem::create_directories(path.parent_path());
    ImageLib::Image picture(size, size);
    ASSERT_TRUE(ImageLib::WritePNGImage(path.string(), picture));
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST_F(GameAppTest, ImagesComeFromTheCacheThenPngThenTgaThenJpeg2000WhichIsCachedOnce)
{
    KitTest::ScopedDataFolder data;
    // A write folder with capitals in its path, kept as it is.
    const std::filesystem::path write = mDir.Path() / "Write Folder" / "KezGames";
    std::filesystem::create_directories(write);
    Kit::SetAppDataFolder(write.string() + "/");
    const std::string jp2 = ReadFile(std::string(KIT_TEST_DATA_DIR) + "/../../imagelib/fuzz_corpus/j2k/rgba.jp2");
    ASSERT_FALSE(jp2.empty());
    data.Write("ships/j.jp2", jp2);
    const std::unique_ptr<ImageLib::Image> decoded = ImageLib::GetImage("ships/j.jp2");
    ASSERT_TRUE(decoded);

    WriteFile(write / "cached" / "ships" / "a.tga", GameTest::Tga(3, 3));
    WritePng(data.Dir().Path() / "ships" / "a.png", 4);
    WritePng(data.Dir().Path() / "ships" / "b.png", 4);
    data.Write("ships/b.tga", GameTest::Tga(5, 5));
    data.Write("ships/c.tga", GameTest::Tga(5, 5));

    CGameApp app;
    struct Case {
        const char* name;
        int width;
    };
    const Case cases[] = {
        {"ships/a", 3},       // the cached copy first
        {"ships/a.png", 3},   // an extension is cut off
        {"ships/b.jp2", 4},   // PNG before TGA
        {"ships/c", 5},       // TGA
        {"ships/j", decoded->GetWidth()},
        {"ships/none", -1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Kit::DDImage> image(app.GetImage(c.name, false));
        EXPECT_EQ(image ? image->GetWidth() : -1, c.width) << c.name;
    }
    // The JPEG-2000 picture was written to the cache and is read from there from now on.
    const std::filesystem::path cached = write / "cached" / "ships" / "j.tga";
    ASSERT_TRUE(std::filesystem::exists(cached));
    std::filesystem::remove(data.Dir().Path() / "ships" / "j.jp2");
    const auto written = std::filesystem::last_write_time(cached);
    std::unique_ptr<Kit::DDImage> again(app.GetImage("ships/j", false));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetWidth(), decoded->GetWidth());
    EXPECT_EQ(std::filesystem::last_write_time(cached), written);
}

}  // namespace
