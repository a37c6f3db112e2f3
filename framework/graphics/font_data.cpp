// Font descriptor data: the font commands, colours, layer images, errors and the legacy text format.
#include "framework/graphics/font_data.h"

#include "framework/graphics/image_host.h"
#include "space/foundation/base/kit_utils.h"
#include "framework/graphics/memory_image.h"
#include "framework/imagelib/image_lib.h"
#include "platform/file_search.h"
#include "space/foundation/file_io.h"
#include "space/foundation/base/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace Kit {

namespace {

std::mutex& HookMutex()
{
    // One function-local mutex guards both the loader and the hook slot, and C++ initializes it
    // safely on first use.
    static std::mutex sMutex;
    return sMutex;
}

FontImageLoader& ImageLoader()
{
    // Empty until SetFontImageLoader is called; while it is empty, LoadLayerImage uses the font's
    // own image cache.
    static FontImageLoader sLoader;
    return sLoader;
}

FontErrorHook& ErrorHook()
{
    // Empty by default; OnError then falls back to the application's popup.
    static FontErrorHook sHook;
    return sHook;
}

// A colour channel from a fraction of full intensity, truncated toward zero and kept in 0..255.
int ChannelFromReal(double value)
{
    // NaN is the only value unequal to itself; std::clamp would pass it through, and converting
    // NaN to int is undefined.
    if (!(value == value))  // NaN
        return 0;
    // Examples: 0.5 gives 127.5, truncated to 127; 1.2 gives 306, held at 255; -0.1 gives 0.
    return static_cast<int>(std::clamp(std::trunc(value * 255.0), 0.0, 255.0));
}

// Parameter kinds of the commands.
enum ParamKind {
    P_NAME,   // single value, upper-cased
    P_LAYER,  // a layer name
    P_INT,    // a single number as written
    // P_TEXT through P_COLOR go through the matching FontData conversion helpers in
    // ExecuteCommand's switch.
    P_TEXT,
    P_TEXTS,
    P_INTS,
    P_LIST,
    P_COLOR,
    // Nothing is checked, so the command reads the raw element itself.
    P_VALUE,  // taken as it is
};

}  // namespace

void SetFontImageLoader(FontImageLoader loader)
{
    std::lock_guard<std::mutex> lock(HookMutex());
    // Passing an empty loader brings back the font's own cache.
    ImageLoader() = std::move(loader);
}

FontErrorHook SetFontErrorHook(FontErrorHook hook)
{
    std::lock_guard<std::mutex> lock(HookMutex());
    std::swap(ErrorHook(), hook);
    // After the swap, hook holds the previous hook, which is returned so the caller can restore it
    // later.
    return hook;
}

FontLayer::FontLayer(FontData* fontData) : mFontData(fontData) {}

// Used by CreateLayerFrom, so the new layer starts with every setting and glyph of its source.
FontLayer::FontLayer(const FontLayer& other)
    : mFontData(other.mFontData),
      mRequiredTags(other.mRequiredTags),
      mExcludedTags(other.mExcludedTags),
      mColorMult(other.mColorMult),
      mColorAdd(other.mColorAdd),
      mImage(other.mImage),
      mDrawMode(other.mDrawMode),
      mOffsetX(other.mOffsetX),
      mOffsetY(other.mOffsetY),
      mSpacing(other.mSpacing),
      mMinPointSize(other.mMinPointSize),
      mMaxPointSize(other.mMaxPointSize),
      mPointSize(other.mPointSize),
      mAscent(other.mAscent),
      mAscentPadding(other.mAscentPadding),
      mHeight(other.mHeight),
      mDefaultHeight(other.mDefaultHeight),
      mLineSpacingOffset(other.mLineSpacingOffset),
      mBaseOrder(other.mBaseOrder)
{
    std::copy(std::begin(other.mGlyphs), std::end(other.mGlyphs), std::begin(mGlyphs));
    // An unshared image is used by the copy but stays the source's.
    mImage.mUnsharedImage = other.mImage.mUnsharedImage;
    mImage.mOwnsUnshared = false;
}

