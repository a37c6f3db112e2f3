// The game's push button: three state images stretched over the whole button, the header font, a white
// label, a fading hover and press look, click sounds, and the end-modal flag of layout dialogs.
#pragma once

#include "framework/widgets/button_widget.h"

class CButton : public Kit::ButtonWidget {
public:
    using Kit::ButtonWidget::MouseDown;
    using Kit::ButtonWidget::MouseUp;

    CButton(int id, Kit::ButtonListener* listener);
    ~CButton() override;

    void Update() override;
    void MouseEnter() override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    // The whole image stretched over the button: the source rectangle is not used.
    void DrawButtonImage(Kit::Graphics* g, Kit::Image* image, const Kit::Rect& rect, int x, int y) override;

    bool mFresh = true;       // no update has run yet
    bool mEndModal = false;   // a release ends the layout dialog that holds the button
};
