// The base of every user-interface element and of the widget tree's root: a rectangle, children kept
// in z-order, dirty marking, the update and draw passes and the hit test.
#pragma once

#include "framework/graphics/image.h"
#include "framework/graphics/value_types.h"

#include <list>

namespace Kit {

class Graphics;
class Widget;
class WidgetManager;

// Bits of the flags word that the update and draw passes hand down the tree.
enum WidgetFlags : int {
    WF_Update = 1,        // Update / UpdateF run
    WF_MarkDirty = 2,     // every container of the pass is marked dirty
    WF_Draw = 4,          // Draw runs
    WF_Clip = 8,          // the draw pass clips to the container's rectangle
    WF_AllowMouse = 16,   // the hit test may return the container's subtree
    WF_AllowFocus = 32,   // the subtree keeps the keyboard focus under a modal widget
};

// Every bit but WF_MarkDirty.
constexpr int kDefaultWidgetFlags = 61;

// A change of a flags word: bits added, then bits removed.
class FlagsMod {
public:
    int mAddFlags = 0;
    int mRemoveFlags = 0;

    constexpr FlagsMod() = default;
    constexpr FlagsMod(int addFlags, int removeFlags) : mAddFlags(addFlags), mRemoveFlags(removeFlags) {}

    constexpr int Apply(int flags) const { return (flags | mAddFlags) & ~mRemoveFlags; }
};

// The flags of one pass: the widgets from the base-modal widget on use the over flags, the ones
// visited before it the under flags.
class ModalFlags {
public:
    int mOverFlags = kDefaultWidgetFlags;
    int mUnderFlags = kDefaultWidgetFlags;
    bool mIsOver = false;

    int GetFlags() const { return mIsOver ? mOverFlags : mUnderFlags; }
    void ApplyMod(const FlagsMod& mod)
    {
        mOverFlags = mod.Apply(mOverFlags);
        mUnderFlags = mod.Apply(mUnderFlags);
    }
};

class WidgetContainer {
public:
    using WidgetList = std::list<Widget*>;

    // Children sorted by ascending z-order: the first is drawn first, the last is hit-tested first.
    // Not owned.
    WidgetList mWidgets;
    WidgetManager* mWidgetManager = nullptr;  // null outside a managed tree; the manager's own is itself
    WidgetContainer* mParent = nullptr;       // null for the root and for a detached widget
    // Keep UpdateAll / UpdateAllF walking correctly when children go or move during the walk.
    bool mUpdateIteratorModified = false;
    WidgetList::iterator mUpdateIterator;
    int mLastWMUpdateCount = 0;  // the manager's update count at this container's last Update
    int mUpdateCnt = 0;
    bool mDirty = false;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mHasAlpha = false;  // drawn with partial transparency
    bool mClip = true;       // the draw pass clips to (0, 0, width, height)
    FlagsMod mWidgetFlagsMod;
    int mPriority = 0;  // queued overlays up to this priority are drawn before the container
    int mZOrder = 0;    // sort key among the parent's children

    WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    // Frees the child list only: children are neither removed nor deleted, the manager is not told.
    virtual ~WidgetContainer();

    virtual Rect GetRect();
    virtual bool Intersects(WidgetContainer* other);
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(Widget* widget);
    virtual void DisableWidget(Widget* widget);
    // Removes every child; recursive empties the children too, deleteWidgets destroys them.
    virtual void RemoveAllWidgets(bool deleteWidgets = false, bool recursive = false);
    virtual void SetFocus(Widget* widget);
    // True when a depth-first walk of this subtree meets a before b.
    virtual bool IsBelow(Widget* a, Widget* b);
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* widget);
    virtual void BringToBack(Widget* widget);
    virtual void PutBehind(Widget* widget, Widget* reference);
    virtual void PutInFront(Widget* widget, Widget* reference);
    // Position in root coordinates.
    virtual Point GetAbsPos();
    virtual void MarkDirty(WidgetContainer* child);
    virtual void MarkDirty();
    // Marks the child and what it covers, so that its whole area is drawn again.
    virtual void MarkDirtyFull(WidgetContainer* child);
    virtual void MarkDirtyFull();
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateAll(ModalFlags& flags);
    virtual void UpdateF(float fraction);
    virtual void UpdateAllF(ModalFlags& flags, float fraction);
    virtual void Draw(Graphics* g);
    virtual void DrawAfterChildren(Graphics* g);
    virtual void DrawAll(ModalFlags& flags, Graphics* g);
    virtual void SysColorChangedAll();
    virtual void SysColorChanged();

    // The hit test in this container's coordinates: the topmost widget that takes the pointer at
    // (x, y) under the flags, with the point in that widget's coordinates; null when none.
    Widget* GetWidgetAtHelper(int x, int y, int flags, int* widgetX, int* widgetY);

protected:
    // Unlinks the widget's node; a walk of UpdateAll moves on to the next node.
    void UnlinkWidget(WidgetList::iterator node);
    // Links the widget in z-order, searching from start.
    void InsertWidgetHelper(WidgetList::iterator start, Widget* widget);
    // Unlinks, reinserts from the position that place gives, tells the widget it moved.
    template <typename Place> void Reorder(Widget* widget, Place place);
    WidgetList::iterator FindNode(WidgetContainer* widget);
    // Walks the children for an update pass with the update iterator, calling visit on each.
    template <typename Visit> void UpdateChildren(ModalFlags& flags, Visit visit);
};

}  // namespace Kit
