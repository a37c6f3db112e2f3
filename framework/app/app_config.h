// The application's configuration parts that carry no behaviour: its identity texts and the screen and
// display-mode settings, read and set by name by the game and the shell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

// Identity texts, set by the application's constructor before Init.
struct AppIdentity {
    // The first word of the hardware-acceleration questions' caption.
    std::string mFullCompanyName;
    std::string mCompanyName;
    // Names the single-instance lock and the notify message; printed in crash reports.
    std::string mProdName = "Product";
    // The caption of the main and the invisible window.
    std::string mTitle = "KitApp";
    // The settings live under "SOFTWARE\<key>".
    std::string mRegKey;
    // The executable's folder; Init makes it the working folder.
    std::string mProgramFolder;
    // The version text of demo headers and crash reports.
    std::string mProductVersion;
    // The main window's icon: a picture of the data (none when empty), read once at the first window,
    // and its pixels.
    std::string mIconFile;
    bool mIconRead = false;
    std::vector<uint32_t> mIconPixels;
    int mIconWidth = 0;
    int mIconHeight = 0;
};

// The logical screen, the window mode and what the display reads of them.
struct ScreenSettings {
    // The logical screen (pixels) and the requested colour depth.
    int mWidth = 640;
    int mHeight = 480;
    int mBitsPerPixel = 16;
    // The remembered window position; -1 centres.
    int mPreferredX = -1;
    int mPreferredY = -1;
    // The user's choice of windowed mode, and whether the window made is a normal one.
    bool mIsWindowed = false;
    bool mIsPhysWindowed = true;
    // A window was impossible (full screen forced) / full screen was refused (a window forced).
    bool mWindowedModeFailed = false;
    bool mFullScreenFailed = false;
    // Where the logical screen lies in the presentation (x, y, w, h), set after each display set-up.
    int mScreenRect[4] = {0, 0, 0, 0};
    bool mForceWindowAspect = false;
    int mWindowAspectNum = 4;
    int mWindowAspectDen = 3;
    bool mStretch = false;
    bool mAllowPageFlip = true;
    // Hz; replaced by the display's own after its set-up.
    int mRefreshRate = 100;
    // Megabytes, read by the 3D test.
    int mMinVidMemory = 6;
    int mRecVidMemory = 14;
    // Turn 3D on when the 3D test passes and no stored choice exists.
    bool mAutoEnable3D = false;
    bool mTest3D = false;
    // 3D was switched during this run.
    bool mSwitched3D = false;
    // The game draws its own pointer; the system cursor is hidden.
    bool mCustomCursorsEnabled = false;
    bool mWaitForVSync = false;
    bool mSoftVSyncWait = false;             // the loop waits itself; the display presents at once
    bool mVSyncBroken = false;               // the display found no usable refresh rate
    int mPresentationRect[4] = {0, 0, 0, 0};  // where the draw buffer lands in the display (x, y, w, h)
    bool mVideoOnlyDraw = false;
    bool mTabletPC = false;
};

}  // namespace Kit
