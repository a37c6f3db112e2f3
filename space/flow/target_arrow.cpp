// The target arrow (a pointer and a triangle aimed from a world point at a target, interpolated between
// updates) and the select-and-fire hint's fade in, hold and fade out over "sel_and_fire.xml".
#include "space/flow/target_arrow.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/graphics/graphics.h"
#include "space/flow/player_profile.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/tweak_value.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/simple_layout.h"
#include "space/ui/ui_layout.h"
#include "space/world/image_lookup.h"
#include "space/world/world_clock.h"

namespace {

// Drawn at the arrow's head.
constexpr const char* kPointerImage = "pointer";

// The hint's fade times (seconds).
float gSelectAndFireTimeIn = 1.5f;
float gSelectAndFireTimeStandby = 3.0f;
float gSelectAndFireTimeOut = 0.5f;

// The triangle's edges: a light violet, partly see-through.
const Kit::Color kArrowEdgeColor(192, 106, 213, 160);
// The pointer picture is 16 x 16 pixels, placed by its centre.
constexpr int kPointerHalf = 8;
// Screen points beyond this (pixels) mean a position gone wrong; they are reported, not drawn.
constexpr float kScreenLimit = 999999.0f;
// The text panel before the first fade: white, all but transparent.
constexpr uint32_t kHiddenTextColor = 0x01FFFFFFu;

Vector2 Floor(const Vector2& v)
{
    return {std::floor(v.x), std::floor(v.y)};
}

// White with the alpha of a fade fraction (0..1): 1 at nothing, 255 at full.
uint32_t FadeColor(float a)
{
    // Tweaks of 0 s or less would give an infinite or negative fraction.
    if (!(a >= 0.0f))
        a = 0.0f;
    a = std::min(a, 1.0f);
    return static_cast<uint32_t>(1 + static_cast<int>(254.0f * a)) << 24 | 0x00FFFFFFu;
}

}  // namespace

void RegisterTargetArrowTweaks()
{
    for (auto [key, variable] : {std::pair{"SelectAndFireTimeIn", &gSelectAndFireTimeIn},
                                 std::pair{"SelectAndFireTimeStandby", &gSelectAndFireTimeStandby},
                                 std::pair{"SelectAndFireTimeOut", &gSelectAndFireTimeOut}})
        RegisterTweak(key, Tweak::CreateTweakValue(variable), TweakRegistry())->Group = "FirstPlayDialog";
}

void DrawWorldLine(const Vector2& a, const SWorldView& view, const Vector2& b)
{
    const Vector2 sa = view.ToScreen(a);
    const Vector2 sb = view.ToScreen(b);
    view.Graphics->DrawLineAA(sa.x, sa.y, sb.x, sb.y);
}

// ---- CTargetArrow ----

void CTargetArrow::Update(const Vector2& pos, const Vector2& target, float size)
{
    CheckVector2(pos);
    PrevPos = Pos;
    Pos = pos;
    PrevTarget = Target;
    Target = target;
    ArrowSize = size;
}

void CTargetArrow::Place(const Vector2& pos, const Vector2& target, float size)
{
    PrevPos = Pos = pos;
    PrevTarget = Target = target;
    ArrowSize = size;
}

CTargetArrow::SShape CTargetArrow::Shape(const SWorldView& view) const
{
    const float f = gInterpolation;
    const Vector2 p = PrevPos + (Pos - PrevPos) * f;
    const Vector2 t = PrevTarget + (Target - PrevTarget) * f;
    Vector2 d = t - p;
    // Too short to tell a direction: the difference stays as it is (the zero vector for a target on P).
    if (d.LengthSq() > 0.01f)
        d = d / d.Length();
    const float s = ArrowSize;
    const Vector2 n(-d.y, d.x);
    SShape shape;
    shape.Tip = p + Floor(d * (s + 10.0f));
    shape.Left = p + Floor(d * s + n * 4.0f);
    shape.Right = p + Floor(d * s - n * 4.0f);
    shape.PointerTopLeft = view.ToScreen(p + Floor(d * (s + 4.0f))) - Vector2(kPointerHalf, kPointerHalf);
    return shape;
}

