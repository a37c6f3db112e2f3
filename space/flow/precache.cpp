// The precache pass: sound/, particles/ and particles2/ listed and loaded, common_ani.lua's animations
// stamped as permanent, the random-object kinds read, then the stamped atlases built.
#include "space/flow/precache.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "space/flow/game_shell.h"
#include "space/flow/random_objects.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/file_info.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"
#include "space/foundation/file_io.h"
#include "space/foundation/file_server.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/tweak_value.h"
#include "space/world/animation.h"
#include "space/world/particle.h"
#include "space/world/particle2.h"
#include "space/world/sound.h"

namespace Precache {

std::atomic<bool> gDone{false};
bool gLazyLoad = false;

namespace {

std::atomic<const std::atomic<bool>*> gStopEvent{nullptr};

}  // namespace

std::vector<std::string> ReadCommonAnimations()
{
    std::vector<std::string> names;
    // Without the file there is no shared set: each level loads what it uses. A broken file is reported.
    if (!IO::OpenFile("common_ani.lua") || !LoadToLUA("common_ani.lua", nullptr, false))
        return names;
    ConfigLock lock;
    LuaConfig cfg;
    if (cfg.Open("CommonAnimations")) {
        const int count = cfg.GetLength();
        for (int i = 1; i <= count; ++i) {
            // Only strings name animations; anything else gives the empty default and is passed over.
            std::string name = cfg.GetStringAt(i, "");
            if (!name.empty())
                names.push_back(std::move(name));
        }
    }
    cfg.Close();
    return names;
}

void RegisterTweaks()
{
    RegisterTweak("LazyLoad", Tweak::CreateTweakValue(&gLazyLoad), TweakRegistry())->Group = "Debug";
}

void SetStopEvent(const std::atomic<bool>* event)
{
    gStopEvent.store(event, std::memory_order_release);
}

bool ShouldContinue()
{
    if (const std::atomic<bool>* event = gStopEvent.load(std::memory_order_acquire))
        return !event->load(std::memory_order_acquire);
    return !Game::Shell().StopRequested();
}

void Run()
{
    if (gDone.load(std::memory_order_acquire))
        return;
    bool lazy = false;
    {
        ConfigLock lock;
        lazy = gLazyLoad;
    }
    if (lazy) {
        LogInfo("Precaching disabled\n");
        return;
    }
    LogInfo("Precaching...\n");
    // Held for the whole pass, as a sign that the data folder is the game's.
    Stream::StreamPtr tweaks = IO::OpenFile("tweaks.lua");
    if (!tweaks)
        ReportError("Failed check at '%s' line %d\r\nCondition: %s", "precache", __LINE__, "!!pf");
    LogInfo("Precaching...\n");

    std::vector<IO::SFileInfo> sounds;
    std::vector<IO::SFileInfo> particles;
    std::vector<IO::SFileInfo> particles2;
    IO::ListFiles(sounds, "sound", nullptr);
    if (!ShouldContinue())
        return;
    IO::ListFiles(particles, "particles", "lua");
    if (!ShouldContinue())
        return;
    IO::ListFiles(particles2, "particles2", "lua");
    if (!ShouldContinue())
        return;

    const std::vector<std::string> common = ReadCommonAnimations();

    // Only the sounds that loaded count; one that does not is named by the sound layer.
    std::vector<std::string> soundNames;
    for (const IO::SFileInfo& file : sounds)
        if (!file.IsDirectory)
            soundNames.push_back(Kit::GetFileNameNoExt(file.Name));
    if (!ShouldContinue())
        return;
    const std::optional<int> soundsLoaded = Sound::LoadSounds(soundNames, ShouldContinue);
    if (!soundsLoaded)
        return;
    LogInfo("Precached %d sounds\n", *soundsLoaded);

    // Generation 1 is never freed by later level loads: the common set stays for the whole run.
    Animation::gLoadGeneration.store(1, std::memory_order_release);
    Animation::gLevelLoading.store(true, std::memory_order_release);
    for (const std::string& name : common)
        Animation::GetAniDef(name);

    LoadRandomObjects();

    // A pass stopped from here on leaves the animation module as a finished preload would: lookups during
    // play load at once again.
    auto stopped = [] {
        if (ShouldContinue())
            return false;
        Animation::gLevelLoading.store(false, std::memory_order_release);
        return true;
    };
    for (const IO::SFileInfo& file : particles) {
        if (stopped())
            return;
        // The templates every system starts from are read by the particle layer itself; they are no system.
        const std::string name = Kit::GetFileNameNoExt(file.Name);
        if (name != "templates")
            static_cast<void>(Particle::GetSystem(name));
    }
    LogInfo("Precached %d particles\n", static_cast<int>(particles.size()));
    for (const IO::SFileInfo& file : particles2) {
        if (stopped())
            return;
        static_cast<void>(Particle2::GetSystem(Kit::GetFileNameNoExt(file.Name)));
    }
    LogInfo("Precached %d particles2\n", static_cast<int>(particles2.size()));

    Animation::Preload(nullptr, [](void*, int) { return ShouldContinue(); });
    IO::DumpServedFiles();
    gDone.store(true, std::memory_order_release);
}

}  // namespace Precache
