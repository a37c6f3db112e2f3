// Operating-system fonts through fontconfig (finding the face) and FreeType (metrics and coverage).
#include "platform/system_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

namespace Platform {

namespace {

// Code points of the bytes 0x80 to 0x9F in Windows-1252; 0 marks the five undefined bytes.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// FreeType's library object and fontconfig's configuration are shared by every font; creating and
// destroying faces and matching patterns happen under this lock.
std::recursive_mutex& LibraryMutex()
{
    static std::recursive_mutex sMutex;
    return sMutex;
}

// FreeType's library object and fontconfig's configuration, released at exit so that nothing of
// either stays allocated. Made by the first font, so it outlives every font.
struct FontLibraries {
    FT_Library freeType = nullptr;
    bool fontConfig = false;
    FontLibraries()
    {
        if (FT_Init_FreeType(&freeType) != 0)
            freeType = nullptr;
        fontConfig = FcInit() == FcTrue;
    }
    ~FontLibraries()
    {
        if (freeType)
            FT_Done_FreeType(freeType);
        if (fontConfig)
            FcFini();
    }
};

FontLibraries& Libraries()
{
    static FontLibraries sLibraries;
    return sLibraries;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

std::string LowerAscii(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Rounded a * b / c for the metric conversions from font units to pixels.
int ScaleRound(long a, long b, long c)
{
    if (c <= 0)
        return 0;
    return static_cast<int>((a * b + c / 2) / c);
}

// One rendered byte of the 8-bit character set.
struct Glyph {
    bool loaded = false;
    int advance = 0;  // pixels
    int left = 0;     // bitmap offset from the pen position
    int top = 0;      // bitmap top above the baseline
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> bits;  // width x rows coverage
};

}  // namespace

uint32_t Windows1252ToUnicode(uint8_t c)
{
    if (c >= 0x80 && c <= 0x9F && kWindows1252High[c - 0x80] != 0)
        return kWindows1252High[c - 0x80];
    return c;
}

struct SystemFont::Impl {
    FT_Face face = nullptr;
    bool embolden = false;  // bold asked for but the face is not bold
    bool oblique = false;   // italic asked for but the face is upright
    int underlineTop = 0;   // rows below the cell top
    int underlineThickness = 0;
    std::mutex mutex;  // a face is used by one thread at a time
    Glyph glyphs[256];

    ~Impl()
    {
        if (face) {
            std::lock_guard<std::recursive_mutex> lock(LibraryMutex());
            FT_Done_Face(face);
        }
    }

    // Loads the byte's glyph once: advance and coverage bitmap (control characters take no room).
    const Glyph& Get(uint8_t c)
    {
        Glyph& g = glyphs[c];
        if (g.loaded)
            return g;
        g.loaded = true;
        if (c < 0x20 || c == 0x7F)
            return g;
        FT_UInt index = FT_Get_Char_Index(face, Windows1252ToUnicode(c));
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
            return g;
        FT_GlyphSlot slot = face->glyph;
        if (oblique)
            FT_GlyphSlot_Oblique(slot);
        if (embolden)
            FT_GlyphSlot_Embolden(slot);
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return g;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY)
            return g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.bits.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
        for (int y = 0; y < g.rows; ++y) {
            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            std::copy(src, src + g.width, g.bits.begin() + static_cast<ptrdiff_t>(y) * g.width);
        }
        return g;
    }
};

SystemFont::SystemFont(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}

SystemFont::~SystemFont() = default;

bool SystemFont::IsFallback() const { return LowerAscii(mMatchedFamily) != LowerAscii(mDesc.face); }

std::unique_ptr<SystemFont> SystemFont::Create(const SystemFontDesc& desc)
{
    std::lock_guard<std::recursive_mutex> lock(LibraryMutex());
    FT_Library lib = Libraries().freeType;
    if (!lib || !Libraries().fontConfig)
        return nullptr;

    PatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return nullptr;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(desc.face.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, desc.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, desc.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match)
        return nullptr;

    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
        return nullptr;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
    FcPatternGetString(match.get(), FC_FAMILY, 0, &family);

    auto impl = std::make_unique<Impl>();
    if (FT_New_Face(lib, reinterpret_cast<const char*>(file), index, &impl->face) != 0) {
        impl->face = nullptr;
        return nullptr;
    }
    FT_Face face = impl->face;
    int pixels = std::clamp(desc.pixelHeight, 1, 2048);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0)
        return nullptr;
    impl->embolden = desc.bold && weight < FC_WEIGHT_DEMIBOLD;
    impl->oblique = desc.italic && slant == FC_SLANT_ROMAN;

    // Cell metrics from the face's Windows ascent and descent where it has them (what the cell of a
    // Windows font is made of), else from the face's size metrics.
    int ascent = 0;
    int descent = 0;
    const long upem = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && upem > 0 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = ScaleRound(os2->usWinAscent, pixels, upem);
        descent = ScaleRound(os2->usWinDescent, pixels, upem);
    } else {
        ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
        descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    }
    ascent = std::max(ascent, 1);
    descent = std::max(descent, 0);
    impl->underlineThickness =
        desc.underline ? std::max(1, ScaleRound(face->underline_thickness, pixels, upem)) : 0;
    impl->underlineTop = ascent - ScaleRound(face->underline_position, pixels, upem) -
                         impl->underlineThickness / 2;

    std::unique_ptr<SystemFont> font(new SystemFont(std::move(impl)));
    font->mDesc = desc;
    font->mMatchedFamily = family ? reinterpret_cast<const char*>(family) : "";
    font->mAscent = ascent;
    font->mHeight = ascent + descent;
    return font;
}

int SystemFont::MeasureLine(const char* text, size_t length)
{
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    int64_t width = 0;
    for (size_t i = 0; i < length; ++i)
        width += mImpl->Get(static_cast<uint8_t>(text[i])).advance;
    return static_cast<int>(std::min<int64_t>(width, INT32_MAX));
}

void SystemFont::RenderLine(const char* text, size_t length, int x, int top, uint8_t* coverage,
                            int width, int height, int pitch)
{
    if (!coverage || width <= 0 || height <= 0)
        return;
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    // Composites one coverage value over the map's.
    auto put = [&](int px, int py, int value) {
        if (px < 0 || py < 0 || px >= width || py >= height || value <= 0)
            return;
        uint8_t& c = coverage[static_cast<ptrdiff_t>(py) * pitch + px];
        c = static_cast<uint8_t>(c + value - c * value / 255);
    };
    const int baseline = top + mAscent;
    int pen = x;
    for (size_t i = 0; i < length; ++i) {
        const Glyph& g = mImpl->Get(static_cast<uint8_t>(text[i]));
        const int gx = pen + g.left;
        const int gy = baseline - g.top;
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col)
                put(gx + col, gy + row, g.bits[static_cast<size_t>(row) * g.width + col]);
        pen += g.advance;
    }
    for (int t = 0; t < mImpl->underlineThickness; ++t)
        for (int px = x; px < pen; ++px)
            put(px, top + mImpl->underlineTop + t, 255);
}

}  // namespace Platform
