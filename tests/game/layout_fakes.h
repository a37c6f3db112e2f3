// Test doubles of the layout engine's host side: a layout helper with fixed metrics, a render and a control
// factory that log every call.
#pragma once

#include "space/ui/ui_layout.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace LayoutTest {

// Fonts as the game names them; every byte is kCharWidth wide (a space too), every line kLineHeight high.
class FakeLayoutHelper : public UI::ILayoutHelper {
public:
    // The text width is bytes times 10, so "hi" measures 20. Every test's expected coordinates are
    // built on these two numbers.
    static constexpr int kCharWidth = 10;
    static constexpr int kLineHeight = 20;

    // Image sizes that tests can set per name. Any name not present answers a default SSize.
    std::map<std::string, UI::SSize> mImages;

    // Names match exactly, case included. "" and "standard" both give 0, and anything else, such
    // as "Standard", gives -1.
    int GetFontIndex(const std::string& name) override
    {
        static const std::map<std::string, int> kFonts = {
            {"", 0}, {"standard", 0}, {"header", 1}, {"hud", 2}, {"system", 3}};
        auto it = kFonts.find(name);
        return it == kFonts.end() ? -1 : it->second;
    }
    int GetLineHeight(int) override { return kLineHeight; }
    int GetTextWidth(int, std::string_view text) override { return static_cast<int>(text.size()) * kCharWidth; }
    // Every font answers 4, whatever its index.
    int GetTextHeight(int) override { return 4; }
    UI::SSize GetImageSize(const std::string& name) override
    {
        auto it = mImages.find(name);
        return it == mImages.end() ? UI::SSize{} : it->second;
    }
};

// Eight uppercase hex digits, zero-padded, so 0x00FFFFFF gives "00FFFFFF" and the alpha byte stays
// visible. The 16-byte buffer holds the 8 digits plus the terminator.
inline std::string Hex(uint32_t v)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", v);
    return buffer;
}

// Formats as "(x,y,w,h)" with no spaces. This is the same text the tests compare against, such as
// "(100,50,50,40)".
inline std::string Rect(int x, int y, int w, int h)
{
    return "(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h) + ")";
}

// One line per call: "SetColor FFFFFFFF", "FillRect (x,y,w,h)", "DrawString 10,20 word"...
class RecordingRender : public UI::IRender {
public:
    // Calls are logged in the order they arrive. Tests compare whole vectors, so any extra or
    // reordered call fails them.
    std::vector<std::string> mCalls;

    void SetFont(int font) override { mCalls.push_back("SetFont " + std::to_string(font)); }
    void DrawString(int x, int y, std::string_view text) override
    {
        mCalls.push_back("DrawString " + std::to_string(x) + "," + std::to_string(y) + " " + std::string(text));
    }
    // The colour is logged as full ARGB through Hex, so an alpha of zero shows as a leading "00".
    void SetColor(uint32_t argb) override { mCalls.push_back("SetColor " + Hex(argb)); }
    void DrawImage(const std::string& name, int x, int y) override
    {
        mCalls.push_back("DrawImage " + name + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void DrawImageBox(const std::string& name, int x, int y, int w, int h) override
    {
        mCalls.push_back("DrawImageBox " + name + " " + Rect(x, y, w, h));
    }
    void DrawRect(int x, int y, int w, int h) override { mCalls.push_back("DrawRect " + Rect(x, y, w, h)); }
    void FillRect(int x, int y, int w, int h) override { mCalls.push_back("FillRect " + Rect(x, y, w, h)); }
};

// Makes every control type except those in mRefused; ids count from 1.
class RecordingFactory : public UI::IControlFactory {
public:
    // Types listed here are answered with -1. The Create call is still logged, so refusals can be
    // checked.
    std::set<std::string> mRefused;
    std::vector<std::string> mCalls;
    // This advances only on success. A refused type uses no id, so later controls still count 1,
    // 2, 3.
    int mNextId = 1;

    int CreateControl(const std::string& type, const std::string& name) override
    {
        const int id = mRefused.count(type) ? -1 : mNextId++;
        mCalls.push_back("Create " + type + " '" + name + "' -> " + std::to_string(id));
        return id;
    }
    void SetControlRect(int id, UI::SPoint pos, UI::SSize size) override
    {
        mCalls.push_back("Rect " + std::to_string(id) + " " + Rect(pos.x, pos.y, size.width, size.height));
    }
    // Every control answers an empty size, and the query is not logged.
    UI::SSize GetControlSize(int) override { return {}; }
    void SetControlProperty(int id, const std::string& name, const std::string& value) override
    {
        mCalls.push_back("Property " + std::to_string(id) + " " + name + "=" + value);
    }
    // Logs "true" or "false" in words, as in "Visible 3 false".
    void SetControlVisible(int id, bool visible) override
    {
        mCalls.push_back("Visible " + std::to_string(id) + " " + (visible ? "true" : "false"));
    }
};

}  // namespace LayoutTest
