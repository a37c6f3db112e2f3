// The boss's drawn body: a closed sphere that turns towards its way, an opened brain with two levitating
// hemispheres, a depth jump drawn by depth frames and layers, and the one-shot death blast; it keeps the
// entity's box around all it draws and ends the boss's part in the goal when the blast has played.
#pragma once

#include <memory>

#include "space/foundation/math_helpers.h"
#include "space/objects/vibe_master_tweaks.h"
#include "space/world/animation.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

// 3π/2 (facing down), the facing the closed sphere turns to before it may change its look; compared exactly.
extern const float gVibeMasterRestAngle;

// The data the boss asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace VibeMasterNames {
inline constexpr const char* kBlastImage = "bigboom4";
inline constexpr const char* kDebris = "vibemaster_debris";
inline constexpr const char* kDepth = "vibemaster";
inline constexpr const char* kClosed = "vm_360";
inline constexpr const char* kBrain = "vm_brain";
inline constexpr const char* kUpper = "vm_parts/vm_upper_hemisphere";
inline constexpr const char* kLower = "vm_parts/vm_lower_hemisphere";
inline constexpr const char* kChargeSound = "vibe_master_chrg";
inline constexpr const char* kJumpSound = "vibe_master_jump";
inline constexpr const char* kHitSound = "vibe_master_hit";
inline constexpr const char* kAttackSound = "vibe_master_attack";
inline constexpr const char* kDamageSound = "vibe_master_damage";
inline constexpr const char* kDeathSound = "vibe_master_death";
inline constexpr const char* kDeathSystem1 = "vibemaster_death1";
inline constexpr const char* kDeathSystem2 = "vibemaster_death2";
inline constexpr const char* kAttackSystem = "vibemaster_attack";
inline constexpr const char* kDestructSystem = "vibe_master_destruct";
inline constexpr const char* kGlowSystem = "vibemaster";
} // namespace VibeMasterNames

namespace VibeMaster {

class CVibeMasterDetail : public Scene::CEntity {
public:
    enum EMode { EM_Closed = 0, EM_Opened = 1, EM_Depth = 2, EM_Death = 3 };
    enum EStyle { ES_Still = 0, ES_Turning = 1, ES_Depth = 2 };
    enum EOpenPhase { EOP_None = 0, EOP_Levitating = 1, EOP_Collapsing = 2 };

    CVibeMasterDetail();
    ~CVibeMasterDetail() override;

    unsigned GetTypeFlags() const override { return ETF_Entity; }
    void Reset() override;
    int GetAnimationCount() const override { return mAnimCount; }
    Animation::SInstance* GetAnimation(int index) override;
    void AddStateHash(SStateHash& hash) const override;

    // One tick of the looks, with the body's velocity (world units per second).
    void UpdateVisuals(const Vector2& velocity);
    // Seconds the closed sphere still needs to face the rest angle (0 in every other look).
    float TurnTime() const;
    // The hurt reaction: opened hemispheres hold their place in the world for a moment, then close.
    void Hurt();

    int GetMode() const { return mMode; }
    int GetRequestedMode() const { return mRequestedMode; }
    void RequestMode(int mode) { mRequestedMode = mode; }
    float GetAngle() const { return mAngle; }
    float GetDepth() const { return mDepth; }
    void SetDepth(float depth) { mDepth = depth; }
    int GetOpenPhase() const { return mOpenPhase; }
    const Vector2& GetOffset(int index) const { return mOffsets[index]; }
    const BBox& GetBaseBox() const { return mBaseBox; }

    // A test puts the sphere at a facing.
    void SetAngleForTesting(float angle) { mAngle = angle; }

protected:
    // Switches straight to the death blast; its end takes the boss out of the goal.
    void StartDeathLook();

private:
    void SetupMode(int mode);
    bool CanSwitch();
    // The instances take their offsets; the box grows around them.
    void Place(bool interpolate);
    void ProjectDepth();
    // Takes the box and keeps the entity's node in its tree.
    void SetBox(const BBox& box);
    static void OnDeathPlayed(void* self, Animation::IInstance* instance);

    std::unique_ptr<Animation::SInstance> mAnims[3]; // main, upper hemisphere, lower hemisphere
    BBox mBaseBox;
    int mAnimCount = 1;
    int mStyle = ES_Turning;
    // Seconds; single precision, as the hemispheres' hold and the turn depend on the summed ticks.
    float mModeTime = 0.0f;
    float mAngle = 0.0f;     // radians, facing of the closed sphere
    float mMoveAngle = 0.0f; // radians, the facing it turns to
    int mMode = EM_Closed;
    int mRequestedMode = EM_Closed;
    Vector2 mOffsets[3];
    Vector2 mHeldOffsets[3];
    float mDepth = 0.0f;
    int mOpenPhase = EOP_None;
    Vector2 mHeldPos;
};

} // namespace VibeMaster
