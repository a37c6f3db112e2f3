// Music selection: track names mapped to song numbers, one main track with cross-fades, and the "berserk"
// track laid over it while the drone is berserk.
//
// Each campaign level's Music setting names its chapter's track (data/recipes/music.lua composes every track), and
// GameMusic.TheCampaignsMusicSelectionPlaysDistinctTracks... holds the chosen tracks apart by their loudness
// envelopes. Listen to a track with oggdec and look at it with `sox <file>.wav -n spectrogram -o <file>.png`.
#pragma once

#include <map>
#include <string>

namespace Kit {
class MusicInterface;
}

// Lower-case track name -> song number, handed out from 1 and kept for the whole run.
extern std::map<std::string, int> gMusicIds;
// Song numbers of the main track and of the overlay; 0 when none.
extern int gCurrentMusic;
extern int gBerserkMusic;

// The song number of a track (0 for an empty name); loads "music/<name>.ogg" under it into the music
// interface, which keeps a song it already has.
int GetMusicId(const std::string& name);

// The tracks the game itself plays over a level: the overlay while the drone is berserk, and the level end's
// track when the level is complete and when it is lost.
inline constexpr const char* kBerserkTrack = "berserk";
inline constexpr const char* kCompleteTrack = "complete";
inline constexpr const char* kDeathTrack = "death";
// Ends any overlay and makes the track the main one, fading the old one out and the new one in.
void PlayMusic(const std::string& name);
void StartBerserkMusic();
// Ends the overlay and fades the main track back in; nothing without an overlay.
void StopBerserkMusic();

namespace MusicSelection {
// The interface the functions above drive; null (the default) means the application's. Tests set their own.
void SetInterface(Kit::MusicInterface* music);
// Opens the tracks above while a level loads (GetMusicId), so that its play opens nothing; a level's own
// track is opened by its start.
void OpenPlayTracks();
}  // namespace MusicSelection
