// Animation manifest of a finished data folder: the Lua table the game loads instead of walking folders,
// and for every frame folder an atlas picture with the frames side by side, as that table lays them out.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "framework/imagelib/image_lib.h"
#include "tools/datagen/datagen.h"

namespace DataGen {

namespace {

namespace fs = std::filesystem;

// Width and height from a TGA header (bytes 12-15, little-endian, signed, taken as absolute values).
void ReadTgaSize(const fs::path& path, int& w, int& h)
{
    // A file too short to hold the size fields leaves both sizes at 0.
    const std::vector<uint8_t> bytes = ReadFileBytes(path.string());
    w = h = 0;
    if (bytes.size() < 16)
        return;
    // Low byte first, read as signed 16 bits, then made positive: bytes 0x40 0x00 give 64.
    w = std::abs(static_cast<int16_t>(bytes[12] | bytes[13] << 8));
    h = std::abs(static_cast<int16_t>(bytes[14] | bytes[15] << 8));
}

std::vector<std::string> SortedNames(const fs::path& folder, bool directories)
{
    std::vector<std::string> names;
    // Names starting with a dot are skipped, and sorting keeps the manifest in the same order on
    // every run.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_directory() == directories && entry.path().filename().string()[0] != '.')
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Walks the folder tree, building the manifest text; ok turns false when any atlas fails, but the
// walk still goes on.
struct SWalk {
    fs::path root;
    std::string text;
    bool ok = true;

    void Entry(const std::string& name, bool hasFolder, const std::vector<fs::path>& frames, const std::string& def)
    {
        // The size comes from the first frame only; WriteAtlas refuses frames of any other size.
        int w = 0, h = 0;
        if (!frames.empty())
            ReadTgaSize(frames.front(), w, h);
        text += "{ Name=\"" + name + "\",HasFolder=" + (hasFolder ? "true" : "false") +
                ",NumFrames=" + std::to_string(frames.size()) + ",Frames={";
        for (size_t i = 0; i < frames.size(); ++i) {
            char buf[96];
            // Six numbers per frame, with x = i * w: three 32-pixel frames start at x 0, 32 and
            // 64.
            std::snprintf(buf, sizeof buf, "%d, %d, %d, %d, %d, %d,  ", static_cast<int>(i) * w, 0, 0, 0, w, h);
            text += buf;
        }
        char size[48];
        std::snprintf(size, sizeof size, "Size = {%d, %d}", w, h);
        text += "},Def={" + def + "}," + size + "},\n";
        if (hasFolder)
            ok = WriteAtlas(name, frames, w, h) && ok;
    }

    // The frames side by side, each at x = i * width: the layout the manifest entry states.
    bool WriteAtlas(const std::string& name, const std::vector<fs::path>& frames, int w, int h)
    {
        // One row of frames: three 32 x 16 frames make a 96 x 16 atlas.
        ImageLib::Image atlas(w * static_cast<int>(frames.size()), h);
        for (size_t i = 0; i < frames.size(); ++i) {
            std::unique_ptr<ImageLib::Image> frame = ImageLib::GetTGAImage(frames[i].string());
            if (!frame || frame->mWidth != w || frame->mHeight != h) {
                std::fprintf(stderr, "datagen: frame '%s' is unreadable or not %d x %d\n", frames[i].c_str(), w, h);
                return false;
            }
            // Each frame row of w pixels goes to its own slot in the matching atlas row.
            for (int y = 0; y < h; ++y)
                std::copy(frame->GetBits() + y * w, frame->GetBits() + (y + 1) * w,
                          atlas.GetBits() + y * atlas.mWidth + static_cast<int>(i) * w);
        }
        return WriteImageIfChanged((root / (name + ".png")).string(), atlas);
    }

    void Folder(const std::string& prefix)
    {
        const fs::path dir = root / prefix;
        std::set<std::string> animations;
        for (const std::string& file : SortedNames(dir, false)) {
            if (!EndsWith(file, ".ani"))
                continue;
            // Drops the four characters of ".ani", so "drone.ani" gives the base name "drone".
            const std::string base = file.substr(0, file.size() - 4);
            animations.insert(base);
            std::vector<uint8_t> bytes = ReadFileBytes((dir / file).string());
            std::string def(bytes.begin(), bytes.end());
            // Tabs and line breaks become blanks, so the definition fits inside the manifest entry
            // on one line.
            std::replace_if(def.begin(), def.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
            std::vector<fs::path> frames;
            bool hasFolder = false;
            // A same-named picture wins over a frame folder; the entry counts as a folder only if
            // that folder holds at least one .tga.
            if (fs::exists(dir / (base + ".tga"))) {
                frames.push_back(dir / (base + ".tga"));
            } else if (fs::is_directory(dir / base)) {
                for (const std::string& frame : SortedNames(dir / base, false))
                    if (EndsWith(frame, ".tga"))
                        frames.push_back(dir / base / frame);
                hasFolder = !frames.empty();
            }
            // The entry name carries the path from the root, for example "ships/drone".
            Entry(prefix + base, hasFolder, frames, def);
        }
        // A subfolder named after an animation holds that animation's frames, so it is not walked
        // as a folder of its own.
        for (const std::string& sub : SortedNames(dir, true))
            if (!animations.count(sub))
                Folder(prefix + sub + "/");
        // A picture without an .ani of its own becomes a one-frame entry with an empty definition.
        for (const std::string& file : SortedNames(dir, false))
            if (EndsWith(file, ".tga") && !animations.count(file.substr(0, file.size() - 4)))
                Entry(prefix + file.substr(0, file.size() - 4), false, {dir / file}, "");
    }
};

}  // namespace

int WriteManifest(const std::string& folder)
{
    SWalk walk;
    walk.root = folder;
    walk.text = "Manifest={\n";
    walk.Folder("");
    walk.text += "};\n";
    // Returns 0 only if every atlas and the manifest itself were written.
    return walk.ok && WriteTextIfChanged(folder + "/manifest.lua", walk.text) ? 0 : 1;
}

}  // namespace DataGen
