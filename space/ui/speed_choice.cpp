// The speed sliders' step read as a game speed, and the speed kept in the active pilot's profile.
#include "space/ui/speed_choice.h"

#include "space/flow/player_profile.h"
#include "space/ui/game_slider.h"

namespace SpeedChoice {

int Read(CSlider& slider)
{
    int step = slider.GetStep();
    if (step < 1) {
        slider.SetStep(1);
        slider.MarkDirty();
        step = 1;
    }
    return step - 1;
}

void KeepForActivePilot(int speed)
{
    const PlayerProfile::SUserRef user = PlayerProfile::GetUser(PlayerProfile::LastActive);
    if (!user.IsValid || !user.User || user.User->Difficulty == speed)
        return;
    user.User->Difficulty = speed;
    PlayerProfile::Save();
}

}  // namespace SpeedChoice
