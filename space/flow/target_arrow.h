// The pointer with a small triangle that aims from a world point at a target, and the select-and-fire hint
// that fades in over the level while the game waits for the first input.
#pragma once

#include <memory>

#include "space/foundation/math_helpers.h"

namespace Kit {
class Graphics;
}
namespace UI {
class ILayout;
}

// A world view for drawing: a world point (x, y) lands on the screen at
// (x - CameraX + CentreX, CentreY - (y - CameraY)) (pixels, y down).
struct SWorldView {
    float CameraX = 0;
    float CameraY = 0;
    float CentreX = 0;
    float CentreY = 0;
    Kit::Graphics* Graphics = nullptr;

    Vector2 ToScreen(const Vector2& world) const { return {world.x - CameraX + CentreX, CentreY - (world.y - CameraY)}; }
};

// An anti-aliased line between two world points in the graphics' current colour.
void DrawWorldLine(const Vector2& a, const SWorldView& view, const Vector2& b);

// Registers the hint's fade times (group "FirstPlayDialog"); once at start-up.
void RegisterTargetArrowTweaks();

// A pointer at a world position aimed at a target, drawn between the last two updates.
class CTargetArrow {
public:
    // The new position and target; the current ones become the previous. A position that is not finite or
    // lies beyond 99999 units is reported.
    void Update(const Vector2& pos, const Vector2& target, float size);
    // Every field at once, previous and current alike (a level start).
    void Place(const Vector2& pos, const Vector2& target, float size);
    // The pointer picture and the triangle, interpolated by the frame's factor (gInterpolation).
    void Draw(const SWorldView& view) const;

    // The triangle's tip and sides at the frame's factor, and the pointer's top-left corner on the screen.
    struct SShape {
        Vector2 Tip, Left, Right;
        Vector2 PointerTopLeft;
    };
    SShape Shape(const SWorldView& view) const;

    Vector2 PrevPos;
    Vector2 Pos;
    Vector2 PrevTarget;
    Vector2 Target;
    float ArrowSize = 0;  // world units from the position to the triangle's base
};

// The overlay that tells a first-time player to select and fire: fades in, stays, fades out.
class CSelAndFireHint {
public:
    enum EState { EHS_FadingIn = 0, EHS_Shown = 1, EHS_FadingOut = 2, EHS_Hidden = 3 };

    // Loads "sel_and_fire.xml" and resets.
    CSelAndFireHint();
    ~CSelAndFireHint();
    CSelAndFireHint(const CSelAndFireHint&) = delete;
    CSelAndFireHint& operator=(const CSelAndFireHint&) = delete;

    // Hidden, with the text panel all but transparent.
    void Reset();
    // Starts fading in from nothing.
    void Restart();
    // Play began: fading in or shown turns into fading out from the alpha reached.
    void FadeOut();
    // Once per framework update (10 ms).
    void Update();
    // Marks the hint as seen by the active user and draws the layout; nothing while hidden.
    void Draw(Kit::Graphics* g);

    EState GetState() const { return mState; }
    float GetHintTime() const { return mHintTime; }
    UI::ILayout* GetLayout() const { return mLayout.get(); }

private:
    std::unique_ptr<UI::ILayout> mLayout;
    EState mState = EHS_Hidden;
    float mHintTime = 0;  // seconds in the current state
};
