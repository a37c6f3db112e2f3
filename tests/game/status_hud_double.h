// The HUD as the level objects see it: it keeps the bonus texts and floating numbers and counts the rocket
// kills it is shown.
#pragma once

#include <string>
#include <vector>

#include "space/flow/ui_mediator.h"

namespace LevelObjectTest {

class CHudDouble : public IUImediator {
public:
    struct SStatus {
        Vector2 Pos;
        int Value = 0;
        std::string Prefix;
    };
    void ShowBonusGain(const std::string& text) override { mGains.push_back(text); }
    void ShowTutorialMessage(const std::string&, SColor, float, float) override {}
    void SetFullscreenFade(int) override {}
    void ShowStarCombo(int, int) override {}
    void ShowKillCombo(int, int) override {}
    void ShowStarComboScore(int, int) override {}
    void ShowKillComboScore(int, int) override {}
    void UpdateProgressHint() override {}
    void ShowRocketKill() override { ++mRocketKills; }
    void AddStatusText(const Vector2& pos, int value, const char* prefix) override
    {
        mStatus.push_back({pos, value, prefix});
    }
    std::vector<std::string> mGains;
    std::vector<SStatus> mStatus;
    int mRocketKills = 0;
};

} // namespace LevelObjectTest
