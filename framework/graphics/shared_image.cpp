// Reference counting of shared images.
#include "framework/graphics/shared_image.h"

#include "framework/graphics/image_host.h"
#include "framework/graphics/memory_image.h"

namespace Kit {

SharedImageRef::SharedImageRef(SharedImage* shared) : mSharedImage(shared)
{
    if (mSharedImage)
        ++mSharedImage->mRefCount;
}

SharedImageRef::SharedImageRef(const SharedImageRef& other) : SharedImageRef(other.mSharedImage) {}

SharedImageRef::~SharedImageRef() { Release(); }

SharedImageRef& SharedImageRef::operator=(const SharedImageRef& other)
{
    // Assigning a reference to itself releases first: keep the entry so that the reference is
    // taken again afterwards instead of being lost.
    SharedImage* shared = other.mSharedImage;
    Release();
    mSharedImage = shared;
    if (mSharedImage)
        ++mSharedImage->mRefCount;
    return *this;
}

SharedImageRef& SharedImageRef::operator=(Image* image)
{
    Release();
    mUnsharedImage = image;
    return *this;
}

void SharedImageRef::Release()
{
    if (mOwnsUnshared && mUnsharedImage)
        delete mUnsharedImage;
    mUnsharedImage = nullptr;
    if (mSharedImage) {
        if (--mSharedImage->mRefCount == 0)
            GetImageHost()->SetCleanSharedImages();
    }
    mSharedImage = nullptr;
}

Image* SharedImageRef::GetImage() const
{
    if (mUnsharedImage)
        return mUnsharedImage;
    return mSharedImage ? mSharedImage->mImage : nullptr;
}

MemoryImage* SharedImageRef::GetMemoryImage() const { return dynamic_cast<MemoryImage*>(GetImage()); }

}  // namespace Kit
