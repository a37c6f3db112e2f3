// The game shell as the level objects see it: it keeps the HUD's bonus texts and floating numbers, counts the
// rocket kills it is shown and keeps the question marks asked for.
#pragma once

#include <string>
#include <vector>

#include "space/flow/game_shell_impl.h"

namespace LevelObjectTest {

class CHudDouble : public CBareGameShell {
public:
    struct SStatus {
        Vector2 Pos;
        int Value = 0;
        std::string Prefix;
    };
    struct SQuestionMark {
        std::string Id;
        Vector2 At;
    };
    void ShowQuestionMark(const std::string& id, const Vector2& at) override { mQuestionMarks.push_back({id, at}); }
    void ShowBonusGain(const std::string& text) override { mGains.push_back(text); }
    void ShowRocketKill() override { ++mRocketKills; }
    void AddStatusText(const Vector2& pos, int value, const char* prefix) override
    {
        mStatus.push_back({pos, value, prefix});
    }
    std::vector<std::string> mGains;
    std::vector<SStatus> mStatus;
    int mRocketKills = 0;
    std::vector<SQuestionMark> mQuestionMarks;
};

} // namespace LevelObjectTest
