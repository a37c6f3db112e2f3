// The boss: it drifts around its home, dodges the drone with a jump in depth, hunts lit stars and charges on
// them to pull their light away while it draws the drone in, then blasts the drone. Only an enraged or
// berserk drone touching the charge hurts it; at 0 health it flies off, explodes and frees a hidden bonus.
//
// It derives from its drawn body (vibe_master_detail.h), which switches looks only when the current one allows it
// (the closed sphere first turns to face down, the opened shells first come home); the stars it pulls in live in its
// pool (boss_absorbed_pool.h). Its end in the goal comes from the death animation's finish callback, which runs in
// the draw pass: tests that need it draw (the game harness does, or Animation::DrawVisibleList with the camera
// anywhere, as the blast plays when culled). tests/game/vibe_master_fixture.h has a drone double outside the scene
// that records damage, collisions and kills, and helpers to light stars and tick until a state.
#pragma once

#include <memory>
#include <vector>

#include "space/objects/boss_absorbed_pool.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/vibe_master_detail.h"
#include "space/world/physics.h"

namespace Particle2 {
class ISpaceFrame;
}

namespace VibeMaster {

class CVibeMaster : public CVibeMasterDetail, public Physics::IBodyListener, public ICreeper {
public:
    enum EState {
        ES_Roaming = 0,
        ES_Agitated = 1,
        ES_Hunting = 2,
        ES_Charging = 3,
        ES_Attacking = 4,
        ES_Dying = 5,
        ES_Dead = 6,
    };

    static CVibeMaster* Create();
    CVibeMaster();
    ~CVibeMaster() override;

    bool Update() override;
    void Load(LevelLoader::SLoadContext& context) override;
    void Reset() override;
    Physics::IBody* GetBody() override { return mBody.get(); }
    void AddStateHash(SStateHash& hash) const override;

    void OnContact(const Physics::SContacts& contacts) override;
    // Bumpers do not move the boss.
    void Push(const Vector2&) override {}

    // The depth offset of the dodge jump `time` seconds in: a hop, a dive, then a damped wobble back.
    static float JumpOffset(float time);

    int GetState() const { return mState; }
    int GetHealth() const { return mHealth; }
    float GetTimer() const { return mTimer; }
    bool IsJumping() const { return mJumping; }
    float GetJumpTime() const { return mJumpTime; }
    const Vector2& GetHome() const { return mHome; }
    const Vector2& GetTarget() const { return mTarget; }
    const Vector2& GetTargetVelocity() const { return mTargetVelocity; }
    Scene::CEntity* GetBonus() const { return mBonus; }
    const std::vector<Scene::CEntity*>& GetStars() const { return mStars; }
    const std::vector<Scene::CEntity*>& GetLitStars() const { return mLitStars; }
    const SAbsorbedPool& GetAbsorbed() const { return mAbsorbed; }
    Particle2::ISpaceFrame* GetChargeFrame() const { return mChargeFrame; }
    Particle2::ISpaceFrame* GetDestructFrame() const { return mDestructFrame; }

private:
    static void OnBonusNamed(void* self, Scene::CEntity* entity, int extra);

    // Roaming, agitated and hunting: star search, the way home or to the target, the dodge and the charge start.
    void UpdateRoaming(const Vector2& d, float dist, const Vector2& u, float& jump);
    void UpdateCharging(float dist, const Vector2& u);
    void UpdateAttacking(float dist, const Vector2& u);
    void KeepHome();
    void RandomHeading();
    void FollowTargetVelocity();
    void FadeChargeVoice();
    void HitDrone(const Vector2& u);
    void TakeDamage(const Vector2& u);
    void Explode(const Vector2& n);
    Physics::IBody* DroneBody() const;

    // The stars near home (at reset), the lit ones among them (every 10 ticks), the hunt and the catch.
    void CollectStars(float radius);
    void LitStarCheck();
    int StartCharge();
    void StopChargeParticles(bool letGo);

    std::unique_ptr<Physics::SBody> mBody;
    std::vector<Scene::CEntity*> mStars;
    Scene::CEntity* mBonus = nullptr; // not owned
    // In the order of mStars, so the hunted star does not depend on where the stars were allocated.
    std::vector<Scene::CEntity*> mLitStars;
    int mHealth = 100;
    Vector2 mHome;
    Vector2 mTarget;
    int mState = ES_Roaming;
    // Seconds in the current state; single precision, as the charge and attack edges follow its sum.
    float mTimer = 0.0f;
    bool mJumping = false;
    // Seconds into the dodge jump; single precision, as the jump's 161 ticks follow its sum.
    float mJumpTime = 0.0f;
    int mStarCheckTicks = 0;
    bool mJumpUp = true;
    bool mAttackDone = false;
    Vector2 mTargetVelocity;
    Particle2::ISpaceFrame* mChargeFrame = nullptr;
    SAbsorbedPool mAbsorbed;
    int mChargeVoice = -1;
    Particle2::ISpaceFrame* mDestructFrame = nullptr;
};

} // namespace VibeMaster