void CTargetArrow::Draw(const SWorldView& view) const
{
    Kit::Graphics* g = view.Graphics;
    const SShape shape = Shape(view);
    const Vector2 ip = shape.PointerTopLeft;
    if (!(ip.x > -kScreenLimit && ip.x < kScreenLimit && ip.y > -kScreenLimit && ip.y < kScreenLimit)) {
        // A position gone wrong: reported under the unit and line the game's reports have always named, and
        // nothing is drawn (the triangle lies as far out).
        ReportError("Failed check at '%s' line %d\r\nCondition: %s", "target_arrow", 81,
                    "ip.x > -999999 && ip.x < 999999 && ip.y > -999999 && ip.y < 999999 && \"catching bug\"");
        return;
    }
    g->PushState();
    if (Kit::Image* pointer = GetCachedImage(kPointerImage)) {
        g->mColorizeImages = true;
        g->mColor = Kit::Color::White;
        g->DrawImage(pointer, static_cast<int>(ip.x), static_cast<int>(ip.y));
        g->mColorizeImages = false;
    }
    g->mColor = kArrowEdgeColor;
    DrawWorldLine(shape.Left, view, shape.Right);
    DrawWorldLine(shape.Right, view, shape.Tip);
    DrawWorldLine(shape.Tip, view, shape.Left);
    const Vector2 tip = view.ToScreen(shape.Tip);
    g->mColor = Kit::Color::White;
    g->FillRect(static_cast<int>(std::floor(tip.x)), static_cast<int>(std::floor(tip.y)), 1, 1);
    g->PopState();
}

// ---- CSelAndFireHint ----

CSelAndFireHint::CSelAndFireHint() : mLayout(UI::LoadSimpleLayout(Dialogs::kSelAndFire.Layout))
{
    Reset();
}

CSelAndFireHint::~CSelAndFireHint() = default;

void CSelAndFireHint::Reset()
{
    PreloadImages({kPointerImage});
    mHintTime = 0;
    mState = EHS_Hidden;
    if (UI::IPanel* text = mLayout->FindPanel(Dialogs::kSelAndFire.Name("text")))
        text->SetColor(kHiddenTextColor);
}

void CSelAndFireHint::Restart()
{
    mState = EHS_FadingIn;
    mHintTime = 0;
}

void CSelAndFireHint::FadeOut()
{
    if (mState == EHS_FadingIn) {
        // The fade-out starts from the alpha the fade-in reached.
        const float reached = gSelectAndFireTimeIn > 0.0f ? mHintTime / gSelectAndFireTimeIn : 1.0f;
        mHintTime = (1.0f - reached) * gSelectAndFireTimeOut;
        mState = EHS_FadingOut;
    } else if (mState == EHS_Shown) {
        mHintTime = 0;
        mState = EHS_FadingOut;
    }
}

void CSelAndFireHint::Update()
{
    if (mState == EHS_Hidden)
        return;
    mHintTime += 0.01f;
    switch (mState) {
    case EHS_FadingIn:
        if (mHintTime > gSelectAndFireTimeIn) {
            mState = EHS_Shown;
            mHintTime = 0;
        }
        break;
    case EHS_Shown:
        if (mHintTime > gSelectAndFireTimeStandby) {
            mState = EHS_FadingOut;
            mHintTime = 0;
        }
        break;
    default:
        if (mHintTime > gSelectAndFireTimeOut) {
            Reset();
            return;
        }
        break;
    }
    float a = 1.0f;
    if (mState == EHS_FadingIn)
        a = mHintTime / gSelectAndFireTimeIn;
    else if (mState == EHS_FadingOut)
        a = 1.0f - mHintTime / gSelectAndFireTimeOut;
    if (UI::IPanel* text = mLayout->FindPanel(Dialogs::kSelAndFire.Name("text")))
        text->SetColor(FadeColor(a));
}

void CSelAndFireHint::Draw(Kit::Graphics* g)
{
    if (mState == EHS_Hidden)
        return;
    // Asking for the active user without one would report: a first start has none yet.
    const PlayerProfile::SUserRef user = PlayerProfile::GetUser(PlayerProfile::LastActive);
    if (user.IsValid && user.User->SelAndFireShowed == 0)
        user.User->SelAndFireShowed = 1;
    mLayout->Arrange(&UI::gKitLayoutHelper, nullptr);
    Kit::Graphics* previous = UI::gKitRender.GetGraphics();
    UI::gKitRender.SetGraphics(g);
    mLayout->Draw(&UI::gKitRender);
    UI::gKitRender.SetGraphics(previous);
}
