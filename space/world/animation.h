// Sprites: named animation definitions with lazily built atlases, playing instances owned by entities, and
// the per-frame visible lists drawn in layer order.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "space/foundation/math_helpers.h"

namespace Kit {
class Graphics;
}
namespace Scene {
class CEntity;
}
class LuaConfig;

namespace Animation {

constexpr int NUM_USER_POINTS = 32;
// Instances on this layer are drawn after the HUD.
constexpr int kHudTopLayer = 5555;
constexpr int kMaxVisible = 2048;
constexpr int kMaxHudTopVisible = 128;

// Play types of a definition.
enum EAniType : int {
    Loop = 0,
    Once = 1,
    PingPong = 2,
    NoAni = 3,
    Random = 4,
};

// Width and height of a full (untrimmed) frame in pixels.
struct SSize {
    int Width = 0;
    int Height = 0;
};

// What a drawn list is drawn with: camera (world), half the screen size (pixels) and the graphics.
struct SDrawContext {
    Vector2 Camera;
    float HalfWidth = 0;
    float HalfHeight = 0;
    Kit::Graphics* Graphics = nullptr;
};

// The read side of a definition.
class IInfo {
public:
    virtual int GetNumFrames() const = 0;
    // User point idx (0..NUM_USER_POINTS-1) relative to the origin.
    virtual Vector2 GetUserPoint(int idx) const = 0;
    virtual SSize GetSize() const = 0;
    // True for the registry's "no_data" definition (looked up by name, with the effects of a lookup).
    virtual bool IsNoData() const = 0;
    virtual int GetType() const = 0;

protected:
    ~IInfo() = default;
};

class IInstance;
using UpdateCallback = void (*)(void* userData, const SDrawContext& context);
using FinishCallback = void (*)(void* userData, IInstance* instance);

// One playing sprite.
class IInstance : public IInfo {
public:
    // An empty name shows "no_data". Restarts time and frame and clears colour, glow, play-when-culled and
    // pause; layer, order, offset, positions, visibility and callbacks stay.
    virtual void SetAnimation(const std::string& name) = 0;
    // Negative frames count from the end.
    virtual void SetFrame(int frame) = 0;
    virtual void SetTime(int ticks) = 0;
    virtual void SetOrder(uint16_t order) = 0;
    virtual void SetLayer(int16_t layer) = 0;
    virtual void SetUpdateCallback(void* userData, UpdateCallback callback) = 0;
    virtual void SetVisible(bool visible) = 0;
    // 0xAARRGGBB; -1 for none.
    virtual void SetColor(int argb) = 0;
    virtual void SetFinishCallback(void* userData, FinishCallback callback) = 0;
    // Screen pixels, added after the world-to-screen mapping.
    virtual void SetOffset(float x, float y) = 0;
    // Relative to the owner; the previous position becomes the old one, for interpolation.
    virtual void SetPosition(float x, float y) = 0;
    // A jump: previous and current position both become the new one.
    virtual void ResetPosition(float x, float y) = 0;
    // Alpha of an additive white pass; 0 for none.
    virtual void SetGlow(int alpha) = 0;
    // A play-when-culled instance advances in every drawn frame, also off screen.
    virtual void SetPlayWhenCulled(bool play) = 0;
    virtual void Rewind() = 0;
    virtual void SetPaused(int paused) = 0;
    // Length of one pass in game ticks.
    virtual int GetDuration() const = 0;
    // (time, frame).
    virtual void GetTimeState(int* state) const = 0;
    virtual void SetTimeState(const int* state) = 0;
    virtual ~IInstance() = default;
};

struct SAniDef;

struct SInstance : IInstance {
    explicit SInstance(Scene::CEntity* owner);
    ~SInstance() override;
    SInstance(const SInstance&) = delete;
    SInstance& operator=(const SInstance&) = delete;

