// A headless main window and a display of a chosen size, for the tests of the display and of the
// images and fonts that draw on its surfaces.
#pragma once

#include "platform/surface_test_hooks.h"
#include "platform/window_test_hooks.h"
#include "framework/graphics/dd_interface.h"
#include "platform/surface.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <memory>

namespace KitTest {

class DisplayFixture : public ::testing::Test {
protected:
    // Makes a window and a display (not yet initialised) of width x height pixels.
    void MakeDisplay(int width, int height)
    {
        Platform::ResetDisplayBackend();
        Kit::DisplaySettings settings;
        settings.mWidth = width;
        settings.mHeight = height;
        settings.mBitsPerPixel = 32;
        Platform::WindowCreateInfo info;
        info.className = "MainWindow";
        info.style = Platform::WS_POPUP;
        info.width = width;
        info.height = height;
        mWindow = Platform::Window::Create(info);
        ASSERT_NE(mWindow, nullptr);
        mDisplay = std::make_unique<Kit::DDInterface>(settings);
    }
    void TearDown() override
    {
        mDisplay.reset();
        if (mWindow)
            Platform::Window::Destroy(mWindow);
        Platform::SetFrameCapture(false);
        Platform::Inject::SetScreen(0, 0, {});
        Platform::ResetDisplayBackend();
        Platform::Message m;
        while (Platform::PeekMessage(m)) {
        }
    }
    Platform::Window* mWindow = nullptr;
    std::unique_ptr<Kit::DDInterface> mDisplay;
};

}  // namespace KitTest
