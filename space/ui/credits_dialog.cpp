// The credits screen.
#include "space/ui/credits_dialog.h"

#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/widgets/widget.h"
#include "space/flow/game_shell.h"
#include "space/flow/game_assets.h"
#include "space/foundation/localize.h"
#include "space/foundation/lua_config.h"
#include "space/ui/dialog_descriptions.h"

namespace {

// The "hud" font of the game's four.
constexpr int kCreditsFont = 2;
// The lines rising into place keep this far above the Back button (pixels): they appear from there.
constexpr int kBackButtonClearance = 16;

}  // namespace

CCredits::CCredits() : CCustomDialogTemplate<CDummy>(EDI_Credits)
{
    mCentered = true;
    LoadLayout(Dialogs::kCredits.Layout);
    mUserData = this;
    mResultCallback = &CCredits::OnEnd;
    // A credits file that cannot be read or run is the installation's fault, not the player's: they are told
    // which file and why, and the screen closes at its first update (as after a broken layout, which has been
    // told already).
    std::string problem;
    if (!mLayoutFailed && !LoadToLUA("credits.lua", "", false, &problem))
        FailToLoad("The credits cannot be shown:\n" + problem);
    LuaConfig config;
    if (!mLayoutFailed && config.Open("Credits")) {
        const int pages = config.GetLength();
        for (int i = 1; i <= pages; ++i) {
            config.OpenIndex(i);
            std::vector<std::string>& page = mPages.emplace_back();
            // An element that is no table is a page without lines (a number's Lua length is its text's).
            const int lines = config.IsTable() ? config.GetLength() : 0;
            for (int j = 1; j <= lines; ++j)
                page.push_back(LocalizeString(config.GetStringAt(j, "")));
            config.Close();
        }
    }
    mUpdateCounter = 0;
    mMouseLookOff.Begin();
}

CCredits::~CCredits() = default;

void CCredits::OnEnd(void* /*userData*/, const std::string& name, CCustomDialog* /*dialog*/)
{
    if (name == "cancel")
        Game::Shell().OpenMainMenu();
}

void CCredits::CloseForBrokenLayout()
{
    // The main menu was closed for the credits: it comes back as with the Back button.
    EndDialog("cancel");
}

void CCredits::Update()
{
    if (++mUpdateCounter == static_cast<int>(mPages.size()) * kPageUpdates)
        mUpdateCounter = 0;
    CCustomDialogTemplate<CDummy>::Update();
    MarkDirty();
}

int CCredits::AlphaAt(int c)
{
    if (c < kInUpdates)
        return c * 254 / kInUpdates + 1;
    if (c <= kHoldUntil)
        return 255;
    return 255 - (c - kHoldUntil) * 254 / kOutUpdates;
}

float CCredits::EaseAt(int c)
{
    const float e = c < kInUpdates ? static_cast<float>(c) / kInUpdates : 1.0f;
    return e * e;
}

void CCredits::Draw(Kit::Graphics* dialog)
{
    CCustomDialogTemplate<CDummy>::Draw(dialog);
    if (mPages.empty())
        return;
    const std::vector<std::string>& page = mPages[static_cast<size_t>(mUpdateCounter / kPageUpdates)];
    const int c = mUpdateCounter % kPageUpdates;
    const int alpha = AlphaAt(c);
    const float e = EaseAt(c);
    Kit::ImageFont* font = gFonts[kCreditsFont];
    if (!font)
        return;
    Kit::Graphics clipped(*dialog);
    Kit::Graphics* g = &clipped;
    if (const Kit::Widget* back = FindControl(Dialogs::kCredits.Name("cancel")))
        g->ClipRect(0, 0, mWidth, back->mY - kBackButtonClearance);
    g->mFont = font;
    const int h = font->GetHeight();
    const int n = static_cast<int>(page.size());
    const int y0 = mHeight / 2 - (n * h + kHeadingGap) / 2;
    int y = y0;
    for (int i = 0; i < n; ++i) {
        const int x = (mWidth - font->StringWidth(page[i])) / 2;
        int drawY;
        if (i == 0) {
            g->mColor = Kit::Color(160, 160, 255, alpha);
            drawY = static_cast<int>(static_cast<float>(y) * e);
        } else {
            g->mColor = Kit::Color(255, 255, 255, alpha);
            drawY = static_cast<int>(static_cast<float>(y) + static_cast<float>(mHeight - y0) * (1.0f - e));
        }
        g->WriteString(page[i], x, drawY);
        y += h;
        if (i == 0)
            y += kHeadingGap;
    }
}
