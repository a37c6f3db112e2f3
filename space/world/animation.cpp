// Animation definitions: the manifest reader, lookups with load generations, the preload and the atlases.
#include "space/world/animation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "space/foundation/base/kit_utils.h"
#include "framework/graphics/graphics.h"
#include "framework/imagelib/image_lib.h"
#include "platform/parallel_for.h"
#include "space/foundation/file_io.h"
#include "space/foundation/base/log.h"
#include "space/foundation/lua_config.h"
#include "space/world/animation_detail.h"
#include "space/world/image_loader.h"

namespace Animation {

std::map<std::string, SAniDef> AniDefs;
std::atomic<int> gLoadGeneration{0};
std::atomic<bool> gLevelLoading{false};
SLateLoadCallback gLateLoadCallback;

namespace {

constexpr int kDefaultFPS = 10;
constexpr int kMaxAtlasSide = 16384; // pixels

// Answers for a lookup that found nothing, not even "no_data": no atlas, no frames.
SAniDef& EmptyDef()
{
    static SAniDef empty;
    return empty;
}

// Stamping never takes a definition out of the permanent generation.
void Stamp(SAniDef& def, int generation)
{
    if (def.Generation != 1)
        def.Generation = generation;
}

void ReadDefTable(LuaConfig& entry, SAniDef& def)
{
    entry.Open("Def");
    def.Use32Bit = entry.GetBool("Use32Bit", false);
    def.FPS = entry.GetInt("FPS", kDefaultFPS);
    def.Type = LuaNumberToInt(entry.GetFloat("Type", 0), 0);
    if (def.FPS <= 0 || 100 % def.FPS != 0) {
        ReportError("invalid FPS");
        // A rate of 0 or less would divide by zero in every clock.
        if (def.FPS <= 0)
            def.FPS = kDefaultFPS;
    }
    const float w = static_cast<float>(def.Size.Width);
    const float h = static_cast<float>(def.Size.Height);
    def.Org = entry.GetVector2("Org", w * 0.5f, h * 0.5f);
    for (int i = 0; i < NUM_USER_POINTS; ++i)
        def.UserPoints[i] = entry.GetVector2Named("UserPoint" + std::to_string(i), 0, 0) - def.Org;
    entry.Close();
}

void ReadFrames(LuaConfig& entry, SAniDef& def)
{
    def.Frames = std::make_unique<SFrame[]>(static_cast<size_t>(std::max(def.NumFrames, 0)));
    entry.Open("Frames");
    for (int k = 0; k < def.NumFrames; ++k) {
        int16_t v[6];
        for (int f = 0; f < 6; ++f)
            v[f] = static_cast<int16_t>(entry.GetIntAt(6 * k + f + 1, 0));
        def.Frames[k] = SFrame{v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    entry.Close();
}

// Copies the trimmed rectangle (sx, sy, w, h) of a frame image to (dx, dy) of the atlas, pixel for pixel,
// clipped to both images.
void CopyRect(Kit::MemoryImage& frame, int sx, int sy, int w, int h, Kit::MemoryImage& atlas, int dx, int dy)
{
    const uint32_t* src = frame.GetBits();
    uint32_t* dst = atlas.GetBits();
    if (!src || !dst)
        return;
    for (int row = 0; row < h; ++row) {
        const int ys = sy + row;
        const int yd = dy + row;
        if (ys < 0 || ys >= frame.mHeight || yd < 0 || yd >= atlas.mHeight)
            continue;
        for (int col = 0; col < w; ++col) {
            const int xs = sx + col;
            const int xd = dx + col;
            if (xs < 0 || xs >= frame.mWidth || xd < 0 || xd >= atlas.mWidth)
                continue;
            dst[static_cast<size_t>(yd) * atlas.mWidth + xd] = src[static_cast<size_t>(ys) * frame.mWidth + xs];
        }
    }
}

// Export paths are built from manifest names: a name must stay inside the export folder.
bool IsSafeRelativeName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

Vector2 SAniDef::GetUserPoint(int idx) const
{
    // The condition is written as the report names it.
    // clang-format off
    CHECK(idx >=0 && idx < NUM_USER_POINTS);
    // clang-format on
    if (idx < 0 || idx >= NUM_USER_POINTS)
        return {};
    return UserPoints[idx];
}

bool SAniDef::IsNoData() const
{
    return DefinitionOf(GetAniDef("no_data")) == this;
}

const SAniDef* DefinitionOf(const IInfo* info)
{
    if (const auto* def = dynamic_cast<const SAniDef*>(info))
        return def;
    if (const auto* instance = dynamic_cast<const SInstance*>(info))
        return instance->Definition;
    return nullptr;
}

void LoadManifest(std::string_view data)
{
    static constexpr const char* kTypes[] = {"Loop", "Once", "PingPong", "NoAni", "Random"};
    std::string buf;
    for (int i = 0; i < 5; ++i)
        buf += std::string(kTypes[i]) + "=" + std::to_string(i) + ";\n";
    CHECK(LuaConfig::Execute(buf.c_str(), "animation defs"));

    std::string err;
    CHECK(LuaConfig::Execute(data, "animation manifest", &err));
    if (!err.empty())
        LogError("%s\n", err.c_str());

    LuaConfig manifest;
    manifest.Open("Manifest");
    const int count = manifest.GetLength();
    for (int i = 1; i <= count; ++i) {
        manifest.OpenIndex(i);
        ReadManifestEntry(manifest);
        manifest.Close();
    }
    manifest.Close();
}

void ReadManifestEntry(LuaConfig& entry)
{
    const std::string name = entry.GetString("Name", "");
    CHECK(!name.empty());
    SErrorContext context("loading animation from manifest '%s'", name.c_str());

    SSize size;
    entry.Open("Size");
    size.Width = entry.GetIntAt(1, 0);
    size.Height = entry.GetIntAt(2, 0);
    entry.Close();

    SAniDef& def = AniDefs[name];
    def.Image.reset();
    def.Size = size;
    def.NumFrames = entry.GetInt("NumFrames", 0);
    if (def.NumFrames <= 0) {
        ReportError("animation has no frames");
        def.NumFrames = 0;
    } else if (def.NumFrames > kMaxFrames) {
        ReportError("animation has too many frames (%d)", def.NumFrames);
        def.NumFrames = kMaxFrames;
    }
    ReadDefTable(entry, def);
    ReadFrames(entry, def);
    // A rate above 100 frames per second would give passes of 0 ticks.
    def.Duration = std::max(1, def.NumFrames * 100 / def.FPS);
}

IInfo* GetAniDef(const std::string& name)
{
    auto i = AniDefs.find(name);
    if (i == AniDefs.end()) {
        i = AniDefs.find("no_data");
        CHECK(i != AniDefs.end());
        return i == AniDefs.end() ? &EmptyDef() : &i->second;
    }
    SAniDef& def = i->second;
    if (gLevelLoading.load(std::memory_order_acquire)) {
        Stamp(def, gLoadGeneration.load(std::memory_order_acquire));
        return &def;
    }
    if (!def.Image) {
        LogWarn("Animation '%s' was not preloaded correctly\n", name.c_str());
        LoadAtlas(name, def);
        Stamp(def, 0);
        if (gLateLoadCallback.Function)
            gLateLoadCallback.Function(gLateLoadCallback.UserData, name);
    }
    return &def;
}

void Preload(void* context, bool (*progress)(void* context, int percent))
{
    gLevelLoading.store(false, std::memory_order_release);
    const int generation = gLoadGeneration.load(std::memory_order_acquire);
    int n = 0;
    for (auto& [name, def] : AniDefs) {
        if (def.Image && def.Generation != 1 && def.Generation != generation)
            def.Image.reset();
        if (!def.Image && def.Generation == generation)
            ++n;
    }
    if (n == 0) {
        progress(context, 100);
        return;
    }
    if (!progress(context, 100 / n)) {
        LogLine("Animation preload aborted from progress callback\n");
        return;
    }
    // Reading and decoding the atlas pictures is most of a preload and touches nothing shared: the pictures of
    // each batch are read on every processor there is, then installed one by one in the registry's order, where
    // the frame-file fallback, the reports and the progress calls happen as in a load one by one.
    std::vector<std::pair<const std::string*, SAniDef*>> wanted;
    wanted.reserve(static_cast<size_t>(n));
    for (auto& [name, def] : AniDefs)
        if (!def.Image && def.Generation == generation)
            wanted.emplace_back(&name, &def);
    // Batches keep a stop answer prompt and a few pictures in flight per processor.
    const size_t batch = std::max<size_t>(8, 4 * static_cast<size_t>(Platform::UsableProcessors()));
    int sum = 0;
    for (size_t start = 0; start < wanted.size(); start += batch) {
        const size_t count = std::min(batch, wanted.size() - start);
        std::vector<std::unique_ptr<Kit::MemoryImage>> pictures(count);
        Platform::ParallelFor(count, [&](size_t i) {
            // The context is per thread: a report from the decode names the atlas as one from a load here would.
            const std::string& name = *wanted[start + i].first;
            SErrorContext context("loading animation frames for '%s'", name.c_str());
            pictures[i] = World::LoadImage(name);
        });
        for (size_t i = 0; i < count; ++i) {
            LoadAtlas(*wanted[start + i].first, *wanted[start + i].second, std::move(pictures[i]));
            sum += 100;
            if (!progress(context, sum / n)) {
                LogLine("Animation preload aborted from progress callback\n");
                return;
            }
        }
    }
}

void LoadAtlas(const std::string& name, SAniDef& def) { LoadAtlas(name, def, World::LoadImage(name)); }

void LoadAtlas(const std::string& name, SAniDef& def, std::unique_ptr<Kit::MemoryImage> image)
{
    SErrorContext context("loading animation frames for '%s'", name.c_str());
    if (!image)
        image = BuildAtlasFromFrames(name, def);
    if (!image)
        return;
    if (def.Use32Bit)
        image->mTextureFlags |= Kit::TextureFlag_A8R8G8B8;
    image->mNumRows = 1;
    image->mNumCols = std::max(def.NumFrames, 1);
    def.Image = std::move(image);
}

std::unique_ptr<Kit::MemoryImage> BuildAtlasFromFrames(const std::string& name, const SAniDef& def)
{
    std::vector<std::unique_ptr<Kit::MemoryImage>> images;
    if (std::unique_ptr<Kit::MemoryImage> single = World::LoadImage(name + ".tga")) {
        images.push_back(std::move(single));
    } else {
        std::vector<IO::SFileInfo> files;
        IO::ListFiles(files, name.c_str(), "tga");
        std::erase_if(files, [](const IO::SFileInfo& f) { return f.IsDirectory; });
        if (files.empty()) {
            // A single picture that is there but does not load (a damaged archive entry) is named with why.
            const std::string single = name + ".tga";
            if (IO::OpenFile(single.c_str()))
                ReportError("Failed to load animation '%s'\n%s", name.c_str(),
                            IO::DescribeUnreadable(single.c_str()).c_str());
            else
                ReportError("Failed to load animation '%s'", name.c_str());
            return nullptr;
        }
        for (const IO::SFileInfo& file : files) {
            const std::string path = name + "/" + file.Name;
            if (std::unique_ptr<Kit::MemoryImage> frame = World::LoadImage(path))
                images.push_back(std::move(frame));
            else
                ReportError("Failed to load animation frame '%s'", path.c_str());
        }
    }
    for (const auto& image : images) {
        if (image->mWidth != def.Size.Width || image->mHeight != def.Size.Height)
            ReportError("Inconsistent image size");
    }
    CHECK((int)images.size() == def.NumFrames);

    // Frames beyond the definition's count have no record to place them.
    const int count = std::min(static_cast<int>(images.size()), def.NumFrames);
    int width = 0;
    int height = 0;
    for (int k = 0; k < def.NumFrames; ++k) {
        width = std::max(width, def.Frames[k].x + def.Frames[k].w);
        height = std::max(height, def.Frames[k].y + def.Frames[k].h);
    }
    // Frame records of a broken manifest could ask for gigabytes; no texture is this large.
    if (width > kMaxAtlasSide || height > kMaxAtlasSide) {
        ReportError("Animation atlas of %d x %d pixels is too large", width, height);
        return nullptr;
    }
    auto atlas = std::make_unique<Kit::MemoryImage>();
    atlas->SetBits(nullptr, width, height, false);
    atlas->mFilePath = name;
    for (int k = 0; k < count; ++k) {
        const SFrame& r = def.Frames[k];
        CopyRect(*images[k], r.offx, r.offy, r.w, r.h, *atlas, r.x, r.y);
    }
    atlas->BitsChanged();
    return atlas;
}

bool WriteAtlasTGA(const std::string& path, Kit::MemoryImage& image)
{
    // The picture borrows the atlas's bits for the write and gives them back.
    struct SBorrowed : ImageLib::Image {
        ~SBorrowed() override { (void)mBits.release(); }
    } picture;
    picture.mWidth = image.mWidth;
    picture.mHeight = image.mHeight;
    picture.mBits.reset(image.GetBits());
    const std::string dir = Kit::GetFileDir(path);
    if (!dir.empty())
        Kit::MkDir(dir);
    const bool written = ImageLib::WriteTGAImage(path, picture);
    if (written)
        Kit::AllowAllAccess(path);
    return written;
}

void ExportAtlases()
{
    for (auto& [name, def] : AniDefs) {
        if (!IsSafeRelativeName(name)) {
            ReportError("Animation name '%s' cannot be exported", name.c_str());
            continue;
        }
        std::unique_ptr<Kit::MemoryImage> atlas = BuildAtlasFromFrames(name, def);
        if (atlas && !WriteAtlasTGA("jp2/" + name + ".tga", *atlas))
            ReportError("Failed to write animation atlas 'jp2/%s.tga'", name.c_str());
    }
}

void DrawFrame(Kit::Graphics& graphics, const IInfo* definition, int x, int y, int frame)
{
    const SAniDef* def = DefinitionOf(definition);
    if (!def || !def->Image || def->NumFrames < 1)
        return;
    if (def->NumFrames == 1) {
        graphics.DrawImage(def->Image.get(), x, y);
        return;
    }
    const int k = ((frame % def->NumFrames) + def->NumFrames) % def->NumFrames;
    const SFrame& r = def->Frames[k];
    graphics.DrawImage(def->Image.get(), x + r.offx, y + r.offy, Kit::Rect(r.x, r.y, r.w, r.h));
}

} // namespace Animation
