// The bitmap font: chooses and scales the layers of shared font data for its point size, scale
// and tags, measures with per-glyph widths, kerning and spacing, and draws every glyph of every
// chosen layer coloured, in the order of the glyphs' and layers' orders.
#pragma once

#include "framework/graphics/font.h"
#include "framework/graphics/value_types.h"

#include <list>
#include <string>
#include <vector>

namespace Kit {

class FontData;
class FontLayer;
class Image;
class ImageHost;

// One chosen layer of a font: the layer, the image drawn from (the layer's or a scaled copy) and
// where each glyph lies in that image.
class ActiveFontLayer {
public:
    FontLayer* mBaseFontLayer = nullptr;
    Image* mScaledImage = nullptr;
    bool mOwnsImage = false;  // a scaled copy, deleted with the active layer
    Rect mScaledCharImageRects[256];

    ActiveFontLayer() = default;
    // An owned image is copied, so no two active layers own one image.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();
};

class ImageFont : public Font {
public:
    // Glyph-layer records one draw can hold; what does not fit is not drawn.
    static constexpr int kMaxDrawRecords = 4096;

    FontData* mFontData = nullptr;  // shared with the copies, reference counted
    int mPointSize = 0;
    std::vector<std::string> mTagVector;  // upper-cased
    bool mActiveListValid = false;
    std::list<ActiveFontLayer> mActiveLayerList;
    double mScale = 1.0;
    bool mForceScaledImagesWhite = false;

    // Reads a font descriptor.
    ImageFont(ImageHost* app, const std::string& fontDescFileName);
    // Reads the legacy pair of a font image (used, not owned) and a text file of widths.
    ImageFont(Image* fontImage, const std::string& fontDescFileName);
    // Shares the data (one more reference); the secondary font is duplicated.
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    int StringWidth(const std::string& text) override;
    int CharWidth(char c) override;
    int CharWidthKern(char c, char prev) override;
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clipRect) override;
    Font* Duplicate() override;

    virtual void GenerateActiveFontLayers();
    // Draws with y as the baseline; drawnAreas receives each glyph's destination rectangle and
    // width the advance of everything drawn.
    virtual void DrawStringEx(Graphics* g, int x, int y, const std::string& text, const Color& color,
                              const Rect& clipRect, std::list<Rect>* drawnAreas, int* width);
    virtual void SetPointSize(int pointSize);
    virtual int GetPointSize();
    virtual void SetScale(double scale);
    virtual int GetDefaultPointSize();
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    // The display text of the font data's define, or "".
    virtual std::string GetDefine(const std::string& name);
    virtual void Prepare();

private:
    // Size factor of a layer: scale, times point size / layer point size for a sized layer.
    double LayerFactor(const FontLayer& layer) const;
};

}  // namespace Kit
