// What memory images, shared image references and fonts need of the application and its display: the
// image set, the saturating-add table, the shared-image clean-up flag, the display's pixel format,
// the texture read-back and the message box for font errors. The application implements it; without
// one a quiet default serves.
#pragma once

#include <cstdint>
#include <string>

#include "framework/graphics/pixel_format.h"

namespace Kit {

class MemoryImage;

class ImageHost {
public:
    virtual ~ImageHost();

    // The set of every live memory image (entered in the constructor, left in the destructor).
    virtual void AddMemoryImage(MemoryImage* image);
    virtual void RemoveMemoryImage(MemoryImage* image);

    // The 512-byte saturating-add table T[i] = min(i, 255) of the additive paths.
    virtual const uint8_t* GetSaturatingAddTable() const;

    // Set when a shared image's reference count drops to 0; the owner deletes unreferenced
    // shared images later, on its own update.
    virtual void SetCleanSharedImages();

    // The display's pixel format, or null when there is no display.
    virtual const PixelFormat* GetDisplayFormat() const;
    // True while the display draws through the 3D back-end.
    virtual bool IsDisplay3D() const;

    // The 3D back-end's services for an image's textures: read the pixels back into bits of
    // width * height words (false when that fails), and drop the image's textures.
    virtual bool ReadBackImageBits(MemoryImage* image, uint32_t* bits);
    virtual void RemoveImageTextures(MemoryImage* image);

    // Shows a message to the user (a font descriptor's error when no font error hook is installed).
    // The default shows nothing.
    virtual void Popup(const std::string& text);
};

// The host that new memory images and shared references use: the one installed with
// SetImageHost (the application installs itself), else a default host that keeps no set,
// has no display and no textures.
ImageHost* GetImageHost();
// Installs a host (null puts the default back); returns the previous one.
ImageHost* SetImageHost(ImageHost* host);

}  // namespace Kit
