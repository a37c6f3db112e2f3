// The definition record, the registry and the atlas builders behind the animation interface.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/graphics/memory_image.h"
#include "space/world/animation.h"
#include "space/world/mwc_random.h"

namespace Animation {

// One frame's trimmed rectangle: its place in the atlas, where it starts inside the full frame, its size.
struct SFrame {
    int16_t x = 0;
    int16_t y = 0;
    int16_t offx = 0;
    int16_t offy = 0;
    int16_t w = 0;
    int16_t h = 0;
};

struct SAniDef final : IInfo {
    SAniDef() = default;
    SAniDef(SAniDef&&) = default;
    SAniDef& operator=(SAniDef&&) = default;
    ~SAniDef() = default;

    int GetNumFrames() const override { return NumFrames; }
    Vector2 GetUserPoint(int idx) const override;
    SSize GetSize() const override { return Size; }
    bool IsNoData() const override;
    int GetType() const override { return Type; }

    int NumFrames = 0;
    int Duration = 1; // game ticks per pass, at least 1
    int FPS = 10;     // divides 100
    SSize Size;
    Vector2 Org;
    Vector2 UserPoints[NUM_USER_POINTS]; // relative to Org
    std::unique_ptr<SFrame[]> Frames;    // NumFrames records
    int Type = Loop;
    std::unique_ptr<Kit::MemoryImage> Image; // the atlas, null while not loaded
    int Generation = 0;
    bool Use32Bit = false;
};

// Every definition by name; its shape is fixed once the manifest is read.
extern std::map<std::string, SAniDef> AniDefs;
// The generator of the Random play type.
extern SMwcRandom gRandomState;
// Frame counts beyond this are refused by the manifest reader (frame records are 16-bit).
constexpr int kMaxFrames = 32767;

// The definition behind a lookup result (a definition or an instance); null for neither.
const SAniDef* DefinitionOf(const IInfo* info);
// The atlas: a prebuilt image named like the definition, else one built from the frame files.
void LoadAtlas(const std::string& name, SAniDef& def);
// The same with the prebuilt image read already (null when there is none).
void LoadAtlas(const std::string& name, SAniDef& def, std::unique_ptr<Kit::MemoryImage> image);
// Packs the frame images (name + ".tga" as the only frame, else the folder name/*.tga) into a new atlas;
// null when there are no frames.
std::unique_ptr<Kit::MemoryImage> BuildAtlasFromFrames(const std::string& name, const SAniDef& def);
// Writes an atlas as a TGA file, creating its folders; false when it could not be written.
bool WriteAtlasTGA(const std::string& path, Kit::MemoryImage& image);

} // namespace Animation
