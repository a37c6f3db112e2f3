// Default behaviour of the image host and the process-wide host pointer.
#include "framework/graphics/image_host.h"

#include <atomic>

#include "framework/graphics/pixel_ops.h"

namespace Kit {

namespace {

// Built once from PixelOps' fill and sized by kSaturatingAddSize.
struct SaturatingAddTable {
    uint8_t mEntries[PixelOps::kSaturatingAddSize];
    SaturatingAddTable() { PixelOps::FillSaturatingAddTable(mEntries); }
};

ImageHost gDefaultImageHost;
// Null means no host is installed and the default applies.
std::atomic<ImageHost*> gImageHost{nullptr};

}  // namespace

ImageHost::~ImageHost() = default;

void ImageHost::AddMemoryImage(MemoryImage*) {}

void ImageHost::RemoveMemoryImage(MemoryImage*) {}

const uint8_t* ImageHost::GetSaturatingAddTable() const
{
    // A function-local static, so the table is filled once, on the first call, with thread-safe
    // initialization.
    static const SaturatingAddTable table;
    return table.mEntries;
}

void ImageHost::SetCleanSharedImages() {}

const PixelFormat* ImageHost::GetDisplayFormat() const { return nullptr; }

bool ImageHost::IsDisplay3D() const { return false; }

bool ImageHost::ReadBackImageBits(MemoryImage*, uint32_t*) { return false; }

void ImageHost::RemoveImageTextures(MemoryImage*) {}

void ImageHost::Popup(const std::string&) {}

ImageHost* GetImageHost()
{
    // Acquire pairs with the exchange's release, so a host installed by another thread is seen
    // fully built.
    ImageHost* host = gImageHost.load(std::memory_order_acquire);
    return host ? host : &gDefaultImageHost;
}

ImageHost* SetImageHost(ImageHost* host)
{
    ImageHost* previous = gImageHost.exchange(host, std::memory_order_acq_rel);
    // A null previous value is reported as the default host, so the caller always gets a usable
    // host back.
    return previous ? previous : &gDefaultImageHost;
}

}  // namespace Kit
