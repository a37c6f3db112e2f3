// The per-frame visible lists: collection from the scene, sorting into draw order and layered drawing with
// tint and glow.
#include <algorithm>
#include <array>
#include <cmath>

#include "framework/graphics/graphics.h"
#include "space/foundation/base/log.h"
#include "space/world/animation.h"
#include "space/world/animation_detail.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"
#include "space/world/world_clock.h"

namespace Animation {

// When set, the filter judges each entity during collection and a rejected entity adds none of its
// instances; null lets every entity through.
IVisibilityFilter* gVisibilityFilter = nullptr;

namespace {

// A fixed-capacity list: Add refuses once Count reaches kSize instead of growing, so the per-frame
// lists never allocate.
template <int kSize>
struct SVisibleList {
    std::array<SInstance*, kSize> Items{};
    int Count = 0;

    bool Add(SInstance* s)
    {
        if (Count >= kSize)
            return false;
        Items[Count++] = s;
        return true;
    }
};

// Every visible instance outside kHudTopLayer goes here; only this list is sorted into draw order.
SVisibleList<kMaxVisible> gMainList;
// Instances of kHudTopLayer are kept apart, drawn later by DrawHudTopList in collection order, so
// they land above the main list.
SVisibleList<kMaxHudTopVisible> gHudTopList;

// Back to front: larger layers first, then smaller orders, then older instances.
bool DrawsBefore(const SInstance* a, const SInstance* b)
{
    // A larger layer draws earlier and so sits further back: with layers 3 and 1, layer 3 draws
    // first and layer 1 covers it.
    if (a->Layer != b->Layer)
        return a->Layer > b->Layer;
    if (a->Order != b->Order)
        return a->Order < b->Order;
    // Sequence is unique per instance, so no two instances compare equal and the unstable
    // std::sort still gives one fixed order.
    return a->Sequence < b->Sequence;
}

// Adds the entity's visible instances; false when a list overflowed, which ends the collection.
bool Collect(Scene::CEntity* entity)
{
    for (int j = 0; j < entity->GetAnimationCount(); ++j) {
        if (gVisibilityFilter && !gVisibilityFilter->IsVisible(entity))
            continue;
        SInstance* s = entity->GetAnimation(j);
        if (!s || !s->Visible)
            continue;
        // The first overflow of either list ends the whole collection, not just this entity.
        if (s->Layer == kHudTopLayer) {
            if (!gHudTopList.Add(s)) {
                LogLine("Hudtop visible list overflow");
                return false;
            }
        } else if (!gMainList.Add(s)) {
            LogLine("Visible list overflow\n");
            return false;
        }
    }
    return true;
}

SDrawContext MakeContext(const Vector2& camera, Kit::Graphics& graphics, float screenWidth, float screenHeight)
{
    return SDrawContext{camera, screenWidth * 0.5f, screenHeight * 0.5f, &graphics};
}

// Screen pixels far outside any screen are not drawn (and do not overflow the conversion to int).
bool ToPixel(float v, int& out)
{
    // Written as a negated comparison so a NaN coordinate also fails and is skipped.
    if (!(std::fabs(v) < 1e8f))
        return false;
    out = static_cast<int>(v);
    return true;
}

void DrawImagePart(Kit::Graphics& g, Kit::Image* atlas, int x, int y, const SFrame* frame)
{
    // The trim offset puts the trimmed rectangle where it sits inside the full frame; without a
    // frame the whole atlas is drawn at (x, y).
    if (frame)
        g.DrawImage(atlas, x + frame->offx, y + frame->offy, Kit::Rect(frame->x, frame->y, frame->w, frame->h));
    else
        g.DrawImage(atlas, x, y);
}

} // namespace

void BuildVisibleLists(const Vector2& camera, float screenWidth, float screenHeight)
{
    // Both lists restart empty each frame, so only instances found in this view are drawn.
    gMainList.Count = 0;
    gHudTopList.Count = 0;
    const float hw = screenWidth * 0.5f;
    const float hh = screenHeight * 0.5f;
    // The view box is one screen centred on the camera; with camera (100, 50) and an 800 x 600
    // screen it spans (-300, -250) to (500, 350).
    const BBox view(camera.x - hw, camera.y - hh, camera.x + hw, camera.y + hh);
    {
        const Scene::SQueryResult found = Scene::FindEntities(view, ETF_StaticTree | ETF_Entity, 0);
        for (unsigned i = 0; i < found.GetSize(); ++i) {
            Scene::CEntity* entity = found.Get(i);
            // The query result is checked again against the entity's own world box, and only
            // overlapping entities are collected.
            if (!entity || !BBox::Overlaps(entity->GetWorldBox(), view))
                continue;
            if (!Collect(entity))
                break;
        }
    }
    std::sort(gMainList.Items.begin(), gMainList.Items.begin() + gMainList.Count, DrawsBefore);
}

void DrawVisibleList(const Vector2& camera, Kit::Graphics& graphics, float screenWidth, float screenHeight)
{
    // Each update stamps LastUpdatePass with this value, which lets the loop below tell drawn
    // instances from culled ones.
    ++gDrawPass;
    const SDrawContext context = MakeContext(camera, graphics, screenWidth, screenHeight);
    DrawList(context, gMainList.Items.data(), gMainList.Count);
    // Updates may take instances off the list itself.
    const std::vector<SInstance*> culled = PlayWhenCulledList;
    for (SInstance* s : culled) {
        // An instance drawn in this pass has already advanced by the ticks since gLastDrawnTick;
        // updating it again would add those ticks twice.
        if (s->LastUpdatePass != gDrawPass)
            UpdateInstance(context, *s);
    }
    // Set after all updates so every instance in this pass advances by the same tick count, and
    // the next pass measures from here.
    gLastDrawnTick = gTickCount;
}

void DrawHudTopList(float screenWidth, float screenHeight, const Vector2& camera, Kit::Graphics& graphics)
{
    if (gHudTopList.Count == 0)
        return;
    DrawList(MakeContext(camera, graphics, screenWidth, screenHeight), gHudTopList.Items.data(), gHudTopList.Count);
    gHudTopList.Count = 0;
}

void DrawList(const SDrawContext& context, SInstance* const* list, int count)
{
    Kit::Graphics& g = *context.Graphics;
    const float a = gInterpolation;
    for (int n = 0; n < count; ++n) {
        SInstance& s = *list[n];
        // Runs before the checks below, so an instance with no image or zero alpha still advances
        // its clock and callbacks.
        const int f = UpdateInstance(context, s);
        const SAniDef* def = s.Definition;
        // Color is packed ARGB: an alpha byte of 0 means fully transparent, so nothing is drawn.
        if (!def || !def->Image || (s.Color >> 24) == 0)
            continue;
        // Frames outside the definition are not drawn; -1 stands for the whole atlas.
        const SFrame* frame = nullptr;
        if (f != -1) {
            if (f < 0 || f >= def->NumFrames)
                continue;
            frame = &def->Frames[f];
        }
        // Interpolates between the last two positions: PrevPosition (0, 0), Position (10, 0) and a
        // factor of 0.25 give (2.5, 0).
        const Vector2 i = s.PrevPosition + (s.Position - s.PrevPosition) * a;
        const Vector2 e = s.Owner ? s.Owner->GetDrawPos() : Vector2();
        const float x = (e.x - context.Camera.x) + i.x + context.HalfWidth + s.Offset.x;
        // Screen y grows downward while world y grows upward, hence the subtraction: camera y 0, a
        // 600-pixel screen and world y 100 give screen y 200.
        const float y = context.HalfHeight - ((e.y - context.Camera.y) + i.y) + s.Offset.y;
        int ix = 0;
        int iy = 0;
        // Subtracting Org places the definition's origin, not the frame's corner, on the computed
        // point.
        if (!ToPixel(x - def->Org.x, ix) || !ToPixel(y - def->Org.y, iy))
            continue;

        Kit::Image* atlas = def->Image.get();
        // Opaque white needs no tinting, so the image is drawn plainly.
        if (s.Color == 0xFFFFFFFFu) {
            g.mColorizeImages = false;
            DrawImagePart(g, atlas, ix, iy, frame);
        } else {
            g.mDrawMode = Kit::DRAWMODE_NORMAL;
            g.mColorizeImages = true;
            // Unpacks ARGB: 0x80FF0000 becomes red 255, green 0, blue 0, alpha 128.
            g.mColor = Kit::Color(static_cast<int>((s.Color >> 16) & 0xFF), static_cast<int>((s.Color >> 8) & 0xFF),
                                  static_cast<int>(s.Color & 0xFF), static_cast<int>(s.Color >> 24));
            DrawImagePart(g, atlas, ix, iy, frame);
            g.mColorizeImages = false;
        }
        // Glow is a second additive pass in white with Glow as alpha; the modes are set back
        // afterwards so the next instance starts from normal, uncolorized drawing.
        if (s.Glow != 0) {
            g.mColorizeImages = true;
            g.mDrawMode = Kit::DRAWMODE_ADDITIVE;
            g.mColor = Kit::Color(255, 255, 255, s.Glow);
            DrawImagePart(g, atlas, ix, iy, frame);
            g.mDrawMode = Kit::DRAWMODE_NORMAL;
            g.mColorizeImages = false;
        }
    }
}

} // namespace Animation
