// The data check over the current data folder.
#include "data_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <span>
#include <utility>

#include "audio_check.h"
#include "foundation/foundation_test_util.h"
#include "particle2_check.h"
#include "framework/graphics/d3d_tester.h"
#include "framework/graphics/font_data.h"
#include "framework/graphics/image_font.h"
#include "framework/imagelib/image_lib.h"
#include "framework/imagelib/tga_crop.h"
#include "framework/sound/sound_formats.h"
#include "space/flow/game_assets.h"
#include "space/flow/level_load.h"
#include "space/flow/level_script.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/localize.h"
#include "space/foundation/translated_format.h"
#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "space/ui/main_menu.h"
#include "space/ui/simple_layout.h"
#include "space/ui/ui_layout.h"
#include "space/world/animation_detail.h"
#include "space/world/image_lookup.h"
#include "space/world/particle.h"
#include "space/world/physics.h"
#include "platform/d3d_test_hooks.h"
#include "space/ui/dialog_descriptions.h"
#include "tools/layoutdump/layout_check.h"

namespace GameDataTest {

namespace {

const char* const kFonts[] = {"standard", "header", "hud", "couriernew8"};
const char* const kMusic[] = {"menu", "music", "complete", "death", "berserk"};
// The sound names the code plays beside the level objects' (which their factory rows name): the start-up
// screens' skip button, the drone, the hint lines, the level end; each is "sound/<name>" in the set.
const char* const kSounds[] = {"button_over", "click", "button_up", "time_out", "failed", "good", "amazing",
                               "fabulous", "miracle", "slider_moving", "creeper_coll1", "health_warning", "bonus0",
                               "drone_damage1", "drone_damage2", "drone_damage3", "drone_damage4", "player_death",
                               "link_break", "retarget0", "retarget1", "link_no_target", "collision_bounce",
                               "bounce0", "bounce1", "slide", "bounce_simple_ramp", "planet_bounce0",
                               "planet_bounce1", "planet_bounce2", "rage", "rage_fade", "rage_warning",
                               "berserk_begin", "berserk_end", "berserk_attack", "invis_start", "invis_end",
                               "invis_loop", "puzzle_complete", "score_tick", "medal_gold", "medal_silver",
                               "medal_bronze", "medal_void", "checkbox_changing", "attach", "detach", "link_loop",
                               "link_pitched_loop", "magnet_background", "magnet_end", "hint_combo",
                               "hint_combo_complete", "hint_combo_complete_small", "hint_combo_reset"};
// The animation names the code asks for by name, beside the level objects' (their factory rows name them).
const char* const kCodeAnimations[] = {"no_data", "cursor_arrow", "dron", "player_debris", "drone_sl", "drone_slr",
                                       "medals_small", "amber/planet256", "amber/planet128", "amber/planet64",
                                       "sliding_ramp", "simple_ramp", "simple_ramp_glow", "killer_ramp", "flatwalls",
                                       "shield", "shield_berserk", "dron_rage", "medal_gold", "medal_silver",
                                       "medal_bronze", "drone_link", "magnet_active", "waymark", "waymark_contour"};
// The pictures the code looks up by name beside the level objects' (the HUD's bars, the menus' pictures, the
// orbit preview's dots).
const char* const kCodePictures[] = {"shield_bar_blue", "shield_bar_empty", "shield_bar_lightblue", "shield_bar_red",
                                     "rage_bar_blue", "rage_bar_orange", "rage_bar_empty", "main_menu2_sel",
                                     "zv_logo", "dialog", "dialog_no_title", "orbit_hint_hold", "orbit_hint_release",
                                     "rage_dot", "map_star", "map_star_dark", "map_star_blink", "map_puzzle_dock",
                                     "map_puzzle_part", "map_puzzle_part_blink", "map_enemy", "pointer", "interlace",
                                     "mouse_down", "mouse_hold_down", "mouse_up", "medal_shadow",
                                     "question_mark_dialog_bg", "orbit_hint_sp", "orbit_hint_sp_pos", "flare/flare"};
// The particle systems the code starts by name beside the level objects', by folder: "particles2" for the
// second system, "particles" for the first; each is "<folder>/<name>.lua" in the set.
const std::pair<const char*, const char*> kCodeParticles[] = {{"particles", "player_death1"},
                                                              {"particles", "player_death2"},
                                                              {"particles", "enrage"},
                                                              {"particles", "collision_enraged"},
                                                              {"particles", "collision_normal"}};
// The precache registers every file of sound/ under one of the sound manager's 256 ids; the game's own
// sounds keep well below that so that a level's extra names still find free ids.
constexpr size_t kMaxSoundFiles = 192;
// Whether the sound loader takes files of the extension (lower case, no dot) without the FMOD option.
bool IsSoundExtension(const std::string& extension)
{
    const SoundFormats::SFormat* format = SoundFormats::WithExtension(extension);
    return format && format->mReadEffect && !format->mEffectNeedsMp3Option;
}
const char* const kInterfacePictures[] = {"dialog_button_start", "dialog_button_start_down", "dialog_button_start_over",
                                          "dialog_button", "dialog_button_over", "dialog_button_down",
                                          "slider_track", "slider_thumb", "checkbox_unchecked", "checkbox_checked"};

// The dialog-result names the board acts on; a help screen's buttons end it with one of them.
const std::set<std::string> kBoardCommands = {"restart_level", "next_level", "main_menu", "ask_for_main_menu", "help",
                                              "continue_level", "resume_game", "ingame_menu"};

// Pixels a slider's thumb must be able to travel.
constexpr int kSliderTravel = 40;
// The question-mark texts the code opens by id (the drone's first rage, the first door).
const char* const kCodeQuestionMarks[] = {"Enraged", "FirstTimeDoor"};
// Pixels a credits line may take in the "hud" font: the screen less a margin on each side.
constexpr int kCreditsLineWidth = 760;
// A PNG picture's width from its header (bytes 16 to 19, big-endian); -1 when it is missing or no PNG.
int PngWidth(const std::string& file)
{
    Stream::StreamPtr picture{IO::OpenFile(file.c_str())};
    unsigned char header[24] = {};
    if (!picture || picture->Read(header, sizeof header) != sizeof header)
        return -1;
    return static_cast<int>(uint32_t{header[16]} << 24 | uint32_t{header[17]} << 16 | uint32_t{header[18]} << 8 |
                            header[19]);
}

// Records the controls a layout makes and their attributes, as a layout dialog's factory sees them.
class SControlRecorder : public UI::IControlFactory {
public:
    struct SControl {
        std::string type, name;
        std::map<std::string, std::string> attributes;
    };
    std::vector<SControl> controls;

