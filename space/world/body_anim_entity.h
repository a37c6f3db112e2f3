// The scene entity that owns one physics body and one animation and answers the scene's questions about them.
#pragma once

#include <memory>

#include "space/world/animation.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

namespace Scene {

// Most level objects own one body and draw one animation. The kind makes its body in its constructor (the
// radius is its own; a kind without a body leaves it empty) and sets up the animation made here. A kind that
// draws several animations of its own passes EA_Several: no animation is made, and it answers
// GetAnimationCount and GetAnimation itself.
class CBodyAnimEntity : public CEntity {
public:
    enum EAnimations { EA_One, EA_Several };

    explicit CBodyAnimEntity(bool isStatic, EAnimations animations = EA_One) : CEntity(isStatic)
    {
        if (animations == EA_One)
            mAnim.reset(Animation::CreateInstance(this));
    }

    Physics::IBody* GetBody() override { return mBody.get(); }
    int GetAnimationCount() const override { return 1; }
    Animation::SInstance* GetAnimation(int) override { return mAnim.get(); }

protected:
    std::unique_ptr<Physics::SBody> mBody;
    std::unique_ptr<Animation::SInstance> mAnim;
};

} // namespace Scene
