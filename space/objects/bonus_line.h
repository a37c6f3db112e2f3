// A bonus line: a row of waymark bonuses laid along a spline that the drone must touch one after another,
// each next to one already touched and within QBonusTime of the previous touch.
#pragma once

#include <memory>
#include <vector>

#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

// The tweak "QBonusTime": seconds allowed between two touches of a bonus line.
struct SBonusLineTweaks {
    float QBonusTime = 1.0f;
};
extern SBonusLineTweaks gBonusLineTweaks;
// Binds gBonusLineTweaks to its keys.
void RegisterBonusLineTweaks();

// The data a bonus line asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace BonusLineNames {
inline constexpr const char* kLook = "waymark";
inline constexpr const char* kBounceSound = "bumper";
} // namespace BonusLineNames

// One waymark of a line; the scene owns it, the line only knows it by index.
class CQBonus : public Scene::CBodyAnimEntity, public Physics::IBodyListener {
public:
    CQBonus(int index, IQBonusMan* manager, const Vector2& point, Vector2 direction);
    ~CQBonus() override;

    bool Update() override { return false; }
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    void Reset() override;
    void AddStateHash(SStateHash& hash) const override;

    void OnContact(const Physics::SContacts& contacts) override;

    bool IsTouched() const { return mTouched != 0; }

private:
    int mIndex;
    IQBonusMan* mManager;
    int mTouched = 0;
};

class CQBonusMan : public Scene::CEntity, public IQBonusMan {
public:
    enum EState { eIdle = 0, eRunning = 1, eOver = 2 };

    static CQBonusMan* Create();

    CQBonusMan() : Scene::CEntity(false) {}

    // Runs the touch timer while the line runs.
    bool Update() override;
    // Lays the bonuses along the element's "Spline"; a spline of fewer than two points reports and leaves
    // the line empty and inert.
    void Load(LevelLoader::SLoadContext& context) override;
    void Reset() override;
    void AddStateHash(SStateHash& hash) const override;

    void OnBonusTouched(int index) override;

    int GetState() const { return mState; }
    int GetTouchedCount() const { return mTouchedCount; }
    int GetBonusCount() const { return static_cast<int>(mTouched.size()); }

private:
    std::vector<bool> mTouched; // one per bonus
    float mTimer = 0.0f;        // seconds left for the next touch
    int mState = eIdle;
    int mTouchedCount = 0;
};
