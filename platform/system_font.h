// Operating-system fonts (the GDI font's role): a face found through fontconfig and rendered with
// FreeType at a pixel height, measured and drawn as 8-bit coverage. Narrow text is Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Platform {

// What a font is made from (the logical font description).
struct SystemFontDesc {
    std::string face;     // family name as the application asks for it
    int pixelHeight = 0;  // character height (em size) in pixels
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

class SystemFont {
public:
    // The installed face closest to the description; a family that is not installed falls back to
    // fontconfig's choice (a metric-compatible face where one exists, else DejaVu Sans). Null only
    // when no usable font file exists at all.
    static std::unique_ptr<SystemFont> Create(const SystemFontDesc& desc);
    ~SystemFont();
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

    const SystemFontDesc& GetDesc() const { return mDesc; }
    // The family actually used.
    const std::string& GetMatchedFamily() const { return mMatchedFamily; }
    // True when the family used is not the one asked for.
    bool IsFallback() const;

    // Cell metrics in pixels: height of a line and the part above the baseline.
    int GetHeight() const { return mHeight; }
    int GetAscent() const { return mAscent; }

    // Advance width in pixels of one line (line breaks and other control characters take no room).
    int MeasureLine(const char* text, size_t length);

    // Renders one line with the top of its cell at (x, top) into an 8-bit coverage map of
    // width x height bytes (pitch bytes per row); glyph coverage is composited over what the map
    // holds and everything outside the map is cut off.
    void RenderLine(const char* text, size_t length, int x, int top, uint8_t* coverage, int width,
                    int height, int pitch);

private:
    struct Impl;
    explicit SystemFont(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> mImpl;
    SystemFontDesc mDesc;
    std::string mMatchedFamily;
    int mHeight = 0;
    int mAscent = 0;
};

// The Unicode code point of a Windows-1252 byte (undefined bytes map to themselves).
uint32_t Windows1252ToUnicode(uint8_t c);

}  // namespace Platform
