// The application's open dialogs (at most one per id, in id order and in order of addition), its string
// table, and the bookkeeping around system message boxes: whether one is up over the full screen, and the
// file screensaver mode writes their texts to instead.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

namespace Kit {

class Dialog;

class DialogRegistry {
public:
    // Enters the dialog under the id; the id must be free (the application takes the old one off first).
    void Add(int id, Dialog* dialog);
    // The open dialog of the id, or null.
    Dialog* Find(int id) const;
    // Takes the dialog of the id off the registry and returns it (null when none is open); a dialog still
    // without a result (-1) is given 0.
    Dialog* Remove(int id);
    int Count() const { return static_cast<int>(mDialogMap.size()); }
    // Takes every dialog off, in id order, for the owner to delete.
    std::vector<Dialog*> TakeAll();
    // The place of a dialog without a size on a screen of the size (pixels): half the screen wide, centred,
    // a fifth of the screen down, as tall as its content needs at that width.
    static void PlaceUnsized(Dialog& dialog, int screenWidth, int screenHeight);

    // The string table: identifier -> text. A missing identifier gives the default.
    void SetString(const std::string& id, const std::wstring& text);
    std::string GetString(const std::string& id, const std::string& defaultText) const;

    // A system message box is up over the full screen: input is not queued and the display presents by
    // blitting. In a window nothing is marked.
    void BeginMessageBox(bool windowed);
    void EndMessageBox(bool windowed);
    bool IsPopupShown() const { return mPopupShown; }

    // Screensaver mode shows no boxes: the text goes to "ScrError.txt" (working folder) with the time of
    // day and the tick count. The first text of the run starts the file afresh.
    static void LogScreenSaverError(const std::string& text);
    // The next text starts the file afresh again (for tests).
    static void RestartScreenSaverErrorLog();

private:
    std::map<int, Dialog*> mDialogMap;
    std::list<Dialog*> mDialogList;
    std::map<std::string, std::wstring> mStringProperties;
    bool mPopupShown = false;
};

}  // namespace Kit
