// Storage of the stereo output state; it starts as "no stereo device".
#include "framework/graphics/stereo_output.h"

int gStereoRequested = 0;
int gStereoHandle = -1;
int gStereoActive = 0;
int gStereoEye = 0;
StereoDriverCall gStereoSetStereo = nullptr;
StereoDriverCall gStereoWaitForAck = nullptr;
StereoDriverCall gStereoSetLR = nullptr;

namespace Kit {

float gEyeSeparation = 10.0f / (2.0f * 400.0f);

}  // namespace Kit
