// The application's open dialogs by id, its string table and the message boxes' bookkeeping.
#include "framework/app/dialog_registry.h"

#include "framework/widgets/dialog.h"
#include "platform/clock.h"
#include "platform/file_search.h"
#include "space/foundation/base/kit_utils.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

namespace Kit {

namespace {

// The first screensaver message of the run starts the file afresh.
std::atomic<bool> gFirstScreenSaverError{true};

}  // namespace

// The map gives lookup and the id order that TakeAll uses; the list keeps the dialogs in the order
// they were added.
void DialogRegistry::Add(int id, Dialog* dialog)
{
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
}

Dialog* DialogRegistry::Find(int id) const
{
    auto it = mDialogMap.find(id);
    return it == mDialogMap.end() ? nullptr : it->second;
}

Dialog* DialogRegistry::Remove(int id)
{
    auto it = mDialogMap.find(id);
    if (it == mDialogMap.end())
        return nullptr;
    Dialog* dialog = it->second;
    // A dialog taken off while still without a result (-1) counts as result 0.
    if (dialog->mResult == -1)
        dialog->mResult = 0;
    auto listed = std::find(mDialogList.begin(), mDialogList.end(), dialog);
    if (listed != mDialogList.end())
        mDialogList.erase(listed);
    mDialogMap.erase(it);
    return dialog;
}

// Both containers are emptied, so the registry keeps no pointer to a dialog the owner then
// deletes.
std::vector<Dialog*> DialogRegistry::TakeAll()
{
    std::vector<Dialog*> dialogs;
    dialogs.reserve(mDialogMap.size());
    for (const auto& [id, dialog] : mDialogMap)
        dialogs.push_back(dialog);
    mDialogMap.clear();
    mDialogList.clear();
    return dialogs;
}

void DialogRegistry::PlaceUnsized(Dialog& dialog, int screenWidth, int screenHeight)
{
    // For example, an 800 by 600 screen gives a width of 400 at x = 200 and y = 120, with the
    // height the dialog asks for at width 400.
    int width = screenWidth / 2;
    dialog.Resize((screenWidth - width) / 2, screenHeight / 5, width, dialog.GetPreferredHeight(width));
}

void DialogRegistry::SetString(const std::string& id, const std::wstring& text)
{
    mStringProperties[id] = text;
}

std::string DialogRegistry::GetString(const std::string& id, const std::string& defaultText) const
{
    auto it = mStringProperties.find(id);
    // The stored wide text is narrowed on the way out; the default is returned as it is given.
    return it == mStringProperties.end() ? defaultText : WideToNarrow(it->second);
}

void DialogRegistry::BeginMessageBox(bool windowed)
{
    if (!windowed)
        mPopupShown = true;
}

void DialogRegistry::EndMessageBox(bool windowed)
{
    if (!windowed)
        mPopupShown = false;
}

void DialogRegistry::LogScreenSaverError(const std::string& text)
{
    // The exchange hands true to only one caller per run, even across threads; that caller opens
    // with "w", which empties the file, and every later call appends.
    bool first = gFirstScreenSaverError.exchange(false);
    Platform::FilePtr file(std::fopen("ScrError.txt", first ? "w" : "a+"));
    if (!file)
        return;
    // The text stays "00:00:00" if the local time cannot be had; 16 bytes holds "HH:MM:SS" and its
    // terminator.
    char timeText[16] = "00:00:00";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(timeText, sizeof(timeText), "%H:%M:%S", &local);
    std::fprintf(file.get(), "%s %s %u\n", text.c_str(), timeText, Platform::TickCount());
}

void DialogRegistry::RestartScreenSaverErrorLog()
{
    gFirstScreenSaverError = true;
}

}  // namespace Kit
