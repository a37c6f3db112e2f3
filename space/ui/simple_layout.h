// The game's layout helper and render over its fonts, image cache and a drawing context, and the loader of
// layouts that hold no controls (the HUD's, the hint overlay's).
#pragma once

#include "space/ui/ui_layout.h"

#include <memory>
#include <string>

namespace Kit {
class Font;
class Graphics;
}  // namespace Kit

namespace UI {

// Metrics of the game's four fonts (gFonts) and of the images of its image cache. A font number outside
// 0 to 3 measures as font 0.
class CKitLayoutHelper : public ILayoutHelper {
public:
    int GetFontIndex(const std::string& fontName) override;
    int GetLineHeight(int font) override;
    int GetTextWidth(int font, std::string_view text) override;
    int GetTextHeight(int font) override;
    SSize GetImageSize(const std::string& imageName) override;

private:
    std::string mScratch;  // the measured text, kept so that measuring allocates only when texts grow
};

// Draws into the graphics context stored last. A font number outside 0 to 3 draws with font 0.
class CKitRender : public IRender {
public:
    void SetGraphics(Kit::Graphics* graphics) { mGraphics = graphics; }
    Kit::Graphics* GetGraphics() const { return mGraphics; }

    void SetFont(int font) override;
    void DrawString(int x, int y, std::string_view text) override;
    void SetColor(uint32_t argb) override;
    void DrawImage(const std::string& imageName, int x, int y) override;
    void DrawImageBox(const std::string& imageName, int x, int y, int width, int height) override;
    void DrawRect(int x, int y, int width, int height) override;
    void FillRect(int x, int y, int width, int height) override;

private:
    Kit::Graphics* mGraphics = nullptr;  // not owned
    std::string mScratch;
};

extern CKitLayoutHelper gKitLayoutHelper;
extern CKitRender gKitRender;

// Loads a layout file without a control factory and arranges it with the shared helper. A file that is
// missing gives an empty layout after its report.
std::unique_ptr<ILayout> LoadSimpleLayout(const std::string& fileName);

}  // namespace UI
