// Font generator: renders Windows-1252 with FreeType into glyph sheets (white, alpha = coverage) and writes
// the font descriptors the game's image font reads, with outline or glow layers where a recipe asks.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/imagelib/image_lib.h"
#include "platform/system_font.h"
#include "space/foundation/lua_config.h"
#include "tools/datagen/datagen.h"

namespace DataGen {

namespace {

// The Unicode character of a printable Windows-1252 byte, 0 for control bytes and for the five bytes the
// code page leaves undefined (the platform maps those to themselves).
uint32_t Cp1252ToUnicode(int code)
{
    if (code < 0x20 || code == 0x7F)
        return 0;
    const uint32_t unicode = Platform::Windows1252ToUnicode(static_cast<uint8_t>(code));
    return code >= 0x80 && code < 0xA0 && unicode == static_cast<uint32_t>(code) ? 0 : unicode;
}

struct FtLibraryCloser {
    void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FtFaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FtLibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, FtLibraryCloser>;
using FtFacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FtFaceCloser>;

struct SGlyph {
    int code = 0;
    int advance = 0;
    int left = 0, top = 0;  // bitmap position against the pen and the baseline (pixels, y up)
    int width = 0, height = 0;
    std::vector<float> coverage;  // width x height, 0..1
    int sheetX = 0, sheetY = 0;   // cell position in the sheet
};

struct SFontRecipe {
    std::string name;
    std::string face;
    int size = 12;
    int outline = 0;  // pixels of dark outline around every glyph
    int glow = 0;     // blur radius of an additive glow layer (pixels)
    float glowColor[4] = {0.3f, 0.85f, 1.0f, 1.0f};
};

// A glyph cell's layer picture: coverage spread by an outline (disc maximum) or a glow (box blur x3).
std::vector<float> SpreadCoverage(const std::vector<float>& cell, int w, int h, int outline, int glow)
{
    std::vector<float> out = cell;
    if (outline > 0) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float best = 0;
                for (int dy = -outline; dy <= outline; ++dy)
                    for (int dx = -outline; dx <= outline; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                            continue;
                        const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                        const float weight = std::clamp(outline + 0.5f - d, 0.0f, 1.0f);
                        best = std::max(best, cell[sy * w + sx] * weight);
                    }
                out[y * w + x] = best;
            }
    }
    if (glow > 0) {
        // Three box blurs approximate a Gaussian; the result is brightened so the halo reads at a glance.
        const int r = std::max(1, glow / 2);
        std::vector<float> tmp(out.size());
        for (int pass = 0; pass < 3; ++pass) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    float sum = 0;
                    for (int dx = -r; dx <= r; ++dx) {
                        const int sx = x + dx;
                        if (sx >= 0 && sx < w)
                            sum += out[y * w + sx];
                    }
                    tmp[y * w + x] = sum / (2 * r + 1);
                }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    float sum = 0;
                    for (int dy = -r; dy <= r; ++dy) {
                        const int sy = y + dy;
                        if (sy >= 0 && sy < h)
                            sum += tmp[sy * w + x];
                    }
                    out[y * w + x] = sum / (2 * r + 1);
                }
        }
        for (float& v : out)
            v = std::min(1.0f, v * 1.8f);
    }
    return out;
}

// One character as a descriptor text: quoted so that blanks, commas, parentheses, semicolons and number
// signs stay part of it; a backslash is doubled and a single quote goes inside double quotes.
std::string QuoteChar(int code)
{
    const char c = static_cast<char>(code);
    if (c == '\'')
        return "\"'\"";
    if (c == '\\')
        return "'\\\\'";
    return std::string("'") + c + "'";
}

// Two characters as one descriptor text, quoted as QuoteChar does.
std::string QuotePair(int first, int second)
{
    const std::string text{static_cast<char>(first), static_cast<char>(second)};
    if (first == '\'' || second == '\'')
        return "\"" + text + "\"";
    std::string escaped;
    for (char c : text)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return "'" + escaped + "'";
}

std::string Join(const std::vector<std::string>& items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        out += items[i];
        out += (i + 1) % 12 == 0 ? "\n  " : " ";
    }
    return out;
}

