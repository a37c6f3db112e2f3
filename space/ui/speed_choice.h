// The game speed as the speed sliders offer it (the level select's, the in-game options'): step s is speed s - 1,
// and the chosen speed is the active pilot's at once.
#pragma once

class CSlider;

namespace SpeedChoice {

// The speed the slider shows, 0 (slowest) to 9 (full); a thumb resting on step 0, which no speed has, is put on
// step 1 first.
int Read(CSlider& slider);
// Makes the speed the active pilot's and saves the profile at once when it changed, so that it is kept however
// the program ends (a closed window, a signal, a lost display, a kill); nothing without an active pilot.
void KeepForActivePilot(int speed);

}  // namespace SpeedChoice
