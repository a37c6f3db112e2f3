// The resource manager: parsing resource descriptions, loading and unloading groups, lookups by id.
#include "framework/app/resource_manager.h"

#include "framework/app/kit_app_base.h"
#include "space/foundation/base/kit_utils.h"
#include "framework/app/xml_parser.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/font_data.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/sys_font.h"
#include "framework/imagelib/image_lib.h"
#include "framework/widgets/widget_services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Kit {

namespace {

// A comma-separated list of integers, each read from its position as atoi reads it.
std::vector<int32_t> ReadIntList(const std::string& text)
{
    std::vector<int32_t> out;
    size_t start = 0;
    for (;;) {
        // Each number is read by atoi from where the previous comma left off, so "10, 20,x" gives
        // {10, 20, 0}, an empty text gives {0} and a trailing comma adds a 0.
        out.push_back(std::atoi(text.c_str() + start));
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

}  // namespace

void ResourceManager::SoundRes::Unload()
{
    if (mSoundId >= 0 && mSounds)
        mSounds->ReleaseSound(mSoundId);
    // -1 is the "not loaded" mark that LoadNextRecord and FindSoundOrThrow test, so the record can
    // be loaded again after this.
    mSoundId = -1;
}

ResourceManager::FontRes::FontRes() { mType = ERT_Font; }
ResourceManager::FontRes::~FontRes() = default;

void ResourceManager::FontRes::Unload()
{
    // A null mFont is what LoadNextRecord and FindFontOrThrow read as not loaded.
    mFont.reset();
    mImage.reset();
}

ResourceManager::ResourceManager(KitAppBase* app) : mApp(app) {}

ResourceManager::~ResourceManager()
{
    UnloadRecords(mImageMap, "");
    UnloadRecords(mSoundMap, "");
    UnloadRecords(mFontMap, "");
}

void ResourceManager::ClearError()
{
    mError.clear();
    mHasFailed = false;
}

bool ResourceManager::RecordError(const std::string& text)
{
    // Only the first error is kept and later calls change nothing; every call returns false so a
    // caller can return its result directly.
    if (mHasFailed)
        return false;
    mHasFailed = true;
    mError = text;
    if (mXMLParser) {
        if (mXMLParser->GetCurrentLineNum() > 0)
            mError += " on Line " + std::to_string(mXMLParser->GetCurrentLineNum());
        if (!mXMLParser->GetFileName().empty())
            mError += " in File '" + mXMLParser->GetFileName() + "'";
    }
    return false;
}

bool ResourceManager::ParseResourcesFile(const std::string& fileName)
{
    // Clearing first keeps an earlier error from blocking this parse, since RecordError ignores
    // every call while an error is kept.
    ClearError();
    XMLParser parser;
    if (!parser.OpenFile(fileName))
        return RecordError("Unable to open resource file '" + fileName + "'");
    return ParseWith(parser);
}

bool ResourceManager::ParseResourcesBuffer(const std::string& data, const std::string& fileName)
{
    ClearError();
    XMLParser parser;
    parser.SetBuffer(data, fileName);
    return ParseWith(parser);
}

bool ResourceManager::ParseWith(XMLParser& parser)
{
    // The parser lives on the caller's stack, so the pointer is set only for this call and cleared
    // before returning; RecordError and ReadSection read it.
    mXMLParser = &parser;
    bool ok = true;
    XMLElement element;
    while (ok && parser.ReadNextElement(element)) {
        if (element.mType == EXET_Start && element.mValue == "Resources") {
            // Each Resources element opens a group named by its id; operator[] creates the group's
            // list even when it stays empty, and a repeated id appends to the same list.
            mCurResGroup = element.GetAttribute("id");
            mResGroupMap[mCurResGroup];
            ok = ReadSection();
        } else if (element.mType == EXET_Text) {
            // Start elements other than Resources, and other element types, are passed over; only
            // text at this level is an error.
            ok = RecordError("Element Not Expected '" + element.mValue + "'");
        }
    }
    // A section cut short by a broken document or by its end.
    if (!mHasFailed && parser.HasFailed())
        RecordError(parser.GetErrorText());
    else if (!mHasFailed && !ok)
        RecordError("Unexpected End of File");
    mXMLParser = nullptr;
    return !mHasFailed;
}

bool ResourceManager::ReadSection()
{
    XMLElement element;
    for (;;) {
        // Running out of elements inside a section returns false with nothing recorded, which
        // ParseWith reports as an unexpected end of file unless the parser itself failed.
        if (!mXMLParser->ReadNextElement(element))
            return false;
        if (element.mType == EXET_End)
            return true;
        if (element.mType == EXET_Text)
            return RecordError("Element Not Expected '" + element.mValue + "'");
        if (element.mType != EXET_Start)
            continue;
        bool ok;
        if (element.mValue == "Image")
            ok = ReadImageElement(element);
        else if (element.mValue == "Sound")
            ok = ReadSoundElement(element);
        else if (element.mValue == "Font")
            ok = ReadFontElement(element);
        else if (element.mValue == "SetDefaults")
            ok = ReadDefaultsElement(element);
        else
            return RecordError("Invalid Section '" + element.mValue + "'");
        if (!ok)
            return false;
        // Each resource element must be followed at once by its own end element; a nested element
        // here fails the section.
        XMLElement end;
        if (!mXMLParser->ReadNextElement(end))
            return false;
        if (end.mType != EXET_End)
            return RecordError("Unexpected element found.");
    }
}

bool ResourceManager::ReadCommonAttributes(const XMLElement& element, BaseRes* record, ResMap& map)
{
    std::string path = element.GetAttribute("path");
    if (path.empty())
        return RecordError("No path specified.");
    // The attributes are stored before the duplicate check, so ReadRecord can copy them into the
    // existing record when redefinition is allowed.
    record->mXMLAttributes = element.mAttributes;
    record->mFromProgram = path == "!program";
    // A path starting with '!' is kept as it stands, as "!program", "!sys:" and "!ref:" need; any
    // other gets the default path in front, so "hero.png" under a default path of "gfx/" becomes
    // "gfx/hero.png".
    record->mPath = path[0] == '!' ? path : mDefaultPath + path;
    // Without an id attribute the id comes from the path's file name without extension; the id
    // prefix is added in both cases.
    record->mId = mDefaultIdPrefix + (element.HasAttribute("id") ? element.GetAttribute("id") : GetFileNameNoExt(path));
    record->mResGroup = mCurResGroup;
    // Ids are unique per resource type only, since each type has its own map; an image and a sound
    // may share an id.
    if (map.count(record->mId)) {
        mHadAlreadyDefinedError = true;
        return RecordError("Resource already defined.");
    }
    mResGroupMap[mCurResGroup].push_back(record);
    return true;
}

ResourceManager::BaseRes* ResourceManager::ReadRecord(const XMLElement& element, std::unique_ptr<BaseRes> record,
                                                      ResMap& map)
{
    mHadAlreadyDefinedError = false;
    if (ReadCommonAttributes(element, record.get(), map)) {
        BaseRes* raw = record.get();
        map[raw->mId] = std::move(record);
        return raw;
    }
    // Any failure other than a duplicate, or a duplicate while redefinition is not allowed, fails
    // with the error already recorded.
    if (!mHadAlreadyDefinedError || !mAllowAlreadyDefinedResources)
        return nullptr;
    ClearError();
    // The existing record takes the new path and attributes and stays in its first group; the new
    // record is destroyed on return, and the caller then writes the element's other settings onto
    // the existing one.
    BaseRes* existing = map[record->mId].get();
    existing->mPath = record->mPath;
    existing->mXMLAttributes = record->mXMLAttributes;
    return existing;
}

bool ResourceManager::ReadImageElement(const XMLElement& element)
{
    auto* res = static_cast<ImageRes*>(ReadRecord(element, std::make_unique<ImageRes>(), mImageMap));
    if (!res)
        return false;
    auto has = [&](const char* name) { return element.HasAttribute(name); };
    auto get = [&](const char* name) { return element.GetAttribute(name); };
    // These flags depend only on whether an attribute is present, not on its value, so
    // nopal="false" still turns palletizing off.
    res->mPalletize = !has("nopal");
    res->mA4R4G4B4 = has("a4r4g4b4");
    res->mDDSurface = has("ddsurface");
    res->mA8R8G8B8 = has("a8r8g8b8");
    res->mMinimizeSubdivisions = has("minsubdivide");
    res->mAlpha = !has("noalpha");
    bool display3D = mApp && mApp->IsDisplay3D();
    // The 2D and 3D variants are chosen by the display mode at parse time.
    res->mPurgeBits = has("nobits") || (display3D && has("nobits3d")) || (!display3D && has("nobits2d"));
    if (has("alphaimage"))
        res->mAlphaImage = mDefaultPath + get("alphaimage");
    if (has("alphagrid"))
        res->mAlphaGridImage = mDefaultPath + get("alphagrid");
    if (has("alphacolor")) {
        unsigned color = res->mAlphaColor;
        // sscanf writes nothing when the text is not hex, so the previous colour stays; "FF00FF"
        // gives 0xFF00FF.
        std::sscanf(get("alphacolor").c_str(), "%x", &color);
        res->mAlphaColor = color;
    }
    if (has("variant"))
        res->mVariant = get("variant");
    // A missing rows or cols attribute means 1; text that atoi cannot read gives 0.
    res->mRows = has("rows") ? std::atoi(get("rows").c_str()) : 1;
    res->mCols = has("cols") ? std::atoi(get("cols").c_str()) : 1;

    std::string anim = Lower(get("anim"));
    AnimInfo& info = res->mAnimInfo;
    if (anim.empty() || anim == "none")
        info.mAnimType = AnimInfo::AT_NONE;
    else if (anim == "once")
        info.mAnimType = AnimInfo::AT_ONCE;
    else if (anim == "pingpong")
        info.mAnimType = AnimInfo::AT_PINGPONG;
    else if (anim == "loop")
        info.mAnimType = AnimInfo::AT_LOOP;
    else
        return RecordError("Invalid animation type.");
    if (info.mAnimType != AnimInfo::AT_NONE) {
        int32_t beginDelay = 0;
        int32_t endDelay = 0;
        // Delays and frame lists are read only for animated images.
        if (has("framedelay"))
            info.mFrameDelay = std::atoi(get("framedelay").c_str());
        if (has("begindelay"))
            beginDelay = std::atoi(get("begindelay").c_str());
        if (has("enddelay"))
            endDelay = std::atoi(get("enddelay").c_str());
        if (has("perframedelay"))
            info.mPerFrameDelay = ReadIntList(get("perframedelay"));
        if (has("framemap"))
            info.mFrameMap = ReadIntList(get("framemap"));
        // The larger of rows and cols goes to Compute with the delays, so a strip of 1 row by 8
        // columns passes 8.
        info.Compute(std::max(res->mRows, res->mCols), beginDelay, endDelay);
    }
    return true;
}

bool ResourceManager::ReadSoundElement(const XMLElement& element)
{
    auto* res = static_cast<SoundRes*>(ReadRecord(element, std::make_unique<SoundRes>(), mSoundMap));
    if (!res)
        return false;
    if (element.HasAttribute("volume"))
        std::sscanf(element.GetAttribute("volume").c_str(), "%lf", &res->mVolume);
    if (element.HasAttribute("pan"))
        std::sscanf(element.GetAttribute("pan").c_str(), "%d", &res->mPan);
    return true;
}

bool ResourceManager::ReadFontElement(const XMLElement& element)
{
    auto* res = static_cast<FontRes*>(ReadRecord(element, std::make_unique<FontRes>(), mFontMap));
    if (!res)
        return false;
    res->mImagePath = element.GetAttribute("image");
    res->mTags = element.GetAttribute("tags");
    // For "!sys:Arial" the record's path becomes "Arial" and a size of at least 1 is required;
    // other paths, "!ref:" included, are handled at load time.
    if (res->mPath.compare(0, 5, "!sys:") == 0) {
        res->mSysFont = true;
        res->mPath = res->mPath.substr(5);
        res->mSize = element.HasAttribute("size") ? std::atoi(element.GetAttribute("size").c_str()) : 0;
        if (res->mSize < 1)
            return RecordError("SysFont needs point size");
        res->mBold = element.HasAttribute("bold");
        res->mItalic = element.HasAttribute("italic");
        res->mShadow = element.HasAttribute("shadow");
        res->mUnderline = element.HasAttribute("underline");
    }
    return true;
}

bool ResourceManager::ReadDefaultsElement(const XMLElement& element)
{
    if (element.HasAttribute("path"))
        mDefaultPath = RemoveTrailingSlash(element.GetAttribute("path")) + "/";
    if (element.HasAttribute("idprefix"))
        mDefaultIdPrefix = RemoveTrailingSlash(element.GetAttribute("idprefix"));
    return true;
}

bool ResourceManager::TransferAlpha(ImageRes* record, MemoryImage* image, const std::string& alphaPath, bool grid)
{
    std::unique_ptr<ImageLib::Image> alpha = ImageLib::GetImage(alphaPath);
    if (!alpha)
        return RecordError(StrFormat("Failed to load image: %s", alphaPath.c_str()));
    int width = image->GetWidth();
    int height = image->GetHeight();
    // In grid mode the alpha image covers one cell and is tiled over all of them: a 256x64 image
    // with 4 cols and 1 row needs a 64x64 alpha image, and pixel (130,10) reads alpha from (2,10).
    int cellWidth = grid && record->mCols > 0 ? width / record->mCols : width;
    int cellHeight = grid && record->mRows > 0 ? height / record->mRows : height;
    if (alpha->GetWidth() != cellWidth || alpha->GetHeight() != cellHeight)
        return RecordError(StrFormat(grid ? "GridAlphaImage size mismatch between %s and %s"
                                          : "AlphaImage size mismatch between %s and %s",
                                     record->mPath.c_str(), alphaPath.c_str()));
    uint32_t* bits = image->GetBits();
    const uint32_t* source = alpha->GetBits();
    if (bits && cellWidth > 0 && cellHeight > 0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t& pixel = bits[static_cast<size_t>(y) * width + x];
                // The lowest byte of the alpha image's pixel becomes the top byte of the target
                // pixel, and the lower three bytes of the target are kept.
                uint32_t a = source[static_cast<size_t>(y % cellHeight) * cellWidth + x % cellWidth] & 0xFF;
                pixel = (pixel & 0x00FFFFFFu) | (a << 24);
            }
    }
    image->BitsChanged();
    return true;
}

bool ResourceManager::LoadImageRecord(ImageRes* record)
{
    if (!mApp)
        return RecordError(StrFormat("Failed to load image: %s", record->mPath.c_str()));
    // The global compose colour is set only around this load and restored right after, so it
    // affects no other image.
    ImageLib::gAlphaComposeColor = record->mAlphaColor;
    bool isNew = false;
    SharedImageRef ref = mApp->GetSharedImage(record->mPath, record->mVariant, &isNew);
    ImageLib::gAlphaComposeColor = 0xFFFFFF;
    MemoryImage* image = ref.GetMemoryImage();
    if (!image) {
        // Releasing on failure keeps a failed load from holding the shared image.
        ref.Release();
        return RecordError(StrFormat("Failed to load image: %s", record->mPath.c_str()));
    }
    // Alpha is transferred only into a newly created image, so a shared image already prepared by
    // an earlier load is not changed twice.
    if (isNew) {
        if ((!record->mAlphaImage.empty() && !TransferAlpha(record, image, record->mAlphaImage, false)) ||
            (!record->mAlphaGridImage.empty() && !TransferAlpha(record, image, record->mAlphaGridImage, true))) {
            ref.Release();
            return false;
        }
    }
    image->CommitBits();
    // The record holds the shared reference, which is what LoadNextRecord and FindImageOrThrow
    // test for.
    record->mImage = ref;
    image->mPurgeBits = record->mPurgeBits;
    auto* ddImage = dynamic_cast<DDImage*>(image);
    if (record->mDDSurface) {
        image->CommitBits();
        // A separate surface is requested only for images without alpha, and then the bits are
        // purged too.
        if (!image->mHasAlpha) {
            if (ddImage)
                ddImage->mSurfaceWanted = true;
            image->mPurgeBits = true;
        }
    }
    if (record->mPalletize) {
        // With a surface already present, palletizing is left for later through mWantPal;
        // otherwise it happens now.
        if (ddImage && ddImage->mSurface)
            image->mWantPal = true;
        else
            image->Palletize();
    }
    if (record->mA4R4G4B4)
        image->mTextureFlags |= TextureFlag_A4R4G4B4;
    if (record->mA8R8G8B8)
        image->mTextureFlags |= TextureFlag_A8R8G8B8;
    if (record->mMinimizeSubdivisions)
        image->mTextureFlags |= TextureFlag_MinSubdivide;
    if (record->mAnimInfo.mAnimType != AnimInfo::AT_NONE)
        image->mAnimInfo = std::make_unique<AnimInfo>(record->mAnimInfo);
    image->mNumRows = record->mRows;
    image->mNumCols = record->mCols;
    if (image->mPurgeBits)
        image->PurgeBits();
    OnRecordLoaded(record);
    return true;
}

bool ResourceManager::LoadSoundRecord(SoundRes* record)
{
    // Without a sound manager the id is -1 as well, so this message also covers that case.
    int id = mSounds ? mSounds->GetFreeSoundId() : -1;
    if (id < 0)
        return RecordError("Out of free sound ids");
    if (!mSounds->LoadSound(id, record->mPath))
        return RecordError(StrFormat("Failed to load sound: %s", record->mPath.c_str()));
    // Volume is applied only at 0 or above, and pan only when it is not zero.
    if (record->mVolume >= 0)
        mSounds->SetBaseVolume(id, record->mVolume);
    if (record->mPan != 0)
        mSounds->SetBasePan(id, record->mPan);
    record->mSoundId = id;
    // The manager is kept so that Unload can release the id.
    record->mSounds = mSounds;
    OnRecordLoaded(record);
    return true;
}

bool ResourceManager::LoadFontRecord(FontRes* record)
{
    std::unique_ptr<Font> font;
    std::unique_ptr<Image> fontImage;
    // Four kinds, tried in this order: a system font, an image font with its own image, a font
    // made from another by "!ref:", and an image font from the path.
    if (record->mSysFont) {
        auto sysFont = std::make_unique<SysFont>(mApp, record->mPath, record->mSize, kAnsiCharSet);
        // Where the system cannot embolden, bold is drawn twice one pixel apart.
        bool drawBold = record->mBold && IsWindows9x();
        sysFont->Init(mApp, record->mPath, record->mSize, kAnsiCharSet, record->mBold && !drawBold, record->mItalic,
                      record->mUnderline, false);
        sysFont->mDoubleDraw = drawBold;
        sysFont->mDrawShadow = record->mShadow;
        font = std::move(sysFont);
    } else if (!record->mImagePath.empty()) {
        // The image is owned here and then by the record, so it lives as long as the ImageFont
        // built on it.
        fontImage.reset(mApp ? mApp->GetImage(record->mImagePath) : nullptr);
        if (!fontImage)
            return RecordError(StrFormat("Failed to load image: %s", record->mImagePath.c_str()));
        font = std::make_unique<ImageFont>(fontImage.get(), record->mPath);
    } else if (record->mPath.compare(0, 5, "!ref:") == 0) {
        std::string refId = record->mPath.substr(5);
        // The referenced font must already be loaded, for example earlier in the same group; an
        // unknown or unloaded id fails.
        Font* source = GetFont(refId);
        if (!source)
            return RecordError("Ref font not found: " + refId);
        font.reset(source->Duplicate());
    } else {
        font = std::make_unique<ImageFont>(mApp, record->mPath);
    }
    if (auto* imageFont = dynamic_cast<ImageFont*>(font.get())) {
        if (!imageFont->mFontData || !imageFont->mFontData->mInitialized)
            return RecordError(StrFormat("Failed to load font: %s", record->mPath.c_str()));
        if (!record->mTags.empty()) {
            const std::string separators = ", \r\n\t";
            size_t start = 0;
            // Tags are split on commas, spaces, CR, LF and tabs, so "bold, large" adds "bold" and
            // then "large"; when the last tag runs to the end, end is npos and the next search
            // ends the loop.
            while ((start = record->mTags.find_first_not_of(separators, start)) != std::string::npos) {
                size_t end = record->mTags.find_first_of(separators, start);
                imageFont->AddTag(record->mTags.substr(start, end - start));
                start = end;
            }
            // Prepare runs once, after all tags are added, and only when there were tags.
            imageFont->Prepare();
        }
    }
    // On any earlier failure the new font and image are destroyed and the record stays unloaded.
    record->mFont = std::move(font);
    record->mImage = std::move(fontImage);
    OnRecordLoaded(record);
    return true;
}

Font* ResourceManager::GetFont(const std::string& id)
{
    auto it = mFontMap.find(id);
    // Null for an unknown id or for a font that is not loaded yet.
    return it == mFontMap.end() ? nullptr : static_cast<FontRes*>(it->second.get())->mFont.get();
}

const ResourceManager::ResList& ResourceManager::GetGroupRecords(const std::string& group)
{
    // operator[] creates an empty list for an unknown group name.
    return mResGroupMap[group];
}

void ResourceManager::BeginGroupLoad(const std::string& group)
{
    ClearError();
    mCurResGroup = group;
    // std::map keeps the list's address fixed while LoadNextRecord walks it from this iterator.
    mCurResGroupList = &mResGroupMap[group];
    mCurResGroupListItr = mCurResGroupList->begin();
}

bool ResourceManager::LoadNextRecord()
{
    if (mHasFailed || !mCurResGroupList)
        return false;
    // At most one record is loaded per call: true means one was loaded and more may follow, false
    // means the list ended or a load failed, which mHasFailed tells apart.
    while (mCurResGroupListItr != mCurResGroupList->end()) {
        BaseRes* record = *mCurResGroupListItr++;
        // "!program" records are never loaded here, and records already loaded are skipped, so
        // loading a group again loads only what is missing.
        if (record->mFromProgram)
            continue;
        switch (record->mType) {
        case ERT_Image: {
            auto* image = static_cast<ImageRes*>(record);
            if (!image->mImage)
                return LoadImageRecord(image);
            break;
        }
        case ERT_Sound: {
            auto* sound = static_cast<SoundRes*>(record);
            if (sound->mSoundId == -1)
                return LoadSoundRecord(sound);
            break;
        }
        case ERT_Font: {
            auto* font = static_cast<FontRes*>(record);
            if (!font->mFont)
                return LoadFontRecord(font);
            break;
        }
        default: break;
        }
    }
    return false;
}

bool ResourceManager::LoadGroup(const std::string& group)
{
    ClearError();
    BeginGroupLoad(group);
    // Loading stops at the first failed record, and the records loaded before it stay loaded.
    while (LoadNextRecord()) {
    }
    // The group counts as loaded only when every record in it loaded.
    if (!mHasFailed)
        mLoadedGroups.insert(group);
    return !mHasFailed;
}

void ResourceManager::UnloadRecords(ResMap& map, const std::string& group)
{
    // Records stay in their maps and group lists, so an unloaded group can be loaded again.
    for (auto& [id, record] : map)
        if (group.empty() || record->mResGroup == group)
            record->Unload();
}

void ResourceManager::UnloadGroup(const std::string& group)
{
    UnloadRecords(mImageMap, group);
    UnloadRecords(mSoundMap, group);
    UnloadRecords(mFontMap, group);
    mLoadedGroups.erase(group);
}

SharedImageRef ResourceManager::FindImageOrThrow(const std::string& id)
{
    auto it = mImageMap.find(id);
    // A loaded image is returned; a "!program" record without its image yields an empty reference
    // when missing program resources are allowed, and anything else records an error and throws.
    if (it != mImageMap.end()) {
        auto* record = static_cast<ImageRes*>(it->second.get());
        if (record->mImage)
            return record->mImage;
        if (record->mFromProgram && mAllowMissingProgramResources)
            return SharedImageRef();
    }
    // The exception names this lookup even when an earlier error is the one kept.
    std::string text = StrFormat("Image resource not found: %s", id.c_str());
    RecordError(text);
    throw ResourceManagerException(text);
}

int ResourceManager::FindSoundOrThrow(const std::string& id)
{
    auto it = mSoundMap.find(id);
    // As with images, a "!program" sound that was never loaded gives -1 instead of throwing when
    // missing program resources are allowed.
    if (it != mSoundMap.end()) {
        auto* record = static_cast<SoundRes*>(it->second.get());
        if (record->mSoundId != -1)
            return record->mSoundId;
        if (record->mFromProgram && mAllowMissingProgramResources)
            return -1;
    }
    // The exception names this lookup even when an earlier error is the one kept.
    std::string text = StrFormat("Sound resource not found: %s", id.c_str());
    RecordError(text);
    throw ResourceManagerException(text);
}

Font* ResourceManager::FindFontOrThrow(const std::string& id)
{
    auto it = mFontMap.find(id);
    // A null font comes back only for a "!program" record that was never loaded, and only when
    // missing program resources are allowed.
    if (it != mFontMap.end()) {
        auto* record = static_cast<FontRes*>(it->second.get());
        if (record->mFont)
            return record->mFont.get();
        if (record->mFromProgram && mAllowMissingProgramResources)
            return nullptr;
    }
    // The exception names this lookup even when an earlier error is the one kept.
    std::string text = StrFormat("Font resource not found: %s", id.c_str());
    RecordError(text);
    throw ResourceManagerException(text);
}

}  // namespace Kit
