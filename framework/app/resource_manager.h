// Named image, sound and font resources listed in groups by an XML resource description: parsed into
// records, loaded a group at a time (or one record per call), handed out by id and unloaded again.
#pragma once

#include "framework/graphics/image.h"
#include "framework/graphics/shared_image.h"

#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Kit {

class Font;
class Image;
class KitAppBase;
class XMLElement;
class XMLParser;

// A lookup that found no usable resource.
class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(std::string what) : mWhat(std::move(what)) {}
    const char* what() const noexcept override { return mWhat.c_str(); }
    std::string mWhat;
};

// What the resource manager asks of the sound manager: numbered sounds loaded from files, with a base
// volume (0 to 1) and pan (-100 to 100).
class IResourceSounds {
public:
    virtual ~IResourceSounds() = default;
    // The lowest free sound id, or -1 when every id is taken.
    virtual int GetFreeSoundId() = 0;
    virtual bool LoadSound(int id, const std::string& path) = 0;
    virtual void SetBaseVolume(int id, double volume) = 0;
    virtual void SetBasePan(int id, int pan) = 0;
    virtual void ReleaseSound(int id) = 0;
};

class ResourceManager {
public:
    enum EResType : int { ERT_Image = 0, ERT_Sound = 1, ERT_Font = 2 };

    struct BaseRes {
        int mType = ERT_Image;
        std::string mId;
        std::string mResGroup;
        std::string mPath;
        std::map<std::string, std::string> mXMLAttributes;
        bool mFromProgram = false;  // the path was "!program": the program makes it

        virtual ~BaseRes() = default;
        // Releases what was loaded; the description stays.
        virtual void Unload() {}
    };

    struct ImageRes : BaseRes {
        SharedImageRef mImage;
        std::string mAlphaImage;
        std::string mAlphaGridImage;
        std::string mVariant;
        bool mAlpha = true;
        bool mPalletize = true;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mDDSurface = false;
        bool mPurgeBits = false;
        bool mMinimizeSubdivisions = false;
        int mRows = 1;
        int mCols = 1;
        uint32_t mAlphaColor = 0xFFFFFF;
        AnimInfo mAnimInfo;

        ImageRes() { mType = ERT_Image; }
        void Unload() override { mImage.Release(); }
    };

    struct SoundRes : BaseRes {
        int mSoundId = -1;
        double mVolume = -1.0;  // below 0: not given
        int mPan = 0;
        IResourceSounds* mSounds = nullptr;  // not owned

        SoundRes() { mType = ERT_Sound; }
        void Unload() override;
    };

    struct FontRes : BaseRes {
        std::unique_ptr<Font> mFont;
        std::unique_ptr<Image> mImage;
        std::string mImagePath;
        std::string mTags;
        bool mSysFont = false;
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
        bool mShadow = false;
        int mSize = 0;

        FontRes();
        ~FontRes() override;
        void Unload() override;
    };

    using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;
    using ResList = std::list<BaseRes*>;

    explicit ResourceManager(KitAppBase* app);
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Reads a description: every <Resources id="group"> section in it, at any depth, fills that group.
    // False with the error text (and its line and file) on the first problem; the records read before
    // it stay.
    bool ParseResourcesFile(const std::string& fileName);
    bool ParseResourcesBuffer(const std::string& data, const std::string& fileName);

    virtual bool ReadCommonAttributes(const XMLElement& element, BaseRes* record, ResMap& map);
    virtual bool ReadSoundElement(const XMLElement& element);
    virtual bool ReadImageElement(const XMLElement& element);
    virtual bool ReadFontElement(const XMLElement& element);
    virtual bool ReadDefaultsElement(const XMLElement& element);
    // Reads resources from the attached parser up to the end tag of the section.
    virtual bool ReadSection();
    virtual void UnloadGroup(const std::string& group);
    virtual void UnloadRecords(ResMap& map, const std::string& group);
    virtual bool LoadImageRecord(ImageRes* record);
    virtual bool LoadFontRecord(FontRes* record);
    virtual bool LoadSoundRecord(SoundRes* record);
    // Loads the next record of the group begun by BeginGroupLoad; false when there is none or on an error.
    virtual bool LoadNextRecord();
    virtual void OnRecordLoaded(BaseRes* /*record*/) {}
    virtual void BeginGroupLoad(const std::string& group);
    virtual bool LoadGroup(const std::string& group);
    virtual SharedImageRef FindImageOrThrow(const std::string& id);
    virtual int FindSoundOrThrow(const std::string& id);
    virtual Font* FindFontOrThrow(const std::string& id);

    // Keeps the first error only (with the line and file while a description is read); returns false.
    bool RecordError(const std::string& text);
    const std::string& GetErrorText() const { return mError; }
    bool HadError() const { return mHasFailed; }
    // The loaded font of a font record, or null.
    Font* GetFont(const std::string& id);
    bool IsGroupLoaded(const std::string& group) const { return mLoadedGroups.count(group) != 0; }
    // Records of a group in description order (empty for an unknown group).
    const ResList& GetGroupRecords(const std::string& group);

    // Where sounds are loaded; null: no sound can be loaded ("Out of free sound ids").
    void SetSounds(IResourceSounds* sounds) { mSounds = sounds; }

    std::set<std::string> mLoadedGroups;
    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    XMLParser* mXMLParser = nullptr;  // attached only while a description is read
    std::string mError;
    bool mHasFailed = false;
    KitAppBase* mApp = nullptr;
    std::string mCurResGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    bool mAllowMissingProgramResources = false;
    bool mAllowAlreadyDefinedResources = false;
    bool mHadAlreadyDefinedError = false;
    std::map<std::string, ResList> mResGroupMap;
    ResList* mCurResGroupList = nullptr;
    ResList::iterator mCurResGroupListItr;

private:
    bool ParseWith(XMLParser& parser);
    void ClearError();
    // The typed parse operations' shared start: the common attributes, or the existing record when an
    // already defined id may be redefined. Null on failure.
    BaseRes* ReadRecord(const XMLElement& element, std::unique_ptr<BaseRes> record, ResMap& map);
    // Moves the blue channel of the alpha file into the image's alpha, per pixel or per cel.
    bool TransferAlpha(ImageRes* record, MemoryImage* image, const std::string& alphaPath, bool grid);

    IResourceSounds* mSounds = nullptr;
};

}  // namespace Kit