    int GetNumFrames() const override;
    Vector2 GetUserPoint(int idx) const override;
    SSize GetSize() const override;
    bool IsNoData() const override;
    int GetType() const override;
    void SetAnimation(const std::string& name) override;
    void SetFrame(int frame) override;
    void SetTime(int ticks) override { Time = ticks; }
    void SetOrder(uint16_t order) override { Order = order; }
    void SetLayer(int16_t layer) override { Layer = layer; }
    void SetUpdateCallback(void* userData, UpdateCallback callback) override;
    void SetVisible(bool visible) override { Visible = visible; }
    void SetColor(int argb) override { Color = static_cast<uint32_t>(argb); }
    void SetFinishCallback(void* userData, FinishCallback callback) override;
    void SetOffset(float x, float y) override { Offset = {x, y}; }
    void SetPosition(float x, float y) override;
    void ResetPosition(float x, float y) override;
    void SetGlow(int alpha) override { Glow = alpha; }
    void SetPlayWhenCulled(bool play) override;
    void Rewind() override;
    void SetPaused(int paused) override { Paused = paused; }
    int GetDuration() const override;
    void GetTimeState(int* state) const override;
    void SetTimeState(const int* state) override;

    int Paused = 0;
    Scene::CEntity* Owner = nullptr;
    SAniDef* Definition = nullptr;
    int Time = 0; // game ticks into the current pass
    int16_t Layer = 0;
    uint16_t Order = 0;
    int Frame = 0;
    void* UpdateUserData = nullptr;
    UpdateCallback OnUpdate = nullptr;
    void* FinishUserData = nullptr;
    FinishCallback OnFinish = nullptr;
    bool Visible = true;
    uint32_t Color = 0xFFFFFFFFu; // all bits: no tint
    Vector2 Offset;
    Vector2 PrevPosition;
    Vector2 Position;
    int Glow = 0;
    bool PlayWhenCulled = false;
    int LastUpdatePass = -1;
    // Creation number: breaks draw-order ties the same way in every run.
    const uint64_t Sequence;

private:
    // The definition, or an empty one after a failed check when none has been set.
    const SAniDef& Def() const;
};

// Filters what the visible lists collect (the level-thumbnail tool hides entities with one).
class IVisibilityFilter {
public:
    virtual bool IsVisible(Scene::CEntity* entity) = 0;

protected:
    ~IVisibilityFilter() = default;
};

// Called as (user data, name) for a definition that had to be loaded during play.
struct SLateLoadCallback {
    void (*Function)(void* userData, std::string name) = nullptr;
    void* UserData = nullptr;
};

// The generation that lookups stamp and the preload keeps; 1 is permanent.
extern std::atomic<int> gLoadGeneration;
// While set, lookups only stamp their definition with gLoadGeneration.
extern std::atomic<bool> gLevelLoading;
extern SLateLoadCallback gLateLoadCallback;

extern int gLastDrawnTick;
extern int gDrawPass;
// Play-when-culled instances in the order they were flagged.
extern std::vector<SInstance*> PlayWhenCulledList;
extern IVisibilityFilter* gVisibilityFilter;

// Reads the definitions of a manifest text (a Lua text whose global table "Manifest" lists them).
void LoadManifest(std::string_view data);
// Reads one manifest entry; the cursor stands on it.
void ReadManifestEntry(LuaConfig& entry);
// The definition of a name, never null: an unknown name gives "no_data". While a level loads the lookup
// stamps the definition with the load generation; during play it loads a missing atlas at once.
IInfo* GetAniDef(const std::string& name);
// Frees the atlases no longer wanted and builds those stamped with the current generation, reporting
// progress in percent; a false answer stops it (the rest loads on demand).
void Preload(void* context, bool (*progress)(void* context, int percent));
// Frame `frame` of a definition (or of an instance's definition) with its top-left at (x, y), ignoring
// the origin.
void DrawFrame(Kit::Graphics& graphics, const IInfo* definition, int x, int y, int frame);
// Builds every atlas from its frame files and writes it to "jp2/<name>.tga".
void ExportAtlases();

SInstance* CreateInstance(Scene::CEntity* owner);
// Advances the instance's clock to gTickCount and returns the frame to draw (-1: the whole atlas).
int UpdateInstance(const SDrawContext& context, SInstance& s);

// Collects the visible instances of the entities in view and sorts them into draw order.
void BuildVisibleLists(const Vector2& camera, float screenWidth, float screenHeight);
void DrawVisibleList(const Vector2& camera, Kit::Graphics& graphics, float screenWidth, float screenHeight);
void DrawHudTopList(float screenWidth, float screenHeight, const Vector2& camera, Kit::Graphics& graphics);
void DrawList(const SDrawContext& context, SInstance* const* list, int count);

} // namespace Animation
