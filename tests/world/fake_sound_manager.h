// A sound manager for the sound-layer tests: sounds load unless marked missing, and each instance "plays"
// for a set number of updates (looping ones until released).
#pragma once

#include "framework/sound/sound_manager.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace WorldTest {

class CFakeSoundInstance : public Kit::SoundInstance {
public:
    explicit CFakeSoundInstance(int updates) : mUpdatesLeft(updates) {}
    void Release() override { Released = true; }
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(double steps) override { Pitch = steps; }
    void SetVolume(double volume) override { Volume = volume; }
    void SetPan(int) override {}
    bool Play(bool looping, bool) override
    {
        Looping = looping;
        Started = true;
        return true;
    }
    void Stop() override { Started = false; }
    // The layer asks once per update, so each question uses up one update of play.
    bool IsPlaying() override
    {
        if (!Started || Released)
            return false;
        if (Looping)
            return true;
        return mUpdatesLeft-- > 0;
    }
    bool IsReleased() override { return Released; }
    double GetVolume() override { return Volume; }

    bool Started = false;
    bool Looping = false;
    bool Released = false;
    double Volume = 0.0;
    double Pitch = 0.0;

private:
    int mUpdatesLeft;
};

class CFakeSoundManager : public Kit::SoundManager {
public:
    bool Initialized() override { return true; }
    int GetSoundId(const std::string&) override { return -1; }
    // Loads may come from several threads at once (the start-up precache), as with the real manager.
    bool LoadSound(unsigned int id, const std::string& fileName) override
    {
        std::lock_guard<std::mutex> hold(mLoadLock);
        ++LoadCounts[fileName];
        if (Missing.count(fileName))
            return false;
        Loaded[id] = fileName;
        return true;
    }
    void ReleaseSound(unsigned int id) override
    {
        std::lock_guard<std::mutex> hold(mLoadLock);
        Loaded.erase(id);
    }
    void SetVolume(double) override {}
    bool SetBaseVolume(unsigned int, double) override { return true; }
    bool SetBasePan(unsigned int, int) override { return true; }
    Kit::SoundInstance* GetSoundInstance(unsigned int id) override
    {
        if (!Loaded.count(id) || NoInstances)
            return nullptr;
        Instances.push_back(std::make_unique<CFakeSoundInstance>(PlayUpdates));
        return Instances.back().get();
    }
    void ReleaseSounds() override { Loaded.clear(); }
    void ReleaseChannels() override {}
    double GetMasterVolume() override { return 1.0; }
    void SetMasterVolume(double) override {}
    void Flush() override {}
    void SetCooperativeWindow(Platform::Window*, bool) override {}
    void StopAllSounds() override {}
    int GetFreeSoundId() override { return -1; }
    int GetNumSounds() override { return static_cast<int>(Loaded.size()); }

    // Names (with "sound/") that fail to load.
    std::set<std::string> Missing;
    // Loads asked per name, failed ones included.
    std::map<std::string, int> LoadCounts;
    std::map<unsigned, std::string> Loaded;
    std::vector<std::unique_ptr<CFakeSoundInstance>> Instances;
    int PlayUpdates = 1000;
    bool NoInstances = false;

private:
    std::mutex mLoadLock;
};

} // namespace WorldTest
