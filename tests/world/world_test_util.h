// Shared fixtures of the world tests: an image that logs where images are drawn, and named test images
// served through the image lookup hook.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "space/world/image_lookup.h"

namespace WorldTest {

struct SDraw {
    std::string Name;
    int X = 0;
    int Y = 0;
    Kit::Color Color;
    bool operator==(const SDraw&) const = default;
};

// A large destination that records every blit. Drawing through Context() places the screen's (0, 0)
// well inside it, so nothing a test draws near the 800x600 screen is clipped.
class DrawLog : public Kit::Image {
public:
    static constexpr int kMargin = 2000;

    DrawLog()
    {
        mWidth = 800 + 2 * kMargin;
        mHeight = 600 + 2 * kMargin;
        // Made after the size is set: the context clips to the destination's size at construction.
        mGraphics = std::make_unique<Kit::Graphics>(this);
        mGraphics->mTransX = kMargin;
        mGraphics->mTransY = kMargin;
    }

    Kit::Graphics& Context() { return *mGraphics; }

    void Blt(Kit::Image* image, int32_t x, int32_t y, const Kit::Rect&, const Kit::Color& color, int32_t) override
    {
        mDraws.push_back({image->mFilePath, x - kMargin, y - kMargin, color});
    }

    // The draws of images whose names start with the prefix.
    std::vector<SDraw> Named(const std::string& prefix) const
    {
        std::vector<SDraw> out;
        for (const SDraw& d : mDraws)
            if (d.Name.rfind(prefix, 0) == 0)
                out.push_back(d);
        return out;
    }

    std::vector<SDraw> mDraws;

private:
    std::unique_ptr<Kit::Graphics> mGraphics;
};

// Images by name for the lookup hook while it lives; every lookup is recorded.
class ScopedImages {
public:
    ScopedImages() : mPrevious(SetImageLookup(Lookup)) { State() = this; }
    ~ScopedImages()
    {
        SetImageLookup(mPrevious);
        State() = nullptr;
    }
    ScopedImages(const ScopedImages&) = delete;
    ScopedImages& operator=(const ScopedImages&) = delete;

    // The image of that name, made on first use (later calls only set its size).
    Kit::Image* Add(const std::string& name, int width, int height)
    {
        std::unique_ptr<Kit::Image>& image = mImages[name];
        if (!image) {
            image = std::make_unique<Kit::Image>();
            image->mFilePath = name;
        }
        image->mWidth = width;
        image->mHeight = height;
        return image.get();
    }
    void Remove(const std::string& name) { mImages.erase(name); }

    std::vector<std::string> mLookups;

private:
    static ScopedImages*& State()
    {
        static ScopedImages* state = nullptr;
        return state;
    }
    static Kit::Image* Lookup(const std::string& name)
    {
        ScopedImages* self = State();
        self->mLookups.push_back(name);
        auto it = self->mImages.find(name);
        return it == self->mImages.end() ? nullptr : it->second.get();
    }

    ImageLookup mPrevious;
    std::map<std::string, std::unique_ptr<Kit::Image>> mImages;
};

} // namespace WorldTest
