// Input pushed as SDL delivers it, and the desktop and pointer set without SDL, for tests of the window layer
// and of everything above it: the test-support library's injection, never part of the program.
#include "support/window_inject.h"

#include "platform/sdl_video.h"

#include <SDL.h>

namespace Platform {

namespace Inject {

namespace {

// One SDL key event needs both codes: the keycode names the key's meaning and the scancode its
// physical place.
struct KeyCodes {
    SDL_Keycode sym;
    SDL_Scancode scan;
};

KeyCodes CodesFromVirtualKey(int vk)
{
    // SDL letter keycodes are the lowercase characters and their scancodes run in order, so the
    // offset from 'A' picks both; e.g. 'C' gives SDLK_a + 2 and SDL_SCANCODE_A + 2.
    if (vk >= 'A' && vk <= 'Z')
        return {static_cast<SDL_Keycode>(SDLK_a + (vk - 'A')), static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'))};
    if (vk >= '1' && vk <= '9')
        return {static_cast<SDL_Keycode>(SDLK_1 + (vk - '1')), static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1'))};
    // '0' is kept apart because SDL's scancode for 0 comes after the one for 9, so it is not in
    // the run that starts at SDL_SCANCODE_1.
    if (vk == '0')
        return {SDLK_0, SDL_SCANCODE_0};
    // Only F1 to F12 are mapped; VK_F1 + 12 is excluded.
    if (vk >= VK_F1 && vk < VK_F1 + 12)
        return {static_cast<SDL_Keycode>(SDLK_F1 + (vk - VK_F1)), static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - VK_F1))};
    switch (vk) {
    case VK_BACK: return {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE};
    case VK_TAB: return {SDLK_TAB, SDL_SCANCODE_TAB};
    case VK_RETURN: return {SDLK_RETURN, SDL_SCANCODE_RETURN};
    // The generic Shift, Ctrl and Alt keys all become the left-hand keys.
    case VK_SHIFT: return {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT};
    case VK_CONTROL: return {SDLK_LCTRL, SDL_SCANCODE_LCTRL};
    case VK_MENU: return {SDLK_LALT, SDL_SCANCODE_LALT};
    case VK_ESCAPE: return {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE};
    case VK_SPACE: return {SDLK_SPACE, SDL_SCANCODE_SPACE};
    case VK_LEFT: return {SDLK_LEFT, SDL_SCANCODE_LEFT};
    case VK_RIGHT: return {SDLK_RIGHT, SDL_SCANCODE_RIGHT};
    case VK_UP: return {SDLK_UP, SDL_SCANCODE_UP};
    case VK_DOWN: return {SDLK_DOWN, SDL_SCANCODE_DOWN};
    case VK_HOME: return {SDLK_HOME, SDL_SCANCODE_HOME};
    case VK_END: return {SDLK_END, SDL_SCANCODE_END};
    case VK_DELETE: return {SDLK_DELETE, SDL_SCANCODE_DELETE};
    case VK_INSERT: return {SDLK_INSERT, SDL_SCANCODE_INSERT};
    case VK_PRIOR: return {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP};
    case VK_NEXT: return {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN};
    // The arithmetic keys map to the numeric keypad keys.
    case VK_ADD: return {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS};
    case VK_SUBTRACT: return {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS};
    case VK_MULTIPLY: return {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY};
    case VK_PAUSE: return {SDLK_PAUSE, SDL_SCANCODE_PAUSE};
    // An unmapped key still gets pushed, with unknown codes.
    default: return {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN};
    }
}

// Without a window the event carries id 0.
uint32_t NativeId(Window* w) { return w ? w->GetNativeId() : 0; }

// Queues the event as SDL delivers it; without a video subsystem no event can be queued.
void Push(SDL_Event& e)
{
    if (EnsureSdlVideo())
        SDL_PushEvent(&e);
}

}  // namespace

void PushKey(Window* window, int virtualKey, bool down, bool repeat)
{
    KeyCodes k = CodesFromVirtualKey(virtualKey);
    // Zeroing leaves every field that is not set at 0, including keysym.mod, so a key event never
    // carries modifier state; modifiers come only from their own PushKey calls.
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = NativeId(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = k.sym;
    e.key.keysym.scancode = k.scan;
    Push(e);
}

void PushText(Window* window, const std::string& utf8)
{
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = NativeId(window);
    // Text longer than the event's fixed buffer is cut to fit, and the copy always ends with a
    // terminator.
    SDL_strlcpy(e.text.text, utf8.c_str(), sizeof(e.text.text));
    Push(e);
}

// Unlike the Push functions, this one needs a non-null window.
IntPoint ClientToReal(const Window* window, IntPoint client) { return window->ClientToReal(client); }

void PushMouseMove(Window* window, int x, int y)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = NativeId(window);
    // The coordinates go in unchanged as window pixels, and the relative motion stays 0.
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
}

void PushMouseButton(Window* window, int button, bool down, int x, int y, int clicks)
{
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = NativeId(window);
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // For example, clicks 2 with button 1 is what SDL delivers for the second press of a left
    // double click.
    e.button.clicks = static_cast<Uint8>(clicks);
    e.button.x = x;
    e.button.y = y;
    Push(e);
}

void PushWheel(Window* window, int notches)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = NativeId(window);
    // The notch count goes in as given, with its sign. With the normal direction, SDL does not
    // flip the sign.
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(e);
}

void PushWindowEvent(Window* window, WindowEvent event, int x, int y)
{
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = NativeId(window);
    // The coordinates travel in data1 and data2 for every kind of window event; a move uses them
    // as the new position.
    e.window.data1 = x;
    e.window.data2 = y;
    switch (event) {
    case WindowEvent::FocusGained: e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
    case WindowEvent::FocusLost: e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
    case WindowEvent::Minimized: e.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
    case WindowEvent::Maximized: e.window.event = SDL_WINDOWEVENT_MAXIMIZED; break;
    case WindowEvent::Restored: e.window.event = SDL_WINDOWEVENT_RESTORED; break;
    case WindowEvent::Moved: e.window.event = SDL_WINDOWEVENT_MOVED; break;
    case WindowEvent::Close: e.window.event = SDL_WINDOWEVENT_CLOSE; break;
    case WindowEvent::Exposed: e.window.event = SDL_WINDOWEVENT_EXPOSED; break;
    case WindowEvent::Enter: e.window.event = SDL_WINDOWEVENT_ENTER; break;
    case WindowEvent::Leave: e.window.event = SDL_WINDOWEVENT_LEAVE; break;
    }
    Push(e);
}

void PushDisplayChange()
{
    SDL_Event e = {};
    e.type = SDL_DISPLAYEVENT;
    // A display orientation event with display index 0, from the zeroing, stands for any change of
    // the desktop.
    e.display.event = SDL_DISPLAYEVENT_ORIENTATION;
    Push(e);
}

}  // namespace Inject

}  // namespace Platform
