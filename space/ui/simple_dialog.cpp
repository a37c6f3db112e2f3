// The level script's message window.
#include "space/ui/simple_dialog.h"

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/graphics/image_font.h"
#include "framework/widgets/widget_manager.h"
#include "space/flow/game_assets.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/game_button.h"

#include <cmath>

namespace {

// The buttons keep this much room (pixels) from each side of the text area, and their top edge sits this
// far above the window's bottom edge: the frame reaches below the row with room for the glow of both.
constexpr int kButtonSideMargin = 46;
constexpr int kButtonRise = 60;

// The frame picture's glass ("dialog" of data/recipes/sprites.lua): its rounded rectangle starts 3 pixels
// inside the picture with corners of radius 12, and its body is this colour at 86% cover. Painting the same
// colour fully under it makes the window hide what lies behind it without changing its look.
constexpr int kGlassMargin = 3;
constexpr int kGlassRadius = 12;
const Kit::Color kGlassColor(36, 26, 56, 255);

// Fills the frame's rounded rectangle (x, y, width, height: the picture's place) with the glass colour, row by
// row through the corners.
void FillGlass(Kit::Graphics* g, int x, int y, int width, int height)
{
    const int left = x + kGlassMargin, top = y + kGlassMargin;
    const int w = width - 2 * kGlassMargin, h = height - 2 * kGlassMargin;
    if (w <= 2 * kGlassRadius || h <= 2 * kGlassRadius)
        return;
    g->mColor = kGlassColor;
    g->FillRect(left, top + kGlassRadius, w, h - 2 * kGlassRadius);
    for (int row = 0; row < kGlassRadius; ++row) {
        // The corner circle's inset at this row's middle, rounded up so no pixel outside the frame is painted.
        const double dy = kGlassRadius - row - 0.5;
        const int inset = static_cast<int>(
            std::ceil(kGlassRadius - std::sqrt(static_cast<double>(kGlassRadius * kGlassRadius) - dy * dy)));
        g->FillRect(left + inset, top + row, w - 2 * inset, 1);
        g->FillRect(left + inset, top + h - 1 - row, w - 2 * inset, 1);
    }
}

}  // namespace

CSimpleDialog::CSimpleDialog(const std::string& header, const std::string& text)
    : Kit::Dialog(EDI_ScriptMessage, true, header, text, "", BUTTONS_NONE)
{
    SetColor(COLOR_LINES, Kit::Color(255, 255, 255, 255));
    SetHeaderFont(gFonts[1]);
    SetLinesFont(gFonts[0]);
    mContentInsetLeft = 40;
    mContentInsetTop = 8;
    mContentInsetRight = 40;
    mContentInsetBottom = 32;
    mSpaceAfterHeader += 8;
}

CSimpleDialog::~CSimpleDialog()
{
    for (const std::unique_ptr<CButton>& button : mButtons)
        if (button->mWidgetManager)
            button->mWidgetManager->RemoveWidget(button.get());
}

void CSimpleDialog::AddButton(const std::string& label, int buttonIndex)
{
    auto button = std::make_unique<CButton>(buttonIndex, this);
    button->mLabel = label;
    mButtons.push_back(std::move(button));
}

std::vector<Kit::Rect> CSimpleDialog::ButtonRects(int count, int buttonHeight) const
{
    std::vector<Kit::Rect> rects;
    if (count <= 0)
        return rects;
    // The buttons share the text area less a margin on each side, in screen coordinates.
    const int left = mX + mButtonSidePadding + mContentInsetLeft + mBackgroundInsetLeft + kButtonSideMargin;
    const int width = (mWidth - mContentInsetRight - mBackgroundInsetRight - mContentInsetLeft -
                       mBackgroundInsetLeft - 2 * kButtonSideMargin) /
                      count;
    for (int i = 0; i < count; ++i)
        rects.emplace_back(left + i * width, mY + mHeight - kButtonRise, width, buttonHeight);
    return rects;
}

void CSimpleDialog::AddedToManager(Kit::WidgetManager* manager)
{
    Kit::Dialog::AddedToManager(manager);
    if (mButtons.empty())
        return;
    if (Kit::Image* image = mButtons.front()->mButtonImage)
        mButtonHeight = image->mHeight;
    const std::vector<Kit::Rect> rects = ButtonRects(static_cast<int>(mButtons.size()), mButtonHeight);
    for (size_t i = 0; i < mButtons.size(); ++i) {
        manager->AddWidget(mButtons[i].get());
        mButtons[i]->Resize(rects[i]);
    }
}

void CSimpleDialog::RemovedFromManager(Kit::WidgetManager* manager)
{
    Kit::Dialog::RemovedFromManager(manager);
    for (const std::unique_ptr<CButton>& button : mButtons)
        manager->RemoveWidget(button.get());
}

void CSimpleDialog::Draw(Kit::Graphics* g)
{
    if (mParent) {
        // A veil over the whole screen behind the window.
        const Kit::Rect parent = mParent->GetRect();
        g->PushState();
        g->mTransX = 0;
        g->mTransY = 0;
        g->mClipRect = Kit::Rect(0, 0, parent.mWidth, parent.mHeight);
        g->mColor = Kit::Color(2, 7, 39, 143);
        g->mColorizeImages = true;
        g->FillRect(0, 0, parent.mWidth, parent.mHeight);
        g->PopState();
    }
    if (mComponentImage)
        FillGlass(g, mBackgroundInsetLeft, mBackgroundInsetTop, mWidth - mBackgroundInsetRight - mBackgroundInsetLeft,
                  mHeight - mBackgroundInsetBottom - mBackgroundInsetTop);
    Kit::Dialog::Draw(g);
}

void CSimpleDialog::ButtonDepress(int id)
{
    if (!mResultCallback)
        return;
    // The framework's first dialog button stands for the first choice.
    mResultCallback(mUserData, id == ID_OK ? 0 : id, this);
}
