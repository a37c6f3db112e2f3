// The data check over the current data folder.
#include "data_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>

#include "foundation/foundation_test_util.h"
#include "framework/graphics/font_data.h"
#include "framework/graphics/image_font.h"
#include "framework/imagelib/tga_crop.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/file_io.h"
#include "space/foundation/localize.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/base/text_buffer.h"

namespace GameDataTest {

namespace {

const char* const kFonts[] = {"standard", "header", "hud", "couriernew8"};
const char* const kMusic[] = {"menu", "music", "complete", "death", "berserk"};
// Sounds and interface pictures of the start-up screens (the skip button and its sounds).
const char* const kSounds[] = {"button_over", "click", "button_up"};
const char* const kInterfacePictures[] = {"dialog_button_start", "dialog_button_start_down", "dialog_button_start_over"};

bool Exists(const std::string& path)
{
    Stream::StreamPtr stream(IO::OpenFile(path.c_str()));
    return stream != nullptr;
}

// A picture the application's image loader would find by name (PNG or TGA).
bool PictureExists(const std::string& name)
{
    return Exists(name + ".png") || Exists(name + ".tga");
}

struct SChecker {
    std::vector<std::string> problems;
    std::set<std::string> reportedAnimations;

    void Problem(const std::string& text) { problems.push_back(text); }

    // Runs a Lua data file as the game does; reports its own failure.
    bool RunLua(const std::string& path, const char* table)
    {
        if (!Exists(path)) {
            Problem("file " + path + ": missing");
            return false;
        }
        FoundationTest::ReportRecorder recorder;
        const std::vector<std::string>& reports = recorder.Histories();
        if (!LoadToLUA(path.c_str(), table, false) || !reports.empty()) {
            Problem("file " + path + ": does not run: " + (reports.empty() ? std::string() : reports.front()));
            return false;
        }
        return true;
    }

    void Language(const std::set<std::string>& identifiers, const std::string& language)
    {
        const std::string path = "language/" + language + ".txt";
        if (!Exists(path)) {
            Problem("file " + path + ": missing");
            return;
        }
        FoundationTest::ReportRecorder recorder;
        LoadStrings(path.c_str());
        for (const std::string& report : recorder.Histories())
            Problem("file " + path + ": " + report);
        for (const std::string& id : identifiers) {
            const std::string text = "$$" + id + "$$";
            if (Localize(text.c_str()) == std::string(text))
                Problem("language identifier " + id + ": missing from " + path);
        }
    }

    void Fonts()
    {
        for (const char* name : kFonts) {
            const std::string path = std::string("fonts/europe/") + name + ".txt";
            if (!Exists(path)) {
                Problem(std::string("font ") + name + ": missing " + path);
                continue;
            }
            Kit::ImageFont font(static_cast<Kit::ImageHost*>(nullptr), path);
            if (!font.mFontData->mInitialized) {
                Problem(std::string("font ") + name + ": " + path + " does not load");
                continue;
            }
            for (int code = 0; code < 256; ++code)
                if ((IsPrintableCp1252(code) || code == 0xA0) && font.CharWidth(static_cast<char>(code)) <= 0)
                    Problem(std::string("font ") + name + ": no glyph for character 0x" + "0123456789ABCDEF"[code >> 4] +
                            "0123456789ABCDEF"[code & 15]);
        }
    }

    // The manifest's entries by name, each with its frame count, size and definition values.
    struct SAnimation {
        int frames = 0, width = 0, height = 0, fps = 10, type = 0;
        bool hasFolder = false;
    };
    std::map<std::string, SAnimation> Manifest()
    {
        std::map<std::string, SAnimation> animations;
        TextBuffer text(IO::ReadWholeFile("manifest.lua"));
        if (!text.Get()) {
            Problem("file manifest.lua: missing");
            return animations;
        }
        std::string error;
        if (!LuaConfig::Execute("Loop=0;\nOnce=1;\nPingPong=2;\nNoAni=3;\nRandom=4;\n", "animation defs", &error) ||
            !LuaConfig::Execute(text.Get(), "animation manifest", &error)) {
            Problem("file manifest.lua: does not run: " + error);
            return animations;
        }
        LuaConfig cfg;
        if (cfg.Open("Manifest")) {
            for (int i = 1; i <= cfg.GetLength(); ++i) {
                if (cfg.OpenIndex(i)) {
                    SAnimation a;
                    const std::string name = cfg.GetString("Name", "");
                    a.frames = cfg.GetInt("NumFrames", 0);
                    a.hasFolder = cfg.GetBool("HasFolder", false);
                    if (cfg.Open("Size")) {
                        a.width = cfg.GetIntAt(1, 0);
                        a.height = cfg.GetIntAt(2, 0);
                    }
                    cfg.Close();
                    if (cfg.Open("Def")) {
                        a.fps = cfg.GetInt("FPS", 10);
                        a.type = cfg.GetInt("Type", 0);
                    }
                    cfg.Close();
                    animations[name] = a;
                }
                cfg.Close();
            }
        }
        cfg.Close();
        for (const auto& [name, a] : animations) {
            if (a.frames < 1)
                Problem("animation " + name + ": has no frames");
            if (a.fps <= 0 || 100 % a.fps != 0)
                Problem("animation " + name + ": FPS " + std::to_string(a.fps) + " does not divide 100");
            if (a.type < 0 || a.type > 4)
                Problem("animation " + name + ": unknown Type " + std::to_string(a.type));
            // The atlas the game loads by the animation's name: the packed strip, or the lone picture.
            if (!PictureExists(name))
                Problem("animation " + name + ": no atlas picture " + name + ".png or .tga");
        }
        AnimationSources("", animations);
        return animations;
    }