FontData::FontData()
{
    // Each byte starts mapped to itself; SetCharMap and the legacy case folding change single
    // entries.
    for (int i = 0; i < 256; ++i)
        mCharMap[i] = static_cast<uint8_t>(i);
}

FontData::~FontData()
{
    // The layers hold references on the images this font keeps itself: release them first.
    mFontLayerMap.clear();
    // mFontLayerMap holds plain pointers into this list, so the map is emptied before the layers
    // go.
    mFontLayerList.clear();
    mOwnedImages.clear();
}

bool FontData::ReadDescriptor(ImageHost* app, const std::string& fileName)
{
    // The file name also sets the error header and mSourceFile, which LayerSetImage uses to
    // resolve image paths.
    return ReadDescriptorWith(app, fileName, [&] { return ReadDescriptorFile(fileName); });
}

bool FontData::ReadDescriptor(ImageHost* app, const std::string& fileName, Stream::IStream& stream)
{
    // fileName is used only for messages and for resolving image paths, so it should still name
    // the descriptor's location.
    return ReadDescriptorWith(app, fileName, [&] { return ReadDescriptorStream(stream); });
}

// Sets up the reading state, runs read and stores its outcome in mInitialized; the return value is
// true whenever a read was attempted, so success shows only in mInitialized.
bool FontData::ReadDescriptorWith(ImageHost* app, const std::string& fileName, const std::function<bool()>& read)
{
    // Only a successful earlier read blocks this; after a failed read, mInitialized is false and
    // another attempt is allowed.
    if (mInitialized)
        return false;
    mApp = app;
    // Cleared so an error raised before any line is parsed does not quote text from an earlier
    // read.
    mCurrentLine.clear();
    mFontErrorHeader = "Font Descriptor Error in " + fileName + "\r\n";
    mSourceFile = fileName;
    mInitialized = read();
    return true;
}

// Returns false in every case, so callers can fail with return OnError(...).
bool FontData::OnError(const std::string& message)
{
    std::string text = mFontErrorHeader + message;
    if (mCurrentLineNum > 0)
        text += " on Line " + StrFormat("%d:\r\n\r\n", mCurrentLineNum) + mCurrentLine;
    LogError("%s\n", text.c_str());
    // The hook is copied under the lock and called after the lock is released, so a hook may call
    // SetFontErrorHook without deadlocking on the non-recursive mutex.
    FontErrorHook hook;
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        hook = ErrorHook();
    }
    // A hook replaces the popup; with neither a hook nor an application, the message is only
    // logged.
    if (hook)
        hook(text);
    else if (mApp)
        mApp->Popup(text);
    return false;
}

bool FontData::LookUpLayer(DataElement* value, FontLayer*& layer)
{
    layer = nullptr;
    // A list cannot name a layer; this fails without a message of its own.
    if (value->mIsList)
        return false;
    // Layer keys are stored upper-cased, so layer names match regardless of case.
    auto it = mFontLayerMap.find(Upper(static_cast<SingleDataElement*>(value)->mString));
    if (it == mFontLayerMap.end())
        return OnError("Undefined Layer");
    layer = it->second;
    return true;
}

bool FontData::ValueToColor(DataElement* value, Color& color)
{
    // A list must hold exactly four numbers, each a fraction of full intensity, passed to Color in
    // list order.
    if (value->mIsList) {
        std::vector<double> reals;
        if (!ValueToRealArray(value, reals) || reals.size() != 4)
            return false;
        color = Color(ChannelFromReal(reals[0]), ChannelFromReal(reals[1]), ChannelFromReal(reals[2]),
                      ChannelFromReal(reals[3]));
        return true;
    }
    int packed = 0;
    if (!StringToInt(static_cast<SingleDataElement*>(value)->mString, packed))
        return false;
    // A single value is read as an integer and its bits are taken as a packed colour; for example
    // -1 becomes 0xFFFFFFFF.
    color = Color(static_cast<uint32_t>(packed));
    return true;
}

