// The level script's message window: the framework dialog's box, header and text under a veil, with a row
// of game buttons along its bottom edge that report their index to the script.
#pragma once

#include "framework/widgets/dialog.h"

#include <memory>
#include <string>
#include <vector>

class CButton;
class CSimpleDialog;

// Told the index of the released button; the window stays until its owner removes it.
using SimpleDialogCallback = void (*)(void* userData, int buttonIndex, CSimpleDialog* dialog);

class CSimpleDialog : public Kit::Dialog {
public:
    // Where the level script opens the window, pixels of the 800x600 screen, and the frame picture it gets
    // (the buttons' row lies inside that frame, at y 440).
    static constexpr int kScriptX = 197, kScriptY = 140, kScriptWidth = 384, kScriptHeight = 360;
    static constexpr const char* kScriptFrameImage = "dialog.tga";

    // The script's message: its header and text.
    CSimpleDialog(const std::string& header, const std::string& text);
    ~CSimpleDialog() override;

    // A button with the label as given (not translated), reporting the index.
    void AddButton(const std::string& label, int buttonIndex);
    // The screen rectangle of each of `count` buttons `buttonHeight` pixels high, left to right, where this
    // window places them.
    std::vector<Kit::Rect> ButtonRects(int count, int buttonHeight) const;

    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Draw(Kit::Graphics* g) override;
    void ButtonDepress(int id) override;

    void* mUserData = nullptr;
    SimpleDialogCallback mResultCallback = nullptr;
    // Left to right; top-level widgets of the manager while the window is in it.
    std::vector<std::unique_ptr<CButton>> mButtons;
};
