// The dressing of the level's collision lines: asteroids ("planets") along rock lines and chains of slide,
// ramp, killer and flat wall pieces, made once per level load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

class CTrackLine;

// One asteroid kind, largest first in gAsteroidKinds.
struct SAsteroidKind {
    int Size;                  // sprite size in world units
    const char* AnimationName; // prefixed by the level's theme and "/" when the theme is set
    float Weight;              // share of random picks; normalised by every BuildTerrain
    float Mass;
    float Radius; // Size / 2, set by every BuildTerrain
};
extern SAsteroidKind gAsteroidKinds[3];

// Tweaks: spacing and box half-size of slide, ramp and killer pieces (world units, group "General"); the slide
// pieces' glow tint (0xRRGGBB); two values registered for the tweak files that nothing reads.
struct STerrainTweaks {
    float RampInterval = 20.0f;
    unsigned RampGlowColor = 0x0000FFFFu;
    unsigned SimpleRampGlowColor = 0x00FFFFFFu;
    float KillerWallInterval = 40.0f;
};
extern STerrainTweaks gTerrainTweaks;
// Binds gTerrainTweaks to its keys.
void RegisterTerrainTweaks();

// The planet bounce sound prefix plus one digit slot ("planet_bounce" + "x" after a build).
extern std::string gPlanetSoundPrefix;
// The frame of the previous planet made; kept across levels.
extern int gLastPlanetFrame;

namespace Terrain {

struct SAsteroidSettings {
    float Scale = 1.0f;
    std::string SoundPrefix = "planet_bounce";
};

// Runs the text of "asteroids.lua" as the body of the global table AsteroidScale and reads the theme's
// {scale, sound prefix}. A Lua error, a missing theme or element keeps the defaults; a scale that is not a
// finite number of at least 1/16 is warned about and taken as 1.
SAsteroidSettings ParseAsteroidSettings(std::string_view text, const std::string& theme);

// Dresses every collision line of Physics::Lines with the entities its material asks for.
void BuildTerrain();

// The builders, exposed for tests; each adds its entities to the scene.
void PlaceAsteroids(const CTrackLine& track, unsigned lineIndex, float scale);
void BuildSlideWall(const CTrackLine& track);
void BuildRampWall(const CTrackLine& track);
void BuildKillerWall(const CTrackLine& track);
void BuildFlatWalls(const std::vector<Vector2>& points, bool closed);

} // namespace Terrain

// An asteroid: a body of its own that a touch pushes away and that springs back to where it was placed.
class CPlanet : public Scene::CBodyAnimEntity, public Physics::IBodyListener {
public:
    explicit CPlanet(int kind);

    bool Update() override;
    unsigned GetTypeFlags() const override { return ETF_Solid | ETF_Entity; }
    void Reset() override;
    void OnAddedToScene() override;
    void OnContact(const Physics::SContacts& contacts) override;
    void AddStateHash(SStateHash& hash) const override;

    int GetKind() const { return mKind; }
    uint16_t GetPhase() const { return mPhase; }
    int GetTicksSinceHit() const { return mTicks; }
    const Vector2& GetRestPos() const { return mRestPos; }

private:
    static void OnDraw(void* self, const Animation::SDrawContext& context);

    int mKind;
    uint16_t mPhase;
    Vector2 mRestPos;
    int mTicks = 999;
};

// What every wall piece shares: still, drawn by its animations, linked to its neighbours on the line.
class CWallPiece : public Scene::CEntity {
public:
    bool Update() override { return false; }
    int GetAnimationCount() const override { return static_cast<int>(mAnims.size()); }
    Animation::SInstance* GetAnimation(int index) override;
    void AddStateHash(SStateHash& hash) const override;

    CWallPiece* mPrev = nullptr;
    CWallPiece* mNext = nullptr;

protected:
    // One animation per name, each at the layer and order given (the order of the n-th is order + n), with
    // the frame the direction gives.
    CWallPiece(const std::vector<const char*>& names, int16_t layer, uint16_t order);
    void SetFrameOf(int index, int frame);

    std::vector<std::unique_ptr<Animation::SInstance>> mAnims;
};

class CSlideRampPiece : public CWallPiece, public IRampPiece {
public:
    CSlideRampPiece(const Vector2& direction, uint16_t order);
    unsigned GetTypeFlags() const override { return ETF_Solid | ETF_SlideRamp | ETF_Entity; }
    void Reset() override { SetGlow(0); }
    void SetGlow(int alpha) override;
    IRampPiece* GetNext() override { return dynamic_cast<IRampPiece*>(mNext); }
    IRampPiece* GetPrev() override { return dynamic_cast<IRampPiece*>(mPrev); }
};

class CRampPiece : public CWallPiece, public IRampPiece {
public:
    CRampPiece(const Vector2& direction, uint16_t order);
    unsigned GetTypeFlags() const override { return ETF_Ramp | ETF_Solid | ETF_Entity; }
    // The ramp itself is never tinted: only the glow overlay shows, in white of the given alpha.
    void SetGlow(int alpha) override;
    IRampPiece* GetNext() override { return dynamic_cast<IRampPiece*>(mNext); }
    IRampPiece* GetPrev() override { return dynamic_cast<IRampPiece*>(mPrev); }
};

class CKillerPiece : public CWallPiece {
public:
    CKillerPiece(const Vector2& direction, uint16_t order);
    unsigned GetTypeFlags() const override { return ETF_Solid | ETF_Entity; }
};

// A 50 x 50 tile of a flat wall; its frame says which side or corner it is.
class CFlatPiece : public CWallPiece {
public:
    CFlatPiece(int frame, uint16_t order);
    unsigned GetTypeFlags() const override { return ETF_Solid | ETF_Entity; }
};
