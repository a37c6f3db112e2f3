// The game's layout helper and render, and the loader of layouts without controls.
#include "space/ui/simple_layout.h"

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/graphics/image_font.h"
#include "space/flow/game_assets.h"
#include "space/foundation/file_io.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/text_buffer.h"

#include <algorithm>

namespace UI {

// Shared helper and renderer. LoadSimpleLayout loads and arranges every layout with this helper.
CKitLayoutHelper gKitLayoutHelper;
CKitRender gKitRender;

namespace {

// An out-of-range index falls back to font 0. For example, the -1 that GetFontIndex gives for an
// unknown name draws in the standard font. The slot itself may still be null, and callers check
// for that.
Kit::ImageFont* GameFont(int font)
{
    return gFonts[(font >= 0 && font < kNumGameFonts) ? font : 0];
}

}  // namespace

// The names map to the first four gFonts slots, and an empty name means the standard font.
int CKitLayoutHelper::GetFontIndex(const std::string& fontName)
{
    if (fontName.empty() || fontName == "standard")
        return 0;
    if (fontName == "header")
        return 1;
    if (fontName == "hud")
        return 2;
    if (fontName == "system")
        return 3;
    return -1;
}

int CKitLayoutHelper::GetLineHeight(int font)
{
    Kit::ImageFont* f = GameFont(font);
    return f ? f->GetPointSize() : 0;
}

int CKitLayoutHelper::GetTextWidth(int font, std::string_view text)
{
    Kit::ImageFont* f = GameFont(font);
    if (!f)
        return 0;
    // The buffer is reused to turn the string_view into the std::string that the font calls take.
    mScratch.assign(text);
    // Every space counts twice: once in the string's width and once more on its own.
    const auto spaces = std::count(text.begin(), text.end(), ' ');
    return f->StringWidth(mScratch) + static_cast<int>(spaces) * f->CharWidth(' ');
}

int CKitLayoutHelper::GetTextHeight(int font)
{
    Kit::ImageFont* f = GameFont(font);
    // The text height is the font's full height less its point size, which GetLineHeight reports
    // as the line height. A missing font gives 0.
    return f ? f->GetHeight() - f->GetPointSize() : 0;
}

SSize CKitLayoutHelper::GetImageSize(const std::string& imageName)
{
    Kit::Image* image = GetCachedImage(imageName);
    return image ? SSize{image->mWidth, image->mHeight} : SSize{};
}

void CKitRender::SetFont(int font)
{
    if (mGraphics)
        mGraphics->mFont = GameFont(font);
}

void CKitRender::DrawString(int x, int y, std::string_view text)
{
    if (!mGraphics)
        return;
    mScratch.assign(text);
    mGraphics->WriteString(mScratch, x, y, -1, 3, true, 0, -1, -1);
}

// Unpacks ARGB with alpha 0 read as opaque, so a colour written as RGB alone draws fully. For
// example, 0x00FF8000 gives (255, 128, 0, 255) and 0x80FF8000 gives alpha 128.
void CKitRender::SetColor(uint32_t argb)
{
    if (!mGraphics)
        return;
    const int alpha = static_cast<int>(argb >> 24);
    mGraphics->mColor = Kit::Color(static_cast<int>((argb >> 16) & 255), static_cast<int>((argb >> 8) & 255),
                                   static_cast<int>(argb & 255), alpha == 0 ? 255 : alpha);
}

void CKitRender::DrawImage(const std::string& imageName, int x, int y)
{
    if (!mGraphics)
        return;
    if (Kit::Image* image = GetCachedImage(imageName))
        mGraphics->DrawImage(image, x, y);
}

void CKitRender::DrawImageBox(const std::string& imageName, int x, int y, int width, int height)
{
    if (!mGraphics)
        return;
    Kit::Image* image = GetCachedImage(imageName);
    if (!image)
        return;
    // The box takes the panel's colour.
    mGraphics->mColorizeImages = true;
    mGraphics->DrawImageBox(Kit::Rect(x, y, width, height), Kit::Rect(0, 0, image->mWidth, image->mHeight), image);
    mGraphics->mColorizeImages = false;
}

void CKitRender::DrawRect(int x, int y, int width, int height)
{
    if (mGraphics)
        mGraphics->DrawRect(x, y, width, height);
}

void CKitRender::FillRect(int x, int y, int width, int height)
{
    if (mGraphics)
        mGraphics->FillRect(x, y, width, height);
}

// An unreadable file is reported and an empty CLayout is returned, so the caller always gets a
// layout. A readable one is parsed with no control hook and arranged once with the shared helper.
std::unique_ptr<ILayout> LoadSimpleLayout(const std::string& fileName)
{
    TextBuffer xml(IO::ReadWholeFile(fileName.c_str()));
    if (!xml) {
        ReportError("The layout %s cannot be loaded:\n%s", fileName.c_str(),
                    IO::DescribeUnreadable(fileName.c_str()).c_str());
        return std::make_unique<CLayout>();
    }
    std::unique_ptr<ILayout> layout = LoadLayout(xml.Get(), &gKitLayoutHelper, nullptr);
    layout->Arrange(&gKitLayoutHelper, nullptr);
    return layout;
}

}  // namespace UI
