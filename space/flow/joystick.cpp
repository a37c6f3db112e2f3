// The joystick state: raw samples from the platform layer, passed through the demo stream, then averaged
// and turned into button edges.
#include "space/flow/joystick.h"

#include <algorithm>
#include <memory>

#include "framework/app/bit_buffer.h"
#include "framework/app/kit_app_base.h"
#include "platform/joystick.h"
#include "space/foundation/base/log.h"

namespace Joystick {

int gX = 0;
int gY = 0;
int gZ = 0;
int gButton0 = 0;
int gButton1 = 0;

namespace {

constexpr int kRingSize = 25;
constexpr int kAxisRange = 1000;   // the state's axes run from -1000 to 1000
constexpr int kRawRange = 32767;   // SDL's axes run from -32768 to 32767

// One poll as the demo stream carries it.
enum ESampleStatus : uint8_t { ESS_NotAcquired = 0, ESS_Read = 1 };
struct SSample {
    uint8_t Status = ESS_NotAcquired;
    int Axes[3] = {};
    bool Buttons[2] = {};
};

std::unique_ptr<Platform::Joystick> gDevice;
// Init said yes (live, or as recorded): polls run, with or without a device.
bool gEnabled = false;
int gRing[kRingSize][3] = {};
int gRingIndex = 0;

int Scale(int raw) { return std::clamp(raw * kAxisRange / kRawRange, -kAxisRange, kAxisRange); }

void ClearState()
{
    std::fill(&gRing[0][0], &gRing[0][0] + kRingSize * 3, 0);
    gRingIndex = 0;
    gX = gY = gZ = 0;
    gButton0 = gButton1 = EBS_Up;
}

int NextEdge(int state, bool pressed)
{
    if (pressed)
        return state == EBS_Pressed || state == EBS_Held ? EBS_Held : EBS_Pressed;
    return state == EBS_Pressed || state == EBS_Held ? EBS_Released : EBS_Up;
}

SSample ReadDevice()
{
    SSample sample;
    Platform::SJoystickState state;
    if (!gDevice || !gDevice->Read(state))
        return sample;
    sample.Status = ESS_Read;
    for (int a = 0; a < 3; ++a)
        sample.Axes[a] = Scale(state.Axes[a]);
    sample.Buttons[0] = state.Buttons[0];
    sample.Buttons[1] = state.Buttons[1];
    return sample;
}

// Records the sample into a demo being recorded, or replaces it with the one a played demo holds.
void DemoSync(SSample& sample)
{
    if (!Kit::gKitAppBase)
        return;
    Kit::Buffer buffer;
    buffer.WriteByte(sample.Status);
    for (int axis : sample.Axes)
        buffer.WriteInt32(axis);
    buffer.WriteByte(static_cast<uint8_t>((sample.Buttons[0] ? 1 : 0) | (sample.Buttons[1] ? 2 : 0)));
    Kit::gKitAppBase->DemoSyncBuffer(buffer);
    buffer.SetReadPosition(0);
    sample.Status = buffer.ReadByte() == ESS_Read ? ESS_Read : ESS_NotAcquired;
    for (int& axis : sample.Axes)
        axis = std::clamp(buffer.ReadInt32(), -kAxisRange, kAxisRange);
    const uint8_t buttons = buffer.ReadByte();
    sample.Buttons[0] = (buttons & 1) != 0;
    sample.Buttons[1] = (buttons & 2) != 0;
}

}  // namespace

bool Init()
{
    if (gEnabled)
        return true;
    gDevice = Platform::Joystick::OpenFirst();
    bool enabled = gDevice != nullptr;
    Kit::KitAppBase::DemoSyncBool(enabled);
    gEnabled = enabled;
    if (gEnabled) {
        ClearState();
        LogInfo("Joystick enabled\n");
    } else {
        gDevice.reset();
        LogWarn("Joystick not found\n");
    }
    return gEnabled;
}

void Release()
{
    gDevice.reset();
    gEnabled = false;
}

void Poll()
{
    if (!gEnabled)
        return;
    // A device lost at an earlier poll is looked for again: it may have been plugged back in.
    if (!gDevice)
        gDevice = Platform::Joystick::OpenFirst();
    SSample sample = ReadDevice();
    DemoSync(sample);
    if (sample.Status != ESS_Read) {
        LogWarn("Cannot acquire joystick\n");
        gDevice.reset();
        return;
    }
    for (int a = 0; a < 3; ++a)
        gRing[gRingIndex][a] = sample.Axes[a];
    gRingIndex = (gRingIndex + 1) % kRingSize;
    int sums[3] = {};
    for (const auto& s : gRing)
        for (int a = 0; a < 3; ++a)
            sums[a] += s[a];
    gX = sums[0] / kRingSize;
    gY = sums[1] / kRingSize;
    gZ = sums[2] / kRingSize;
    gButton0 = NextEdge(gButton0, sample.Buttons[0]);
    gButton1 = NextEdge(gButton1, sample.Buttons[1]);
}

}  // namespace Joystick
