// The tweak window's view: a second window beside the game's, built from the framework's widgets (group
// list, name labels, edit fields, check boxes, a popup slider, a Show/Hide button), fed by the main loop's
// messages and drawn on its own timer.
#pragma once

#include "framework/widgets/listeners.h"
#include "space/foundation/tweak_window_model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {
class Window;
}

namespace Kit {

class ButtonWidget;
class Checkbox;
class TweakColorChooser;
class EditWidget;
class ListWidget;
class MemoryImage;
class Slider;
class Widget;
class WidgetManager;

class CTweakWindow : public ButtonListener,
                     public CheckboxListener,
                     public EditListener,
                     public ListListener,
                     public SliderListener {
public:
    // Reads the layout from the user's settings and, when any value is registered, opens the window.
    explicit CTweakWindow(const TweakMap& registry);
    ~CTweakWindow() override;
    CTweakWindow(const CTweakWindow&) = delete;
    CTweakWindow& operator=(const CTweakWindow&) = delete;

    // Writes the layout to the user's settings while the window exists.
    void SaveLayout();
    bool IsOpen() const { return mWindow != nullptr; }
    Platform::Window* GetWindow() const { return mWindow; }
    CTweakWindowModel& Model() { return mModel; }
    // Editor of the current group's row (null when out of range or a check box).
    EditWidget* GetEditor(int row) const;
    // Shows the rows of another group.
    void SelectGroup(const std::string& group);
    // One update and, when anything changed, a draw shown in the window (run on the window's timer).
    void Tick();
    // The last drawn picture (0xAARRGGBB, client size).
    const MemoryImage* GetPicture() const { return mScreen.get(); }

    // Widget listeners.
    void ButtonDepress(int id) override;
    void CheckboxChecked(int id, bool checked) override;
    void EditWidgetText(int id, const std::string& text) override;
    void ListClicked(int id, int line, int clickCount) override;
    void SliderVal(int id, double value) override;

    // Called by the edit fields: focus entering opens the slider; leaving applies the text.
    void EditorFocus(int row, bool gained);
    // The colour chooser for a colour row (not for read-only values).
    void OpenColorChooser(int row);
    // A click on a colour row's swatch: the chooser opens once the click has been handled.
    void ColorSwatchClicked(int row) { mChooserWanted = row; }
    // The open colour chooser, or null.
    TweakColorChooser* GetColorChooser() const { return mChooser.get(); }

    // The vertical scroll bar: shown while the rows are taller than the window; positions 0 to 1000.
    static constexpr int kScrollBarWidth = 16;
    bool IsScrollBarShown() const;
    int GetScrollPos() const { return mScrollPos; }
    void ScrollTo(int position);
    void ScrollLines(int count);
    void ScrollPages(int count);
    // The scroll bar's parts, for tests: 0 the line-up arrow, 1 the track, 2 the line-down arrow.
    Widget* GetScrollPart(int part) const;

private:
    struct SRow;
    static intptr_t WindowProc(Platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void BuildRows();
    void DestroyRows();
    void DoLayout();
    void Refresh(int row);
    void Apply(int row);
    void OpenSlider(int row);
    void CloseSlider();
    void Resize(int width, int height);
    void ColorChosen(bool ok, uint32_t rgb);
    void CloseColorChooser();

    CTweakWindowModel mModel;
    Platform::Window* mWindow = nullptr;
    std::unique_ptr<WidgetManager> mWidgets;
    std::unique_ptr<MemoryImage> mScreen;
    std::vector<std::unique_ptr<SRow>> mRows;
    std::unique_ptr<ListWidget> mGroupList;
    std::unique_ptr<ButtonWidget> mShowHide;
    std::unique_ptr<Slider> mSlider;
    std::unique_ptr<Widget> mBackground;
    std::unique_ptr<MemoryImage> mBoxImages[2];
    std::unique_ptr<MemoryImage> mTrackImage;
    std::unique_ptr<MemoryImage> mThumbImage;
    std::unique_ptr<MemoryImage> mScrollTrackImage;
    std::unique_ptr<MemoryImage> mScrollThumbImage;
    std::unique_ptr<Slider> mScrollTrack;
    std::unique_ptr<ButtonWidget> mScrollUp;
    std::unique_ptr<ButtonWidget> mScrollDown;
    std::unique_ptr<TweakColorChooser> mChooser;
    int mChooserRow = -1;
    int mChooserWanted = -1;
    bool mChooserDone = false;  // closed from inside its own button: removed once the event is over
    std::vector<std::string> mGroupNames;
    int mSliderRow = -1;
    STweakSlider mSliderSetup;
    int mScrollPos = 0;  // 0 to 1000
    int mDragKind = 0;
    int mDragX = 0;
    int mClientWidth = 0;
    int mClientHeight = 0;
    bool mApplying = false;
};

}  // namespace Kit
