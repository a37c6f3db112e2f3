// The head-mounted display's stereo output state, shared by the frame drawing, the widget draw pass and
// the display's present step. Without a stereo device it stays "off": handle -1, nothing active, eye 0.
#pragma once

// The game's request for stereo output (non-zero: wanted).
extern int gStereoRequested;
// The open stereo driver's handle, -1 when no stereo device was opened.
extern int gStereoHandle;
// Non-zero while the stereo output is switched on at the driver.
extern int gStereoActive;
// The eye the frame being drawn is for: 0 or 1.
extern int gStereoEye;

// The stereo driver's entries, filled by the game's driver loader and null while no driver is loaded; called
// only while gStereoHandle is not -1. SetStereo switches the output on (1) or off (0); WaitForAck follows a
// drawn stereo frame; SetLR names the eye of the frame just presented.
using StereoDriverCall = void (*)(int handle, int value);
extern StereoDriverCall gStereoSetStereo;
extern StereoDriverCall gStereoWaitForAck;
extern StereoDriverCall gStereoSetLR;

namespace Kit {

// Eye separation factor: 10 / (2 x 400). The widget draw pass shifts each widget's own drawing by
// factor x 200 pixels (2.5), to the right for eye 0 and to the left for eye 1.
extern float gEyeSeparation;

}  // namespace Kit