    // Widest opaque crop of a frame folder that the manifest builder can still pack (strips are at least
    // twice the next power of two and at most 1024 pixels wide).
    static constexpr int kWidestPackedCrop = 512;

    // Every definition of the set is listed in the manifest and holds no comment (line ends become blanks
    // in the manifest, so a comment would hide the rest of the definition); no frame folder is too wide to
    // pack into an atlas (its frames would all sit at (0, 0)).
    void AnimationSources(const std::string& folder, const std::map<std::string, SAnimation>& animations)
    {
        std::vector<IO::SFileInfo> entries;
        IO::ListFiles(entries, folder.c_str(), nullptr);
        const std::string prefix = folder.empty() ? "" : folder + "/";
        for (const IO::SFileInfo& entry : entries) {
            const std::string path = prefix + entry.Name;
            if (entry.IsDirectory) {
                const bool frameFolder = animations.count(path) && animations.at(path).hasFolder;
                if (frameFolder)
                    FrameFolderWidth(path);
                else
                    AnimationSources(path, animations);
                continue;
            }
            if (path.size() < 4 || path.compare(path.size() - 4, 4, ".ani") != 0)
                continue;
            const std::string name = path.substr(0, path.size() - 4);
            if (!animations.count(name))
                Problem("animation " + name + ": " + path + " is not in manifest.lua");
            TextBuffer text(IO::ReadWholeFile(path.c_str()));
            if (text.Get() && std::string(text.Get()).find("--") != std::string::npos)
                Problem("animation " + name + ": " + path + " holds \"--\" (a comment hides the rest of it)");
        }
    }

    void FrameFolderWidth(const std::string& folder)
    {
        std::vector<IO::SFileInfo> frames;
        IO::ListFiles(frames, folder.c_str(), "tga");
        int widest = 0;
        for (const IO::SFileInfo& frame : frames) {
            int x = 0, y = 0, w = 0, h = 0;
            TgaCrop(folder + "/" + frame.Name, x, y, w, h);
            widest = std::max(widest, w);
        }
        if (widest > kWidestPackedCrop)
            Problem("animation " + folder + ": a frame's opaque area is " + std::to_string(widest) +
                    " pixels wide, more than the " + std::to_string(kWidestPackedCrop) + " an atlas can pack");
    }

    void NeedAnimation(const std::map<std::string, SAnimation>& animations, const std::string& name, const std::string& why)
    {
        // One line per missing name, however many places ask for it.
        if (!animations.count(name) && reportedAnimations.insert(name).second)
            Problem("animation " + name + ": missing from manifest.lua (" + why + ")");
    }

    void Level(const std::map<std::string, SAnimation>& animations, const std::string& name)
    {
        const std::string base = "levels/" + name;
        if (!RunLua(base + ".lev", "Level") || !RunLua(base + ".ld", "LevelData"))
            return;
        LuaConfig cfg;
        cfg.Open("Level");
        const std::string back = cfg.GetString("Back", "bg01");
        const std::string music = cfg.GetString("Music", "music");
        std::string script = cfg.GetString("Script", "");
        cfg.Close();
        NeedAnimation(animations, "bg/" + back, "background of level " + name);
        NeedMusic(music, "level " + name);
        if (script.empty())
            script = "default_script";
        if (!Exists("levels/" + script + ".lua"))
            Problem("level script levels/" + script + ".lua: missing (level " + name + ")");
    }

