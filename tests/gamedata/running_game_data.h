// The built data set as the program sees it: the current folder is its data folder and data.pak beside it
// is the open archive, as at start-up.
#pragma once

#include <cstdio>
#include <filesystem>

#include "kezpak/pak.h"

namespace GameDataTest {

// Where the program runs: its data folder (loose music) and ../data.pak beside it.
inline const std::filesystem::path kRunData = std::filesystem::path(KIT_GAME_RUN_DIR) / "data";

class RunningGameData {
public:
    RunningGameData() : mOld(std::filesystem::current_path())
    {
        std::filesystem::current_path(kRunData);
        FILE* file = std::fopen("../data.pak", "rb");
        KezPak::gPak = file ? KezPak::OpenPak(file) : nullptr;
        mOpened = KezPak::gPak != nullptr;
    }
    ~RunningGameData()
    {
        if (mOpened)
            KezPak::ClosePak();
        std::filesystem::current_path(mOld);
    }
    RunningGameData(const RunningGameData&) = delete;
    RunningGameData& operator=(const RunningGameData&) = delete;
    bool Opened() const { return mOpened; }

private:
    std::filesystem::path mOld;
    bool mOpened = false;
};

}  // namespace GameDataTest
