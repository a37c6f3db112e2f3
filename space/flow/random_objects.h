// Decor that drifts through the view at random intervals (a comet, a far ship): the kinds read once from
// RandomObjects.lua, the spawner run once per game tick, and the drifting object with its own parallax.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "space/foundation/math_helpers.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

// One kind of random object, as the file gives it.
struct SRandomObjDef {
    std::string Animation;
    int Depth = 0;            // animation layer
    float Velocity = 0.0f;    // hundredths of a unit per tick
    float Distance = 0.0f;    // extra range beyond the view's half diagonal before deletion (units)
    float Probability = 0.0f; // weight in the choice
    bool Directional = false; // with a random angle, the frame shows the direction of flight
    float Angle = 360.0f;     // degrees clockwise from straight up; 360 is random
    float Depth3D = 0.0f;     // parallax depth (units): 0 moves with the world
};

extern std::vector<SRandomObjDef> gRandomObjDefs;
extern bool gRandomObjsLoaded;
extern float gRandomObjTotal;
extern int gRandomObjTimeMax;  // TimeMax x 10000: the counter grows by 100 a tick on average
extern int gRandomObjCounter;
// Per unit of depth, half the stereo eye offset (units): 10 / (2 x 400).
extern const float gRandomObjStereoShift;

// Reads the kinds from RandomObjects.lua and loads their animations; only the first call of a run does.
void LoadRandomObjects();
// Forgets the kinds so that the next LoadRandomObjects reads the file again (a new program run).
void UnloadRandomObjects();
// Once per game tick: waits a random time, then spawns one object chosen by weight. True when it spawned.
bool UpdateRandomObjects();

namespace RandomObjects {

// Entry side: 0 below, 1 above, 2 right of, 3 left of the view. A side the object would fly away from
// is swapped for the opposite one, so that it flies into the view (a in radians within [0, 2 pi)).
int CorrectSide(int side, float a);
// A directional kind of `frames` frames flying in direction number d: the frame it shows and its angle
// of flight in radians (before wrapping).
struct SDirection {
    int Frame = 0;
    float Angle = 0.0f;
};
SDirection DirectionalFrame(int d, int frames);

}  // namespace RandomObjects

class CRandomObj : public Scene::CBodyAnimEntity {
public:
    // A new object of the kind just outside the view, added to the scene; null when it would lie outside
    // every finite position.
    static CRandomObj* Create(const SRandomObjDef& def);
    ~CRandomObj() override;

    bool Update() override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    // A level reset clears every random object.
    void Reset() override { Scene::DeleteLater(this); }
    void OnAddedToScene() override { Scene::AddDynamic(this); }
    void AddStateHash(SStateHash& hash) const override;

    const Vector2& GetVelocity() const { return mVelocity; }
    float GetDepth3D() const { return mDepth3D; }

private:
    CRandomObj();
    // The parallax factor F: depth / (W / 2) + 1, above 0 as depths are kept above -W / 2.
    float ParallaxFactor() const;
    static void StereoShift(void* self, const Animation::SDrawContext& context);

    Vector2 mVelocity;       // units per tick
    float mRangeSq = 0.0f;   // squared distance from the camera beyond which it is deleted
    float mDepth3D = 0.0f;
    BBox mHalfBox;           // box around the position before clipping to the world
};