    void NeedMusic(const std::string& track, const std::string& why)
    {
        // Music is streamed from loose files beside the archive, never from it.
        if (!std::filesystem::exists("music/" + track + ".ogg"))
            Problem("music music/" + track + ".ogg: missing (" + why + ")");
    }
};

}  // namespace

bool IsPrintableCp1252(int code)
{
    if (code < 0x20 || code == 0x7F || code > 0xFF)
        return false;
    return code != 0x81 && code != 0x8D && code != 0x8F && code != 0x90 && code != 0x9D;
}

std::set<std::string> IdentifiersUsedBySources(const std::string& sourceRoot)
{
    static const std::regex kPatterns[] = {std::regex(R"re("\$\$([A-Za-z0-9_]+)\$\$)re"),
                                           std::regex(R"re(GetString\("([A-Z][A-Z0-9_]+)")re")};
    std::set<std::string> ids;
    for (const char* folder : {"platform", "space", "framework", "kezpak"}) {
        const std::filesystem::path dir = std::filesystem::path(sourceRoot) / folder;
        if (!std::filesystem::exists(dir))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                const size_t first = line.find_first_not_of(" \t");
                if (first != std::string::npos && line.compare(first, 2, "//") == 0)
                    continue;
                for (const std::regex& pattern : kPatterns)
                    for (std::sregex_iterator it(line.begin(), line.end(), pattern), end; it != end; ++it)
                        ids.insert((*it)[1].str());
            }
        }
    }
    return ids;
}

std::vector<std::string> CheckGameData(const std::set<std::string>& identifiersIn)
{
    SChecker c;
    std::set<std::string> identifiers = identifiersIn;
    if (!LuaConfig::gState)
        LuaConfig::Init();

    if (!Exists("revision.txt"))
        c.Problem("file revision.txt: missing");
    std::string language = "english";
    if (c.RunLua("tweaks.lua", nullptr)) {
        LuaConfig cfg;
        cfg.Open("Tweaks");
        language = cfg.GetString("Language", "english");
        cfg.Close();
    }

    // The level list: every level loads, and its title has a text.
    std::vector<std::string> levels = {"main_menu"};
    if (c.RunLua("level_list.lua", "LevelList")) {
        LuaConfig cfg;
        if (cfg.Open("LevelList"))
            for (int i = 1; i <= cfg.GetLength(); ++i) {
                std::string name = cfg.GetStringAt(i, "");
                if (name.empty()) {
                    cfg.OpenIndex(i);
                    name = cfg.GetString("Name", "");
                    cfg.Close();
                }
                if (name.empty()) {
                    c.Problem("level list entry " + std::to_string(i) + ": no level name");
                    continue;
                }
                std::string upper = name;
                for (char& ch : upper)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                identifiers.insert("LEVEL_" + upper);
                for (char& ch : name)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                levels.push_back(name);
            }
        cfg.Close();
    }
    c.Language(identifiers, language);
    c.Fonts();

    const auto animations = c.Manifest();
    c.NeedAnimation(animations, "no_data", "the fallback of every missing animation");
    c.NeedAnimation(animations, "cursor_arrow", "the pointer");
    if (animations.count("cursor_arrow") && animations.at("cursor_arrow").frames < 15)
        c.Problem("animation cursor_arrow: fewer than 15 frames (frame 14 is the plain pointer)");
    for (const std::string& level : levels)
        c.Level(animations, level);
    if (animations.count("bg/bg01") && (animations.at("bg/bg01").width != 800 || animations.at("bg/bg01").height != 600))
        c.Problem("animation bg/bg01: not 800 x 600");

    if (c.RunLua("common_ani.lua", nullptr)) {
        LuaConfig cfg;
        if (cfg.Open("CommonAnimations"))
            for (int i = 1; i <= cfg.GetLength(); ++i)
                c.NeedAnimation(animations, cfg.GetStringAt(i, ""), "common_ani.lua");
        cfg.Close();
    }
    if (c.RunLua("logo_sequence.lua", nullptr)) {
        LuaConfig cfg;
        if (cfg.Open("LogoSequence"))
            for (int i = 1; i <= cfg.GetLength(); ++i) {
                cfg.OpenIndex(i);
                const std::string src = cfg.GetString("Src", "");
                cfg.Close();
                if (!PictureExists(src))
                    c.Problem("picture " + src + ": missing (logo_sequence.lua)");
            }
        cfg.Close();
    }
    for (const char* file : {"script_prelude.lua", "levels/default_script.lua"})
        if (!Exists(file))
            c.Problem(std::string("file ") + file + ": missing");
    for (const char* track : kMusic)
        c.NeedMusic(track, "played by name");
    for (const char* sound : kSounds)
        if (!Exists(std::string("sound/") + sound + ".wav"))
            c.Problem(std::string("sound sound/") + sound + ".wav: missing");
    for (const char* picture : kInterfacePictures)
        if (!PictureExists(picture))
            c.Problem(std::string("picture ") + picture + ": missing");
    return c.problems;
}

}  // namespace GameDataTest
