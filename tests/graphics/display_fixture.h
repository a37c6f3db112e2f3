// A headless main window and a display of a chosen size, for the tests of the display and of the
// images and fonts that draw on its surfaces.
#pragma once

#include "support/headless_display.h"

#include <gtest/gtest.h>

#include <memory>

namespace KitTest {

class DisplayFixture : public ::testing::Test, protected HeadlessDisplay {
protected:
    // Makes a window and a display (not yet initialised) of width x height pixels.
    void MakeDisplay(int width, int height)
    {
        Make(width, height);
    }
    void TearDown() override { Close(); }
};

}  // namespace KitTest
