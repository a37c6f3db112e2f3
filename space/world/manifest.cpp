// The animation manifest: the folder walk shared by the change check and the rebuild, the atlas layout of
// frame folders and the manifest text.
#include "space/world/manifest.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "framework/imagelib/tga_crop.h"
#include "platform/file_search.h"
#include "space/foundation/base/byte_order.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/world/animation.h"
#include "space/world/bin_pack.h"

namespace {

// Widest atlas strip tried, in pixels.
constexpr int kMaxAtlasWidth = 1024;

// True when text ends with tail; an empty tail always matches, and a tail longer than text never
// does.
bool EndsWith(const std::string& text, const char* tail)
{
    const std::string t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// The result is cut to 63 characters by snprintf; the format must take exactly two ints.
std::string Format(const char* format, int a, int b)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// A name inside a Lua string in double quotes.
std::string Quoted(const std::string& name)
{
    // Backslash-escapes quotes and backslashes only, e.g. a"b becomes "a\"b" with its surrounding
    // quotes.
    std::string out = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Owns a text of IO::ReadWholeFile.
struct SFree {
    void operator()(char* text) const { std::free(text); }
};

// One frame's placement: AtlasX/AtlasY is its spot in the packed image, CropX/CropY the offset of
// its kept rectangle in the source file, Width/Height that rectangle's size.
struct SFrame {
    int AtlasX = 0;
    int AtlasY = 0;
    int CropX = 0;
    int CropY = 0;
    int Width = 0;
    int Height = 0;
};

// The walk over disk folders; a visitor either checks times or writes entries.
class CWalk {
public:
    virtual ~CWalk() = default;

    // Two passes over one folder: the first collects and visits every .ani, and the second needs
    // that set to skip frame folders and .tga files belonging to an animation. Path is "" for the
    // root or ends in "/", so names are appended directly; recursion depth follows folder depth.
    void Folder(const std::string& path)
    {
        std::set<std::string> animations;
        for (auto it = IO::CreateFindIterator((path + "*.ani").c_str()); !it->IsEnd(); it->Next()) {
            if (it->IsDirectory())
                continue;
            const std::string name = it->GetName();
            // Strips the four-character extension: "boom.ani" gives "boom".
            animations.insert(name.substr(0, name.size() - 4));
            Animation(path + name.substr(0, name.size() - 4), it->GetWriteTime());
        }
        for (auto it = IO::CreateFindIterator((path + "*.*").c_str()); !it->IsEnd(); it->Next()) {
            const std::string name = it->GetName();
            if (it->IsDirectory()) {
                // A folder named like an animation holds that animation's frames.
                if (name[0] != '.' && !animations.count(name))
                    Folder(path + name + "/");
            } else if (EndsWith(name, ".tga") && !animations.count(name.substr(0, name.size() - 4))) {
                LoneImage(path + name.substr(0, name.size() - 4), it->GetWriteTime());
            }
        }
    }

protected:
    // `base` is the path without extension.
    virtual void Animation(const std::string& base, uint64_t writeTime) = 0;
    virtual void LoneImage(const std::string& base, uint64_t writeTime) = 0;
};

class CChangeCheck : public CWalk {
public:
    // Any source written strictly after reference marks the manifest stale.
    explicit CChangeCheck(uint64_t reference) : mReference(reference) {}
    bool Changed() const { return mChanged; }

protected:
    // Checks the .ani, then a single-picture .tga, then each .tga in the frame folder, stopping at
    // the first newer file, so one animation logs at most one change.
    void Animation(const std::string& base, uint64_t writeTime) override
    {
        if (Newer(writeTime)) {
            Report(base + ".ani");
            return;
        }
        if (Newer(IO::GetFileWriteTime((base + ".tga").c_str()))) {
            Report(base + ".tga");
            return;
        }
        const std::string folder = base + "/";
        for (auto it = IO::CreateFindIterator((folder + "*.tga").c_str()); !it->IsEnd(); it->Next())
            if (!it->IsDirectory() && Newer(it->GetWriteTime())) {
                Report(folder + it->GetName());
                return;
            }
    }
    void LoneImage(const std::string& base, uint64_t writeTime) override
    {
        if (Newer(writeTime))
            Report(base + ".tga");
    }

private:
    // Strictly newer: a file with the same time as the reference counts as unchanged.
    bool Newer(uint64_t time) const { return time > mReference; }
    void Report(const std::string& path)
    {
        LogInfo("%s has changed\n", path.c_str());
        mChanged = true;
    }

    uint64_t mReference;
    bool mChanged = false;
};

class CBuild : public CWalk {
public:
    explicit CBuild(bool prepareData) : mPrepareData(prepareData) {}
    // Accumulates one line per entry; Build appends the closing brace.
    std::string mText = "Manifest={\n";

protected:
    void Animation(const std::string& base, uint64_t) override
    {
        const std::string aniPath = base + ".ani";
        // The text is freed through SFree when def goes out of scope.
        std::unique_ptr<char, SFree> def(IO::ReadWholeFile(aniPath.c_str()));
        CHECK(def.get() && "cannot load .ani file");
        // A failed read still yields an entry, with an empty Def.
        std::string text = def.get() ? def.get() : "";
        // Flattens the definition onto one line so each manifest entry stays a single line.
        for (char& c : text)
            if (c == '\t' || c == '\n' || c == '\r')
                c = ' ';
        // With line ends gone, a comment runs to the end of the definition and hides every field after it.
        if (text.find("--") != std::string::npos)
            LogWarn("%s holds a '--' comment, which hides the rest of its definition in the manifest\n",
                    aniPath.c_str());

        std::vector<std::string> frameFiles;
        bool hasFolder = false;
        // A single .tga next to the .ani takes precedence, so a folder of the same name is then
        // ignored; HasFolder is true only when the folder actually held frames.
        if (IO::OpenFile((base + ".tga").c_str())) {
            frameFiles.push_back(base + ".tga");
        } else {
            for (auto it = IO::CreateFindIterator((base + "/*.tga").c_str()); !it->IsEnd(); it->Next())
                if (!it->IsDirectory())
                    frameFiles.push_back(base + "/" + it->GetName());
            hasFolder = !frameFiles.empty();
        }
        int width = 0;
        int height = 0;
        // The size comes from the first frame file, or from base.tga when nothing was found; an
        // unreadable file leaves 0 by 0.
        ReadTgaSize(frameFiles.empty() ? (base + ".tga").c_str() : frameFiles[0].c_str(), width, height);
        // Only folder frames with prepareData are cropped and packed; otherwise frames sit at full
        // size in a row, e.g. three 32x16 frames get AtlasX 0, 32 and 64.
        std::vector<SFrame> frames = hasFolder && mPrepareData ? AtlasLayout(base, frameFiles)
                                                               : SideBySide(frameFiles.size(), width, height);
        Entry(base, hasFolder, frames, text, width, height);
    }

    void LoneImage(const std::string& base, uint64_t) override
    {
        int width = 0;
        int height = 0;
        ReadTgaSize((base + ".tga").c_str(), width, height);
        Entry(base, false, SideBySide(1, width, height), "", width, height);
    }

private:
    static std::vector<SFrame> SideBySide(size_t count, int width, int height)
    {
        // A count of 0 gives an empty frame list and NumFrames=0.
        std::vector<SFrame> frames(count);
        for (size_t i = 0; i < count; ++i)
            frames[i] = {static_cast<int>(i) * width, 0, 0, 0, width, height};
        return frames;
    }

    // The frames cropped to their opaque pixels and packed at the strip width of the smallest area.
    static std::vector<SFrame> AtlasLayout(const std::string& base, const std::vector<std::string>& files)
    {
        // Every frame is cropped first; the sizes list keeps the frames' order, matching BinPack's
        // positions.
        std::vector<SFrame> frames(files.size());
        std::vector<std::pair<int, int>> sizes;
        int widest = 0;
        for (size_t i = 0; i < files.size(); ++i) {
            SFrame& f = frames[i];
            TgaCrop(files[i], f.CropX, f.CropY, f.Width, f.Height);
            sizes.emplace_back(f.Width, f.Height);
            widest = std::max(widest, f.Width);
        }
        LogLine("%s\n", base.c_str());
        // Rounds the widest cropped frame up to a power of two: widest 100 gives 128, so strips of
        // 256, 512 and 1024 are tried.
        int p2 = 1;
        while (p2 < widest)
            p2 *= 2;
        long long bestArea = 1LL << 30;
        std::vector<std::pair<int, int>> positions;
        for (int strip = 2 * p2; strip <= kMaxAtlasWidth; strip *= 2) {
            const int height = BinPack::Pack(strip, sizes, positions);
            int used = 0;
            for (size_t i = 0; i < frames.size(); ++i)
                used = std::max(used, positions[i].first + sizes[i].first);
            const long long area = static_cast<long long>(used) * height;
            LogLine("%d  - %d (%lld)\n", used, height, area);
            // Strict comparison: on equal area the earlier, narrower strip is kept.
            if (area < bestArea) {
                bestArea = area;
                for (size_t i = 0; i < frames.size(); ++i) {
                    frames[i].AtlasX = positions[i].first;
                    frames[i].AtlasY = positions[i].second;
                }
            }
        }
        return frames;
    }

    // Appends one Lua table: Name, HasFolder, NumFrames, then six numbers per frame in SFrame's
    // order, the raw definition and the reference size.
    void Entry(const std::string& name, bool hasFolder, const std::vector<SFrame>& frames, const std::string& def,
               int width, int height)
    {
        std::string& t = mText;
        t += "{ Name=" + Quoted(name) + ",";
        t += std::string("HasFolder=") + (hasFolder ? "true" : "false") + ",";
        t += "NumFrames=" + std::to_string(frames.size()) + ",";
        t += "Frames={";
        for (const SFrame& f : frames) {
            char buffer[128];
            std::snprintf(buffer, sizeof buffer, "%d, %d, %d, %d, %d, %d,  ", f.AtlasX, f.AtlasY, f.CropX, f.CropY,
                          f.Width, f.Height);
            t += buffer;
        }
        t += "},";
        // The definition is pasted unquoted inside braces, so the .ani text must itself be a valid
        // Lua field list.
        t += "Def={" + def + "},";
        t += Format("Size = {%d, %d}", width, height) + "},\n";
    }

    bool mPrepareData;
};

}  // namespace

// TGA headers hold the image width and height as little-endian 16-bit values at bytes 12 to 15;
// both stay 0 when the file cannot be opened or read.
void ReadTgaSize(const char* path, int& width, int& height)
{
    width = 0;
    height = 0;
    Platform::FilePtr file(std::fopen(path, "rb"));
    uint8_t header[4];
    if (!file || std::fseek(file.get(), 12, SEEK_SET) != 0 || std::fread(header, 1, 4, file.get()) != 4)
        return;
    // Bytes 0x40 0x00 give 64; the value is read as signed and made positive.
    width = std::abs(static_cast<int16_t>(ReadLittleU16(header)));
    height = std::abs(static_cast<int16_t>(ReadLittleU16(header + 2)));
}

namespace Manifest {

std::string Build(bool prepareData)
{
    CBuild build(prepareData);
    // The walk starts at the root "", so entry names are paths relative to it.
    build.Folder("");
    return build.mText + "};\n";
}

void LoadOrBuild(bool prepareData)
{
    {
        size_t size = 0;
        // The inner scope releases this text before any folder walk.
        TextBuffer text(IO::ReadWholeFile("manifest.lua", &size));
        if (text.Get()) {
            // A manifest that reads whole is trusted as it stands, with no check against newer
            // sources.
            Animation::LoadManifest({text.Get(), size});
            return;
        }
        // One that is there but does not read whole (a damaged archive entry) is named: the check below would
        // find no source newer than it and leave the game without a single animation.
        if (IO::OpenFile("manifest.lua")) {
            ReportError("Failed to read the animation manifest\n%s", IO::DescribeUnreadable("manifest.lua").c_str());
            return;
        }
    }
    // Without a marker every file counts as newer.
    const uint64_t reference = IO::GetFileWriteTime("manifest");
    // Reaching here means manifest.lua does not exist at all.
    LogInfo("Checking manifest up to date...\n");
    CChangeCheck check(reference);
    check.Folder("");
    if (!check.Changed()) {
        LogInfo("Manifest is ok\n");
        return;
    }
    LogInfo("Manifest is not up to date, rebuilding...\n");
    const std::string text = Build(prepareData);
    LogLine("\n\n===GENERATED MANIFEST===\n\n%s\n\n===END OF GENERATED MANIFEST===\n\n", text.c_str());
    // Loads from memory, so the fresh manifest is used even when prepareData is false or the file
    // write fails.
    Animation::LoadManifest(text);
    if (prepareData) {
        Platform::FilePtr f(std::fopen("manifest.lua", "wb"));
        CHECK(f && "cannot write to manifest file");
        // The flush is checked so that a buffered write error is caught before the file closes.
        if (f && (std::fwrite(text.data(), 1, text.size(), f.get()) != text.size() || std::fflush(f.get()) != 0))
            ReportError("Cannot write the whole manifest file (%zu bytes)", text.size());
    }
}

}  // namespace Manifest
