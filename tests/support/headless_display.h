// A main window and a display (not yet initialised) for an application on the dummy video driver,
// and the reset of the display backend's test state that every test touching the display ends with.
#pragma once

#include "framework/app/kit_app_base.h"
#include "framework/graphics/dd_interface.h"
#include "platform/surface.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <memory>

namespace KitTest {

// Frame capture off, no injected screen, a fresh display backend, and no message left waiting.
inline void ResetDisplayTestState()
{
    Platform::SetFrameCapture(false);
    Platform::Inject::SetScreen(0, 0, {});
    Platform::ResetDisplayBackend();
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

    // Sizes the application's screen to width x height at 32 bits and makes its window and display.
    void Make(Kit::KitAppBase& app, int width, int height)
    {
        Platform::ResetDisplayBackend();
        app.mWidth = width;
        app.mHeight = height;
        app.mBitsPerPixel = 32;
        Platform::WindowCreateInfo info;
        info.className = "MainWindow";
        info.style = Platform::WS_POPUP;
        info.width = width;
        info.height = height;
        mWindow = Platform::Window::Create(info);
        ASSERT_NE(mWindow, nullptr);
        mDisplay = std::make_unique<Kit::DDInterface>(&app);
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
