// The start-up logo list: loading from Lua, the fade clock and the alpha of the current logo.
#include "space/flow/logo_sequence.h"

#include <algorithm>
#include <deque>

#include "framework/graphics/image.h"
#include "space/flow/game_assets.h"
#include "space/foundation/base/log.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/lua_config.h"

namespace LogoSequence {

namespace {

struct SLogoEntry {
    std::string Src;
    std::unique_ptr<Kit::Image> Image;
    int Timing[3] = {};  // fade-in, hold, fade-out, in updates of 10 ms
    int Left[3] = {};
};

std::deque<SLogoEntry>& Entries()
{
    static std::deque<SLogoEntry> entries;
    return entries;
}

}  // namespace

void Load()
{
    Skip();
    size_t size = 0;
    TextBuffer text(IO::ReadWholeFile("logo_sequence.lua", &size));
    if (!text.Get())
        return;
    // A global of an earlier run must not stand in for a file that does not define it.
    if (!LuaConfig::Execute("LogoSequence=nil", "logo sequence") ||
        !LuaConfig::Execute({text.Get(), size}, "logo_sequence.lua"))
        return;
    LuaConfig list;
    list.Open("LogoSequence");
    const int count = list.GetLength();
    for (int i = 1; i <= count; ++i) {
        list.OpenIndex(i);
        SLogoEntry entry;
        entry.Src = list.GetString("Src", "");
        list.Open("Timing");
        for (int t = 0; t < 3; ++t) {
            // A negative time would never count down to 0: the logo would stay for good.
            entry.Timing[t] = std::max(0, list.GetIntAt(t + 1, 0));
            entry.Left[t] = entry.Timing[t];
        }
        list.Close();
        list.Close();
        if (!entry.Src.empty())
            entry.Image = LoadGameImage(entry.Src);
        if (!entry.Image)
            LogWarn("Cannot load logo image '%s'\n", entry.Src.c_str());
        Entries().push_back(std::move(entry));
    }
    list.Close();
}

bool Update()
{
    auto& entries = Entries();
    if (entries.empty())
        return false;
    SLogoEntry& first = entries.front();
    for (int& left : first.Left)
        if (left > 0) {
            --left;
            break;
        }
    if (first.Left[0] == 0 && first.Left[1] == 0 && first.Left[2] == 0)
        entries.pop_front();
    return !entries.empty();
}

void GetCurrent(int& alpha, Kit::Image*& image)
{
    alpha = 0;
    image = nullptr;
    auto& entries = Entries();
    if (entries.empty())
        return;
    const SLogoEntry& first = entries.front();
    image = first.Image.get();
    if (first.Left[0] > 0)
        alpha = 255 - first.Left[0] * 254 / first.Timing[0];
    else if (first.Left[1] > 0)
        alpha = 255;
    else if (first.Left[2] > 0)
        alpha = first.Left[2] * 254 / first.Timing[2] + 1;
}

bool IsDone() { return Entries().empty(); }

void Skip() { Entries().clear(); }

}  // namespace LogoSequence
