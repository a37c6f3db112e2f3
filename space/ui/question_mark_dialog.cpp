// The question mark's information window.
#include "space/ui/question_mark_dialog.h"

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "space/flow/game_context.h"
#include "space/flow/joystick.h"
#include "space/foundation/localize.h"
#include "space/foundation/lua_config.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/front_end_dialog.h"
#include "space/world/animation.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The texts are read into a configuration state on its first window (a failed read is not tried again in the
// same state); this is the number of the state they were read into (0: none). A new game in the same process
// or any reload makes a new state, which needs them read again.
uint64_t gTextsLoadedInto = 0;
// Why the texts could not be read or run into that state (the file named); empty when they were.
std::string gTextsProblem;

}  // namespace

CQuestionMarkDialog::CQuestionMarkDialog(const std::string& id, int originX, int originY)
    : CCustomDialogTemplate<CDummy>(EDI_QuestionMark), mId(id), mOriginX(originX), mOriginY(originY)
{
    mCentered = true;
    LoadLayout(Dialogs::kQuestionMark.Layout);
    if (gTextsLoadedInto != LuaConfig::StateNumber()) {
        gTextsLoadedInto = LuaConfig::StateNumber();
        gTextsProblem.clear();
        static_cast<void>(LoadToLUA("question_marks.lua", "QuestionMarks", false, &gTextsProblem));
    }
    // Texts that cannot be read are the installation's fault, not the player's: each window tells them which
    // file and why, and closes at its first update, and the level goes on.
    if (!mLayoutFailed && !gTextsProblem.empty())
        FailToLoad("The question mark's message cannot be shown:\n" + gTextsProblem);
    std::string text = "Invalid ID";
    std::string picture = "zv_logo";
    std::string animation;
    {
        LuaConfig config;
        if (config.Open("QuestionMarks")) {
            config.OpenString(mId);
            text = config.GetString("Text", "Invalid ID");
            picture = config.GetString("Img", "zv_logo");
            animation = config.GetString("Ani", "");
            mFrame = config.GetInt("Frame", -1);
        }
    }
    if (mLayout)
        if (UI::IPanel* panel = mLayout->FindPanel(Dialogs::kQuestionMark.Name("text")))
            panel->SetText(LocalizeString(text));
    if (animation.empty())
        mPicture.reset(FrontEnd::LoadOwnedImage(picture));
    else
        mAnimation = Animation::GetAniDef(animation);
    mUpdateCounter = 0;
    UpdateLayout();
    mBackground.reset(FrontEnd::LoadOwnedImage("question_mark_dialog_bg"));

    // The window comes to rest centred on the question mark, but inside the dialog's area.
    const UI::CPanel* root = mLayout ? mLayout->GetRoot() : nullptr;
    UI::IPanel* window = mLayout ? mLayout->FindPanel(Dialogs::kQuestionMark.Name("window")) : nullptr;
    if (root && window) {
        const UI::SSize r = root->GetSize();
        const UI::SSize s = window->GetSize();
        mCentreX = std::max(s.width / 2, std::min(mOriginX, r.width - s.width / 2));
        mCentreY = std::max(s.height / 2, std::min(mOriginY, r.height - s.height / 2));
    }
}

CQuestionMarkDialog::~CQuestionMarkDialog() = default;

// Declared for tests in tests/support/game/run_state_resets.h.
namespace QuestionMarks {
void ForgetTextsForTesting()
{
    gTextsLoadedInto = 0;
    gTextsProblem.clear();
}
}  // namespace QuestionMarks

void CQuestionMarkDialog::Update()
{
    if (mLayoutFailed) {
        CloseForBrokenLayout();
        return;
    }
    ++mUpdateCounter;
    if (mLayout) {
        if (mUpdateCounter == kGrowUpdates)
            if (UI::IPanel* window = mLayout->FindPanel(Dialogs::kQuestionMark.Name("window")))
                window->SetVisible(true);
        if (mUpdateCounter == kClosableAt)
            if (UI::IPanel* prompt = mLayout->FindPanel(Dialogs::kQuestionMark.Name("continue_text")))
                prompt->SetVisible(true);
    }
    MarkDirty();
    if (mUpdateCounter >= kClosableAt && Game::gContext.Joystick && Joystick::gButton0 == Joystick::EBS_Released)
        EndDialog("continue_level");
}

void CQuestionMarkDialog::KeyDown(int /*keyCode*/)
{
    if (mUpdateCounter >= kClosableAt)
        EndDialog("continue_level");
}

void CQuestionMarkDialog::MouseDown(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/)
{
    if (mUpdateCounter >= kClosableAt)
        EndDialog("continue_level");
}

int CQuestionMarkDialog::FrameAt(int c) const
{
    // Below -1 there is no meaning to give a frame number; it shows the first frame.
    if (mFrame != -1)
        return std::max(mFrame, 0);
    const int frames = mAnimation ? mAnimation->GetNumFrames() : 0;
    const int period = 2 * frames - 2;
    // One frame (or none) has no back and forth.
    if (period <= 0)
        return 0;
    int f = (c / kFrameUpdates) % period;
    if (f >= frames)
        f = period - f;
    return f;
}

void CQuestionMarkDialog::Draw(Kit::Graphics* g)
{
    if (!mLayout)
        return;
    UI::IPanel* window = mLayout->FindPanel(Dialogs::kQuestionMark.Name("window"));
    const UI::SSize s = window ? window->GetSize() : UI::SSize{};
    const int c = mUpdateCounter;
    // Panels are not moved with their parent, so the window and each of its texts take the offset.
    const UI::SPoint offset{mCentreX - s.width / 2, mCentreY - s.height / 2};
    if (c < kGrowUpdates) {
        // The window grows out of the question mark and slides to its place (a squared quarter sine).
        const float t = static_cast<float>(c) / kGrowUpdates * 1.5707964f;
        const float e = std::sin(t) * std::sin(t);
        const int w = static_cast<int>(static_cast<float>(s.width) * e);
        const int h = static_cast<int>(static_cast<float>(s.height) * e);
        const int x = static_cast<int>(static_cast<float>(mCentreX - mOriginX) * e) + mOriginX;
        const int y = static_cast<int>(static_cast<float>(mCentreY - mOriginY) * e) + mOriginY;
        if (mBackground && w > 0 && h > 0)
            g->DrawImageBox(Kit::Rect(x - w / 2, y - h / 2, w, h), mBackground.get());
    } else {
        for (const char* id : {"window", "text", "continue_text"})
            if (UI::IPanel* panel = mLayout->FindPanel(id))
                panel->SetOffset(offset);
        UpdateLayout();
    }
    CCustomDialogTemplate<CDummy>::Draw(g);
    if (c < kGrowUpdates)
        return;

    UI::IPanel* image = mLayout->FindPanel(Dialogs::kQuestionMark.Name("image"));
    if (!image || (!mPicture && !mAnimation))
        return;
    const UI::SPoint pos = image->GetPos();
    const UI::SSize size = image->GetSize();
    const int cx = pos.x + size.width / 2 + offset.x;
    const int cy = pos.y + size.height / 2 + offset.y;
    if (mAnimation) {
        const Animation::SSize frameSize = mAnimation->GetSize();
        Animation::DrawFrame(*g, mAnimation, cx - frameSize.Width / 2, cy - frameSize.Height / 2, FrameAt(c));
    } else {
        g->DrawImage(mPicture.get(), cx - mPicture->GetWidth() / 2, cy - mPicture->GetHeight() / 2);
    }
}
