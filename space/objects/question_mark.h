// The floating question sign: the drone's touch opens the question-mark window for its text id, at most once
// per 200 ticks.
#pragma once

#include <memory>
#include <string>

#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

// The data the question mark asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace QuestionMarkNames {
inline constexpr const char* kLook = "question";
} // namespace QuestionMarkNames

class CQuestionMark : public Scene::CBodyAnimEntity, public Physics::IBodyListener {
public:
    // Game ticks before the sign opens its window again.
    static constexpr int kCooldownTicks = 200;

    static CQuestionMark* Create();

    CQuestionMark();
    ~CQuestionMark() override;

    // Counts the cooldown down; leaves the per-tick set at 0.
    bool Update() override;
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    void Reset() override;
    void AddStateHash(SStateHash& hash) const override;

    void OnContact(const Physics::SContacts& contacts) override;

    const std::string& GetId() const { return mId; }
    int GetCooldown() const { return mCooldown; }

private:
    int mCooldown = 0;
    std::string mId;
};
