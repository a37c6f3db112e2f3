// Fuzz target: arbitrary streams of input events, as a corrupt demo file would replay them, mixed
// with tree changes (show, hide, disable, remove, reorder, modal open and close) on a small tree.
#include "framework/graphics/image.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Reader hands out the fuzz bytes front to back and never reads past the end: once the bytes run
// out, Byte gives 0 and Int gives 0, so a short input just ends the run.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool Empty() const { return mSize == 0; }
    uint8_t Byte()
    {
        if (mSize == 0)
            return 0;
        --mSize;
        return *mData++;
    }
    int32_t Int()
    {
        int32_t v = 0;
        // Int takes at most four bytes, and with fewer left it copies only those; the bytes it
        // does not copy stay zero, because v starts at 0.
        const size_t n = mSize < 4 ? mSize : 4;
        std::memcpy(&v, mData, n);
        mData += n;
        mSize -= n;
        return v;
    }
    // A coordinate mostly on the screen, sometimes anything.
    int Coord() { return (Byte() & 0x80) ? Int() : Byte() * 4; }

private:
    const uint8_t* mData;
    size_t mSize;
};

// Touches its own fields in every handler, so that a handler called on a stale widget shows up.
class FuzzWidget : public Kit::Widget {
public:
    using Kit::Widget::MouseDown;
    using Kit::Widget::MouseUp;
    int mEvents = 0;
    void MouseEnter() override { ++mEvents; }
    void MouseLeave() override { ++mEvents; }
    void MouseMove(int, int) override { ++mEvents; }
    void MouseDrag(int, int) override { ++mEvents; }
    void MouseDown(int, int, int, int) override { ++mEvents; }
    void MouseUp(int, int, int, int) override { ++mEvents; }
    void KeyUp(int) override { ++mEvents; }
    // The base Update runs first, so the widget's own per-frame work still happens in every fuzzed
    // UpdateFrame.
    void Update() override
    {
        Kit::Widget::Update();
        ++mEvents;
    }
};

}  // namespace

// Each input builds a fresh manager and widget tree on the stack, so no state carries from one run
// to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    Kit::WidgetManager mgr(nullptr);
    // Mapping the 800x600 rect onto itself passes fuzzed coordinates to the widgets unchanged.
    mgr.SetMouseMapping(Kit::Rect(0, 0, 800, 600), Kit::Rect(0, 0, 800, 600));
    Kit::Image screen;
    screen.mWidth = 800;
    screen.mHeight = 600;
    mgr.mImage = &screen;

    // Widgets 0 to 3 are top-level, 4 and 5 children of 1, 6 a child of 4.
    std::array<FuzzWidget, 7> widgets;
    // Widget i sits at (i*90, i*60) and is 300x200, so neighbours overlap. For example, widget 1
    // spans x 90 to 389 and widget 2 starts at x 180. Even indices want focus, and z-orders run
    // 0,1,2,0,1,2,0 so that ties occur.
    for (size_t i = 0; i < widgets.size(); ++i) {
        widgets[i].Resize(static_cast<int>(i) * 90, static_cast<int>(i) * 60, 300, 200);
        widgets[i].mWantsFocus = (i % 2) == 0;
        widgets[i].mZOrder = static_cast<int>(i % 3);
    }
    // Gives each widget a fixed home. The same parent is used to build the tree, to toggle
    // membership in case 16 and to tear down, so a widget only ever returns to where it started.
    auto parentOf = [&](size_t i) -> Kit::WidgetContainer* {
        if (i == 4 || i == 5)
            return &widgets[1];
        if (i == 6)
            return &widgets[4];
        return &mgr;
    };
    for (size_t i = 0; i < widgets.size(); ++i)
        parentOf(i)->AddWidget(&widgets[i]);
    // Only widgets 0 and 2 are tab-linked, so tab handling meets both a linked widget and an
    // unlinked one.
    widgets[0].mTabNext = &widgets[2];
    widgets[2].mTabPrev = &widgets[0];

    // Each step uses an op byte and a target byte even when the op ignores the target. The run
    // stops after 4096 steps or when the bytes run out.
    for (int steps = 0; steps < 4096 && !in.Empty(); ++steps) {
        const uint8_t op = in.Byte();
        // The target is the byte modulo 7; for example, a byte of 10 picks widget 3.
        FuzzWidget& w = widgets[in.Byte() % widgets.size()];
        // Values 0 to 18 pick the listed cases and 19 falls to SetFocus; op bytes of 20 and above
        // wrap, so 39 also gives SetFocus.
        switch (op % 20) {
        case 0: mgr.MouseMove(in.Coord(), in.Coord()); break;
        case 1: mgr.MouseDown(in.Coord(), in.Coord(), in.Int()); break;
        case 2: mgr.MouseUp(in.Coord(), in.Coord(), in.Int()); break;
        // Unlike cases 1 and 2, which pass any int as the click count, the signed byte modulo 4
        // keeps the count in -3 to 3. For example, byte 0xFE is -2 and gives a count of -2.
        case 3: mgr.MouseDown(in.Coord(), in.Coord(), static_cast<int8_t>(in.Byte()) % 4); break;
        case 4: mgr.MouseUp(in.Coord(), in.Coord(), static_cast<int8_t>(in.Byte()) % 4); break;
        case 5: mgr.KeyDown(in.Int()); break;
        case 6: mgr.KeyUp(in.Int()); break;
        case 7: mgr.KeyChar(static_cast<char>(in.Byte())); break;
        case 8: mgr.MouseWheel(in.Int()); break;
        case 9: mgr.MouseExit(); break;
        case 10: (in.Byte() & 1) ? mgr.ReleaseAllKeys() : mgr.GotFocus(); break;
        case 11: mgr.ReleaseAllButtons(); break;
        case 12: mgr.UpdateFrame(); break;
        case 13: mgr.DrawScreen(); break;
        case 14: w.SetVisible(!w.mVisible); break;
        case 15: w.SetDisabled(!w.mDisabled); break;
        case 16: {
            // The index comes from the pointer difference into the array. Toggling against the
            // fixed parent lets a child be removed while its parent stays, or a parent be removed
            // with its children still attached.
            const size_t i = static_cast<size_t>(&w - widgets.data());
            Kit::WidgetContainer* parent = parentOf(i);
            if (parent->HasWidget(&w))
                parent->RemoveWidget(&w);
            else
                parent->AddWidget(&w);
            break;
        }
        case 17: {
            // ref may be the same widget as w, so reordering a widget relative to itself is also
            // exercised.
            FuzzWidget& ref = widgets[in.Byte() % widgets.size()];
            switch (in.Byte() % 4) {
            case 0: mgr.BringToFront(&w); break;
            case 1: mgr.BringToBack(&w); break;
            case 2: mgr.PutBehind(&w, &ref); break;
            default: mgr.PutInFront(&w, &ref); break;
            }
            break;
        }
        case 18:
            if (in.Byte() & 1)
                mgr.AddBaseModal(&w, mgr.mDefaultBelowModalFlagsMod);
            else
                mgr.RemoveBaseModal(&w);
            break;
        default: mgr.SetFocus(&w); break;
        }
    }
    // Take everything out so that no manager state outlives the widgets.
    for (size_t i = widgets.size(); i-- > 0;)
        parentOf(i)->RemoveWidget(&widgets[i]);
    return 0;
}
