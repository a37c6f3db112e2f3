// The game's push button: looks, fades and sounds.
#include "space/ui/game_button.h"

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/graphics/image_font.h"
#include "space/flow/game_assets.h"
#include "space/world/image_lookup.h"
#include "space/world/sound.h"

namespace {

// Sounds of a button, in sound group 0.
void PlayButtonSound(const char* name)
{
    Sound::Play(name, 0, false);
}

}  // namespace

CButton::CButton(int id, Kit::ButtonListener* listener) : Kit::ButtonWidget(id, listener)
{
    mButtonImage = GetCachedImage("dialog_button.tga");
    mOverImage = GetCachedImage("dialog_button_over.tga");
    mDownImage = GetCachedImage("dialog_button_down.tga");
    SetFont(gFonts[1]);
    SetColor(COLOR_LABEL, Kit::Color(255, 255, 255, 255));
    SetColor(COLOR_LABEL_HILITE, Kit::Color(255, 255, 255, 255));
    // Per update: the hover look grows by a tenth and fades by a twentieth, the pressed look by a tenth.
    // The speeds are single-precision constants, as the look was tuned with them.
    mOverAlphaSpeed = 0.05f;
    mOverAlphaFadeInSpeed = 0.1f;
    mDownAlphaSpeed = 0.1;
    mDownAlphaFadeInSpeed = 0.1;
}

CButton::~CButton() = default;

void CButton::Update()
{
    Kit::ButtonWidget::Update();
    mFresh = false;
}

void CButton::MouseEnter()
{
    Kit::ButtonWidget::MouseEnter();
    PlayButtonSound("button_over");
    // A button that appeared under the pointer shows its hover look at once rather than fading it in.
    if (mFresh) {
        mFresh = false;
        mOverAlpha = 1.0;
    }
}

void CButton::MouseDown(int x, int y, int button, int clickCount)
{
    Kit::ButtonWidget::MouseDown(x, y, button, clickCount);
    PlayButtonSound("click");
}

void CButton::MouseUp(int x, int y, int button, int clickCount)
{
    Kit::ButtonWidget::MouseUp(x, y, button, clickCount);
    PlayButtonSound("button_up");
}

void CButton::DrawButtonImage(Kit::Graphics* g, Kit::Image* image, const Kit::Rect& /*rect*/, int x, int y)
{
    if (!image)
        return;
    g->DrawImage(image, Kit::Rect(x, y, mWidth, mHeight), Kit::Rect(0, 0, image->mWidth, image->mHeight));
}
