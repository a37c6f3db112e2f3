// Music selection over the framework's music interface. Written by the level loader only while the board
// loads, else by the main thread; the board's load state is the hand-off, so no lock is needed.
#include "space/flow/music_selection.h"

#include "framework/app/kit_app_base.h"
#include "framework/sound/music_interface.h"
#include "space/foundation/base/kit_utils.h"

std::map<std::string, int> gMusicIds;
int gCurrentMusic = 0;
int gBerserkMusic = 0;

namespace {

// Volume change per update of 10 ms: a fade takes one second.
constexpr double kFadeSpeed = 0.01;
// Offset -1 plays on from where the song stands.
constexpr int kFromWhereItIs = -1;

Kit::MusicInterface* gInterface = nullptr;

// A null music interface (no application, or one without music) plays nothing.
Kit::MusicInterface& Music()
{
    static Kit::MusicInterface silent;
    if (gInterface)
        return *gInterface;
    if (Kit::gKitAppBase && Kit::gKitAppBase->GetMusicInterface())
        return *Kit::gKitAppBase->GetMusicInterface();
    return silent;
}

}  // namespace

int GetMusicId(const std::string& name)
{
    const std::string lower = Kit::Lower(name);
    if (lower.empty())
        return 0;
    auto it = gMusicIds.find(lower);
    if (it == gMusicIds.end())
        it = gMusicIds.emplace(lower, static_cast<int>(gMusicIds.size()) + 1).first;
    // Called on every track switch: the interface opens nothing for an id it already holds.
    Music().LoadMusic(it->second, "music/" + lower + ".ogg");
    return it->second;
}

void PlayMusic(const std::string& name)
{
    StopBerserkMusic();
    const int id = GetMusicId(name);
    if (id == gCurrentMusic)
        return;
    Kit::MusicInterface& music = Music();
    if (gCurrentMusic != 0 && music.IsPlaying(gCurrentMusic))
        music.FadeOut(gCurrentMusic, true, kFadeSpeed);
    gCurrentMusic = id;
    music.FadeIn(gCurrentMusic, kFromWhereItIs, kFadeSpeed, false);
}

void StartBerserkMusic()
{
    const int id = GetMusicId(kBerserkTrack);
    Kit::MusicInterface& music = Music();
    if (gBerserkMusic != 0 && music.IsPlaying(gBerserkMusic))
        music.FadeOut(gBerserkMusic, true, kFadeSpeed);
    if (gCurrentMusic != 0 && music.IsPlaying(gCurrentMusic))
        music.FadeOut(gCurrentMusic, false, kFadeSpeed);
    gBerserkMusic = id;
    music.FadeIn(gBerserkMusic, kFromWhereItIs, kFadeSpeed, false);
}

void StopBerserkMusic()
{
    if (gBerserkMusic == 0)
        return;
    Kit::MusicInterface& music = Music();
    if (music.IsPlaying(gBerserkMusic))
        music.FadeOut(gBerserkMusic, true, kFadeSpeed);
    gBerserkMusic = 0;
    music.FadeIn(gCurrentMusic, kFromWhereItIs, kFadeSpeed, false);
}

namespace MusicSelection {

void SetInterface(Kit::MusicInterface* music) { gInterface = music; }

void OpenPlayTracks()
{
    for (const char* track : {kBerserkTrack, kCompleteTrack, kDeathTrack})
        static_cast<void>(GetMusicId(track));
}

}  // namespace MusicSelection
