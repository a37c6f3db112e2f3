// The game's four fonts and its image cache by name.
#include "space/flow/game_assets.h"

#include "framework/app/kit_app_base.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/font_data.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/memory_image.h"
#include "framework/imagelib/image_lib.h"
#include "space/flow/game_app.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/foundation/file_io.h"
#include "space/foundation/localize.h"
#include "space/world/starfield.h"

#include <map>
#include <memory>

Kit::ImageFont* gFonts[kNumGameFonts] = {};

std::string FontFolder(const std::string& language)
{
    for (const char* european : {"", "english", "spanish", "french", "german"}) {
        if (language == european)
            return "europe/";
    }
    if (language == "japan")
        return "japan1/";
    return language + "/";
}

void LoadFont(const std::string& name, Kit::KitAppBase* app, int index)
{
    if (index < 0 || index >= kNumGameFonts)
        return;
    // A font that does not load is one report naming its file: the descriptor's first error (with its line)
    // or where the file was looked for. The descriptor's own box would come on top of it, so it is held.
    std::string error;
    Kit::FontErrorHook previous = Kit::SetFontErrorHook([&error](const std::string& text) {
        if (error.empty())
            error = text;
    });
    const auto load = [&error](Kit::KitAppBase* host, const std::string& path) {
        auto* loaded = new Kit::ImageFont(host, path);
        if (!loaded->mFontData->mInitialized && error.empty())
            error = "Cannot load the font " + path + "\n" + IO::DescribeUnreadable(path.c_str());
        return loaded;
    };
    auto* font = load(app, "fonts/" + FontFolder(gLanguage) + name + ".txt");
    if (gLanguage == "japan")
        font->mSecondaryFont = load(app, "fonts/japan2/" + name + ".txt");
    Kit::SetFontErrorHook(std::move(previous));
    delete gFonts[index];
    gFonts[index] = font;
    if (!error.empty()) {
        for (size_t at = error.find("\r\n"); at != std::string::npos; at = error.find("\r\n", at))
            error.erase(at, 1);
        ReportError("%s", error.c_str());
    }
}

void FreeFonts()
{
    for (Kit::ImageFont*& font : gFonts) {
        delete font;
        font = nullptr;
    }
}

std::string ImageNameWithoutExtension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}

std::unique_ptr<Kit::Image> LoadGameImage(const std::string& name)
{
    if (Kit::gKitAppBase)
        return std::unique_ptr<Kit::Image>(Kit::gKitAppBase->GetImage(name, true));
    std::unique_ptr<ImageLib::Image> picture = ImageLib::GetImage(name);
    if (!picture)
        return nullptr;
    auto image = std::make_unique<Kit::MemoryImage>();
    image->SetBits(picture->GetBits(), picture->GetWidth(), picture->GetHeight());
    image->mFilePath = name;
    return image;
}

namespace {

// Keyed by the folded name, as one file is one image; a failed name maps to null and is tried again on its
// next use.
std::map<std::string, std::unique_ptr<Kit::Image>>& ImageCache()
{
    static std::map<std::string, std::unique_ptr<Kit::Image>> cache;
    return cache;
}

Kit::Image* CachedImage(const std::string& name)
{
    auto& cache = ImageCache();
    const std::string key = IO::FoldDataName(name);
    auto it = cache.find(key);
    if (it != cache.end() && it->second)
        return it->second.get();
    if (gLogImageLoad)
        LogInfo("Loading image '%s'\n", name.c_str());
    std::unique_ptr<Kit::Image> image = LoadGameImage(name);
    Kit::Image* result = image.get();
    cache[key] = std::move(image);
    return result;
}

}  // namespace

void InstallImageCache()
{
    SetImageLookup(&CachedImage);
}

void ClearImageCache()
{
    ImageCache().clear();
    // The star field holds the cache's star images: it loads them again when it is next drawn.
    Starfield::gLoadState = Starfield::ELS_NotLoaded;
    for (Kit::Image*& image : Starfield::gImages)
        image = nullptr;
}
