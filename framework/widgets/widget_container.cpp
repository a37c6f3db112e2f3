// The widget tree's structure (z-ordered children, reordering), dirty marking, the update and draw
// passes and the hit test.
#include "framework/widgets/widget_container.h"

#include "framework/graphics/stereo_output.h"
#include "framework/graphics/graphics.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"

#include <vector>

namespace Kit {

WidgetContainer::WidgetContainer() : mUpdateIterator(mWidgets.end()) {}

WidgetContainer::~WidgetContainer() = default;

Rect WidgetContainer::GetRect()
{
    return Rect(mX, mY, mWidth, mHeight);
}

// Strict comparisons in shared parent coordinates. For example, x 0 width 10 against x 10 width 10
// fails 10 < 10, so rectangles that only touch edges do not intersect.
bool WidgetContainer::Intersects(WidgetContainer* other)
{
    return mX < other->mX + other->mWidth && other->mX < mX + mWidth && mY < other->mY + other->mHeight &&
           other->mY < mY + mHeight;
}

WidgetContainer::WidgetList::iterator WidgetContainer::FindNode(WidgetContainer* widget)
{
    for (auto it = mWidgets.begin(); it != mWidgets.end(); ++it)
        if (*it == widget)
            return it;
    return mWidgets.end();
}

// Keeps the list sorted by z-order. From end(), the widget lands on top of its z-order band: z 0
// into [0, 0, 1] gives [0, 0, new, 1]. From another start, it moves forward past lower z-orders
// and goes right before an equal one or the head, which is the bottom of its band.
void WidgetContainer::InsertWidgetHelper(WidgetList::iterator start, Widget* widget)
{
    const int z = widget->mZOrder;
    // Inserts just after the nearest child before `from` whose z-order is at most the widget's.
    auto insertWalkingBack = [&](WidgetList::iterator from) {
        auto it = from;
        while (it != mWidgets.begin()) {
            --it;
            if ((*it)->mZOrder <= z) {
                mWidgets.insert(std::next(it), widget);
                return;
            }
        }
        mWidgets.push_front(widget);
    };

    if (start == mWidgets.end()) {
        insertWalkingBack(mWidgets.end());
        return;
    }
    auto it = start;
    while (it != mWidgets.end() && (*it)->mZOrder < z)
        ++it;
    if (it == mWidgets.end())
        insertWalkingBack(mWidgets.end());
    else if (it == mWidgets.begin() || (*it)->mZOrder == z)
        mWidgets.insert(it, widget);
    else
        insertWalkingBack(it);
}

// If the update walk stands on this node, erase returns the next one and the flag keeps the walk
// from stepping again. For example, in [A, B, C], B removing itself leaves the walk on C, which is
// still visited.
void WidgetContainer::UnlinkWidget(WidgetList::iterator node)
{
    if (node == mUpdateIterator) {
        mUpdateIterator = mWidgets.erase(node);
        mUpdateIteratorModified = true;
    } else {
        mWidgets.erase(node);
    }
}

// Null or duplicate widgets are ignored. In a managed tree the hover is re-evaluated, as the new
// widget may now lie under the pointer.
void WidgetContainer::AddWidget(Widget* widget)
{
    if (!widget || FindNode(widget) != mWidgets.end())
        return;
    InsertWidgetHelper(mWidgets.end(), widget);
    widget->mWidgetManager = mWidgetManager;
    widget->mParent = this;
    if (mWidgetManager) {
        widget->AddedToManager(mWidgetManager);
        widget->MarkDirtyFull();
        mWidgetManager->RehupMouse();
    }
    MarkDirty();
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    auto node = FindNode(widget);
    if (node == mWidgets.end())
        return;
    // Forgetting runs while mParent is still set, so the widget's full-redraw marking reaches this
    // container before the link is cut.
    if (widget->mWidgetManager)
        widget->mWidgetManager->ForgetWidget(widget);
    widget->mParent = nullptr;
    // Forgetting ran the widget's hooks, which may have changed the list: look the node up again.
    node = FindNode(widget);
    if (node != mWidgets.end())
        UnlinkWidget(node);
}

bool WidgetContainer::HasWidget(Widget* widget)
{
    return FindNode(widget) != mWidgets.end();
}

void WidgetContainer::DisableWidget(Widget* /*widget*/) {}

// Always takes the current front child. A child is detached before its own children are emptied,
// and it is deleted last.
void WidgetContainer::RemoveAllWidgets(bool deleteWidgets, bool recursive)
{
    while (!mWidgets.empty()) {
        Widget* widget = mWidgets.front();
        RemoveWidget(widget);
        if (recursive)
            widget->RemoveAllWidgets(deleteWidgets, recursive);
        if (deleteWidgets)
            delete widget;
    }
}

void WidgetContainer::SetFocus(Widget* /*widget*/) {}

namespace {

// Depth-first pre-order search for a or b below container: 1 a first, -1 b first, 0 neither.
int FindFirstOf(WidgetContainer* container, Widget* a, Widget* b)
{
    for (Widget* child : container->mWidgets) {
        if (child == a)
            return 1;
        if (child == b)
            return -1;
        if (int found = FindFirstOf(child, a, b))
            return found;
    }
    return 0;
}

// A copy of the children, for walks whose callees may change the list.
std::vector<Widget*> Snapshot(const WidgetContainer::WidgetList& list)
{
    return std::vector<Widget*>(list.begin(), list.end());
}

}  // namespace

// The pre-order walk meets a parent before its children and earlier siblings before later ones, so
// an ancestor of b counts as below b. a == b gives true, and an absent a gives false.
bool WidgetContainer::IsBelow(Widget* a, Widget* b)
{
    return FindFirstOf(this, a, b) > 0;
}

void WidgetContainer::MarkAllDirty()
{
    MarkDirty();
    for (Widget* child : mWidgets) {
        child->mDirty = true;
        child->MarkAllDirty();
    }
}

// place() runs after the unlink, so a reference is looked up without the widget. A reference that
// is the widget itself, or is not a child, yields end(), which is the top of the widget's band.
template <typename Place> void WidgetContainer::Reorder(Widget* widget, Place place)
{
    auto node = FindNode(widget);
    if (node == mWidgets.end())
        return;
    UnlinkWidget(node);
    InsertWidgetHelper(place(), widget);
    widget->OrderInManagerChanged();
}

void WidgetContainer::BringToFront(Widget* widget)
{
    Reorder(widget, [this] { return mWidgets.end(); });
}

void WidgetContainer::BringToBack(Widget* widget)
{
    Reorder(widget, [this] { return mWidgets.begin(); });
}

void WidgetContainer::PutBehind(Widget* widget, Widget* reference)
{
    Reorder(widget, [this, reference] { return FindNode(reference); });
}

void WidgetContainer::PutInFront(Widget* widget, Widget* reference)
{
    // Starting just past the reference puts the widget directly above a reference of the same
    // z-order, whether the next node is higher, equal or end().
    Reorder(widget, [this, reference] {
        auto node = FindNode(reference);
        return node == mWidgets.end() ? node : std::next(node);
    });
}

// The root's own offset is included. A button at (5, 5) in a panel at (10, 20) under a root at (0,
// 0) is at (15, 25).
Point WidgetContainer::GetAbsPos()
{
    if (!mParent)
        return Point{mX, mY};
    Point parent = mParent->GetAbsPos();
    return Point{mX + parent.mX, mY + parent.mY};
}

// The early return on an already dirty child ends mutual marking between overlapping siblings.
// Only the root spreads the marking sideways: a nested DrawAll redraws every child, but the
// manager draws only dirty top-level widgets. So visible widgets later in the list that overlap
// the child, and are drawn over it, must be marked too. A child with alpha also needs what lies
// beneath it, hence the full path.
void WidgetContainer::MarkDirty(WidgetContainer* child)
{
    if (child->mDirty)
        return;
    MarkDirty();
    child->mDirty = true;
    if (mParent)
        return;
    if (child->mHasAlpha) {
        MarkDirtyFull(child);
        return;
    }
    auto node = FindNode(child);
    if (node == mWidgets.end())
        return;
    for (auto it = std::next(node); it != mWidgets.end(); ++it)
        if ((*it)->mVisible && (*it)->Intersects(child))
            MarkDirty(*it);
}

void WidgetContainer::MarkDirty()
{
    if (mParent)
        mParent->MarkDirty(this);
    else
        mDirty = true;
}

// Runs even for a child already dirty. Below the root it only flags the chain up to the root.
void WidgetContainer::MarkDirtyFull(WidgetContainer* child)
{
    MarkDirtyFull();
    child->mDirty = true;
    if (mParent)
        return;
    auto node = FindNode(child);
    if (node == mWidgets.end())
        return;
    // Below the child: redraw what shows through its area, down to the first opaque widget that
    // covers the whole visible part of it.
    const Rect area = Rect(0, 0, mWidth, mHeight).Intersection(child->GetRect());
    // area is in root coordinates, as Contains expects. A child at (-10, 50) sized 100 by 100 in
    // an 800 by 600 root gives corners (0, 50) and (89, 149).
    for (auto it = node; it != mWidgets.begin();) {
        --it;
        Widget* below = *it;
        if (!below->mVisible)
            continue;
        if (!below->mHasTransparencies && !below->mHasAlpha && below->Contains(area.mX, area.mY) &&
            below->Contains(area.mX + area.mWidth - 1, area.mY + area.mHeight - 1)) {
            below->MarkDirty();
            break;
        }
        if (below->Intersects(child))
            MarkDirty(below);
    }
    for (auto it = node; it != mWidgets.end(); ++it)
        if ((*it)->mVisible && (*it)->Intersects(child))
            MarkDirty(*it);
}

void WidgetContainer::MarkDirtyFull()
{
    if (mParent)
        mParent->MarkDirtyFull(this);
    else
        mDirty = true;
}

// Iterates over a copy, as hooks may change the list. Each child gets the manager before its hook
// runs, and the hook hands it on to the child's own children.
void WidgetContainer::AddedToManager(WidgetManager* manager)
{
    for (Widget* child : Snapshot(mWidgets)) {
        child->mWidgetManager = manager;
        child->AddedToManager(manager);
        MarkDirty();
    }
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager)
{
    for (Widget* child : Snapshot(mWidgets)) {
        // A child that was already forgotten (its manager cleared) has had its notice.
        if (child->mWidgetManager != manager || child->mParent != this)
            continue;
        manager->DisableWidget(child);
        child->RemovedFromManager(manager);
        child->mWidgetManager = nullptr;
    }
    if (manager->mPopupCommandWidget == this)
        manager->mPopupCommandWidget = nullptr;
}

void WidgetContainer::Update()
{
    ++mUpdateCnt;
}

namespace {

// Applies a container's flags mod to a pass's over and under flags for a scope. The is-over state
// is not restored: once a pass has reached the base-modal widget, everything after it is "over".
class ScopedFlagsMod {
public:
    ScopedFlagsMod(ModalFlags& flags, const FlagsMod& mod)
        : mFlags(flags), mOverFlags(flags.mOverFlags), mUnderFlags(flags.mUnderFlags)
    {
        flags.ApplyMod(mod);
    }
    ~ScopedFlagsMod()
    {
        mFlags.mOverFlags = mOverFlags;
        mFlags.mUnderFlags = mUnderFlags;
    }
    ScopedFlagsMod(const ScopedFlagsMod&) = delete;
    ScopedFlagsMod& operator=(const ScopedFlagsMod&) = delete;

private:
    ModalFlags& mFlags;
    int mOverFlags;
    int mUnderFlags;
};

}  // namespace

template <typename Visit> void WidgetContainer::UpdateChildren(ModalFlags& flags, Visit visit)
{
    // The update iterator survives removals and moves made by the visited children: a removal
    // steps it on and sets mUpdateIteratorModified, so it is not advanced a second time.
    mUpdateIterator = mWidgets.begin();
    while (mUpdateIterator != mWidgets.end()) {
        mUpdateIteratorModified = false;
        Widget* child = *mUpdateIterator;
        // A child may take this container out of the manager (a dialog closed by its button).
        if (mWidgetManager && child == mWidgetManager->mBaseModalWidget)
            flags.mIsOver = true;
        visit(child);
        if (!mUpdateIteratorModified)
            ++mUpdateIterator;
    }
    // If a visited child began another walk of this container, the outer loop finds end() with the
    // flag set and stops instead of stepping past it.
    mUpdateIteratorModified = true;
}

void WidgetContainer::UpdateAll(ModalFlags& flags)
{
    ScopedFlagsMod scope(flags, mWidgetFlagsMod);
    if (flags.GetFlags() & WF_MarkDirty)
        MarkDirty();
    if (!mWidgetManager)
        return;
    // Update runs at most once per pass of the manager.
    if ((flags.GetFlags() & WF_Update) && mLastWMUpdateCount != mWidgetManager->mUpdateCnt) {
        // Because of the guard, a child brought to the front mid-walk, and so visited again, still
        // runs Update only once.
        mLastWMUpdateCount = mWidgetManager->mUpdateCnt;
        Update();
    }
    UpdateChildren(flags, [&flags](Widget* child) { child->UpdateAll(flags); });
}

void WidgetContainer::UpdateF(float /*fraction*/) {}

void WidgetContainer::UpdateAllF(ModalFlags& flags, float fraction)
{
    ScopedFlagsMod scope(flags, mWidgetFlagsMod);
    if (!mWidgetManager)
        return;
    if (flags.GetFlags() & WF_Update)
        UpdateF(fraction);
    UpdateChildren(flags, [&flags, fraction](Widget* child) { child->UpdateAllF(flags, fraction); });
}

void WidgetContainer::Draw(Graphics* /*g*/) {}

void WidgetContainer::DrawAfterChildren(Graphics* /*g*/) {}

void WidgetContainer::DrawAll(ModalFlags& flags, Graphics* g)
{
    // Stereo: this container's own drawing is shifted by the eye offset, in pixels.
    float eyeOffset = 0.0f;
    if (gStereoActive) {
        eyeOffset = gEyeSeparation * -200.0f;
        if (gStereoEye == 0)
            eyeOffset = -eyeOffset;
    }
    g->mTransX += eyeOffset;

    // Overlays queued below this container's priority are drawn first, so the container covers
    // them.
    if (mWidgetManager && mWidgetManager->mMinDeferredOverlayPriority < mPriority)
        mWidgetManager->DrawOverlaysByPriority(mPriority);

    ScopedFlagsMod scope(flags, mWidgetFlagsMod);
    // The clip is set on g itself, so every child's copy of g inherits it.
    if (mClip && (flags.GetFlags() & WF_Clip))
        g->ClipRect(0, 0, mWidth, mHeight);

    // A leaf skips PushState / PopState and never reaches DrawAfterChildren.
    if (mWidgets.empty()) {
        if (flags.GetFlags() & WF_Draw)
            Draw(g);
        g->mTransX -= eyeOffset;
        return;
    }

    if (flags.GetFlags() & WF_Draw) {
        g->PushState();
        Draw(g);
        g->PopState();
    }
    g->mTransX -= eyeOffset;

    // Each visible child draws through its own copy of g, shifted by its position, so its Graphics
    // changes stay out of its siblings' drawing. Each drawn child is then marked clean.
    for (Widget* child : mWidgets) {
        if (!child->mVisible)
            continue;
        if (mWidgetManager && child == mWidgetManager->mBaseModalWidget)
            flags.mIsOver = true;
        Graphics copy(*g);
        copy.mTransX += static_cast<float>(child->mX);
        copy.mTransY += static_cast<float>(child->mY);
        child->DrawAll(flags, &copy);
        child->mDirty = false;
    }

    g->PushState();
    DrawAfterChildren(g);
    g->PopState();
}

void WidgetContainer::SysColorChangedAll()
{
    SysColorChanged();
    for (Widget* child : mWidgets)
        child->SysColorChangedAll();
}

void WidgetContainer::SysColorChanged() {}

Widget* WidgetContainer::GetWidgetAtHelper(int x, int y, int flags, int* widgetX, int* widgetY)
{
    flags = mWidgetFlagsMod.Apply(flags);
    bool belowModal = false;
    // Walks from the top of the z-order down. Once the base-modal widget has been passed, the
    // children below it also get the manager's below-modal mod.
    for (auto it = mWidgets.rbegin(); it != mWidgets.rend(); ++it) {
        Widget* child = *it;
        int childFlags = child->mWidgetFlagsMod.Apply(flags);
        if (belowModal && mWidgetManager)
            childFlags = mWidgetManager->mBelowModalFlagsMod.Apply(childFlags);
        if ((childFlags & WF_AllowMouse) && child->mVisible) {
            const int childX = x - child->mX;
            const int childY = y - child->mY;
            // A child's subtree is searched before the child itself, so a grandchild wins over its
            // parent. A child whose mMouseVisible is false still lets its children be hit.
            if (Widget* found = child->GetWidgetAtHelper(childX, childY, childFlags, widgetX, widgetY))
                return found;
            if (child->mMouseVisible && child->GetInsetRect().Contains(x, y) &&
                child->IsPointVisible(childX, childY)) {
                if (widgetX)
                    *widgetX = childX;
                if (widgetY)
                    *widgetY = childY;
                return child;
            }
        }
        if (mWidgetManager && child == mWidgetManager->mBaseModalWidget)
            belowModal = true;
    }
    return nullptr;
}

}  // namespace Kit
