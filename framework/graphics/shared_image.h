// Reference-counted handles on the images the application shares by file name, or on a private
// image of the holder's own.
#pragma once

#include <atomic>
#include <cstdint>

namespace Kit {

class Image;
class MemoryImage;

// One entry of the application's shared-image map: the image (owned by the map) and the number of
// references held on it. References are taken and dropped on any thread (the level loader's too), so
// the count is atomic.
struct SharedImage {
    Image* mImage = nullptr;
    std::atomic<int32_t> mRefCount{0};
};

class SharedImageRef {
public:
    SharedImage* mSharedImage = nullptr;
    Image* mUnsharedImage = nullptr;
    // When set, Release deletes the unshared image.
    bool mOwnsUnshared = false;

    SharedImageRef() = default;
    // Takes a reference on the entry (its count + 1).
    explicit SharedImageRef(SharedImage* shared);
    SharedImageRef(const SharedImageRef& other);
    ~SharedImageRef();

    // Release, then a new reference on the other's shared image (its unshared image is not taken).
    SharedImageRef& operator=(const SharedImageRef& other);
    // Release, then hold the given image unshared; the owns flag keeps its value.
    SharedImageRef& operator=(Image* image);

    // Deletes an owned unshared image and drops the shared reference; at count 0 the application's
    // clean-up flag is set (the application deletes the image later, on its own update).
    void Release();

    // The unshared image, else the shared entry's image, else null.
    Image* GetImage() const;
    MemoryImage* GetMemoryImage() const;
    Image* operator->() const { return GetImage(); }
    explicit operator bool() const { return GetImage() != nullptr; }
};

}  // namespace Kit
