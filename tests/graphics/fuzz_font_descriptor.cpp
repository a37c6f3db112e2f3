// Fuzz target: font descriptors read, then measured and drawn at several sizes, scales and tags.
#include "framework/graphics/font_data.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/memory_image.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

// Every layer image is one small patterned picture, so no input reaches the disk's other files.
Kit::SharedImage& SheetEntry()
{
    // The image and its entry are built on the first call only, while the entry has no image yet,
    // and are then handed to every layer image request.
    static Kit::MemoryImage sImage;
    static Kit::SharedImage sEntry;
    if (!sEntry.mImage) {
        // The pattern repeats every three pixels; SetBits receives this stack buffer as a 32 x 16
        // image.
        uint32_t bits[32 * 16];
        for (int i = 0; i < 32 * 16; ++i)
            bits[i] = (i % 3 == 0) ? 0xFFFFFFFFu : (i % 3 == 1 ? 0x80FF8040u : 0u);
        sImage.SetBits(bits, 32, 16);
        sEntry.mImage = &sImage;
        sEntry.mRefCount = 1;  // never released
    }
    return sEntry;
}

const std::string& DescriptorPath()
{
    // One file per process, named with a random suffix, is rewritten for every input.
    static const std::string sPath = [] {
        std::random_device random;
        return (std::filesystem::temp_directory_path() / ("fuzz_font_" + std::to_string(random()) + ".txt")).string();
    }();
    return sPath;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The image loader and the silent error hook are installed once per process, before the first
    // input is read.
    static const bool sInstalled = [] {
        Kit::SetFontImageLoader([](Kit::ImageHost*, const std::string&, const std::string&, Kit::SharedImageRef& image,
                                   bool& isNew) {
            image = Kit::SharedImageRef(&SheetEntry());
            isNew = false;
            return true;
        });
        Kit::SetFontErrorHook([](const std::string&) {});
        return true;
    }();
    (void)sInstalled;
    if (size > 8192)
        return 0;
    {
        FILE* f = std::fopen(DescriptorPath().c_str(), "wb");
        if (!f)
            return 0;
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Kit::ImageFont font(static_cast<Kit::ImageHost*>(nullptr), DescriptorPath());
    Kit::MemoryImage dest;
    dest.Create(48, 24);
    dest.GetBits();
    Kit::Graphics g(&dest);
    const std::string text = "abc Hello\x01%\xff";
    const double scales[] = {1.0, 0.5, 2.0};
    // Each round sets a new scale. The tag stays once it is added in round 1, and round 2 also
    // sets the point size to half the current one plus 1.
    for (int round = 0; round < 3; ++round) {
        font.SetScale(scales[round]);
        if (round == 1)
            font.AddTag("bold");
        if (round == 2)
            font.SetPointSize(font.GetPointSize() / 2 + 1);
        int width = 0;
        std::list<Kit::Rect> areas;
        font.StringWidth(text);
        font.DrawStringEx(&g, 1, 12, text, Kit::Color(200, 100, 50), Kit::Rect(0, 0, 48, 24), &areas, &width);
        font.GetDefine("Chars");
    }
    // The duplicate is measured too, after the original has been through all three rounds.
    std::unique_ptr<Kit::Font> copy(font.Duplicate());
    copy->StringWidth(text);
    return 0;
}
