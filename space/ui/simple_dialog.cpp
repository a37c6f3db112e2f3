// The level script's message window.
#include "space/ui/simple_dialog.h"

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/graphics/image_font.h"
#include "framework/widgets/widget_manager.h"
#include "space/flow/game_assets.h"
#include "space/ui/game_button.h"

namespace {

// The buttons keep this much room (pixels) from each side of the text area, and their top edge sits this
// far above the window's bottom edge.
constexpr int kButtonSideMargin = 46;
constexpr int kButtonRise = 20;

}  // namespace

CSimpleDialog::CSimpleDialog(const std::string& header, const std::string& text)
    : Kit::Dialog(kDialogId, true, header, text, "", BUTTONS_NONE)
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

void CSimpleDialog::AddedToManager(Kit::WidgetManager* manager)
{
    Kit::Dialog::AddedToManager(manager);
    if (mButtons.empty())
        return;
    if (Kit::Image* image = mButtons.front()->mButtonImage)
        mButtonHeight = image->mHeight;
    // The buttons share the text area less a margin on each side, in screen coordinates.
    const int count = static_cast<int>(mButtons.size());
    const int width = (mWidth - mContentInsetRight - mBackgroundInsetRight - mContentInsetLeft -
                       mBackgroundInsetLeft - 2 * kButtonSideMargin) /
                      count;
    for (int i = 0; i < count; ++i) {
        CButton* button = mButtons[static_cast<size_t>(i)].get();
        manager->AddWidget(button);
        button->Resize(mX + mButtonSidePadding + i * width + mContentInsetLeft + mBackgroundInsetLeft +
                           kButtonSideMargin,
                       mY + mHeight - kButtonRise, width, mButtonHeight);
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
    Kit::Dialog::Draw(g);
}

void CSimpleDialog::ButtonDepress(int id)
{
    if (!mResultCallback)
        return;
    // The framework's first dialog button stands for the first choice.
    mResultCallback(mUserData, id == ID_OK ? 0 : id, this);
}
