// Fixture of the standard-control tests: the widget test screen with fixed-width fonts in place of
// the controls' system fonts, and an empty clipboard.
#pragma once

#include "framework/graphics/memory_image.h"
#include "framework/widgets/widget_services.h"
#include "widget_test_util.h"

#include <string>
#include <vector>

namespace KitTest {

class ControlTest : public WidgetTest {
protected:
    ControlTest()
    {
        // The application installed its services; only the fonts are replaced.
        Kit::WidgetServices& services = Kit::GetWidgetServices();
        services.mMakeSystemFont = [this](const Kit::SystemFontRequest& request) -> Kit::Font* {
            mFontRequests.push_back(request.mFace + " " + std::to_string(request.mPointSize) + " cs" +
                                    std::to_string(request.mCharSet));
            return mNoSystemFont ? nullptr : new FixedFont(mSystemFontCharWidth);
        };
        mApp.CopyToClipboard("");
    }
    ~ControlTest() override { Kit::GetWidgetServices() = Kit::WidgetServices(); }

    std::vector<std::string> mFontRequests;
    bool mNoSystemFont = false;
    int mSystemFontCharWidth = 10;
};

// A memory image of the given size whose pixels are read as letters through a palette.
class PixelCanvas {
public:
    PixelCanvas(int width, int height) : mWidth(width)
    {
        mImage.Create(width, height);
        for (int i = 0; i < width * height; ++i)
            mImage.GetBits()[i] = 0xFF00FF00;  // opaque green: untouched
    }

    // Row y from x0 to x1 inclusive, one letter per pixel: the palette's letter, '?' for others.
    std::string Row(int y, int x0, int x1, const std::vector<std::pair<char, uint32_t>>& palette)
    {
        std::string row;
        for (int x = x0; x <= x1; ++x) {
            const uint32_t pixel = mImage.GetBits()[y * mWidth + x];
            char letter = '?';
            for (const auto& [c, value] : palette)
                if (value == pixel)
                    letter = c;
            row += letter;
        }
        return row;
    }

    Kit::MemoryImage mImage;
    int mWidth;
};

}  // namespace KitTest
