// A space button: a round pad that opens or closes the door it names when the drone touches it, showing the
// door's state as an open or closed trigger and a ring in the door's colour.
//
// A button finds its door through the load's named references and joins the per-tick set at its first touch.
#pragma once

#include <memory>

#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

// The data the space button asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace SpaceButtonNames {
inline constexpr const char* kRing = "door/door_trigger_col";
inline constexpr const char* kClosed = "door/door_trigger_close";
inline constexpr const char* kOpen = "door/door_trigger_open";
} // namespace SpaceButtonNames

class CSpaceButton : public Scene::CBodyAnimEntity, public Physics::IBodyListener {
public:
    static constexpr float kRadius = 64.0f;
    // Ticks without a touch after which a pressed button takes the next touch again.
    static constexpr int kRearmTicks = 30;

    static CSpaceButton* Create();
    CSpaceButton();
    ~CSpaceButton() override;

    void Load(LevelLoader::SLoadContext& context) override;
    void Reset() override;
    bool Update() override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    int GetAnimationCount() const override { return 2; }
    Animation::SInstance* GetAnimation(int index) override { return index == 0 ? mTrigger.get() : mRing.get(); }
    void OnContact(const Physics::SContacts& contacts) override;
    void AddStateHash(SStateHash& hash) const override;

    // The named reference's answer: the entity named by "ToDoor", kept when it is a door.
    static void OnDoorFound(void* self, Scene::CEntity* entity, int extra);

    IDoor* GetDoor() const { return mDoor; }
    bool IsPressed() const { return mPressed != 0; }

private:
    void UpdateLook();

    float mRadius = kRadius;
    int mTicks = 0; // since the last touch
    int mPressed = 0;
    IDoor* mDoor = nullptr;
    // The door state the trigger picture shows: -1 none yet, 0 open, 1 closed or no door.
    int mShownClosed = -1;
    std::unique_ptr<Animation::SInstance> mTrigger;
    std::unique_ptr<Animation::SInstance> mRing;
};