    int CreateControl(const std::string& type, const std::string& name) override
    {
        static const std::set<std::string> kTypes = {"button", "slider", "checkbox", "listbox", "editbox"};
        if (!kTypes.count(type))
            return -1;
        controls.push_back({type, name, {}});
        return static_cast<int>(controls.size());
    }
    void SetControlRect(int, UI::SPoint, UI::SSize) override {}
    UI::SSize GetControlSize(int) override { return {}; }
    void SetControlProperty(int id, const std::string& name, const std::string& value) override
    {
        controls.at(static_cast<size_t>(id - 1)).attributes[name] = value;
    }
    void SetControlVisible(int, bool) override {}
};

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

std::string Lower(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// A sound the sound manager would find by name: "sound/<name>" with an extension it takes (names fold to
// lower case as data file names do).
bool SoundExists(const std::string& name)
{
    const std::string stem = "sound/" + Lower(name);
    const auto formats = SoundFormats::All();
    return std::any_of(formats.begin(), formats.end(), [&](const SoundFormats::SFormat& f) {
        return f.mExtension && IsSoundExtension(f.mExtension) && Exists(stem + "." + f.mExtension);
    });
}

// Every file under a folder of the data (disk and archive) with the extension, with its path, sorted.
std::vector<std::string> ListTree(const std::string& folder, const char* extension)
{
    std::vector<std::string> out;
    std::vector<IO::SFileInfo> entries;
    IO::ListFiles(entries, folder.c_str(), nullptr);
    const std::string prefix = folder.empty() ? "" : folder + "/";
    const std::string tail = std::string(".") + extension;
    for (const IO::SFileInfo& entry : entries) {
        if (entry.IsDirectory) {
            for (std::string& file : ListTree(prefix + entry.Name, extension))
                out.push_back(std::move(file));
        } else if (entry.Name.size() > tail.size() && entry.Name.compare(entry.Name.size() - tail.size(), tail.size(), tail) == 0) {
            out.push_back(prefix + entry.Name);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct SChecker {
    std::vector<std::string> problems;
    std::set<std::string> reportedAnimations;
    std::set<std::string> reportedKindNames;  // "<kind> <name>" of the object kinds' names reported missing
    // The question-mark ids the levels' question marks open, with the level that names each.
    std::map<std::string, std::string> questionMarkIds;
    // Puzzle frames ("puzzle_" elements without a piece id) by level name.
    std::map<std::string, int> puzzleHosts;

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

    void Language(const std::set<std::string>& identifiers, const std::map<std::string, std::string>& formats,
                  const std::string& language)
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
        for (const auto& [id, fallback] : formats) {
            const std::string text = "$$" + id + "$$";
            const char* translated = Localize(text.c_str());
            if (translated != text.c_str() && FormatConversions(translated) != FormatConversions(fallback.c_str()))
                Problem("language identifier " + id + ": \"" + translated + "\" asks for other values than \"" +
                        fallback + "\"");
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

    // The game's manifest reader over manifest.lua, then every atlas as the game loads it. A frame must lie
    // inside its atlas and inside the animation's Size.
    void Manifest()
    {
        Animation::AniDefs.clear();
        TextBuffer text(IO::ReadWholeFile("manifest.lua"));
        if (!text.Get()) {
            Problem("file manifest.lua: missing");
            return;
        }
        {
            FoundationTest::ReportRecorder recorder;
            Animation::LoadManifest(text.Get());
            for (const std::string& report : recorder.Messages())
                Problem("file manifest.lua: " + report);
        }
        for (auto& [name, def] : Animation::AniDefs) {
            if (def.FPS <= 0 || 100 % def.FPS != 0)
                Problem("animation " + name + ": FPS " + std::to_string(def.FPS) + " does not divide 100");
            if (def.Type < 0 || def.Type > 4)
                Problem("animation " + name + ": unknown Type " + std::to_string(def.Type));
            FoundationTest::ReportRecorder recorder;
            Animation::LoadAtlas(name, def);
            for (const std::string& report : recorder.Messages())
                Problem("animation " + name + ": " + report);
            if (!def.Image) {
                Problem("animation " + name + ": no atlas loads");
                continue;
            }
            for (int f = 0; f < def.NumFrames; ++f) {
                const Animation::SFrame& r = def.Frames[static_cast<size_t>(f)];
                const bool inAtlas = r.x >= 0 && r.y >= 0 && r.w >= 0 && r.h >= 0 && r.x + r.w <= def.Image->mWidth &&
                                     r.y + r.h <= def.Image->mHeight;
                const bool inSize = r.offx >= 0 && r.offy >= 0 && r.offx + r.w <= def.Size.Width && r.offy + r.h <= def.Size.Height;
                if (!inAtlas || !inSize)
                    Problem("animation " + name + ": frame " + std::to_string(f) + " lies outside its " +
                            (inAtlas ? "Size" : "atlas"));
            }
            // The check holds one atlas at a time.
            def.Image.reset();
        }
        AnimationSources("");
    }

    // Widest opaque crop of a frame folder that the manifest builder can still pack (strips are at least
    // twice the next power of two and at most 1024 pixels wide).
    static constexpr int kWidestPackedCrop = 512;

    // Every definition of the set is listed in the manifest and holds no comment (line ends become blanks
    // in the manifest, so a comment would hide the rest of the definition); no frame folder is too wide to
    // pack into an atlas (its frames would all sit at (0, 0)).
    void AnimationSources(const std::string& folder)
    {
        std::vector<IO::SFileInfo> entries;
        IO::ListFiles(entries, folder.c_str(), nullptr);
        const std::string prefix = folder.empty() ? "" : folder + "/";
        for (const IO::SFileInfo& entry : entries) {
            const std::string path = prefix + entry.Name;
            if (entry.IsDirectory) {
                const bool frameFolder = Animation::AniDefs.count(path) != 0;
                if (frameFolder)
                    FrameFolderWidth(path);
                else
                    AnimationSources(path);
                continue;
            }
            if (path.size() < 4 || path.compare(path.size() - 4, 4, ".ani") != 0)
                continue;
            const std::string name = path.substr(0, path.size() - 4);
            if (!Animation::AniDefs.count(name))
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

    // Every picture, animation, sound and particle system a row's kind names is in the set; a name that
    // several rows share is reported once, with the first row that names it.
    void ObjectKinds(std::span<const LevelLoader::SFactoryRow> rows)
    {
        for (const LevelLoader::SFactoryRow& row : rows) {
            if (!row.Names)
                continue;
            const std::string why = std::string("object kind ") + row.Prefix;
            auto need = [&](const char* kind, const std::string& item, bool found, const char* what) {
                if (!found && reportedKindNames.insert(std::string(kind) + " " + item).second)
                    Problem(std::string(kind) + " " + item + ": missing (" + what + " by " + why + ")");
            };
            for (const char* name : row.Names->Pictures)
                need("picture", name, PictureExists(name), "looked up");
            for (const char* name : row.Names->Animations)
                NeedAnimation(name, "asked for by " + why);
            for (const char* name : row.Names->Sounds)
                need("sound", std::string("sound/") + name, SoundExists(name), "played");
            for (const char* name : row.Names->Particles)
                need("particle system", std::string("particles/") + name + ".lua",
                     Exists(std::string("particles/") + name + ".lua"), "started");
            for (const char* name : row.Names->Particles2)
                need("particle system", std::string("particles2/") + name + ".lua",
                     Exists(std::string("particles2/") + name + ".lua"), "started");
        }
    }

    void NeedAnimation(const std::string& name, const std::string& why)
    {
        // One line per missing name, however many places ask for it; without it the game shows "no_data".
        if (!Animation::AniDefs.count(name) && reportedAnimations.insert(name).second)
            Problem("animation " + name + ": missing from manifest.lua (" + why + ")");
    }

    // The collision lines of a data table into Physics::Lines (emptied first) through the physics loader; what
    // it reports is a problem of `what`.
    void ReadLines(const char* table, const std::string& what)
    {
        LuaConfig cfg;
        Physics::ClearLines();
        FoundationTest::ReportRecorder recorder;
        if (cfg.Open(table))
            Physics::LoadSourceData(cfg, Vector2(0, 0), nullptr);
        cfg.Close();
        for (const std::string& report : recorder.Messages())
            Problem(what + ": collision lines: " + report);
    }

    // A level's collision lines through the physics loader: no report, at least one segment, and no closed
    // line of fewer than 3 points.
    void Collision(const std::string& name)
    {
        ReadLines("LevelData", "level " + name);
        size_t segments = 0;
        for (const Physics::SLineSource& line : Physics::Lines) {
            const size_t n = line.Points.size();
            if (line.IsClosed && n < 3)
                Problem("level " + name + ": closed collision line '" + line.Name + "' of " + std::to_string(n) +
                        " points");
            if (line.Material != Physics::kMaterialNoCollision)
                segments += line.IsClosed ? n : (n > 0 ? n - 1 : 0);
        }
        if (segments == 0)
            Problem("level " + name + ": no collision segments (no \"coll\" spline with a line)");
        Physics::ClearLines();
    }

    // A level script must compile, run its top level and yield from its coroutine, and must not read the
    // clock or files: a replayed level has to take the same course.
    void Script(const std::string& path)
    {
        TextBuffer text(IO::ReadWholeFile(path.c_str()));
        if (!text)
            return;
        const std::string body = text.Get();
        for (const char* call : {"os.time", "os.clock", "io."})
            if (body.find(call) != std::string::npos)
                Problem("level script " + path + ": uses " + call);
        if (!LevelScript::GetState())
            LevelScript::RegisterApi();
        FoundationTest::ReportRecorder recorder;
        const bool loaded = LevelScript::Load(text.Get());
        if (loaded)
            LevelScript::Start();
        if (!loaded || !LevelScript::HasThread() || !recorder.Histories().empty())
            Problem("level script " + path + ": does not run and yield: " +
                    (recorder.Histories().empty() ? std::string() : recorder.Histories().front()));
    }

    void Level(const std::string& name)
    {
        const std::string base = "levels/" + name;
        if (!RunLua(base + ".lev", "Level") || !RunLua(base + ".ld", "LevelData"))
            return;
        Collision(name);
        LuaConfig cfg;
        cfg.Open("Level");
        const std::string back = cfg.GetString("Back", "bg01");
        const std::string music = cfg.GetString("Music", "music");
        std::string script = cfg.GetString("Script", "");
        cfg.Close();
        NeedAnimation("bg/" + back, "background of level " + name);
        NeedMusic(music, "level " + name);
        if (script.empty())
            script = "default_script";
        if (!Exists("levels/" + script + ".lua"))
            Problem("level script levels/" + script + ".lua: missing (level " + name + ")");
        else
            Script("levels/" + script + ".lua");
        cfg.Open("LevelData");
        if (cfg.Open("Spheres"))
            for (int i = 1; i <= cfg.GetLength(); ++i) {
                cfg.OpenIndex(i);
                const std::string element = cfg.GetString("Name", "");
                if (element.rfind("z_band_", 0) == 0)
                    Band(cfg, "band " + element + " of level " + name);
                // A decoration without an animation shows "no_data" on purpose.
                if (element.rfind("question_mark_", 0) == 0)
                    questionMarkIds.emplace(cfg.GetString("ID", "InvalidId"), "level " + name);
                // A puzzle names its picture and its pieces' animation.
                if (element.rfind("puzzle_", 0) == 0) {
                    const std::string puzzle = cfg.GetString("Puzzle", "sc01");
                    NeedAnimation(puzzle + "/bg", "puzzle " + element + " of level " + name);
                    NeedAnimation(puzzle + "/parts", "puzzle " + element + " of level " + name);
                    // One frame and one user point per piece.
                    const auto parts = Animation::AniDefs.find(puzzle + "/parts");
                    const int id = cfg.GetInt("PuzzleId", 0);
                    if (id == 0)
                        ++puzzleHosts[name];
                    if (parts != Animation::AniDefs.end() &&
                        (parts->second.NumFrames > Animation::NUM_USER_POINTS || id < 0 ||
                         id > parts->second.NumFrames))
                        Problem("puzzle " + element + " of level " + name + ": PuzzleId " + std::to_string(id) +
                                " has no frame and user point in " + puzzle + "/parts");
                }
                const std::string decor = cfg.GetString("Animation", "");
                if (element.rfind("static_", 0) == 0 && !decor.empty())
                    NeedAnimation(decor, "decoration " + element + " of level " + name);
                cfg.Close();
            }
        cfg.Close();
        cfg.Close();
    }

    // The "$$ID$$" texts of the credits' lines and of the question marks' messages, for the language check.
    void LuaTextIds(std::set<std::string>& identifiers)
    {
        static const std::regex kId(R"re(^\$\$([A-Za-z0-9_]+)\$\$)re");
        auto add = [&](const std::string& text) {
            std::smatch match;
            if (std::regex_search(text, match, kId))
                identifiers.insert(match[1].str());
        };
        for (const std::string& line : CreditsLines())
            add(line);
        if (!RunLua("question_marks.lua", "QuestionMarks"))
            return;
        lua_State* l = LuaConfig::gState;
        lua_getglobal(l, "QuestionMarks");
        if (lua_istable(l, -1))
            for (lua_pushnil(l); lua_next(l, -2) != 0; lua_pop(l, 1))
                if (lua_istable(l, -1)) {
                    lua_getfield(l, -1, "Text");
                    if (lua_isstring(l, -1))
                        add(lua_tostring(l, -1));
                    lua_pop(l, 1);
                }
        lua_pop(l, 1);
    }

    // The level scripts' texts: every "$$ID$$" they show is a language identifier, and every sound they play
    // by a literal name is in sound/.
    void LevelScriptNames(std::set<std::string>& identifiers)
    {
        static const std::regex kId(R"re(\$\$([A-Za-z0-9_]+)\$\$)re");
        static const std::regex kSound(R"re(PlaySound\s*\(\s*"([^"]*)"\s*\))re");
        std::vector<IO::SFileInfo> files;
        IO::ListFiles(files, "levels", "lua");
        for (const IO::SFileInfo& file : files) {
            if (file.IsDirectory)
                continue;
            const std::string path = "levels/" + file.Name;
            TextBuffer text(IO::ReadWholeFile(path.c_str()));
            if (!text)
                continue;
            const std::string body = text.Get();
            for (std::sregex_iterator it(body.begin(), body.end(), kId), end; it != end; ++it)
                identifiers.insert((*it)[1].str());
            for (std::sregex_iterator it(body.begin(), body.end(), kSound), end; it != end; ++it) {
                if (!SoundExists((*it)[1].str()))
                    Problem("level script " + path + ": plays " + (*it)[1].str() + ", which is not in sound/");
            }
        }
    }

    // The level scripts' message windows: their buttons inside the frame, every label a script adds fitting
    // its button in the header font, as a layout's labels do.
    void ScriptButtonsFit()
    {
        std::vector<std::string> found;
        LayoutCheck::CheckScriptWindows(found);
        for (const std::string& problem : found)
            Problem(problem);
    }

    // Every line of every credits page, as written.
    std::vector<std::string> CreditsLines()
    {
        std::vector<std::string> lines;
        if (!RunLua("credits.lua", nullptr))
            return lines;
        LuaConfig cfg;
        if (!cfg.Open("Credits") || cfg.GetLength() == 0)
            Problem("credits.lua: no pages in Credits");
        for (int i = 1; i <= cfg.GetLength(); ++i) {
            cfg.OpenIndex(i);
            if (cfg.GetLength() == 0)
                Problem("credits.lua: page " + std::to_string(i) + " has no lines");
            for (int j = 1; j <= cfg.GetLength(); ++j)
                lines.push_back(cfg.GetStringAt(j, ""));
            cfg.Close();
        }
        return lines;
    }

    // Each credits line fits on the screen in the "hud" font the credits draw with.
    void CreditsFit()
    {
        Kit::ImageFont* font = gFonts[2];
        if (!font)
            return;
        for (const std::string& line : CreditsLines()) {
            const int width = font->StringWidth(Localize(line.c_str()));
            if (width > kCreditsLineWidth)
                Problem("credits.lua: \"" + line + "\" is " + std::to_string(width) + " pixels wide in the hud font, more than " +
                        std::to_string(kCreditsLineWidth));
        }
    }

    // Every question-mark id the levels or the code open has an entry whose picture or animation exists.
    void QuestionMarks()
    {
        for (const char* id : kCodeQuestionMarks)
            questionMarkIds.emplace(id, "the code");
        if (!RunLua("question_marks.lua", "QuestionMarks"))
            return;
        for (const auto& [id, who] : questionMarkIds) {
            LuaConfig cfg;
            cfg.Open("QuestionMarks");
            if (!cfg.OpenString(id) || !cfg.IsTable()) {
                Problem("question_marks.lua: no entry '" + id + "' (opened by " + who + ")");
                continue;
            }
            const std::string animation = cfg.GetString("Ani", "");
            const std::string picture = cfg.GetString("Img", "zv_logo");
            if (!animation.empty())
                NeedAnimation(animation, "question mark " + id);
            else if (!PictureExists(picture))
                Problem("picture " + picture + ": missing (question mark " + id + ")");
            if (cfg.GetString("Text", "").empty())
                Problem("question_marks.lua: entry '" + id + "' has no Text");
        }
    }

    // A level of the campaign list: a settings file with only the keys the loader reads and a goal it knows,
    // and a load through the game's own loader that reports nothing.
    void ListLevel(const std::string& name)
    {
        static const std::set<std::string> kKeys = {"Time", "Score", "Score2", "Score3", "StarsMin", "Script",
                                                    "Back", "Theme", "ShowFinalScore", "ScriptControlledGoal",
                                                    "InitialHealth", "SimpleRampName", "Music", "Goal"};
        static const std::set<std::string> kGoals = {"stars", "puzzle", "creepers", "finish"};
        const std::string settings = "levels/" + name + ".lev";
        if (!RunLua(settings, "Level"))
            return;
        lua_State* l = LuaConfig::gState;
        lua_getglobal(l, "Level");
        for (lua_pushnil(l); lua_next(l, -2) != 0; lua_pop(l, 1)) {
            const std::string key = lua_type(l, -2) == LUA_TSTRING ? lua_tostring(l, -2) : "(not a name)";
            if (!kKeys.count(key))
                Problem("level " + name + ": unknown key " + key + " in " + settings);
            if (key == "Goal" && (lua_type(l, -1) != LUA_TSTRING || !kGoals.count(lua_tostring(l, -1))))
                Problem("level " + name + ": Goal is not one of stars, puzzle, creepers, finish");
        }
        lua_pop(l, 1);
        FoundationTest::ReportRecorder recorder;
        testing::internal::CaptureStdout();
        const bool loaded = Game::LoadLevel(name, name);
        Game::UnloadLevel();
        const std::string log = testing::internal::GetCapturedStdout();
        if (!loaded)
            Problem("level " + name + ": does not load");
        // The check loads a level without making its objects, so the loader's count of puzzle frames is
        // taken from the level's elements instead: a puzzle level has exactly one.
        LuaConfig settingsCfg;
        settingsCfg.Open("Level");
        const bool puzzleGoal = settingsCfg.GetString("Goal", "stars") == "puzzle";
        settingsCfg.Close();
        if (puzzleGoal && puzzleHosts[name] != 1)
            Problem("level " + name + ": the puzzle goal needs one puzzle frame, the level has " +
                    std::to_string(puzzleHosts[name]));
        for (const std::string& report : recorder.Messages())
            if (!puzzleGoal || report.find("no puzzle star found") == std::string::npos)
                Problem("level " + name + ": load reports: " + report);
        for (const char* kind : {"(WARN) ", "(ERROR) "})
            for (size_t at = log.find(kind); at != std::string::npos; at = log.find(kind, at + 1))
                Problem("level " + name + ": load logs " + log.substr(at, log.find('\n', at) - at));
    }

    // A decor band: a type the reader knows, an animation of the manifest, points, and none in front at or
    // beyond the eye (z >= 400, the default "FakeToScreenDist"), where the projection has no image.
    // The model every "goal_" element places: a closed goal line (level id 6) and decor bands that mark it.
    void GoalModel()
    {
        const std::string path = "levels/goal.ld";
        if (!RunLua(path, "GoalModel"))
            return;
        ReadLines("GoalModel", path);
        if (std::none_of(Physics::Lines.begin(), Physics::Lines.end(), [](const Physics::SLineSource& line) {
                return line.Material == Physics::MaterialFromLevelId(6) && line.IsClosed && line.Points.size() >= 3;
            }))
            Problem(path + ": no closed goal line (level id 6)");
        Physics::ClearLines();
        int bands = 0;
        LuaConfig cfg;
        cfg.Open("GoalModel");
        if (cfg.Open("Spheres"))
            for (int i = 1; i <= cfg.GetLength(); ++i) {
                cfg.OpenIndex(i);
                const std::string element = cfg.GetString("Name", "");
                if (element.rfind("z_band", 0) == 0) {
                    ++bands;
                    Band(cfg, "band " + element + " of " + path);
                }
                cfg.Close();
            }
        cfg.Close();
        cfg.Close();
        if (bands == 0)
            Problem(path + ": no decor band marks the goal");
    }

    void Band(LuaConfig& band, const std::string& what)
    {
        const std::string type = band.GetString("Type", "auto");
        if (type != "auto" && type != "-Z+" && type != "-Z" && type != "Z+")
            Problem(what + ": unknown Type " + type);
        const std::string animation = band.GetString("Animation", "");
        if (animation.empty())
            Problem(what + ": no Animation");
        else
            NeedAnimation(animation, what);
        if (!band.Open("BandMesh") || !band.IsTable()) {
            Problem(what + ": no BandMesh");
        } else {
            for (int i = 1; i <= band.GetLength(); ++i)
                if (band.GetVector3At(i, 0, 0, 0).z >= 400) {
                    Problem(what + ": point " + std::to_string(i) + " at z >= 400, at or behind the eye");
                    break;
                }
        }
        band.Close();
    }

    // Every file of sound/ loads through the game's sound loader, has a lower-case name and a kind the loader
    // takes; the folder stays well below the manager's 256 ids; every name the code plays is there.
    void Sounds()
    {
        std::vector<IO::SFileInfo> files;
        IO::ListFiles(files, "sound", nullptr);
        std::set<std::string> stems;
        size_t count = 0;
        for (const IO::SFileInfo& file : files) {
            if (file.IsDirectory)
                continue;
            ++count;
            const std::string path = "sound/" + file.Name;
            if (path != Lower(path))
                Problem("sound " + path + ": name with capitals");
            const size_t dot = file.Name.rfind('.');
            const std::string ext = dot == std::string::npos ? "" : file.Name.substr(dot + 1);
            if (!IsSoundExtension(ext)) {
                Problem("sound " + path + ": not a kind the sound loader takes");
                continue;
            }
            const std::string stem = file.Name.substr(0, dot);
            stems.insert(stem);
            SPcm pcm;
            std::string error;
            if (!LoadThroughSoundManager("sound/" + stem, pcm, error))
                Problem("sound " + path + ": " + error);
        }
        if (count > kMaxSoundFiles)
            Problem("sound/: " + std::to_string(count) + " files, more than " + std::to_string(kMaxSoundFiles));
        for (const char* sound : kSounds)
            if (!stems.count(sound))
                Problem(std::string("sound sound/") + sound + ": missing (played by the code)");
    }

    // Every particle system loads through the game's reader with no report, spawns (two keys or more, a
    // positive rate), has no negative key time and an image; the nine star images load.
    void Particles()
    {
        RunLua("particles/templates.lua", nullptr);
        std::vector<IO::SFileInfo> files;
        IO::ListFiles(files, "particles", "lua");
        for (const IO::SFileInfo& file : files) {
            if (file.IsDirectory || file.Name == "templates.lua")
                continue;
            const std::string name = file.Name.substr(0, file.Name.size() - 4);
            const std::string what = "particle system particles/" + file.Name + ": ";
            FoundationTest::ReportRecorder recorder;
            std::unique_ptr<Particle::CSystem> system = Particle::LoadSystem(name);
            for (const std::string& report : recorder.Messages())
                Problem(what + report);
            if (!system) {
                Problem(what + "does not load (no table Particle?)");
                continue;
            }
            if (system->Keys.size() < 2)
                Problem(what + "fewer than 2 keys (spawns nothing)");
            if (!(system->SpawnPerSecond > 0))
                Problem(what + "SpawnPerSecond not above 0");
            for (const Particle::SKey& key : system->Keys)
                if (key.Time < 0) {
                    Problem(what + "a key with a negative Time");
                    break;
                }
            if (!system->Image)
                Problem(what + "its image does not load");
        }
        // Without all nine the star field stays off for the whole run.
        for (int i = 0; i < 9; ++i) {
            const std::string star = "star" + std::to_string(i) + ".tga";
            if (!GetCachedImage(star))
                Problem("picture " + star + ": missing or unreadable (the star field needs all nine)");
        }
    }

    // Every .xml of the set: layoutdump's rules, loaded and arranged with the game's fonts; a warning logged
    // meanwhile is a problem too.
    void Layouts(Dialogs::List dialogs)
    {
        for (const std::string& file : ListTree("", "xml")) {
            std::vector<std::string> found;
            testing::internal::CaptureStdout();
            LayoutCheck::CheckLayoutFile(file, found, dialogs);
            const std::string log = testing::internal::GetCapturedStdout();
            for (size_t at = log.find("(WARN) "); at != std::string::npos; at = log.find("(WARN) ", at + 1))
                found.push_back(file + ": warning: " + log.substr(at + 7, log.find('\n', at) - at - 7));
            for (const std::string& problem : found)
                Problem("layout " + problem);
        }
    }

    // A layout that a dialog (or the HUD) loads is there, loads and arranges without a report and holds what
    // its description asks beyond the names layoutdump's rules find (its "$$ID$$" texts are checked with the
    // layout rules of every layout).
    void Layout(const SDialogDescription& dialog)
    {
        const std::string file = dialog.Layout;
        TextBuffer text(IO::ReadWholeFile(file.c_str()));
        if (!text.Get()) {
            Problem("layout " + file + ": missing");
            return;
        }
        FoundationTest::ReportRecorder recorder;
        SControlRecorder factory;
        std::unique_ptr<UI::ILayout> layout = UI::LoadLayout(text.Get(), &UI::gKitLayoutHelper, &factory);
        layout->Arrange(&UI::gKitLayoutHelper, &factory);
        for (const std::string& report : recorder.Histories())
            Problem("layout " + file + ": " + report.substr(0, report.find_first_of("\r\n")));
        if (!layout->GetRoot()) {
            Problem("layout " + file + ": does not build");
            return;
        }
        for (const std::string id : dialog.TextPanels) {
            auto* panel = static_cast<UI::CPanel*>(layout->FindPanel(id));
            if (!panel)
                Problem("layout " + file + ": no panel '" + id + "'");
            else if (panel->GetElementName() != "text")
                Problem("layout " + file + ": panel '" + id + "' is a '" + panel->GetElementName() + "', not a text");
        }
        auto find = [&](const std::string& name, const char* type) -> const SControlRecorder::SControl* {
            for (const auto& control : factory.controls)
                if (control.name == name && control.type == type)
                    return &control;
            return nullptr;
        };
        for (const std::string name : dialog.EndButtons) {
            const SControlRecorder::SControl* button = find(name, "button");
            if (!button)
                Problem("layout " + file + ": no button '" + name + "'");
            else if (button->attributes.count("endmodal") == 0 || button->attributes.at("endmodal") != "true")
                Problem("layout " + file + ": button '" + name + "' does not end the dialog (endmodal=\"true\")");
        }
        std::string joystick;
        for (const auto& control : factory.controls)
            if (control.attributes.count("joystick") && control.attributes.at("joystick") == "true")
                joystick = control.name;
        if (joystick != dialog.JoystickButton)
            Problem("layout " + file + ": the joystick presses '" + joystick + "', not '" + dialog.JoystickButton +
                    "'");
        for (const std::string name : dialog.Sliders) {
            const SControlRecorder::SControl* slider = find(name, "slider");
            const int thumb = std::max(PngWidth("slider_thumb.png"), 0);
            const int width = slider && slider->attributes.count("width") ? std::atoi(slider->attributes.at("width").c_str()) : 0;
            if (width < thumb + kSliderTravel)
                Problem("layout " + file + ": slider '" + name + "' is not " + std::to_string(kSliderTravel) +
                        " pixels wider than its thumb");
        }
        if (dialog.HelpScreen)
            for (const auto& control : factory.controls)
                if (control.type == "button" && !kBoardCommands.count(control.name))
                    Problem("layout " + file + ": button '" + control.name + "' names no board command");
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

std::map<std::string, std::string> TranslatedFormatsUsedBySources(const std::string& sourceRoot)
{
    static const std::regex kPattern(R"re(FormatTranslated\("\$\$([A-Za-z0-9_]+)\$\$([^"]*)")re");
    std::map<std::string, std::string> formats;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(sourceRoot) / "space")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            for (std::sregex_iterator it(line.begin(), line.end(), kPattern), end; it != end; ++it)
                formats[(*it)[1].str()] = (*it)[2].str();
    }
    return formats;
}

std::vector<std::string> CheckGameData(const std::set<std::string>& identifiersIn,
                                       const std::map<std::string, std::string>& formats, Dialogs::List dialogs)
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
    std::vector<std::string> listLevels;
    std::vector<std::string> mappedLevels;  // the levels the minimap shows, each with its thumbnail
    if (c.RunLua("level_list.lua", "LevelList")) {
        LuaConfig cfg;
        if (cfg.Open("LevelList"))
            for (int i = 1; i <= cfg.GetLength(); ++i) {
                std::string name = cfg.GetStringAt(i, "");
                bool noMap = false;
                if (name.empty()) {
                    cfg.OpenIndex(i);
                    name = cfg.GetString("Name", "");
                    noMap = cfg.GetBool("NoMap", false);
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
                levels.push_back(Lower(name));
                listLevels.push_back(Lower(name));
                if (!noMap)
                    mappedLevels.push_back(Lower(name));
            }
        cfg.Close();
    }
    for (const SDialogDescription* dialog : dialogs)
        c.Layout(*dialog);
    c.LuaTextIds(identifiers);
    c.LevelScriptNames(identifiers);
    c.Language(identifiers, formats, language);
    c.Fonts();

    c.Manifest();
    for (const char* name : kCodeAnimations)
        c.NeedAnimation(name, "asked for by the code");
    c.ObjectKinds(LevelLoader::GetSphereRows());
    c.ObjectKinds(LevelLoader::GetLineRows());
    // The level list's medal column: nine medals, then no medal and the lock as the last two frames.
    if (Animation::AniDefs.count("medals_small") && Animation::AniDefs.at("medals_small").NumFrames != 11)
        c.Problem("animation medals_small: not 11 frames");
    // The bumpers and the cube act at the end of one pass of their animation, which only a play-once
    // animation has.
    for (const char* once : {"bumper", "bumper_small", "cubics"})
        if (Animation::AniDefs.count(once) && Animation::AniDefs.at(once).Type != Animation::Once)
            c.Problem(std::string("animation ") + once + ": not of type Once");
    // A rocket's blast deletes the rocket and tells its station when it has played once, which only a play-once
    // animation with frames does (its atlas is loaded with every animation's above).
    if (Animation::AniDefs.count("stoonger_destroy")) {
        const Animation::SAniDef& blast = Animation::AniDefs.at("stoonger_destroy");
        if (blast.Type != Animation::Once)
            c.Problem("animation stoonger_destroy: not of type Once");
        if (blast.NumFrames < 2)
            c.Problem("animation stoonger_destroy: fewer than 2 frames");
    }
    // The asteroid rows read their spacing and bounce sound per theme from it.
    static_cast<void>(c.RunLua("asteroids.lua", "AsteroidScale"));
    if (Animation::AniDefs.count("cursor_arrow") && Animation::AniDefs.at("cursor_arrow").NumFrames < 15)
        c.Problem("animation cursor_arrow: fewer than 15 frames (frame 14 is the plain pointer)");
    // A stick point changes its look at the same frame, so its three looks have one frame count.
    for (const char* look : {"sp_active", "sp_possible"})
        if (Animation::AniDefs.count(look) && Animation::AniDefs.count("sp_inactive") &&
            Animation::AniDefs.at(look).NumFrames != Animation::AniDefs.at("sp_inactive").NumFrames)
            c.Problem(std::string("animation ") + look + ": not as many frames as sp_inactive");
    for (const auto& [folder, system] : kCodeParticles)
        if (!Exists(std::string(folder) + "/" + system + ".lua"))
            c.Problem(std::string("particle system ") + folder + "/" + system + ".lua: missing (started by the code)");
    // Every hand-written level file, listed or not, loads as the game loads levels.
    std::vector<IO::SFileInfo> levelFiles;
    IO::ListFiles(levelFiles, "levels", "ld");
    for (const IO::SFileInfo& file : levelFiles)
        if (!file.IsDirectory)
            levels.push_back(file.Name.substr(0, file.Name.size() - 3));
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    // The goal model lies among the levels but is none.
    levels.erase(std::remove(levels.begin(), levels.end(), "goal"), levels.end());
    c.GoalModel();
    for (const std::string& level : levels)
        c.Level(level);
    for (const std::string& level : listLevels)
        c.ListLevel(level);
    c.QuestionMarks();
    if (Animation::AniDefs.count("bg/bg01") &&
        (Animation::AniDefs.at("bg/bg01").Size.Width != 800 || Animation::AniDefs.at("bg/bg01").Size.Height != 600))
        c.Problem("animation bg/bg01: not 800 x 600");

    for (const std::string& level : mappedLevels) {
        const std::string thumbnail = "levels/" + level + ".tga";
        const std::unique_ptr<ImageLib::Image> picture = ImageLib::GetTGAImage(thumbnail);
        if (!picture)
            c.Problem("level " + level + ": no thumbnail " + thumbnail);
        else if (picture->GetWidth() > 256 || picture->GetHeight() > 256)
            c.Problem("level " + level + ": thumbnail " + thumbnail + " is larger than 256 x 256");
    }
    // The random decor's kinds name animations of the set.
    if (c.RunLua("randomobjects.lua", nullptr)) {
        LuaConfig cfg;
        if (cfg.Open("RandomObjects"))
            for (int i = 1; i <= cfg.GetLength(); ++i) {
                if (cfg.OpenIndex(i))
                    c.NeedAnimation(cfg.GetString("Animation", "no_data"), "randomobjects.lua");
                cfg.Close();
            }
        cfg.Close();
    }
    if (c.RunLua("common_ani.lua", nullptr)) {
        LuaConfig cfg;
        if (cfg.Open("CommonAnimations"))
            for (int i = 1; i <= cfg.GetLength(); ++i)
                c.NeedAnimation(cfg.GetStringAt(i, ""), "common_ani.lua");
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
    for (std::string& problem :
         CheckParticle2Systems([](const std::string& name) { return Animation::AniDefs.count(name) > 0; }))
        c.Problem(problem);
    for (const char* file : {"script_prelude.lua", "levels/default_script.lua"})
        if (!Exists(file))
            c.Problem(std::string("file ") + file + ": missing");
    for (const char* track : kMusic)
        c.NeedMusic(track, "played by name");
    // The page "buynow" hands to the browser: a loose HTML file, never in the archive.
    {
        std::ifstream page(gBuyNowPage, std::ios::binary);
        std::string head(15, '\0');
        page.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<size_t>(page.gcount()));
        if (!page.is_open())
            c.Problem("page " + gBuyNowPage + ": missing (the main menu's \"buynow\")");
        else if (head != "<!DOCTYPE html>")
            c.Problem("page " + gBuyNowPage + ": does not begin with <!DOCTYPE html>");
    }
    c.Sounds();
    for (const char* picture : kInterfacePictures)
        if (!PictureExists(picture))
            c.Problem(std::string("picture ") + picture + ": missing");
    for (const char* picture : kCodePictures)
        if (!PictureExists(picture))
            c.Problem(std::string("picture ") + picture + ": missing (looked up by the code)");
    // The main window's icon, in the two sizes desktops show (the program sets the larger).
    for (const int size : {32, 64}) {
        const std::string icon = "icon/main_icon_" + std::to_string(size) + ".png";
        if (!Exists(icon))
            c.Problem("picture " + icon + ": missing (the main window's icon)");
        else if (PngWidth(icon) != size)
            c.Problem("picture " + icon + ": not " + std::to_string(size) + " pixels wide");
    }
    // The slider's track is three cels side by side.
    if (Exists("slider_track.png")) {
        const int width = PngWidth("slider_track.png");
        if (width < 0)
            c.Problem("picture slider_track: not a PNG file");
        else if (width % 3 != 0)
            c.Problem("picture slider_track: width " + std::to_string(width) + " is no multiple of 3");
    }

    // The particle systems, the stars and the layouts look their pictures up in the game's image cache and
    // measure texts with the game's fonts.
    InstallImageCache();
    for (int i = 0; i < kNumGameFonts; ++i)
        if (Exists(std::string("fonts/europe/") + kFonts[i] + ".txt"))
            LoadFont(kFonts[i], nullptr, i);
    Particle::ClearSystems();
    Particle::gTemplatesLoaded = false;
    c.Particles();
    c.Layouts(dialogs);
    c.CreditsFit();
    c.ScriptButtonsFit();
    Particle::ClearSystems();
    ClearImageCache();
    FreeFonts();
    return c.problems;
}

std::vector<std::string> CheckObjectKinds(std::span<const LevelLoader::SFactoryRow> rows)
{
    SChecker c;
    if (!LuaConfig::gState)
        LuaConfig::Init();
    // The manifest's names alone: the atlases are the full check's.
    Animation::AniDefs.clear();
    TextBuffer text(IO::ReadWholeFile("manifest.lua"));
    if (!text.Get())
        c.Problem("file manifest.lua: missing");
    else
        Animation::LoadManifest(text.Get());
    c.ObjectKinds(rows);
    Animation::AniDefs.clear();
    return c.problems;
}

std::vector<std::string> CheckCardLists(const std::string& folder)
{
    std::vector<std::string> problems;
    constexpr size_t kLongestLine = 4000;  // characters the 3D test reads of a line
    for (const char* name : {"vhw.dat", "vhwb.dat"}) {
        std::ifstream in(std::filesystem::path(folder) / name, std::ios::binary);
        if (!in) {
            problems.push_back(std::string("card list ") + name + ": missing beside the program");
            continue;
        }
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const std::string where = std::string("card list ") + name + " line " + std::to_string(number);
            if (line.size() > kLongestLine)
                problems.push_back(where + ": longer than " + std::to_string(kLongestLine) + " characters");
            if (std::any_of(line.begin(), line.end(), [](char c) {
                    const auto u = static_cast<unsigned char>(c);
                    return u != '\t' && u != '\r' && (u < 0x20 || u >= 0x7F);
                }))
                problems.push_back(where + ": not plain text");
        }
    }
    // The descriptions the device reports: "SDL <renderer> renderer", with the OpenGL driver's own name
    // after it on a machine with OpenGL.
    std::vector<std::string> descriptions;
    Platform::D3DBackend saved = Platform::GetD3DBackend();
    for (const char* renderer : {"software", "opengl"}) {
        Platform::GetD3DBackend().mRendererName = renderer;
        Platform::AdapterIdentifier id;
        if (Platform::Succeeded(Platform::GetAdapterIdentifier(id)))
            descriptions.push_back(id.mDescription);
    }
    Platform::GetD3DBackend() = saved;
    if (descriptions.size() == 2) {
        for (const char* driver : {"llvmpipe (LLVM 15.0.6, 256 bits)", "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2",
                                   "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
                                   "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"})
            descriptions.push_back(descriptions[1] + " (" + driver + ")");
    }
    Kit::D3DTester tester;
    tester.mCardListFolder = folder;
    tester.mDriverYear = 0;  // the driver file's date is not known on this platform
    for (const std::string& description : descriptions)
        if (!tester.IsCardAllowed(description))
            problems.push_back("card lists: \"" + description + "\" may not use 3D");
    return problems;
}

}  // namespace GameDataTest
