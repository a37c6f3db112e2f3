// A main window and a display (not yet initialised) on the dummy video driver, and the reset of the
// display backend's test state that every test touching the display ends with.
#pragma once

#include "framework/graphics/dd_interface.h"
#include "platform/d3d_test_hooks.h"
#include "platform/surface.h"
#include "platform/surface_test_hooks.h"
#include "platform/window.h"
#include "support/window_inject.h"

#include <gtest/gtest.h>

#include <memory>

namespace KitTest {

// Frame capture off, no injected screen, fresh display and 3D backends, and no message left waiting.
inline void ResetDisplayTestState()
{
    Platform::SetFrameCapture(false);
    Platform::Inject::SetScreen(0, 0, {});
    Platform::ResetDisplayBackend();
    Platform::ResetD3DBackend();
    Platform::Message m;
    while (Platform::PeekMessage(m)) {
    }
}

class HeadlessDisplay {
public:
    HeadlessDisplay() = default;
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;
    ~HeadlessDisplay() { Close(); }

    // Makes a window of the settings' screen size and a display with those settings.
    void Make(const Kit::DisplaySettings& settings)
    {
        Platform::ResetDisplayBackend();
        Platform::WindowCreateInfo info;
        info.className = "MainWindow";
        info.style = Platform::WS_POPUP;
        info.width = settings.mWidth;
        info.height = settings.mHeight;
        mWindow = Platform::Window::Create(info);
        ASSERT_NE(mWindow, nullptr);
        mDisplay = std::make_unique<Kit::DDInterface>(settings);
    }
    // The same for a screen of width x height at 32 bits.
    void Make(int width, int height)
    {
        Kit::DisplaySettings settings;
        settings.mWidth = width;
        settings.mHeight = height;
        settings.mBitsPerPixel = 32;
        Make(settings);
    }
    // Changes the display's settings as the application hands a fresh value before a set-up or a present.
    template <typename Edit>
    void ChangeSettings(Edit edit)
    {
        Kit::DisplaySettings settings = mDisplay->GetSettings();
        edit(settings);
        mDisplay->SetSettings(settings);
    }
    // Ends the display, then the window, and resets the backend's test state.
    void Close()
    {
        mDisplay.reset();
        if (mWindow)
            Platform::Window::Destroy(mWindow);
        mWindow = nullptr;
        ResetDisplayTestState();
    }

    Platform::Window* mWindow = nullptr;
    std::unique_ptr<Kit::DDInterface> mDisplay;
};

}  // namespace KitTest
