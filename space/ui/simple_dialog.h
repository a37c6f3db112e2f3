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
    static constexpr int kDialogId = 11;

    // The script's message: its header and text.
    CSimpleDialog(const std::string& header, const std::string& text);
    ~CSimpleDialog() override;

    // A button with the label as given (not translated), reporting the index.
    void AddButton(const std::string& label, int buttonIndex);

    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Draw(Kit::Graphics* g) override;
    void ButtonDepress(int id) override;

    void* mUserData = nullptr;
    SimpleDialogCallback mResultCallback = nullptr;
    // Left to right; top-level widgets of the manager while the window is in it.
    std::vector<std::unique_ptr<CButton>> mButtons;
};
