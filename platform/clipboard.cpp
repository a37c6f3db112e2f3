// Clipboard over SDL (UTF-8) or an in-process store, with the Windows-1252 conversions of its texts.
#include "platform/clipboard.h"
#include "platform/utf8.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace Platform {

namespace {

// Unicode code points of Windows-1252 bytes 0x80..0x9F; the undefined ones map to themselves.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::mutex gStoreMutex;
std::string gStore;  // the in-process clipboard, in UTF-8 like SDL's
std::atomic<bool> gUnavailable{false};

// SDL's clipboard only reaches other programs with a real video driver.
bool UseSdlClipboard()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

char Windows1252FromCodePoint(uint32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == cp)
            return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::string Utf8FromWindows1252(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : c);
    return out;
}

std::string Windows1252FromUtf8(const std::string& utf8)
{
    std::string out;
    ForEachUtf8CodePoint(utf8, [&](uint32_t cp, bool ok) { out.push_back(ok ? Windows1252FromCodePoint(cp) : '?'); });
    return out;
}

bool SetClipboardText(const std::string& cp1252)
{
    if (gUnavailable)
        return false;
    // The text ends at its first terminator, as a C text on the clipboard does.
    std::string utf8 = Utf8FromWindows1252(std::string(cp1252.c_str()));
    if (UseSdlClipboard())
        return SDL_SetClipboardText(utf8.c_str()) == 0;
    std::lock_guard<std::mutex> lock(gStoreMutex);
    gStore = utf8;
    return true;
}

bool GetClipboardText(std::string& cp1252)
{
    cp1252.clear();
    if (gUnavailable)
        return false;
    if (UseSdlClipboard()) {
        char* text = SDL_GetClipboardText();  // "" when empty; freed with SDL_free
        if (!text)
            return false;
        cp1252 = Windows1252FromUtf8(text);
        SDL_free(text);
        return true;
    }
    std::lock_guard<std::mutex> lock(gStoreMutex);
    cp1252 = Windows1252FromUtf8(gStore);
    return true;
}

void SetClipboardUnavailable(bool unavailable) { gUnavailable = unavailable; }

}  // namespace Platform
