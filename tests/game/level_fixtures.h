// Small level objects and a drone for the level-rule tests: each implements the interface the game flow
// finds it by, and the drone records what the rules ask of it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/sound/music_interface.h"
#include "space/flow/music_selection.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/player_interface.h"
#include "space/world/scene.h"
#include "space/world/sound.h"
#include "support/game/run_state_resets.h"
#include "tests/game/player_double.h"

namespace GameTest {

class CFixtureEntity : public Scene::CEntity {
public:
    CFixtureEntity() : Scene::CEntity(false) {}
    bool Update() override { return false; }
};

class CFixtureBonus : public CFixtureEntity, public IBonus {
public:
    explicit CFixtureBonus(int kind) : mKind(kind) {}
    bool IsTaken() override { return false; }
    int GetKind() override { return mKind; }

private:
    int mKind;
};

class CFixtureCreeper : public CFixtureEntity, public ICreeper {
public:
    void Push(const Vector2&) override {}
};

class CFixtureMine : public CFixtureEntity, public IMine {};
class CFixturePuzzle : public CFixtureEntity, public IPuzzle {};

class CFixturePuzzleHost : public CFixtureEntity, public IPuzzleHost {
public:
    int CountMissingPieces() override { return 0; }
};

class CFixturePlayerStart : public CFixtureEntity, public IPlayerStart {
public:
    void SetDirection(const Vector2&) override {}
    Vector2 GetDirection() override { return Vector2(1, 0); }
    void Launch() override {}
};

// The drone: statistics the test sets, and a record of movement modes and added points.
class CFakePlayer : public CFixtureEntity, public CPlayerDouble {};

// Records the names of the sounds played and the music tracks started while it lives.
class SoundAndMusicRecorder {
public:
    SoundAndMusicRecorder()
    {
        Sound::SetPlayHook([this](const Sound::SPlayRecord& r) { mSounds.push_back(r.Name); });
        MusicSelection::SetInterface(&mMusic);
    }
    ~SoundAndMusicRecorder()
    {
        Sound::SetPlayHook({});
        MusicSelection::SetInterface(nullptr);
        MusicSelection::Reset();
    }
    SoundAndMusicRecorder(const SoundAndMusicRecorder&) = delete;
    SoundAndMusicRecorder& operator=(const SoundAndMusicRecorder&) = delete;

    // The name of the main track now playing; empty for none.
    static std::string CurrentTrack()
    {
        for (const auto& [name, id] : gMusicIds)
            if (id == gCurrentMusic && id != 0)
                return name;
        return std::string();
    }

    std::vector<std::string> mSounds;

private:
    Kit::MusicInterface mMusic;
};

}  // namespace GameTest
