// The application's services: the memory-image set and shared images, image loading and copying, sounds,
// volumes and mutes, the clipboard and the demo synchronisation of values that differ between runs.
#include "framework/app/kit_app_base.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/app/demo_file.h"

#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/font.h"
#include "framework/graphics/font_data.h"
#include "framework/graphics/graphics.h"
#include "framework/imagelib/image_lib.h"
#include "framework/sound/music_interface.h"
#include "framework/sound/sound_manager.h"
#include "platform/clipboard.h"

namespace Kit {

CritSect& KitAppBase::DisplayCritSect() const
{
    // Surface work and the image set share one recursive lock, so that an image being created on the
    // loader thread (which locks the display for its surface) and a display change on the main thread
    // (which walks the set) take the locks in one order.
    if (DDInterface* display = DDInterface::GetAppDisplay())
        return display->GetCritSect();
    return mImages.mImageCritSect;
}

void KitAppBase::ReleaseImageServices()
{
    mOverlays.ReleaseImages();
    {
        AutoCrit lock(DisplayCritSect());
        for (auto& [key, entry] : mImages.mSharedImageMap) {
            delete entry->mShared.mImage;
            entry->mShared.mImage = nullptr;
            // A reference that outlives the application still counts down on its entry: keep the
            // entry's memory for it.
            if (entry->mShared.mRefCount > 0)
                static_cast<void>(entry.release());
        }
        mImages.mSharedImageMap.clear();
    }
    SetFontImageLoader(nullptr);
    if (GetImageHost() == this)
        SetImageHost(nullptr);
}

void KitAppBase::AddMemoryImage(MemoryImage* image)
{
    AutoCrit lock(DisplayCritSect());
    mImages.mMemoryImageSet.insert(image);
}

void KitAppBase::RemoveMemoryImage(MemoryImage* image)
{
    AutoCrit lock(DisplayCritSect());
    mImages.mMemoryImageSet.erase(image);
}

const PixelFormat* KitAppBase::GetDisplayFormat() const
{
    DDInterface* display = DDInterface::GetAppDisplay();
    return display ? &display->mPixelFormat : nullptr;
}

bool KitAppBase::IsDisplay3D() const
{
    DDInterface* display = DDInterface::GetAppDisplay();
    return display && display->Is3D();
}

bool KitAppBase::ReadBackImageBits(MemoryImage* image, uint32_t* bits)
{
    DDInterface* display = DDInterface::GetAppDisplay();
    return display && display->GetD3DInterface() && display->GetD3DInterface()->ReadBackImageBits(image, bits);
}

void KitAppBase::RemoveImageTextures(MemoryImage* image)
{
    DDInterface* display = DDInterface::GetAppDisplay();
    if (display && display->GetD3DInterface())
        display->GetD3DInterface()->RemoveImage(image);
}

std::vector<MemoryImage*> KitAppBase::GetMemoryImages()
{
    AutoCrit lock(DisplayCritSect());
    return {mImages.mMemoryImageSet.begin(), mImages.mMemoryImageSet.end()};
}

size_t KitAppBase::GetMemoryImageCount()
{
    AutoCrit lock(DisplayCritSect());
    return mImages.mMemoryImageSet.size();
}

// The loader thread may add images while a display change walks the set: every walk holds the lock for
// its whole run (it is recursive, so the images' own surface work inside takes it again).
void KitAppBase::ReInitImages()
{
    AutoCrit lock(DisplayCritSect());
    for (MemoryImage* image : mImages.mMemoryImageSet)
        image->ReInit();
}

void KitAppBase::DeleteNativeImageData()
{
    AutoCrit lock(DisplayCritSect());
    for (MemoryImage* image : mImages.mMemoryImageSet)
        image->DeleteExtraBuffers();
}

void KitAppBase::DeleteExtraImageData()
{
    AutoCrit lock(DisplayCritSect());
    for (MemoryImage* image : mImages.mMemoryImageSet)
        image->DeleteNativeData();
}

DDImage* KitAppBase::GetImage(const std::string& fileName, bool commitBits)
{
    std::unique_ptr<ImageLib::Image> decoded = ImageLib::GetImage(fileName, true);
    if (!decoded)
        return nullptr;
    auto* image = new DDImage(DDInterface::GetAppDisplay());
    image->mFilePath = fileName;
    image->SetBits(decoded->GetBits(), decoded->GetWidth(), decoded->GetHeight(), commitBits);
    return image;
}

SharedImageRef KitAppBase::GetSharedImage(const std::string& fileName, const std::string& variant, bool* isNew)
{
    ImageCache::SharedImageKey key(Upper(fileName), Upper(variant));
    SharedImageRef ref;
    ImageCache::SharedImageEntry* entry = nullptr;
    bool inserted = false;
    {
        AutoCrit lock(DisplayCritSect());
        auto [it, added] = mImages.mSharedImageMap.try_emplace(key);
        if (added)
            it->second = std::make_unique<ImageCache::SharedImageEntry>();
        entry = it->second.get();
        inserted = added;
        // Taken under the lock: the clean-up never deletes an entry that has a reference.
        ref = SharedImageRef(&entry->mShared);
    }
    if (isNew)
        *isNew = inserted;
    // The first lookup makes the image outside the lock (loading takes long and creates images, which
    // lock the display); a second lookup of the same key waits here until the image is stored.
    std::call_once(entry->mLoaded, [&] {
        Image* image = nullptr;
        if (!fileName.empty() && fileName[0] == '!')
            image = new DDImage(DDInterface::GetAppDisplay());
        else
            image = GetImage(fileName, false);
        AutoCrit lock(DisplayCritSect());
        entry->mShared.mImage = image;
    });
    return ref;
}

void KitAppBase::CleanSharedImages()
{
    AutoCrit lock(DisplayCritSect());
    if (!mImages.mCleanSharedImages.load(std::memory_order_acquire))
        return;
    for (auto it = mImages.mSharedImageMap.begin(); it != mImages.mSharedImageMap.end();) {
        if (it->second->mShared.mRefCount == 0) {
            delete it->second->mShared.mImage;
            it = mImages.mSharedImageMap.erase(it);
        } else {
            ++it;
        }
    }
    mImages.mCleanSharedImages.store(false, std::memory_order_release);
}

size_t KitAppBase::GetSharedImageCount()
{
    AutoCrit lock(DisplayCritSect());
    return mImages.mSharedImageMap.size();
}

int KitAppBase::GetSharedImageRefCount(const std::string& fileName, const std::string& variant)
{
    AutoCrit lock(DisplayCritSect());
    auto it = mImages.mSharedImageMap.find(ImageCache::SharedImageKey(Upper(fileName), Upper(variant)));
    return it == mImages.mSharedImageMap.end() ? -1 : it->second->mShared.mRefCount.load();
}

DDImage* KitAppBase::CopyImage(Image* image, const Rect& rect)
{
    auto* copy = new DDImage(DDInterface::GetAppDisplay());
    copy->Create(rect.mWidth, rect.mHeight);
    {
        Graphics g(copy);
        g.DrawImage(image, -rect.mX, -rect.mY);
    }
    copy->CopyAttributes(image);
    return copy;
}

DDImage* KitAppBase::CopyImage(Image* image)
{
    return CopyImage(image, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

// Fire and forget: the manager reclaims the instance once it has finished. Nothing plays without a
// manager or a free instance.
void KitAppBase::PlaySample(int soundId)
{
    if (!mSoundManager)
        return;
    if (SoundInstance* instance = mSoundManager->GetSoundInstance(static_cast<unsigned>(soundId)))
        instance->Play(false, true);
}

void KitAppBase::PlaySample(int soundId, int pan)
{
    if (!mSoundManager)
        return;
    if (SoundInstance* instance = mSoundManager->GetSoundInstance(static_cast<unsigned>(soundId))) {
        instance->SetPan(pan);
        instance->Play(false, true);
    }
}

double KitAppBase::GetMasterVolume() const { return mSoundManager ? mSoundManager->GetMasterVolume() : 0.0; }

void KitAppBase::SetMasterVolume(double volume)
{
    if (mSoundManager)
        mSoundManager->SetMasterVolume(volume);
}

void KitAppBase::SetMusicVolume(double volume)
{
    mVolumes.mMusicVolume = volume;
    ApplyMusicVolume(mVolumes.Applied(volume));
}

void KitAppBase::SetSfxVolume(double volume)
{
    mVolumes.mSfxVolume = volume;
    ApplySfxVolume(mVolumes.Applied(volume));
}

// Each goes to its part when that exists.
void KitAppBase::ApplyMusicVolume(double volume)
{
    if (mMusicInterface)
        mMusicInterface->SetVolume(volume);
}

void KitAppBase::ApplySfxVolume(double volume)
{
    if (mSoundManager)
        mSoundManager->SetVolume(volume);
}

void KitAppBase::Mute(bool autoMute)
{
    mVolumes.AddMute(autoMute);
    SetMusicVolume(mVolumes.mMusicVolume);
    SetSfxVolume(mVolumes.mSfxVolume);
}

void KitAppBase::Unmute(bool autoMute)
{
    if (!mVolumes.RemoveMute(autoMute))
        return;
    SetMusicVolume(mVolumes.mMusicVolume);
    SetSfxVolume(mVolumes.mSfxVolume);
}

// Programs here carry no version resource: the program's own version is the compiled-in one.
std::string KitAppBase::GetProductVersion(const std::string& /*path*/)
{
    return mIdentity.mProductVersion;
}

void KitAppBase::CopyToClipboard(const std::string& text)
{
    if (mDemo.IsPlaying())
        return;
    // A copy the system refuses leaves the clipboard as it was; there is nothing to tell the user.
    static_cast<void>(Platform::SetClipboardText(text));
}

std::string KitAppBase::GetClipboard()
{
    std::string text;
    if (!mDemo.IsPlaying())
        Platform::GetClipboardText(text);
    DemoSyncString(text);
    return text;
}

void KitAppBase::DemoSyncBuffer(Buffer& buffer)
{
    if (mDemo.IsPlaying())
        mDemo.ReplaySync(buffer);
    else
        mDemo.RecordSync(buffer);
}

void KitAppBase::DemoSyncString(std::string& text)
{
    Buffer buffer;
    buffer.WriteText(text);
    DemoSyncBuffer(buffer);
    buffer.SetReadPosition(0);
    text = buffer.ReadText();
}

void KitAppBase::DemoSyncBool(bool& flag)
{
    if (!gKitAppBase)
        return;
    Buffer buffer;
    buffer.WriteByte(flag ? 1 : 0);
    gKitAppBase->DemoSyncBuffer(buffer);
    buffer.SetReadPosition(0);
    flag = buffer.ReadByte() != 0;
}

}  // namespace Kit
