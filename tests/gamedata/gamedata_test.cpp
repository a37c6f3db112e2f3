// The game's data set as the build lays it out: the data check, the pak round trip, the fonts, the
// pictures, the sounds and the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio_check.h"
#include "data_check.h"
#include "running_game_data.h"
#include "framework/graphics/font_data.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/memory_image.h"
#include "framework/imagelib/image_lib.h"
#include "kezpak/pak.h"
#include "space/foundation/lua_config.h"
#include "space/ui/dialog_descriptions.h"
#include "support/image_compare.h"
#include "support/data_folder.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Every file of the set, loose (the staging folder of the build).
const fs::path kStage = fs::path(KIT_BINARY_DIR) / "gamedata";
using GameDataTest::kRunData;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Walks the staging folder recursively and keeps regular files whose extension matches, dot
// included (".tga"); an empty extension keeps every file. The match is case-sensitive. Each name
// is made relative to the stage with forward slashes, for example "fonts/europe/hud.txt". The list
// is then sorted, so tests see a stable order.
std::vector<std::string> StagedFiles(const std::string& extension = "")
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(kStage))
        if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension))
            files.push_back(fs::relative(entry.path(), kStage).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

// Ends every problem with a newline so a failure message shows one problem per line.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

using GameDataTest::RunningGameData;

// Checks the data as the running game reads it, from its pak. The language identifiers and
// translated formats come from a scan of the source tree, so a text the code asks for but the
// language file lacks is reported.
TEST(GameData, TheBuiltSetPassesTheDataCheckAsTheGameLoadsIt)
{
    RunningGameData game;
    // The pak lies one folder above the run data folder; without it nothing else here means
    // anything.
    ASSERT_TRUE(game.Opened()) << "no readable " << (kRunData / "../data.pak");
    const auto identifiers = GameDataTest::IdentifiersUsedBySources(KIT_SOURCE_DIR);
    // The scan finds what the framework asks for (a message box) and what the game draws (the loading text).
    EXPECT_TRUE(identifiers.count("FATAL_ERROR"));
    const auto formats = GameDataTest::TranslatedFormatsUsedBySources(KIT_SOURCE_DIR);
    // Only proves that the format scan works at all, by finding one known formatted text.
    EXPECT_EQ(formats.count("COUNT_OF"), 1u) << "the scan finds the formatted texts";
    const std::vector<std::string> problems = GameDataTest::CheckGameData(identifiers, formats);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// Works on a copy of the staged set so the removals never touch the build's files. The check must
// name each missing item rather than stop at the first.
TEST(GameData, ACheckOfASetLackingItemsNamesEachOne)
{
    KitTest::TempDir copy;
    fs::copy(kStage, copy.Path(), fs::copy_options::recursive);
    // One language identifier, one manifest entry and one font taken out.
    {
        // Keeps every line that does not start with "LOADING " (rfind at position 0 is a
        // starts-with test), which removes that identifier's translation.
        const fs::path language = copy.Path() / "language/english.txt";
        std::ifstream in(language);
        std::string kept;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("LOADING ", 0) != 0)
                kept += line + "\n";
        in.close();
        // The reader is closed before the same file is truncated and rewritten with what was kept.
        std::ofstream(language, std::ios::trunc) << kept;
    }
    {
        // Dropping the cursor_arrow entry from the manifest draws two problems: the animation is
        // missing from the manifest, and its .ani file is not listed there.
        const fs::path manifest = copy.Path() / "manifest.lua";
        std::ifstream in(manifest);
        std::string kept;
        for (std::string line; std::getline(in, line);)
            if (line.find("Name=\"cursor_arrow\"") == std::string::npos)
                kept += line + "\n";
        in.close();
        std::ofstream(manifest, std::ios::trunc) << kept;
    }
    fs::remove(copy.Path() / "fonts/europe/hud.txt");
    // Layouts that lack what their creators ask for, a text they name, and a slider track of no three cels.
    auto replace = [&](const std::string& file, const std::string& from, const std::string& to) {
        const fs::path path = copy.Path() / file;
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << file << " has no " << from;
        std::ofstream(path, std::ios::trunc) << text.replace(at, from.size(), to);
    };
    // Without endmodal the cancel button no longer closes the message box.
    replace("messagebox2.xml", "label=\"$$CANCEL$$Cancel\" endmodal=\"true\"", "label=\"$$CANCEL$$Cancel\"");
    replace("help.xml", " joystick=\"true\"", "");
    // Renaming the id draws three problems: the button the code needs is gone, "quit" is no board
    // command, and a panel the code finds is gone.
    replace("mouse_help.xml", "id=\"ingame_menu\"", "id=\"quit\"");
    // The surrounding newlines are matched and one is kept, so the lines on either side stay
    // apart.
    replace("language/english.txt", "\nRESUME Resume\n", "\n");
    // A slider track must split into three equal cels; 35 is 3 × 11 + 2, so it does not.
    ASSERT_TRUE(ImageLib::WritePNGImage((copy.Path() / "slider_track.png").string(), ImageLib::Image(35, 14)));

    // The check reads its files relative to the working folder, so the test moves into the copy
    // and moves back afterwards.
    const fs::path old = fs::current_path();
    fs::current_path(copy.Path());
    // The identifiers are given by hand instead of scanned, which makes LOADING required so its
    // removal is reported.
    const std::vector<std::string> problems = GameDataTest::CheckGameData({"FATAL_ERROR", "LOADING"});
    fs::current_path(old);
    const std::string text = Joined(problems);
    EXPECT_NE(text.find("language identifier LOADING: missing"), std::string::npos) << text;
    EXPECT_NE(text.find("animation cursor_arrow: missing from manifest.lua"), std::string::npos) << text;
    EXPECT_NE(text.find("animation cursor_arrow: cursor_arrow.ani is not in manifest.lua"), std::string::npos)
        << text;
    EXPECT_NE(text.find("font hud: missing fonts/europe/hud.txt"), std::string::npos) << text;
    for (const char* line : {"layout messagebox2.xml: button 'cancel' does not end the dialog",
                             "layout help.xml: the joystick presses '', not 'resume_game'",
                             "layout mouse_help.xml: no button 'ingame_menu'",
                             "layout mouse_help.xml: button 'quit' names no board command",
                             "layout mouse_help.xml: no panel 'ingame_menu' that the code finds",
                             "layout help.xml: button 'resume_game' (120,350,170,44): label '$$RESUME$$Resume' is",
                             "layout help.xml: text id RESUME is not in the language file",
                             "layout mouse_help.xml: text id RESUME is not in the language file",
                             "layout options.xml: text id RESUME is not in the language file",
                             "picture slider_track: width 35 is no multiple of 3"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // The untranslated label also overflows its three buttons.
    EXPECT_EQ(problems.size(), 16u) << text;
}

// Overwrites both files outright. The door and hint entries the code and a level open are then
// gone, the rage entry names an absent animation, and a 120-character run of W is too wide for the
// credits.
TEST(GameData, QuestionMarksAndCreditsTheCheckRefuses)
{
    KitTest::TempDir copy;
    fs::copy(kStage, copy.Path(), fs::copy_options::recursive);
    // The door's entry gone, the rage shown by an animation that does not exist, a credits line too wide.
    std::ofstream(copy.Path() / "question_marks.lua", std::ios::trunc)
        << "Enraged = { Text = \"$$QM_ENRAGED$$Rage\", Ani = \"no_such_animation\" },\n";
    std::ofstream(copy.Path() / "credits.lua", std::ios::trunc)
        << "Credits = { { \"Team\", \"" << std::string(120, 'W') << "\" } }\n";

    const fs::path old = fs::current_path();
    fs::current_path(copy.Path());
    // No identifiers are required here, so language problems cannot hide the ones under test.
    const std::vector<std::string> problems = GameDataTest::CheckGameData({});
    fs::current_path(old);
    const std::string text = Joined(problems);
    for (const char* line : {"question_marks.lua: no entry 'FirstTimeDoor' (opened by the code)",
                             "question_marks.lua: no entry 'HintLines' (opened by level t_hints)",
                             "animation no_such_animation: missing",
                             "pixels wide in the hud font, more than 760"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // Besides those, only the entries other levels open may be reported missing.
    for (const std::string& problem : problems)
        EXPECT_TRUE(problem.find("question_marks.lua: no entry '") == 0 || problem.find("no_such_animation") !=
                        std::string::npos || problem.find("credits.lua:") == 0)
            << problem;
}

// A dialog described beside the game's own: the check holds its layout to every list of its description,
// with nothing added to the check itself.
TEST(GameData, ADialogWhoseLayoutLacksWhatItsDescriptionListsFailsTheCheckNamingEach)
{
    // These lists feed the scratch description: panels the code finds, text panels, buttons that
    // end the dialog, and sliders, each checked against credits.xml.
    static constexpr const char* kFinds[] = {"cancel", "back_arrow"};
    static constexpr const char* kTexts[] = {"scroll_text"};
    static constexpr const char* kEnds[] = {"cancel", "close"};
    static constexpr const char* kSliders[] = {"scroll_speed"};
    // Reuses the real credits layout and the credits id, so every name the staged layout lacks is
    // reported while the names it has pass.
    static constexpr SDialogDescription kScratchCredits{.Id = EDI_Credits,
                                                       .Layout = "credits.xml",
                                                       .Finds = kFinds,
                                                       .TextPanels = kTexts,
                                                       .EndButtons = kEnds,
                                                       .Sliders = kSliders,
                                                       .JoystickButton = "cancel"};
    // Names a layout file that does not exist, which must be reported as missing.
    static constexpr SDialogDescription kScratchMissing{.Id = EDI_Help, .Layout = "scratch_help.xml"};
    // The game's own dialog list comes first and the two scratch entries are appended; the check
    // takes the list as its third argument.
    std::vector<const SDialogDescription*> dialogs(std::begin(Dialogs::kAll), std::end(Dialogs::kAll));
    dialogs.push_back(&kScratchCredits);
    dialogs.push_back(&kScratchMissing);

    KitTest::TempDir copy;
    fs::copy(kStage, copy.Path(), fs::copy_options::recursive);
    const fs::path old = fs::current_path();
    fs::current_path(copy.Path());
    const std::vector<std::string> problems = GameDataTest::CheckGameData({}, {}, dialogs);
    fs::current_path(old);
    const std::string text = Joined(problems);
    const std::vector<std::string> expected = {
        "layout credits.xml: no panel 'back_arrow' that the code finds",
        "layout credits.xml: no panel 'scroll_text' that the code finds",
        "layout credits.xml: no panel 'close' that the code finds",
        "layout credits.xml: no panel 'scroll_speed' that the code finds",
        "layout credits.xml: no panel 'scroll_text'",
        "layout credits.xml: no button 'close'",
        "layout credits.xml: slider 'scroll_speed' is not 40 pixels wider than its thumb",
        "layout credits.xml: the joystick presses '', not 'cancel'",
        "layout scratch_help.xml: missing",
    };
    // Each expected line must equal a whole problem, not merely appear inside one.
    for (const std::string& line : expected)
        EXPECT_NE(std::find(problems.begin(), problems.end(), line), problems.end()) << line << " in\n" << text;
    // The game's own description of the same layout still holds, and no other layout is blamed.
    for (const std::string& problem : problems) {
        // Any layout problem outside the expected list would mean the real descriptions, the
        // credits one included, were blamed too.
        if (problem.rfind("layout ", 0) == 0) {
            EXPECT_NE(std::find(expected.begin(), expected.end(), problem), expected.end()) << problem;
        }
    }
}

// Builds a tiny data set from nothing in an empty folder, so only these animations are checked.
TEST(GameData, AnimationSourcesTheManifestCannotCarry)
{
    KitTest::TempDir dir;
    auto write = [&](const std::string& name, const std::string& bytes) {
        fs::create_directories((dir.Path() / name).parent_path());
        std::ofstream(dir.Path() / name, std::ios::binary) << bytes;
    };
    // A frame 600 pixels wide, all opaque: wider than any atlas strip can pack.
    std::string tga(18, '\0');
    // Writes an 18-byte TGA header: image type 2 (uncompressed true colour), width 600 split
    // little-endian into bytes 12 and 13 (88 and 2), height 1, 32 bits a pixel and 8 alpha bits.
    tga[2] = 2;
    tga[12] = char(600 & 0xFF);
    tga[13] = char(600 >> 8);
    tga[14] = 1;
    tga[16] = 32;
    tga[17] = 8;
    // Adds one row of 600 pixels with alpha 0xFF, so the opaque area is the full 600 pixels.
    for (int x = 0; x < 600; ++x)
        tga += std::string("\x10\x20\x30\xFF", 4);
    // HasFolder=true in the manifest matches this .ani to the wide/ folder of numbered frames.
    write("wide.ani", "FPS=10");
    write("wide/1.tga", tga);
    // The "--" on the FPS line is reported as a problem of its own.
    write("commented.ani", "FPS=10 -- fast\nType=Once");
    write("unlisted.ani", "FPS=10");
    // Only "wide" is listed, so unlisted.ani must be reported while wide.ani must not.
    write("manifest.lua",
          "Manifest={\n"
          "{ Name=\"wide\",HasFolder=true,NumFrames=1,Frames={0, 0, 0, 0, 600, 1,  },Def={FPS=10},Size = {600, 1}},\n"
          "};\n");

    const fs::path old = fs::current_path();
    fs::current_path(dir.Path());
    const std::vector<std::string> problems = GameDataTest::CheckGameData({});
    fs::current_path(old);
    const std::string text = Joined(problems);
    EXPECT_NE(text.find("animation wide: a frame's opaque area is 600 pixels wide"), std::string::npos) << text;
    EXPECT_NE(text.find("animation commented: commented.ani holds \"--\""), std::string::npos) << text;
    EXPECT_NE(text.find("animation unlisted: unlisted.ani is not in manifest.lua"), std::string::npos) << text;
    EXPECT_EQ(text.find("wide.ani is not in manifest.lua"), std::string::npos) << text;
}

// Replaces the first occurrence of `from` in a text file; false when it is not there.
bool EditFile(const fs::path& path, const std::string& from, const std::string& to)
{
    // Binary mode keeps the file's line endings exactly as they were, through both the read and
    // the rewrite.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return true;
}

// Breaks many kinds of data in one copy and expects one named problem for each. Every EditFile is
// asserted, so a staged file that no longer holds the searched text fails loudly rather than
// leaving that fault untested.
TEST(GameData, ACheckOfABrokenSetNamesEachFault)
{
    KitTest::TempDir copy;
    fs::copy(kStage, copy.Path(), fs::copy_options::recursive);
    const fs::path root = copy.Path();
    // Collision lines: an id outside the table, a closed line of two points, a level with no lines at all.
    ASSERT_TRUE(EditFile(root / "levels/main_menu.ld", "Ids = {1, 1, 1, 1} },",
                         "Ids = {1, 1, 7, 1} },\n{ {0, 0, 0}, {10, 0, 0}, Ids = {1, 1} },"));
    // The copied .lev loads, but its .ld has no splines, so it has no collision segments.
    fs::copy_file(root / "levels/main_menu.lev", root / "levels/empty.lev");
    std::ofstream(root / "levels/empty.ld") << "Splines = {},\n";
    // A campaign level with a key the loader does not read and a goal it does not know, and one without data.
    ASSERT_TRUE(EditFile(root / "levels/c01_first_light.lev", "Goal = \"stars\",", "Goal = \"Stars\", Speed = 3,"));
    // Adds "lost" to the campaign list; its .lev holds only a score, so it does not load.
    ASSERT_TRUE(EditFile(root / "level_list.lua", "\"c01_first_light\",", "\"c01_first_light\", \"lost\","));
    std::ofstream(root / "levels/lost.lev") << "Score = 100\n";
    // A level script showing a text with no translation and playing a sound that does not exist.
    std::ofstream(root / "levels/c01_first_light.lua", std::ios::app)
        << "function OnTrigger(id)\n  PlaySound(\"no_such_sound\")\n  TutorialMessage(\"$$NO_SUCH_TIP$$Tip\")\nend\n"
        // and a message window with a label wider than its button.
        << "function OnTimer()\n  ClearButtons()\n  AddButton(\"Onwards to the next field\")\n  MainMessage(\"Go\")\nend\n";
    // A frame wider than its atlas.
    ASSERT_TRUE(EditFile(root / "manifest.lua", "Name=\"star0\",HasFolder=false,NumFrames=1,Frames={0, 0, 0, 0, 32,",
                         "Name=\"star0\",HasFolder=false,NumFrames=1,Frames={0, 0, 0, 0, 40,"));
    // Particle systems: one key at rate 0; an image that does not exist; a negative key time.
    std::ofstream(root / "particles/flat.lua") << "Particle = { SpawnPerSecond = 0, Image = \"spark\", Keys = { { Time = 1 } } }\n";
    std::ofstream(root / "particles/lost.lua") << "Particle = { Image = \"nothing\", Keys = FadeOut }\n";
    std::ofstream(root / "particles/back.lua")
        << "Particle = { Image = \"glow\", Keys = { { Time = -1 }, { Alpha = 0 } } }\n";
    // A star missing, a sound that is not one, and the purchase page no page.
    fs::remove(root / "star4.tga");
    std::ofstream(root / "web/about.html", std::ios::trunc) << "Buy it!\n";
    // Starts with the RIFF/WAVE markers but holds no valid sound data.
    std::ofstream(root / "sound/hiss.wav") << "RIFF....WAVEnot a sound";
    // A layout in UTF-8 naming a missing picture, an unknown font and an untranslated text.
    fs::create_directories(root / "ui");
    // The escaped pair is a valid UTF-8 "é", which the check reports along with the font, the
    // picture and the text id.
    std::ofstream(root / "ui/broken.xml")
        << "<panel width=\"100%\" height=\"100%\"><text font=\"fancy\" width=\"100\" height=\"20\">Caf\xC3\xA9 $$NO_SUCH_TEXT$$</text>"
           "<panel image=\"no_such_picture\" width=\"10\" height=\"10\"/></panel>\n";
    // A text on its frame's border line.
    std::ofstream(root / "ui/edge.xml")
        << "<panel width=\"300\" height=\"200\" image=\"dialog_box\" color=\"ffffffff\">"
           "<text id=\"edge\" p7=\"$:7 4;4\" width=\"200\" height=\"30\" font=\"standard\" align=\"7\">Edge</text></panel>\n";

    const fs::path old = fs::current_path();
    fs::current_path(root);
    const std::vector<std::string> problems = GameDataTest::CheckGameData({"FATAL_ERROR"});
    fs::current_path(old);
    const std::string text = Joined(problems);
    // Matched as substrings, so entries that end early, such as "sound sound/hiss.wav: " and "text
    // 'edge' (4,", pin only the start of their message.
    for (const char* expected : {
             "level main_menu: collision lines: Invalid material ID 7",
             "level main_menu: closed collision line 'coll_border' of 2 points",
             "level empty: no collision segments",
             "level c01_first_light: unknown key Speed in levels/c01_first_light.lev",
             "level c01_first_light: Goal is not one of stars, puzzle, creepers, finish",
             "level c01_first_light: load logs (WARN) Unknown goal 'Stars'",
             "level lost: does not load",
             "level script levels/c01_first_light.lua: plays no_such_sound, which is not in sound/",
             "language identifier NO_SUCH_TIP: missing from language/english.txt",
             "animation star0: frame 0 lies outside its atlas",
             "particles/flat.lua: fewer than 2 keys",
             "particles/flat.lua: SpawnPerSecond not above 0",
             "particles/lost.lua: Cannot load particle image 'nothing'",
             "particles/back.lua: Time>=0.0f",
             "picture star4.tga: missing",
             "page web/about.html: does not begin with <!DOCTYPE html>",
             "sound sound/hiss.wav: ",
             "layout ui/broken.xml: image 'no_such_picture' not found",
             "layout ui/broken.xml: a font the game does not have",
             "layout ui/broken.xml: warning: Unknown font 'fancy'",
             "layout ui/broken.xml: text id NO_SUCH_TEXT is not in the language file",
             "layout ui/broken.xml: UTF-8 sequence",
             "layout ui/edge.xml: text 'edge' (4,",
             "level script levels/c01_first_light.lua: button 'Onwards to the next field' (283,440,212,44): label is",
         })
        EXPECT_NE(text.find(expected), std::string::npos) << "no problem '" << expected << "' in:\n" << text;
}

// Every staged file except music and web pages must be in the pak with exactly the staged bytes.
// Names must be lower case.
TEST(GameData, ThePakHoldsEveryStagedFileByteForByteAndNoMusicOrWebPage)
{
    RunningGameData game;
    ASSERT_TRUE(game.Opened());
    std::vector<std::string> files = StagedFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& name : files) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_EQ(name, lower) << "a data name with capitals";
        // A null stream means the pak has no entry under this name.
        Stream::StreamPtr stream(KezPak::OpenStream(name.c_str()));
        if (name.rfind("music/", 0) == 0 || name.rfind("web/", 0) == 0) {
            EXPECT_EQ(stream, nullptr) << name << " is packed; music is streamed and web pages are opened by the "
                                                  "browser from loose files";
            // Music and web pages must instead be copied loose into the run folder unchanged.
            EXPECT_EQ(ReadBytes(kRunData / name), ReadBytes(kStage / name)) << name;
            continue;
        }
        ASSERT_NE(stream, nullptr) << name << " is not in the pak";
        // Reads the whole entry at once and requires the full size back before comparing bytes.
        std::vector<uint8_t> packed(stream->Size());
        ASSERT_EQ(stream->Read(packed.data(), static_cast<uint32_t>(packed.size())), packed.size()) << name;
        EXPECT_EQ(packed, ReadBytes(kStage / name)) << name;
    }
}

// The credits send the player to the licence texts "beside the fonts in the data folder": they lie loose in the
// program's data folder, in their fonts' folder, as they were staged (one for each family of faces).
TEST(GameData, TheFontsLicenceTextsLieLooseInTheDataFolder)
{
    std::vector<std::string> licences;
    // "licen" catches both "licence" and "license" spellings under fonts/.
    for (const std::string& name : StagedFiles())
        if (name.rfind("fonts/", 0) == 0 && name.find("licen") != std::string::npos)
            licences.push_back(name);
    // Exactly these two are expected, in the sorted order StagedFiles gives.
    EXPECT_EQ(licences, (std::vector<std::string>{"fonts/europe/license_dejavu.txt",
                                                  "fonts/europe/license_liberation.txt"}));
    for (const std::string& name : licences) {
        ASSERT_TRUE(fs::is_regular_file(kRunData / name)) << (kRunData / name) << " is not there";
        EXPECT_EQ(ReadBytes(kRunData / name), ReadBytes(kStage / name)) << name;
    }
}

TEST(GameData, TheCardListsBesideTheProgramLet3DRunOnEveryRendererOfThePlatform)
{
    // Checks the card lists in the program's run folder itself, not in the staged data.
    const std::vector<std::string> problems = GameDataTest::CheckCardLists(KIT_GAME_RUN_DIR);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(GameData, ACheckOfBrokenCardListsNamesEachFault)
{
    KitTest::TempDir dir;
    std::ofstream(dir.Path() / "vhw.dat") << "SDL software renderer\n" << std::string(4001, 'x') << "\nGeForce\x01\n";
    // Leading and trailing spaces and a CRLF ending surround the name.
    std::ofstream(dir.Path() / "vhwb.dat") << "  llvmpipe \r\n";
    const std::string text = Joined(GameDataTest::CheckCardLists(dir.Path().string()));
    for (const char* expected : {
             "card list vhw.dat line 2: longer than 4000 characters",
             "card list vhw.dat line 3: not plain text",
             "\"SDL opengl renderer\" may not use 3D",
             "\"SDL opengl renderer (llvmpipe (LLVM 15.0.6, 256 bits))\" may not use 3D",
         })
        EXPECT_NE(text.find(expected), std::string::npos) << "no problem '" << expected << "' in:\n" << text;
    // The renderer named on the first line must not appear among the problems.
    EXPECT_EQ(text.find("\"SDL software renderer\""), std::string::npos) << text;

    // Once a list file is gone, the check must report it as missing.
    std::filesystem::remove(dir.Path() / "vhwb.dat");
    EXPECT_NE(Joined(GameDataTest::CheckCardLists(dir.Path().string())).find("card list vhwb.dat: missing"),
              std::string::npos);
}

// Windows-1252 sample lines: a pangram, the digits, and accented capitals.
const char* const kSampleLines[] = {
    "The quick brown fox jumps over the lazy dog.",
    "0123456789 +-*/=%() \x80 \xA3 \xA9",
    "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD1\xD2\xD3\xD4\xD5\xD6\xD8\xD9\xDA\xDB\xDC\xDD\x8A\x8C\x8E\x9F",
};

// Each instance gets a font file name, without folder or extension, as its parameter.
class GameFont : public ::testing::TestWithParam<const char*> {};

TEST_P(GameFont, LoadsWithAGlyphForEveryPrintableCharacter)
{
    RunningGameData game;
    // Built with no image host, from the running game's data.
    Kit::ImageFont font(static_cast<Kit::ImageHost*>(nullptr), std::string("fonts/europe/") + GetParam() + ".txt");
    ASSERT_TRUE(font.mFontData->mInitialized);
    // Every Windows-1252 printable code from space to 0xFF must have a glyph of positive width.
    for (int code = 0x20; code < 0x100; ++code) {
        if (GameDataTest::IsPrintableCp1252(code)) {
            EXPECT_GT(font.CharWidth(static_cast<char>(code)), 0) << "character 0x" << std::hex << code;
        }
    }
    EXPECT_GT(font.CharWidth('\xA0'), 0) << "no-break space";
    // A space between two characters draws as wide as the no-break space, the face's own advance; a layout
    // measures a gap between words as two space widths, which keeps within a pixel of it.
    const int gap = font.StringWidth("a b") - font.StringWidth("ab");
    EXPECT_EQ(gap, font.CharWidth('\xA0'));
    // For example, a gap of 5 with a space width of 3 gives |6 − 5| = 1, which passes.
    EXPECT_LE(std::abs(2 * font.CharWidth(' ') - gap), 1) << "gap " << gap;
    EXPECT_GT(font.GetHeight(), 0);
}

TEST_P(GameFont, SampleTextMatchesTheApprovedPicture)
{
    RunningGameData game;
    Kit::ImageFont font(static_cast<Kit::ImageHost*>(nullptr), std::string("fonts/europe/") + GetParam() + ".txt");
    ASSERT_TRUE(font.mFontData->mInitialized);
    int width = 0;
    for (const char* line : kSampleLines)
        width = std::max(width, font.StringWidth(line));
    // Each line takes the font height plus 4 pixels, with a 12-pixel margin on each side. A
    // 300-pixel-wide sample in a 14-pixel font gives 324 by 78.
    const int lineHeight = font.GetHeight() + 4, w = width + 24, h = lineHeight * 3 + 24;
    // On the game's deep-space blue, so additive glow layers show as in play.
    std::vector<uint32_t> ground(static_cast<size_t>(w) * h, 0xFF080A1Cu);
    Kit::MemoryImage image;
    image.SetBits(ground.data(), w, h);
    Kit::Graphics g(&image);
    g.mFont = &font;
    g.mColor = Kit::Color(255, 255, 255);
    for (int i = 0; i < 3; ++i)
        g.DrawString(kSampleLines[i], 12, 12 + font.GetAscent() + i * lineHeight);
    // The approved picture is font_<name>.png in the test data folder.
    EXPECT_TRUE(KitTest::MatchesReference(image.GetBits(), w, h,
                                          std::filesystem::path(KIT_TEST_DATA_DIR) / (std::string("font_") + GetParam() + ".png"),
                                          std::filesystem::path(KIT_BINARY_DIR) / "screenshots", {8, 0.005}));
}

// Every font the layouts use is checked by both tests.
INSTANTIATE_TEST_SUITE_P(Fonts, GameFont, ::testing::Values("standard", "header", "hud", "couriernew8"));

TEST(GameData, BrokenDecorBandsOfALevelAreEachNamed)
{
    KitTest::TempDir copy;
    fs::copy(kStage, copy.Path(), fs::copy_options::recursive);
    // Replaces the level's data with one closed collision spline and six spheres, each breaking
    // one band rule or none.
    std::ofstream(copy.Path() / "levels/main_menu.ld", std::ios::trunc) << R"(Lines = {},
Splines = { { Name = "coll_border", Lines = { { {0, 0, 0}, {100, 0, 0}, {100, 100, 0}, Ids = {1, 1, 1} } } } },
Spheres = {
  { Name = "z_band_type", Type = "Z-", Animation = "decor_rock", BandMesh = { { 0, 0, -5 } } },
  { Name = "z_band_animation", Type = "-Z", Z_Band = 10, Animation = "decor_nothing", BandMesh = { { 0, 0, -5 } } },
  { Name = "z_band_mesh", Type = "-Z", Z_Band = 10, Animation = "decor_rock" },
  { Name = "z_band_eye", Animation = "decor_ice", BandMesh = { { 0, 0, 5 }, { 0, 0, 400 }, { 0, 0, 900 } } },
  { Name = "z_band_fine", Type = "-Z+", Z_Band = 10, Animation = "decor_ice", BandMesh = { { 0, 0, 399 } } },
  { Name = "other", Type = "Z-" },
}
)";
    const fs::path old = fs::current_path();
    fs::current_path(copy.Path());
    const std::vector<std::string> problems = GameDataTest::CheckGameData({"FATAL_ERROR"});
    fs::current_path(old);
    // Compared whole, so z_band_fine (399, just short of the 400 limit) and "other" must draw no
    // problem. z_band_eye is reported once, at point 2, even though points 400 and 900 both reach
    // the limit.
    const std::vector<std::string> expected = {
        "band z_band_type of level main_menu: unknown Type Z-",
        "animation decor_nothing: missing from manifest.lua (band z_band_animation of level main_menu)",
        "band z_band_mesh of level main_menu: no BandMesh",
        "band z_band_eye of level main_menu: point 2 at z >= 400, at or behind the eye",
    };
    EXPECT_EQ(problems, expected);
}

TEST(GamePictures, EveryPictureHasRealAlphaAndBackgroundsAreOpaque)
{
    std::vector<std::string> pictures = StagedFiles(".tga");
    for (const std::string& png : StagedFiles(".png"))
        pictures.push_back(png);
    ASSERT_FALSE(pictures.empty());
    for (const std::string& name : pictures) {
        const std::string path = (kStage / name).string();
        // The loader is chosen by the last four characters of the name; anything that is not
        // ".tga" is read as PNG.
        std::unique_ptr<ImageLib::Image> image =
            name.size() > 4 && name.substr(name.size() - 4) == ".tga" ? ImageLib::GetTGAImage(path) : ImageLib::GetPNGImage(path);
        ASSERT_TRUE(image) << name;
        size_t clear = 0, partial = 0;
        // Alpha is the top byte of each 32-bit pixel; it is counted as fully clear (0) or partly
        // clear (1 to 254).
        for (size_t i = 0; i < static_cast<size_t>(image->mWidth) * image->mHeight; ++i) {
            const uint32_t a = image->GetBits()[i] >> 24;
            clear += a == 0;
            partial += a > 0 && a < 255;
        }
        // Backgrounds must have no pixel that is even partly clear.
        if (name.rfind("bg/", 0) == 0) {
            EXPECT_EQ(clear + partial, 0u) << name << ": a background is opaque";
        } else if (name == "main_menu2_sel.png") {
            // The lists' selection bar is stretched round a row with its rim in the 3 pixels beside it, so
            // its glow reaches every edge of the picture: translucent, but clear nowhere.
            EXPECT_GT(partial, 0u) << name;
        } else {
            // Sprites stand on nothing around them, with soft (anti-aliased, glowing) edges.
            EXPECT_GT(clear, 0u) << name;
            // Both counts are needed: clear pixels round the sprite and soft pixels at its edges.
            EXPECT_GT(partial, 0u) << name;
        }
    }
}

TEST(GameSounds, EffectsLoadThroughTheSoundManagerPeakLimitedCentredAndSilentAtBothEnds)
{
    const std::vector<std::string> sounds = StagedFiles(".wav");
    ASSERT_FALSE(sounds.empty());
    RunningGameData game;
    for (const std::string& file : sounds) {
        // Strips ".wav", since the sound manager loads sounds by name.
        const std::string name = file.substr(0, file.size() - 4);
        GameDataTest::SPcm pcm;
        std::string error;
        ASSERT_TRUE(GameDataTest::LoadThroughSoundManager(name, pcm, error)) << name << ": " << error;
        // More than 100 frames rules out empty or near-empty sounds before the level checks.
        ASSERT_GT(pcm.Frames(), 100u) << name;
        EXPECT_LE(GameDataTest::PeakDb(pcm), -1.0) << name;
        EXPECT_LT(std::abs(GameDataTest::DcOffset(pcm, 0)), 0.002) << name;
        // The first sample and the last sample of the interleaved data must both be exactly 0.
        EXPECT_EQ(pcm.samples.front(), 0) << name << " clicks at its start";
        EXPECT_EQ(pcm.samples.back(), 0) << name << " clicks at its end";
    }
}

TEST(GameMusic, TracksPlayThroughTheMusicPlayerForHalfAMinuteToTwoAndLoopWithoutAGap)
{
    const std::vector<std::string> tracks = StagedFiles(".ogg");
    // Exactly nine tracks are staged.
    ASSERT_EQ(tracks.size(), 9u);
    RunningGameData game;
    for (const std::string& name : tracks) {
        GameDataTest::SPcm pcm;
        std::string error;
        ASSERT_TRUE(GameDataTest::PlayThroughMusicPlayer(name, pcm, error)) << name << ": " << error;
        // For example, 2,646,000 frames at 44100 Hz is 60 seconds.
        const double seconds = static_cast<double>(pcm.Frames()) / pcm.rate;
        EXPECT_GE(seconds, 30.0) << name;
        EXPECT_LE(seconds, 120.0) << name;
        EXPECT_LE(GameDataTest::PeakDb(pcm), -1.0) << name;
        // Both channels are checked, so each track is read as stereo.
        for (int channel = 0; channel < 2; ++channel) {
            EXPECT_LT(std::abs(GameDataTest::DcOffset(pcm, channel)), 0.002) << name;
            EXPECT_LE(GameDataTest::LoopJoinRatio(pcm, channel), 1.0) << name << " channel " << channel;
        }
    }
}

// The track each level of the campaign names (its Music setting), the training's and the main menu's: each
// its own, their loudness envelopes (10 ms RMS over the first 30 s) alike neither between two tracks nor
// between a track's first and second 15 s, so the music changes from chapter to chapter and develops within
// a track rather than repeating a short loop.
TEST(GameMusic, TheCampaignsMusicSelectionPlaysDistinctTracksThatDevelop)
{
    RunningGameData game;
    // Sets up the Lua state only if nothing has yet.
    if (!LuaConfig::gState)
        LuaConfig::Init();
    std::vector<std::string> levels = {"main_menu", "c00_training"};
    ASSERT_TRUE(LoadToLUA("level_list.lua", "LevelList", false));
    LuaConfig list;
    ASSERT_TRUE(list.Open("LevelList"));
    // Lua lists start at 1. An entry is either a plain level name or a table, in which case its
    // Name is read.
    for (int i = 1; i <= list.GetLength(); ++i) {
        std::string name = list.GetStringAt(i, "");
        if (name.empty()) {  // { Name = "...", ... }
            list.OpenIndex(i);
            name = list.GetString("Name", "");
            list.Close();
        }
        levels.push_back(name);
    }
    list.Close();
    // Two fixed levels plus at least ten from the list.
    ASSERT_GE(levels.size(), 12u);
    std::vector<std::string> tracks;
    for (const std::string& level : levels) {
        ASSERT_TRUE(LoadToLUA(("levels/" + level + ".lev").c_str(), "Level", false)) << level;
        LuaConfig cfg;
        cfg.Open("Level");
        // A level without a Music setting plays the track named "music".
        const std::string track = cfg.GetString("Music", "music");
        cfg.Close();
        // Keeps the first-seen order and no duplicates.
        if (std::find(tracks.begin(), tracks.end(), track) == tracks.end())
            tracks.push_back(track);
    }
    // Four chapters, the boss and the menu at least.
    ASSERT_GE(tracks.size(), 6u);

    // 30 seconds in 10 ms frames gives 3000 envelope values, split into halves of 1500 (15 s
    // each).
    constexpr double kFrame = 0.01, kSeconds = 30;
    std::vector<std::vector<double>> envelopes;
    for (const std::string& track : tracks) {
        GameDataTest::SPcm pcm;
        std::string error;
        ASSERT_TRUE(GameDataTest::PlayThroughMusicPlayer("music/" + track + ".ogg", pcm, error, kSeconds))
            << track << ": " << error;
        envelopes.push_back(GameDataTest::LoudnessEnvelope(pcm, kFrame, kSeconds));
        const std::vector<double>& e = envelopes.back();
        ASSERT_EQ(e.size(), 3000u) << track;
        const std::vector<double> first(e.begin(), e.begin() + 1500), second(e.begin() + 1500, e.end());
        EXPECT_LE(GameDataTest::Correlation(first, second), 0.8) << track << ": its two halves are alike";
    }
    // Every pair is compared once; six tracks make 15 pairs.
    for (size_t a = 0; a < tracks.size(); ++a)
        for (size_t b = a + 1; b < tracks.size(); ++b)
            EXPECT_LE(GameDataTest::Correlation(envelopes[a], envelopes[b]), 0.5) << tracks[a] << " and " << tracks[b];
}

// The join measure itself: a seamless sine loop passes, the same sine cut mid-cycle does not.
TEST(GameMusic, TheLoopJoinMeasureTellsASeamFromAJoin)
{
    // Builds one channel at 44100 Hz of a sine with the given number of cycles over the whole
    // buffer.
    const auto sine = [](size_t frames, double cycles) {
        GameDataTest::SPcm pcm;
        pcm.rate = 44100;
        pcm.channels = 1;
        for (size_t i = 0; i < frames; ++i)
            pcm.samples.push_back(static_cast<int16_t>(20000 * std::sin(6.283185307179586 * cycles * i / frames)));
        return pcm;
    };
    // 100 whole cycles end where they began, so the loop has no seam. 100.25 ends a quarter cycle
    // on, at the peak of 20000, and jumps back to 0.
    EXPECT_LE(GameDataTest::LoopJoinRatio(sine(44100, 100.0), 0), 1.0);
    EXPECT_GT(GameDataTest::LoopJoinRatio(sine(44100, 100.25), 0), 1.0);
}

}  // namespace