bool FontData::LoadLayerImage(const std::string& path, SharedImageRef& image, bool& isNew)
{
    isNew = false;
    FontImageLoader loader;
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        // Copied under the lock and called outside it, like the error hook.
        loader = ImageLoader();
    }
    if (loader)
        return loader(mApp, path, "", image, isNew);

    // No shared-image service: the font keeps one copy of each image it loads.
    auto it = mOwnedImages.find(path);
    // The first request for a path decodes the file; later requests for the same path reuse the
    // stored entry.
    if (it == mOwnedImages.end()) {
        std::unique_ptr<ImageLib::Image> picture = ImageLib::GetImage(path);
        if (!picture)
            return false;
        auto owned = std::make_unique<OwnedImage>();
        auto memory = std::make_unique<MemoryImage>();
        memory->SetBits(picture->GetBits(), picture->GetWidth(), picture->GetHeight());
        memory->mFilePath = path;
        owned->mImage = std::move(memory);
        owned->mEntry.mImage = owned->mImage.get();
        it = mOwnedImages.emplace(path, std::move(owned)).first;
        // isNew is true only on this first load, so LayerSetImage palettizes each cached image
        // once, however many layers use it.
        isNew = true;
    }
    // The entry lives inside a map node owned through unique_ptr, so its address stays the same
    // while mOwnedImages holds it.
    image = SharedImageRef(&it->second->mEntry);
    return true;
}

FontLayer* FontData::CreateLayer(const std::string& upperName, const FontLayer* source)
{
    if (source)
        mFontLayerList.emplace_back(*source);
    else
        mFontLayerList.emplace_back(this);
    // The map stores this address, so elements of mFontLayerList must not move when later layers
    // are added.
    FontLayer* layer = &mFontLayerList.back();
    // On a duplicate name the layer is still appended and returned, but the name keeps pointing to
    // the first layer.
    if (mFontLayerMap.count(upperName) != 0)
        OnError("Layer Already Exists");
    else
        mFontLayerMap[upperName] = layer;
    return layer;
}

