// The parsed form of a bitmap font: layers of 256 glyphs cut from one image each, with colours,
// offsets, metrics, tags, the character map and the descriptor's defines. Read from a font
// descriptor or from the legacy pair of a font image and a text file of widths.
#pragma once

#include "framework/graphics/desc_parser.h"
#include "framework/graphics/shared_image.h"
#include "framework/graphics/value_types.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kit {

class FontData;
class Image;
class ImageHost;

class FontGlyph {
public:
    Rect mImageRect;    // where the glyph's pixels lie in the layer's image
    int mOffsetX = 0;   // added to the drawing position
    int mOffsetY = 0;
    int8_t mKerningOffsets[256] = {};  // by the character that follows this one
    int mWidth = 0;     // advance in pixels
    int mOrder = 0;     // drawing order against other glyphs
};

class FontLayer {
public:
    FontData* mFontData = nullptr;
    std::vector<std::string> mRequiredTags;  // upper-cased
    std::vector<std::string> mExcludedTags;  // upper-cased
    FontGlyph mGlyphs[256];
    Color mColorMult = Color::White;
    Color mColorAdd{0, 0, 0, 0};
    SharedImageRef mImage;
    int mDrawMode = -1;  // -1 keeps the context's draw mode, else DRAWMODE_NORMAL or DRAWMODE_ADDITIVE
    int mOffsetX = 0;    // added to every glyph's position
    int mOffsetY = 0;
    int mSpacing = 0;    // extra advance between two characters
    int mMinPointSize = -1;
    int mMaxPointSize = -1;  // -1: no upper bound
    int mPointSize = 0;      // size drawn 1:1; 0: never rescaled for the point size
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;  // 0: the default height serves
    int mDefaultHeight = 0;
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;

    explicit FontLayer(FontData* fontData);
    // Copies everything; a shared image gets one more reference, an unshared one is used without
    // being owned.
    FontLayer(const FontLayer& other);
    FontLayer& operator=(const FontLayer&) = delete;
};

// Loads a layer image for a font: path, variant, out reference and out "newly loaded" flag; false
// when no image comes back. Installed by the application's shared-image service; when none is
// installed the font loads and keeps its images itself.
using FontImageLoader =
    std::function<bool(ImageHost* app, const std::string& path, const std::string& variant,
                       SharedImageRef& image, bool& isNew)>;
void SetFontImageLoader(FontImageLoader loader);

// Receives the text of every font descriptor error; for tests, tools and a loader that reports the error
// itself. When none is set, the text goes to the application's popup (when there is an application) after
// being logged. Returns the hook it replaces.
using FontErrorHook = std::function<void(const std::string& text)>;
FontErrorHook SetFontErrorHook(FontErrorHook hook);

class FontData : public DescParser {
public:
    bool mInitialized = false;  // read successfully; fonts draw nothing while false
    int mRefCount = 0;          // image fonts using it; the last one deletes it
    ImageHost* mApp = nullptr;
    int mDefaultPointSize = 0;
    uint8_t mCharMap[256];      // glyph code of each character code
    std::list<FontLayer> mFontLayerList;               // creation order = measuring and drawing order
    std::map<std::string, FontLayer*> mFontLayerMap;   // upper-cased name -> layer
    std::string mSourceFile;
    std::string mFontErrorHeader;

    // Legacy text files hold at most this many characters' records worth reading.
    static constexpr int kMaxLegacyRecords = 256 * 16;

    FontData();
    ~FontData() override;

    // False when already initialized; otherwise reads the descriptor and returns true whatever the
    // outcome: mInitialized tells.
    bool ReadDescriptor(ImageHost* app, const std::string& fileName);
    // The same over an open stream (the descriptor's folder is that of fileName).
    bool ReadDescriptor(ImageHost* app, const std::string& fileName, Stream::IStream& stream);
    // The older format: the image holds the glyphs side by side; the text file gives the space
    // width and the ascent, then a character and its width per entry. The image is used, not owned.
    bool ReadLegacyText(Image* image, const std::string& fileName);

    // Shows the error header, the message and, while a command runs, its line and text; false.
    bool OnError(const std::string& message) override;
    bool ExecuteCommand(ListDataElement* command) override;

    bool LookUpLayer(DataElement* value, FontLayer*& layer);
    bool ValueToColor(DataElement* value, Color& color);

    // Keeps one release of every image loaded without an application service.
    struct OwnedImage {
        SharedImage mEntry;
        std::unique_ptr<Image> mImage;
    };

private:
    // The shared start of both ReadDescriptor forms: names the source, then runs the reader.
    bool ReadDescriptorWith(ImageHost* app, const std::string& fileName, const std::function<bool()>& read);
    bool LoadLayerImage(const std::string& path, SharedImageRef& image, bool& isNew);
    FontLayer* CreateLayer(const std::string& upperName, const FontLayer* source);

    std::map<std::string, std::unique_ptr<OwnedImage>> mOwnedImages;
};

}  // namespace Kit
