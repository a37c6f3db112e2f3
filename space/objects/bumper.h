// The bumper: a disc that fires the drone away from it while the level is played and pushes the creepers
// that steer themselves; its animation plays once per hit.
#pragma once

#include <memory>
#include <string>

#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

// Tweaks of group "Bumper": the release time (seconds) and amount (units per second) of the speed boost.
struct SBumperTweaks {
    float Time = 1.0f;
    float Speed = 1000.0f;
};
extern SBumperTweaks gBumperTweaks;
// Binds gBumperTweaks to its keys.
void RegisterBumperTweaks();

// The data the bumpers (each one's look and sound share its name) asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace BumperNames {
inline constexpr const char* kLarge = "bumper";
inline constexpr const char* kSmall = "bumper_small";
} // namespace BumperNames

class CBumper : public Scene::CBodyAnimEntity, public Physics::IBodyListener {
public:
    // The drone leaves a bumper at this speed (world units per second).
    static constexpr float kLaunchSpeed = 2000.0f;

    // "bumper" of radius 64 and "bumper_small" of radius 40; each plays the sound of its name.
    static CBumper* Create();
    static CBumper* CreateSmall();
    CBumper(const char* animation, float radius);
    ~CBumper() override;

    bool Update() override { return false; }
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return ETF_Solid | ETF_Entity; }
    void Reset() override;
    void OnContact(const Physics::SContacts& contacts) override;

    float GetRadius() const { return mRadius; }
    const std::string& GetSoundName() const { return mSoundName; }

private:
    // The animation's end: back to its first frame, still until the next hit.
    static void Rewound(void* self, Animation::IInstance* instance);

    float mRadius;
    std::string mSoundName;
};
