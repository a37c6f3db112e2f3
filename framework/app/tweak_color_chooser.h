// The tweak window's colour chooser: a small modal panel of the framework's widgets with a red, green and
// blue slider, a preview, sixteen custom colours kept for the whole run, and OK and Cancel.
#pragma once

#include "framework/widgets/listeners.h"
#include "framework/widgets/widget.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace Kit {

// Points of the tweak window's text and of its colour chooser's; the window's rows are 16 pixels apart.
inline constexpr int kTweakFontSize = 9;

class ButtonWidget;
class Font;
class Image;
class Slider;

class TweakColorChooser : public Widget, public SliderListener, public ButtonListener {
public:
    using Widget::MouseDown;
    static constexpr int kWidth = 184;
    static constexpr int kHeight = 204;
    static constexpr int kCustomCount = 16;
    // Where the custom colours sit (panel coordinates): two rows of eight cells.
    static constexpr int kCellsX = 8;
    static constexpr int kCellsY = 146;
    static constexpr int kCellW = 20;
    static constexpr int kCellH = 12;
    static constexpr int kCellStepX = 21;
    static constexpr int kCellStepY = 14;
    enum { ID_Red = 1, ID_Green, ID_Blue, ID_Add, ID_Ok, ID_Cancel };

    // `done` hears (true, 0x00RRGGBB) on OK and (false, 0) on Cancel or Esc. The track and thumb images
    // of the sliders are not owned.
    TweakColorChooser(Image* track, Image* thumb, std::function<void(bool, uint32_t)> done);
    ~TweakColorChooser() override;

    // Shows `rgb` (0x00RRGGBB) in the sliders and the preview.
    void SetRgb(uint32_t rgb);
    uint32_t GetRgb() const { return mRgb; }
    Slider* GetSlider(int index) const { return mSliders[static_cast<size_t>(index)].get(); }
    ButtonWidget* GetButton(int id) const;
    // The custom colours, shared by every chooser of the run.
    static std::array<uint32_t, kCustomCount>& CustomColors();

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void KeyDown(int keyCode) override;
    void SliderVal(int id, double value) override;
    void ButtonDepress(int id) override;

private:
    uint32_t mRgb = 0;
    std::array<std::unique_ptr<Slider>, 3> mSliders;
    std::unique_ptr<ButtonWidget> mAdd;
    std::unique_ptr<ButtonWidget> mOk;
    std::unique_ptr<ButtonWidget> mCancel;
    std::unique_ptr<Font> mFont;
    std::function<void(bool, uint32_t)> mDone;
};

}  // namespace Kit