bool ReadRecipe(LuaConfig& cfg, SFontRecipe& font)
{
    font.name = cfg.GetString("Name", "");
    font.face = cfg.GetString("Face", "");
    font.size = cfg.GetInt("Size", 12);
    font.outline = cfg.GetInt("Outline", 0);
    font.glow = cfg.GetInt("Glow", 0);
    if (cfg.Open("GlowColor"))
        for (int i = 0; i < 4; ++i)
            font.glowColor[i] = cfg.GetFloatAt(i + 1, font.glowColor[i]);
    cfg.Close();
    if (font.name.empty() || font.face.empty() || font.size < 4 || font.size > 200 || font.outline < 0 ||
        font.outline > 8 || font.glow < 0 || font.glow > 16) {
        std::fprintf(stderr, "datagen: font '%s': needs Name, Face, Size 4..200, Outline 0..8, Glow 0..16\n",
                     font.name.c_str());
        return false;
    }
    return true;
}

bool MakeFont(FT_Library lib, const SFontRecipe& font, const std::string& folder)
{
    FT_Face rawFace = nullptr;
    if (FT_New_Face(lib, font.face.c_str(), 0, &rawFace) != 0) {
        std::fprintf(stderr, "datagen: font '%s': cannot open face '%s'\n", font.name.c_str(), font.face.c_str());
        return false;
    }
    FtFacePtr face(rawFace);
    FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(font.size));
    const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);

    std::vector<SGlyph> glyphs;
    int spaceKerning = 0;  // pixels added after a space that some character follows
    for (int code = 0; code < 256; ++code) {
        const uint32_t unicode = Cp1252ToUnicode(code);
        if (!unicode)
            continue;
        if (FT_Load_Char(face.get(), unicode, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            std::fprintf(stderr, "datagen: font '%s': no glyph for 0x%02X\n", font.name.c_str(), code);
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        SGlyph g;
        g.code = code;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (code == ' ') {
            // The layouts measure a gap between words as two space widths, other text draws one space
            // width plus the kerning after it: half the face's advance as the width, the rest as kerning,
            // gives the face's own gap both ways (an odd advance leaves the layouts' gap a pixel narrow).
            spaceKerning = g.advance - g.advance / 2;
            g.advance /= 2;
        }
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.height = static_cast<int>(slot->bitmap.rows);
        g.coverage.resize(static_cast<size_t>(g.width) * g.height);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                g.coverage[y * g.width + x] = slot->bitmap.buffer[y * slot->bitmap.pitch + x] / 255.0f;
        if (g.advance <= 0) {
            std::fprintf(stderr, "datagen: font '%s': 0x%02X has no width\n", font.name.c_str(), code);
            return false;
        }
        glyphs.push_back(std::move(g));
    }

    // Cells carry room for the outline or glow around the glyph; they are laid out in rows.
    const int pad = font.outline + font.glow * 2 + 1;
    const int sheetWidth = font.size > 20 ? 512 : 256;
    int x = 0, y = 0, rowHeight = 0;
    for (SGlyph& g : glyphs) {
        if (g.width == 0)
            continue;
        const int cw = g.width + 2 * pad, ch = g.height + 2 * pad;
        if (x + cw > sheetWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        g.sheetX = x;
        g.sheetY = y;
        x += cw;
        rowHeight = std::max(rowHeight, ch);
    }
    const int sheetHeight = y + rowHeight;

    struct SLayer {
        std::string name, file;
        int outline, glow;
    };
    std::vector<SLayer> layers;
    if (font.glow > 0)
        layers.push_back({"Glow", font.name + "_glow.png", 0, font.glow});
    if (font.outline > 0)
        layers.push_back({"Outline", font.name + "_outline.png", font.outline, 0});
    layers.push_back({"Main", font.name + ".png", 0, 0});

    for (const SLayer& layer : layers) {
        ImageLib::Image sheet(sheetWidth, sheetHeight);
        for (const SGlyph& g : glyphs) {
            if (g.width == 0)
                continue;
            const int cw = g.width + 2 * pad, ch = g.height + 2 * pad;
            std::vector<float> cell(static_cast<size_t>(cw) * ch);
            for (int gy = 0; gy < g.height; ++gy)
                for (int gx = 0; gx < g.width; ++gx)
                    cell[(gy + pad) * cw + gx + pad] = g.coverage[gy * g.width + gx];
            cell = SpreadCoverage(cell, cw, ch, layer.outline, layer.glow);
            for (int cy = 0; cy < ch; ++cy)
                for (int cx = 0; cx < cw; ++cx) {
                    const uint32_t a = static_cast<uint32_t>(std::lround(cell[cy * cw + cx] * 255.0f));
                    sheet.GetBits()[(g.sheetY + cy) * sheetWidth + g.sheetX + cx] = a ? (a << 24 | 0xFFFFFFu) : 0u;
                }
        }
        if (!WriteImageIfChanged(folder + "/" + layer.file, sheet))
            return false;
    }

    std::vector<std::string> mapChars, rects, offsetChars, offsets, widthChars, widths;
    for (const SGlyph& g : glyphs) {
        widthChars.push_back(QuoteChar(g.code));
        widths.push_back(std::to_string(g.advance));
        if (g.width == 0)
            continue;
        mapChars.push_back(QuoteChar(g.code));
        rects.push_back("(" + std::to_string(g.sheetX) + " " + std::to_string(g.sheetY) + " " +
                        std::to_string(g.width + 2 * pad) + " " + std::to_string(g.height + 2 * pad) + ")");
        offsetChars.push_back(QuoteChar(g.code));
        offsets.push_back("(" + std::to_string(g.left - pad) + " " + std::to_string(ascent - g.top - pad) + ")");
    }
    // A space followed by any character: the kerning that completes the face's gap.
    std::vector<std::string> pairs, pairOffsets;
    for (const SGlyph& g : glyphs) {
        if (spaceKerning == 0)
            break;
        pairs.push_back(QuotePair(' ', g.code));
        pairOffsets.push_back(std::to_string(spaceKerning));
    }
    std::string text = "# Font \"" + font.name + "\": " + std::filesystem::path(font.face).filename().string() + " at " +
                       std::to_string(font.size) + " pixels, Windows-1252. Generated by datagen; edit the recipe.\n";
    text += "SetDefaultPointSize " + std::to_string(font.size) + ";\n";
    const std::string& first = layers.front().name;
    text += "CreateLayer " + first + ";\n";
    text += "LayerSetImage " + first + " '" + layers.front().file + "';\n";
    text += "LayerSetAscent " + first + " " + std::to_string(ascent) + ";\n";
    text += "LayerSetHeight " + first + " " + std::to_string(ascent + descent) + ";\n";
    text += "LayerSetImageMap " + first + "\n (" + Join(mapChars) + ")\n (" + Join(rects) + ");\n";
    text += "LayerSetCharOffsets " + first + "\n (" + Join(offsetChars) + ")\n (" + Join(offsets) + ");\n";
    text += "LayerSetCharWidths " + first + "\n (" + Join(widthChars) + ")\n (" + Join(widths) + ");\n";
    if (!pairs.empty())
        text += "LayerSetKerningPairs " + first + "\n (" + Join(pairs) + ")\n (" + Join(pairOffsets) + ");\n";
    // Copies take every setting of their source, so the other layers are copied before any colour or
    // draw mode is set.
    for (size_t i = 1; i < layers.size(); ++i) {
        text += "CreateLayerFrom " + layers[i].name + " " + first + ";\n";
        text += "LayerSetImage " + layers[i].name + " '" + layers[i].file + "';\n";
    }
    for (const SLayer& layer : layers) {
        if (layer.glow > 0) {
            char color[96];
            std::snprintf(color, sizeof color, "(%.3f %.3f %.3f %.3f)", font.glowColor[0], font.glowColor[1],
                          font.glowColor[2], font.glowColor[3]);
            text += "LayerSetDrawMode " + layer.name + " 1;\n";
            text += "LayerSetColorMult " + layer.name + " " + color + ";\n";
        } else if (layer.outline > 0) {
            text += "LayerSetColorMult " + layer.name + " (0 0 0 0.85);\n";
        }
    }
    return WriteTextIfChanged(folder + "/" + font.name + ".txt", text);
}

}  // namespace

int GenerateFonts(const std::string& recipe, const std::string& out)
{
    if (!LoadRecipe(recipe))
        return 1;
    FT_Library rawLib = nullptr;
    if (FT_Init_FreeType(&rawLib) != 0) {
        std::fprintf(stderr, "datagen: cannot start FreeType\n");
        return 1;
    }
    FtLibraryPtr lib(rawLib);
    LuaConfig cfg;
    const std::string folder = out + "/" + cfg.GetString("Folder", "fonts/europe");
    const bool fonts = ForEachRecipeEntry("Fonts", [&](LuaConfig& entry) {
        SFontRecipe font;
        return ReadRecipe(entry, font) && MakeFont(lib.get(), font, folder);
    });
    // The faces' licences travel with the fonts made from them.
    const bool licences = ForEachRecipeEntry("Licences", [&](LuaConfig& entry) {
        const std::string from = entry.GetStringAt(1, ""), to = entry.GetStringAt(2, "");
        const std::vector<uint8_t> bytes = ReadFileBytes(from);
        if (bytes.empty() || to.empty()) {
            std::fprintf(stderr, "datagen: cannot copy licence '%s'\n", from.c_str());
            return false;
        }
        return WriteFileIfChanged(folder + "/" + to, bytes);
    });
    return fonts && licences ? 0 : 1;
}

}  // namespace DataGen