// Finds the command by name regardless of case, checks the parameter count, converts each
// parameter by its kind and then either stores one layer number or runs the command's function.
bool FontData::ExecuteCommand(ListDataElement* command)
{
    // Converted parameters, by position.
    struct Param {
        DataElement* mValue = nullptr;
        std::string mName;
        FontLayer* mLayer = nullptr;
        int mInt = 0;
        std::string mText;
        std::vector<std::string> mTexts;
        std::vector<int> mInts;
        ListDataElement mList;
        Color mColor;
    };
    // One command being run: the font, the command's elements (the name first), the converted
    // parameters and the layer the first parameter names, if any.
    struct Call {
        FontData& mFont;
        const ListDataElement& mCommand;
        std::vector<Param>& p;
        FontLayer* mLayer;

        // Reports the same message as a failed conversion and returns false.
        bool Invalid() const { return mFont.OnError("Invalid Paramater Type"); }
        // A one-character text gives its character code.
        static bool CharOf(const std::string& text, uint8_t& c)
        {
            // Example: "A" gives 65; "" and "AB" are rejected.
            if (text.size() != 1)
                return false;
            c = static_cast<uint8_t>(text[0]);
            return true;
        }
        // Walks two paired lists, applying every good entry; false for a size mismatch (nothing
        // applied) or a bad entry (the others applied), each after its message.
        bool WalkPairs(size_t count, size_t otherCount, const std::function<bool(size_t)>& apply) const
        {
            if (count != otherCount)
                return mFont.OnError("List Size Mismatch");
            bool allGood = true;
            for (size_t i = 0; i < count; ++i)
                allGood = apply(i) && allGood;
            // Reports one message however many entries were bad.
            return allGood ? true : Invalid();
        }
        // Sets one number of each listed character's glyph from the paired list of numbers.
        bool SetGlyphNumbers(int FontGlyph::*number) const
        {
            // Example: LayerSetCharWidths L ("a","b") (5,6) sets the width of 'a' to 5 and the
            // width of 'b' to 6.
            return WalkPairs(p[1].mTexts.size(), p[2].mInts.size(), [&](size_t i) {
                uint8_t ch = 0;
                if (!CharOf(p[1].mTexts[i], ch))
                    return false;
                mLayer->mGlyphs[ch].*number = p[2].mInts[i];
                return true;
            });
        }
    };
    // A command: its name, its parameter kinds, and what it does (or the layer number it sets).
    struct CommandSpec {
        const char* mName;
        std::vector<ParamKind> mParams;
        bool (*mRun)(Call&) = nullptr;
        // Each spec sets either mRun or mNumber; ExecuteCommand checks mNumber first.
        int FontLayer::*mNumber = nullptr;
    };
    // Built once; the name lookup below walks this table in order.
    static const std::vector<CommandSpec> kCommands = {
        {"Define", {P_VALUE, P_VALUE},
         [](Call& c) {
             // The name must be a single value that IsLiteral rejects.
             if (c.mCommand.At(1)->mIsList)
                 return c.Invalid();
             const std::string& defName = static_cast<SingleDataElement*>(c.mCommand.At(1))->mString;
             if (IsLiteral(defName))
                 return c.Invalid();
             const std::string key = Upper(defName);
             // Erased first, so a value that fails below leaves the name undefined rather than
             // keeping its old value.
             c.mFont.mDefineMap.erase(key);
             DataElement* value = c.mCommand.At(2);
             if (value->mIsList) {
                 auto list = std::make_unique<ListDataElement>();
                 // A list is resolved when it is defined, so later redefinitions of the names it
                 // uses do not change it.
                 if (!c.mFont.ResolveList(static_cast<ListDataElement*>(value), list.get()))
                     return false;
                 c.mFont.mDefineMap[key] = std::move(list);
             } else if (DataElement* existing = c.mFont.FindDefine(static_cast<SingleDataElement*>(value)->mString)) {
                 if (!c.mFont.ChargeCopy(existing, 0))
                     return false;
                 c.mFont.mDefineMap[key] = existing->Duplicate();
             } else {
                 c.mFont.mDefineMap[key] = value->Duplicate();
             }
             return true;
         }},
        {"CreateHorzSpanRectList", {P_NAME, P_INTS, P_INTS},
         [](Call& c) {
             // Example: rect (10,0,0,16) with widths (4,6) defines ((10,0,4,16),(14,0,6,16)), with
             // each span starting where the last one ended.
             const std::vector<int>& rect = c.p[1].mInts;
             if (rect.size() != 4)
                 return c.Invalid();
             auto list = std::make_unique<ListDataElement>();
             // Positions wrap like the 32-bit sums they are.
             uint32_t x = static_cast<uint32_t>(rect[0]);
             for (int w : c.p[2].mInts) {
                 auto entry = std::make_unique<ListDataElement>();
                 for (int v : {static_cast<int>(x), rect[1], w, rect[3]})
                     entry->mElementVector.push_back(std::make_unique<SingleDataElement>(StrFormat("%d", v)));
                 list->mElementVector.push_back(std::move(entry));
                 x += static_cast<uint32_t>(w);
             }
             c.mFont.mDefineMap.erase(c.p[0].mName);
             c.mFont.mDefineMap[c.p[0].mName] = std::move(list);
             return true;
         }},
        {"SetDefaultPointSize", {P_INT},
         [](Call& c) {
             // Stored as written, with no range check.
             c.mFont.mDefaultPointSize = c.p[0].mInt;
             return true;
         }},
        {"SetCharMap", {P_TEXTS, P_TEXTS},
         [](Call& c) {
             // Example: ("a") ("A") sets mCharMap['a'] to 'A'.
             return c.WalkPairs(c.p[0].mTexts.size(), c.p[1].mTexts.size(), [&](size_t i) {
                 uint8_t from = 0, to = 0;
                 if (!Call::CharOf(c.p[0].mTexts[i], from) || !Call::CharOf(c.p[1].mTexts[i], to))
                     return false;
                 c.mFont.mCharMap[from] = to;
                 return true;
             });
         }},
        {"CreateLayer", {P_NAME},
         [](Call& c) {
             c.mFont.CreateLayer(c.p[0].mName, nullptr);
             return true;
         }},
        {"CreateLayerFrom", {P_NAME, P_LAYER},
         [](Call& c) {
             c.mFont.CreateLayer(c.p[0].mName, c.p[1].mLayer);
             return true;
         }},
        {"LayerRequireTags", {P_LAYER, P_TEXTS},
         [](Call& c) {
             // Upper-cased and appended, so repeated commands add to the list.
             for (const std::string& t : c.p[1].mTexts)
                 c.mLayer->mRequiredTags.push_back(Upper(t));
             return true;
         }},
        {"LayerExcludeTags", {P_LAYER, P_TEXTS},
         [](Call& c) {
             for (const std::string& t : c.p[1].mTexts)
                 c.mLayer->mExcludedTags.push_back(Upper(t));
             return true;
         }},
        {"LayerPointRange", {P_LAYER, P_INT, P_INT},
         [](Call& c) {
             // Both stored as given; the minimum is not checked against the maximum.
             c.mLayer->mMinPointSize = c.p[1].mInt;
             c.mLayer->mMaxPointSize = c.p[2].mInt;
             return true;
         }},
        {"LayerSetPointSize", {P_LAYER, P_INT}, nullptr, &FontLayer::mPointSize},
        {"LayerSetHeight", {P_LAYER, P_INT}, nullptr, &FontLayer::mHeight},
        {"LayerSetImage", {P_LAYER, P_TEXT},
         [](Call& c) {
             // The path is built from the text together with GetFileDir of the descriptor's name.
             const std::string path = GetPathFrom(c.p[1].mText, GetFileDir(c.mFont.mSourceFile));
             SharedImageRef image;
             bool isNew = false;
             // A loader may report success and still give an empty reference, so both are checked.
             if (!c.mFont.LoadLayerImage(path, image, isNew) || !image)
                 return c.mFont.OnError("Failed to Load Image");
             // Only an image loaded for the first time is palettized, so a shared image is
             // converted once.
             if (isNew)
                 if (MemoryImage* memory = image.GetMemoryImage())
                     memory->Palletize();
             c.mLayer->mImage = image;
             return true;
         }},
        {"LayerSetDrawMode", {P_LAYER, P_INT},
         [](Call& c) {
             // Any other mode number is rejected and the layer keeps its current mode.
             if (c.p[1].mInt != DRAWMODE_NORMAL && c.p[1].mInt != DRAWMODE_ADDITIVE)
                 return c.Invalid();
             c.mLayer->mDrawMode = c.p[1].mInt;
             return true;
         }},
        {"LayerSetColorMult", {P_LAYER, P_COLOR},
         [](Call& c) {
             c.mLayer->mColorMult = c.p[1].mColor;
             return true;
         }},
        {"LayerSetColorAdd", {P_LAYER, P_COLOR},
         [](Call& c) {
             c.mLayer->mColorAdd = c.p[1].mColor;
             return true;
         }},
        {"LayerSetAscent", {P_LAYER, P_INT}, nullptr, &FontLayer::mAscent},
        {"LayerSetAscentPadding", {P_LAYER, P_INT}, nullptr, &FontLayer::mAscentPadding},
        {"LayerSetLineSpacingOffset", {P_LAYER, P_INT}, nullptr, &FontLayer::mLineSpacingOffset},
        {"LayerSetOffset", {P_LAYER, P_INTS},
         [](Call& c) {
             // Exactly two numbers are needed, x then y.
             if (c.p[1].mInts.size() != 2)
                 return c.Invalid();
             c.mLayer->mOffsetX = c.p[1].mInts[0];
             c.mLayer->mOffsetY = c.p[1].mInts[1];
             return true;
         }},
        {"LayerSetCharWidths", {P_LAYER, P_TEXTS, P_INTS},
         [](Call& c) { return c.SetGlyphNumbers(&FontGlyph::mWidth); }},
        {"LayerSetSpacing", {P_LAYER, P_INT}, nullptr, &FontLayer::mSpacing},
        {"LayerSetImageMap", {P_LAYER, P_TEXTS, P_LIST},
         [](Call& c) {
             FontLayer* layer = c.mLayer;
             Image* image = layer->mImage.GetImage();
             // The image must already be set, so LayerSetImage has to come earlier in the
             // descriptor.
             if (!image)
                 return c.mFont.OnError("Layer image not set");
             const auto& rects = c.p[2].mList.mElementVector;
             if (c.p[1].mTexts.size() != rects.size())
                 return c.mFont.OnError("List Size Mismatch");
             bool allGood = true;
             for (size_t i = 0; i < rects.size(); ++i) {
                 uint8_t ch = 0;
                 std::vector<int> r;
                 // A bad entry is skipped and the others are still applied; an out-of-bounds
                 // rectangle instead ends the command at once, and the rectangles already set
                 // stay.
                 if (!Call::CharOf(c.p[1].mTexts[i], ch) || !c.mFont.ValueToIntArray(rects[i].get(), r) || r.size() != 4) {
                     allGood = false;
                     continue;
                 }
                 // Inside the image, with no negative size.
                 const int64_t right = int64_t{r[0]} + r[2];
                 const int64_t bottom = int64_t{r[1]} + r[3];
                 if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || right > image->mWidth || bottom > image->mHeight)
                     return c.mFont.OnError("Image rectangle out of bounds");
                 layer->mGlyphs[ch].mImageRect = Rect(r[0], r[1], r[2], r[3]);
             }
             // Recomputed over all 256 glyphs with the vertical offsets in place now; offsets set
             // later do not change it. Example: a rectangle 16 high with offset 3 gives 19.
             int64_t tallest = 0;
             for (const FontGlyph& g : layer->mGlyphs)
                 tallest = std::max(tallest, int64_t{g.mImageRect.mHeight} + g.mOffsetY);
             // Held at INT32_MAX so the narrowing back to int cannot overflow.
             layer->mDefaultHeight = static_cast<int>(std::min<int64_t>(tallest, INT32_MAX));
             return allGood ? true : c.Invalid();
         }},
        {"LayerSetCharOffsets", {P_LAYER, P_TEXTS, P_LIST},
         [](Call& c) {
             const auto& offsets = c.p[2].mList.mElementVector;
             return c.WalkPairs(c.p[1].mTexts.size(), offsets.size(), [&](size_t i) {
                 uint8_t ch = 0;
                 std::vector<int> o;
                 // Each offset entry must be a list of exactly two numbers, x then y.
                 if (!Call::CharOf(c.p[1].mTexts[i], ch) || !c.mFont.ValueToIntArray(offsets[i].get(), o) || o.size() != 2)
                     return false;
                 c.mLayer->mGlyphs[ch].mOffsetX = o[0];
                 c.mLayer->mGlyphs[ch].mOffsetY = o[1];
                 return true;
             });
         }},
        {"LayerSetKerningPairs", {P_LAYER, P_TEXTS, P_INTS},
         [](Call& c) {
             return c.WalkPairs(c.p[1].mTexts.size(), c.p[2].mInts.size(), [&](size_t i) {
                 const std::string& pair = c.p[1].mTexts[i];
                 // The first character picks the glyph and the second picks the entry in its
                 // kerning table.
                 if (pair.size() != 2)
                     return false;
                 // Kept in 8 bits: the low byte, read back as -128..127.
                 c.mLayer->mGlyphs[static_cast<uint8_t>(pair[0])].mKerningOffsets[static_cast<uint8_t>(pair[1])] =
                     static_cast<int8_t>(static_cast<uint8_t>(c.p[2].mInts[i] & 0xFF));
                 return true;
             });
         }},
        {"LayerSetBaseOrder", {P_LAYER, P_INT}, nullptr, &FontLayer::mBaseOrder},
        {"LayerSetCharOrders", {P_LAYER, P_TEXTS, P_INTS},
         [](Call& c) { return c.SetGlyphNumbers(&FontGlyph::mOrder); }},
    };

    // The name is compared without regard to case, so "layersetimage" finds LayerSetImage.
    const std::string& name = static_cast<SingleDataElement*>(command->At(0))->mString;
    const CommandSpec* spec = nullptr;
    for (const CommandSpec& c : kCommands)
        if (Upper(c.mName) == Upper(name)) {
            spec = &c;
            break;
        }
    if (!spec)
        return OnError("Unknown Command");
    // The count excludes the command's name.
    const size_t numParams = command->mElementVector.size() - 1;
    if (numParams != spec->mParams.size())
        return OnError("Invalid Number of Parameters");

    // Converted in order; the first failure ends the command with a message.
    std::vector<Param> p(numParams);
    for (size_t i = 0; i < numParams; ++i) {
        DataElement* v = command->At(i + 1);
        Param& q = p[i];
        q.mValue = v;
        bool ok = true;
        switch (spec->mParams[i]) {
        case P_NAME:
            ok = !v->mIsList;
            if (ok)
                q.mName = Upper(static_cast<SingleDataElement*>(v)->mString);
            break;
        case P_LAYER:
            ok = LookUpLayer(v, q.mLayer);
            break;
        case P_INT:
            // Accepts only a single value that StringToInt can read.
            ok = !v->mIsList && StringToInt(static_cast<SingleDataElement*>(v)->mString, q.mInt);
            break;
        case P_TEXT:
            ok = ValueToText(v, q.mText);
            break;
        case P_TEXTS:
            ok = ValueToTextArray(v, q.mTexts);
            break;
        case P_INTS:
            ok = ValueToIntArray(v, q.mInts);
            break;
        case P_LIST:
            ok = ValueToList(v, &q.mList);
            break;
        case P_COLOR:
            ok = ValueToColor(v, q.mColor);
            break;
        case P_VALUE:
            break;
        }
        if (!ok)
            return OnError("Invalid Paramater Type");
    }

    // Commands whose first parameter is not a layer get nullptr, because Param's mLayer starts as
    // null.
    Call call{*this, *command, p, numParams > 0 ? p[0].mLayer : nullptr};
    if (spec->mNumber) {
        // The commands that set one number of the layer.
        call.mLayer->*spec->mNumber = p[1].mInt;
        return true;
    }
    return spec->mRun(call);
}

