// The bitmap font: layer choice and scaling, kerned measuring, and ordered, coloured drawing
// through the shared draw records.
#include "framework/graphics/image_font.h"

#include "space/foundation/base/kit_utils.h"
#include "framework/graphics/font_data.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Kit {

namespace {

// Largest scaled layer image: sides and pixel count; a layer that would need more draws nothing.
constexpr int64_t kMaxScaledSide = 16384;
// The pixel cap works out to 16384 by 1024 exactly, so a 16384 by 1025 strip fails it even though
// both sides are within kMaxScaledSide.
constexpr int64_t kMaxScaledPixels = int64_t{1} << 24;

// Held by every draw for its whole run (the draw records below are shared by every image font)
// and by every rebuild of a font's layers (which may read shared layer images).
CritSect& FontCritSect()
{
    // A function-local static, built on the first call, so one lock serves every ImageFont.
    static CritSect sCritSect;
    return sCritSect;
}

// One glyph of one layer waiting to be drawn, or one character of a secondary font that is not an
// image font (drawn through its own DrawString).
struct DrawRecord {
    // Set for glyph records; stays null for secondary-font records, which set mFont instead.
    Image* mImage = nullptr;
    Font* mFont = nullptr;
    uint8_t mChar = 0;
    int mX = 0;
    int mY = 0;
    Rect mSrcRect;
    // -1 means the record keeps the graphics' current draw mode.
    int mDrawMode = -1;
    Color mColor;
    // Index of the next record in the same order bucket; -1 ends the chain.
    int mNext = -1;
};

// Head and tail of a chain through gDrawRecords; keeping the tail lets records of equal order draw
// in the order they were appended. -1 means empty.
struct OrderBucket {
    int mFirst = -1;
    int mLast = -1;
};

// Fixed storage reused by every draw and refilled from index 0 each time; only safe to touch under
// FontCritSect.
DrawRecord gDrawRecords[ImageFont::kMaxDrawRecords];
// Bucket index is order + 128: orders -128..127 each get their own bucket, and anything outside
// that range shares bucket 0 or 255.
OrderBucket gOrderBuckets[256];

// Truncates toward zero into the int range.
int Trunc(double v)
{
    // Only NaN compares unequal to itself; it becomes 0.
    if (!(v == v))
        return 0;
    v = std::trunc(v);
    // Out-of-range values saturate: 3e9 gives INT_MAX, and -2.7 truncates to -2.
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

int Clamp32(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A layer's colour channel for a draw colour: multiplied, added, kept in 0..255.
int LayerChannel(int mult, int color, int add)
{
    // Worked example: mult 128, colour 255, add 0 gives 128*255/255 = 128. mult 255, colour 200,
    // add 10 gives 210. A negative add that pulls the result below 0 clamps to 0.
    return static_cast<int>(std::clamp<int64_t>(int64_t{mult} * color / 255 + add, 0, 255));
}

bool Contains(const std::vector<std::string>& tags, const std::string& tag)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mBaseFontLayer(other.mBaseFontLayer), mScaledImage(other.mScaledImage), mOwnsImage(other.mOwnsImage)
{
    std::copy(std::begin(other.mScaledCharImageRects), std::end(other.mScaledCharImageRects),
              std::begin(mScaledCharImageRects));
    // An owned scaled image is deep-copied so each active layer deletes its own.
    if (mOwnsImage && mScaledImage) {
        if (auto* memory = dynamic_cast<MemoryImage*>(mScaledImage)) {
            mScaledImage = new MemoryImage(*memory);
        } else {
            // An owned image that is not a memory image cannot be copied here. The copy uses the
            // same pointer but leaves its deletion to the original.
            mOwnsImage = false;
        }
    }
}

// Only scaled copies are deleted; a layer's own image is left to the font data.
ActiveFontLayer::~ActiveFontLayer()
{
    if (mOwnsImage)
        delete mScaledImage;
}

ImageFont::ImageFont(ImageHost* app, const std::string& fontDescFileName)
{
    // The data starts with one reference. The layers are built at once, so the font is usable
    // without a Prepare call.
    mFontData = new FontData;
    mFontData->mRefCount = 1;
    mFontData->ReadDescriptor(app, fontDescFileName);
    mPointSize = mFontData->mDefaultPointSize;
    GenerateActiveFontLayers();
    mActiveListValid = true;
}

ImageFont::ImageFont(Image* fontImage, const std::string& fontDescFileName)
{
    mFontData = new FontData;
    mFontData->mRefCount = 1;
    mFontData->ReadLegacyText(fontImage, fontDescFileName);
    mPointSize = mFontData->mDefaultPointSize;
    GenerateActiveFontLayers();
    mActiveListValid = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      mFontData(other.mFontData),
      mPointSize(other.mPointSize),
      mTagVector(other.mTagVector),
      mActiveListValid(other.mActiveListValid),
      mScale(other.mScale),
      mForceScaledImagesWhite(other.mForceScaledImagesWhite)
{
    if (other.mSecondaryFont)
        mSecondaryFont = other.mSecondaryFont->Duplicate();
    // The data is shared, not copied; the destructor frees it when the last reference goes.
    ++mFontData->mRefCount;
    // Copying goes through ActiveFontLayer's copy constructor, so owned scaled images are
    // duplicated. An invalid list is not copied because the next Prepare rebuilds it.
    if (mActiveListValid)
        for (const ActiveFontLayer& active : other.mActiveLayerList)
            mActiveLayerList.emplace_back(active);
}

ImageFont::~ImageFont()
{
    // Active layers point into the font data's layers, so they are released before the data can be
    // deleted.
    mActiveLayerList.clear();
    if (--mFontData->mRefCount == 0)
        delete mFontData;
}

Font* ImageFont::Duplicate() { return new ImageFont(*this); }

double ImageFont::LayerFactor(const FontLayer& layer) const
{
    // A layer with point size 0 is unsized and follows only the scale.
    if (layer.mPointSize == 0)
        return mScale;
    // Worked example: point size 24, scale 1.5 and layer size 12 give 24*1.5/12 = 3.0.
    return static_cast<double>(mPointSize) * mScale / static_cast<double>(layer.mPointSize);
}

void ImageFont::GenerateActiveFontLayers()
{
    // Without loaded data, the list and metrics stay as they were.
    if (!mFontData->mInitialized)
        return;
    AutoCrit lock(FontCritSect());
    mActiveLayerList.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;
    bool first = true;
    for (FontLayer& layer : mFontData->mFontLayerList) {
        // The layer must cover the point size; a maximum of -1 means no upper limit.
        if (mPointSize < layer.mMinPointSize)
            continue;
        if (layer.mMaxPointSize != -1 && mPointSize > layer.mMaxPointSize)
            continue;
        // Every tag the layer requires must be among the font's tags, and none of the font's tags
        // may be one the layer excludes.
        bool tagsMatch = true;
        for (const std::string& tag : layer.mRequiredTags)
            tagsMatch = tagsMatch && Contains(mTagVector, tag);
        for (const std::string& tag : mTagVector)
            tagsMatch = tagsMatch && !Contains(layer.mExcludedTags, tag);
        if (!tagsMatch)
            continue;

        mActiveLayerList.emplace_back();
        ActiveFontLayer& active = mActiveLayerList.back();
        active.mBaseFontLayer = &layer;
        const double f = LayerFactor(layer);
        Image* source = layer.mImage.GetImage();
        // No scaling is needed, so the layer's own image is used unowned with its rectangles as
        // they are.
        if (mScale == 1.0 && (layer.mPointSize == 0 || layer.mPointSize == mPointSize)) {
            active.mScaledImage = source;
            for (int c = 0; c < 256; ++c)
                active.mScaledCharImageRects[c] = layer.mGlyphs[c].mImageRect;
        } else {
            // The glyphs side by side in a new image, each stretched by the layer's factor.
            int64_t totalWidth = 0;
            int64_t maxHeight = 0;
            for (int c = 0; c < 256; ++c) {
                const Rect& r = layer.mGlyphs[c].mImageRect;
                // Worked example: factor 1.5 turns a 10x20 glyph into 15x30, placed at x equal to
                // the sum of the earlier glyphs' scaled widths.
                const int w = std::max(Trunc(r.mWidth * f), 0);
                const int h = std::max(Trunc(r.mHeight * f), 0);
                active.mScaledCharImageRects[c] = Rect(Clamp32(totalWidth), 0, w, h);
                totalWidth += w;
                maxHeight = std::max<int64_t>(maxHeight, h);
            }
            // A strip that is empty or over the limits gets no image. mScaledImage stays null and
            // its glyph records draw nothing, though the rectangles are still set.
            if (totalWidth > 0 && maxHeight > 0 && totalWidth <= kMaxScaledSide && maxHeight <= kMaxScaledSide &&
                totalWidth * maxHeight <= kMaxScaledPixels) {
                auto* scaled = new MemoryImage();
                scaled->Create(static_cast<int>(totalWidth), static_cast<int>(maxHeight));
                scaled->GetBits();
                const Rect whole(0, 0, scaled->mWidth, scaled->mHeight);
                if (source) {
                    const Rect sourceArea(0, 0, source->mWidth, source->mHeight);
                    for (int c = 0; c < 256; ++c) {
                        const Rect& src = layer.mGlyphs[c].mImageRect;
                        const Rect& dst = active.mScaledCharImageRects[c];
                        // Glyphs that are empty, or not wholly inside the source image, are left
                        // blank in the strip.
                        if (dst.mWidth <= 0 || dst.mHeight <= 0 || src.mWidth <= 0 || src.mHeight <= 0 ||
                            !(sourceArea.Intersection(src) == src))
                            continue;
                        scaled->StretchBlt(source, dst, src, whole, Color::White, DRAWMODE_NORMAL, false);
                    }
                }
                // Alpha is kept and RGB is set to white, so the draw colour alone decides the hue.
                // For example, 0x80123456 becomes 0x80FFFFFF. BitsChanged is called after the
                // pixels are written directly.
                if (mForceScaledImagesWhite) {
                    uint32_t* bits = scaled->GetBits();
                    for (int64_t i = 0; i < totalWidth * maxHeight; ++i)
                        bits[i] = (bits[i] & 0xFF000000u) | 0x00FFFFFFu;
                    scaled->BitsChanged();
                }
                scaled->Palletize();
                active.mScaledImage = scaled;
                active.mOwnsImage = true;
            }
        }

        // Ascent and height take the largest value over the active layers.
        mAscent = std::max(mAscent, Trunc(layer.mAscent * f));
        mHeight = std::max(mHeight, Trunc((layer.mHeight != 0 ? layer.mHeight : layer.mDefaultHeight) * f));
        const int padding = Trunc(layer.mAscentPadding * f);
        const int lineSpacing = Trunc(layer.mLineSpacingOffset * f);
        // The first layer seeds padding and spacing; starting from 0 would skew the min and the
        // max.
        mAscentPadding = first ? padding : std::min(mAscentPadding, padding);
        mLineSpacingOffset = first ? lineSpacing : std::max(mLineSpacingOffset, lineSpacing);
        first = false;
    }
}

void ImageFont::Prepare()
{
    // Layers are rebuilt lazily, only after a setter or tag change has cleared the flag.
    if (mActiveListValid)
        return;
    GenerateActiveFontLayers();
    mActiveListValid = true;
}

void ImageFont::SetPointSize(int pointSize)
{
    mPointSize = pointSize;
    // Setters only invalidate; the rebuild waits for the next Prepare, which CharWidthKern and
    // DrawStringEx call.
    mActiveListValid = false;
}

int ImageFont::GetPointSize() { return mPointSize; }

void ImageFont::SetScale(double scale)
{
    mScale = scale;
    mActiveListValid = false;
}

int ImageFont::GetDefaultPointSize() { return mFontData->mDefaultPointSize; }

bool ImageFont::AddTag(const std::string& tag)
{
    if (HasTag(tag))
        return false;
    // Tags are stored upper-cased and HasTag upper-cases the query, so "bold" and "BOLD" are one
    // tag. A repeat returns false.
    mTagVector.push_back(Upper(tag));
    mActiveListValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    // Matches case-insensitively, the same way HasTag does.
    auto it = std::find(mTagVector.begin(), mTagVector.end(), Upper(tag));
    if (it == mTagVector.end())
        return false;
    mTagVector.erase(it);
    mActiveListValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag) { return Contains(mTagVector, Upper(tag)); }

std::string ImageFont::GetDefine(const std::string& name)
{
    DataElement* value = mFontData->FindDefine(name);
    return value ? DescParser::ValueToDisplayText(value) : std::string();
}

int ImageFont::CharWidth(char c) { return CharWidthKern(c, 0); }

int ImageFont::CharWidthKern(char c, char prev)
{
    Prepare();
    // Characters go through the char map to glyph indices; a prev of 0 means no kerning pair.
    const uint8_t g = mFontData->mCharMap[static_cast<uint8_t>(c)];
    const uint8_t p = prev != 0 ? mFontData->mCharMap[static_cast<uint8_t>(prev)] : 0;
    int best = 0;
    for (const ActiveFontLayer& active : mActiveLayerList) {
        const FontLayer& layer = *active.mBaseFontLayer;
        const double f = LayerFactor(layer);
        // Each layer's width is scaled and then truncated. Kerning comes from the previous glyph's
        // offset toward this one, plus the layer spacing.
        int64_t w = Trunc(layer.mGlyphs[g].mWidth * f);
        if (p != 0)
            w += Trunc((static_cast<double>(layer.mGlyphs[p].mKerningOffsets[g]) + layer.mSpacing) * f);
        // The width is the widest layer, not a sum. With no active layers it is 0.
        best = std::max(best, Clamp32(w));
    }
    return best;
}

int ImageFont::StringWidth(const std::string& text)
{
    int64_t sum = 0;
    char prev = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // 0x01 escapes the following character into the secondary font, and 0x02 after it stands
        // for '%'. A trailing 0x01 ends the measurement.
        if (c == 0x01 && mSecondaryFont) {
            if (i + 1 >= text.size())
                break;
            char escaped = text[++i];
            if (escaped == 0x02)
                escaped = '%';
            sum += mSecondaryFont->CharWidth(escaped);
            // No kerning is applied across a secondary-font character.
            prev = 0;
            continue;
        }
        sum += CharWidthKern(c, prev);
        prev = c;
    }
    return Clamp32(sum);
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                           const Rect& clipRect)
{
    DrawStringEx(g, x, y, text, color, clipRect, nullptr, nullptr);
}

void ImageFont::DrawStringEx(Graphics* g, int x, int y, const std::string& text, const Color& color,
                             const Rect& clipRect, std::list<Rect>* drawnAreas, int* width)
{
    // Held for the whole draw because the records and buckets are shared. Buckets are reset on
    // every call.
    AutoCrit lock(FontCritSect());
    for (OrderBucket& bucket : gOrderBuckets)
        bucket = OrderBucket();
    if (drawnAreas)
        drawnAreas->clear();
    // drawnAreas has already been cleared, so a failed draw reports no areas and a width of 0.
    if (!mFontData->mInitialized || !g) {
        if (width)
            *width = 0;
        return;
    }
    Prepare();
    const bool oldColorize = g->mColorizeImages;
    // Colourising lets each record's colour tint the glyph image; the old setting is restored at
    // the end.
    g->mColorizeImages = true;

    int count = 0;
    // Orders are summed in 64 bits (glyph order plus layer base order, both from the descriptor)
    // and only then clamped to the 256 buckets, so an order near the int limits cannot wrap.
    auto append = [&](const DrawRecord& record, int64_t order) {
        DrawRecord& r = gDrawRecords[count];
        r = record;
        r.mNext = -1;
        // Worked example: order -128 goes to bucket 0, order 0 to bucket 128, and order 500 is
        // clamped to bucket 255.
        OrderBucket& bucket = gOrderBuckets[std::clamp<int64_t>(order + 128, 0, 255)];
        if (bucket.mLast >= 0)
            gDrawRecords[bucket.mLast].mNext = count;
        else
            bucket.mFirst = count;
        bucket.mLast = count;
        ++count;
    };

    int64_t cursor = x;
    bool full = false;
    for (size_t i = 0; i < text.size() && !full; ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        Font* drawFont = this;
        uint8_t next = 0;
        // An escape takes effect only when a character follows it. Otherwise the next character's
        // glyph is mapped for kerning; an escaped character gets no kerning.
        if (c == 0x01 && mSecondaryFont && i + 1 < text.size()) {
            c = static_cast<uint8_t>(text[++i]);
            if (c == 0x02)
                c = '%';
            drawFont = mSecondaryFont;
        } else if (i + 1 < text.size()) {
            next = mFontData->mCharMap[static_cast<uint8_t>(text[i + 1])];
        }

        // This font is an image font: only a secondary one needs asking, not every character.
        auto* imageFont = drawFont == this ? this : dynamic_cast<ImageFont*>(drawFont);
        if (!imageFont) {
            // A secondary font of another kind measures and draws the character itself.
            if (count >= kMaxDrawRecords)
                break;
            DrawRecord record;
            record.mFont = drawFont;
            record.mChar = c;
            record.mX = Clamp32(cursor);
            record.mY = y;
            record.mColor = Color(std::clamp(color.mRed, 0, 255), std::clamp(color.mGreen, 0, 255),
                                  std::clamp(color.mBlue, 0, 255), std::clamp(color.mAlpha, 0, 255));
            // Secondary-font characters go to order 0, which is bucket 128.
            append(record, 0);
            // The advance comes from the secondary font's own width.
            const int advance = drawFont->CharWidth(static_cast<char>(c));
            if (drawnAreas)
                drawnAreas->push_back(Rect(record.mX, y - drawFont->GetAscent(), advance, drawFont->GetHeight()));
            cursor += advance;
            continue;
        }
        // A secondary image font keeps its own layers and may need its own rebuild.
        if (imageFont != this)
            imageFont->Prepare();

        const uint8_t glyphCode = imageFont->mFontData->mCharMap[c];
        // The character advances by the furthest reach of any layer.
        int64_t right = cursor;
        for (ActiveFontLayer& active : imageFont->mActiveLayerList) {
            const FontLayer& layer = *active.mBaseFontLayer;
            const FontGlyph& glyph = layer.mGlyphs[glyphCode];
            const double f = imageFont->LayerFactor(layer);
            int64_t dx, dy, advance, kern = 0;
            // At factor 1 the offsets are summed in integers. Otherwise the combined offset is
            // scaled and truncated once. For example, f = 1.5, ascent 10, glyph offset 2, layer
            // offset 0 gives y - Trunc(12 * 1.5) = y - 18.
            if (f == 1.0) {
                dx = cursor + int64_t{glyph.mOffsetX} + layer.mOffsetX;
                dy = int64_t{y} + glyph.mOffsetY + layer.mOffsetY - layer.mAscent;
                advance = glyph.mWidth;
                if (next != 0)
                    kern = int64_t{glyph.mKerningOffsets[next]} + layer.mSpacing;
            } else {
                dx = cursor + Trunc((static_cast<double>(glyph.mOffsetX) + layer.mOffsetX) * f);
                dy = int64_t{y} -
                     Trunc((static_cast<double>(layer.mAscent) - glyph.mOffsetY - layer.mOffsetY) * f);
                advance = Trunc(glyph.mWidth * f);
                if (next != 0)
                    kern = Trunc((static_cast<double>(glyph.mKerningOffsets[next]) + layer.mSpacing) * f);
            }
            // Once the records run out, drawing of the rest of the text stops.
            if (count >= kMaxDrawRecords) {
                full = true;
                break;
            }
            DrawRecord record;
            record.mImage = active.mScaledImage;
            record.mX = Clamp32(dx);
            record.mY = Clamp32(dy);
            record.mSrcRect = active.mScaledCharImageRects[glyphCode];
            record.mDrawMode = layer.mDrawMode;
            record.mColor = Color(LayerChannel(layer.mColorMult.mRed, color.mRed, layer.mColorAdd.mRed),
                                  LayerChannel(layer.mColorMult.mGreen, color.mGreen, layer.mColorAdd.mGreen),
                                  LayerChannel(layer.mColorMult.mBlue, color.mBlue, layer.mColorAdd.mBlue),
                                  LayerChannel(layer.mColorMult.mAlpha, color.mAlpha, layer.mColorAdd.mAlpha));
            append(record, int64_t{glyph.mOrder} + layer.mBaseOrder);
            if (drawnAreas)
                drawnAreas->push_back(
                    Rect(record.mX, record.mY, record.mSrcRect.mWidth, record.mSrcRect.mHeight));
            // Worked example: advance 10 and kern -2 move the reach to cursor + 8.
            right = std::max(right, cursor + advance + kern);
        }
        // A partly recorded character does not add to the reported width.
        if (!full)
            cursor = right;
    }
    if (width)
        *width = Clamp32(cursor - x);

    const Color oldColor = g->mColor;
    const int oldDrawMode = g->mDrawMode;
    // Ascending buckets draw lower orders first, under higher ones.
    for (const OrderBucket& bucket : gOrderBuckets) {
        for (int i = bucket.mFirst; i >= 0; i = gDrawRecords[i].mNext) {
            const DrawRecord& r = gDrawRecords[i];
            if (r.mDrawMode != -1)
                g->mDrawMode = r.mDrawMode;
            g->mColor = r.mColor;
            // A secondary-font record is drawn as a one-character string through its own font. A
            // glyph record blits its rectangle of the layer image.
            if (r.mFont)
                r.mFont->DrawString(g, r.mX, r.mY, std::string(1, static_cast<char>(r.mChar)), r.mColor, clipRect);
            else if (r.mImage)
                g->DrawImage(r.mImage, r.mX, r.mY, r.mSrcRect);
            // The mode is restored after each record, so one layer's mode does not carry into the
            // next record.
            g->mDrawMode = oldDrawMode;
        }
    }
    g->mColor = oldColor;
    g->mColorizeImages = oldColorize;
}

}  // namespace Kit