bool FontData::ReadLegacyText(Image* image, const std::string& fileName)
{
    // Refused after any successful read and when no image is given.
    if (mInitialized || !image)
        return false;
    FontLayer* layer = CreateLayer("", nullptr);
    layer->mImage = image;
    // The layer does not take ownership of the caller's image.
    layer->mImage.mOwnsUnshared = false;
    // The whole image height is the default; the header's ascent replaces this ascent below.
    layer->mDefaultHeight = image->mHeight;
    layer->mAscent = image->mHeight;

    Platform::FilePtr file(std::fopen(ToSystemPath(fileName).c_str(), "r"));
    if (!file)
        return false;
    mSourceFile = fileName;
    int spaceWidth = 0;
    int ascent = 0;
    // A header that does not hold two numbers is not a font text.
    if (std::fscanf(file.get(), "%d%d", &spaceWidth, &ascent) != 2)
        return false;
    layer->mGlyphs[static_cast<uint8_t>(' ')].mWidth = spaceWidth;
    layer->mAscent = ascent;

    uint32_t x = 0;  // wraps like the 32-bit sum it is
    for (;;) {
        // %1s reads one non-blank character, so a space can never appear in the list; that is why
        // the header gives the space width. The second byte holds the terminator.
        char character[2] = {};
        int width = 0;
        // The loop stops at the end of the file or at the first pair it cannot read.
        if (std::fscanf(file.get(), "%1s%d", character, &width) != 2)
            break;
        FontGlyph& glyph = layer->mGlyphs[static_cast<uint8_t>(character[0])];
        // Example: "A 5 B 7" puts A at x 0 with width 5 and B at x 5 with width 7, each as tall as
        // the image.
        glyph.mImageRect = Rect(static_cast<int>(x), 0, width, image->mHeight);
        glyph.mWidth = width;
        x += static_cast<uint32_t>(width);
    }

    // Letters that exist in one case only serve for the other.
    for (int c = 'A'; c <= 'Z'; ++c) {
        const int lower = c - 'A' + 'a';
        if (layer->mGlyphs[c].mWidth == 0 && layer->mGlyphs[lower].mWidth != 0)
            mCharMap[c] = static_cast<uint8_t>(lower);
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        const int upper = c - 'a' + 'A';
        if (layer->mGlyphs[c].mWidth == 0 && layer->mGlyphs[upper].mWidth != 0)
            mCharMap[c] = static_cast<uint8_t>(upper);
    }
    // Set only after a complete read, so later calls to ReadDescriptor or ReadLegacyText are
    // refused.
    mInitialized = true;
    return true;
}

}  // namespace Kit
