// The drone's components after the core: flight, path history, power-ups, camera target, link drawing and
// dots. Each is a member of the drone's message list; the ones here keep the state the drone's interface
// reads and do not yet react to messages.
#pragma once

#include "space/objects/compound_entity.h"
#include "space/objects/player_interface.h"

using CPlayerComponent = CComponent<CCompoundEntity>;

class CPlayerPhysics : public CPlayerComponent {
public:
    using CPlayerComponent::CPlayerComponent;
    void OnMessage(int, void*) override {}
    Scene::CEntity* GetLinkedStickPoint() const { return mLinkedStickPoint; }
    Scene::CEntity* GetTargetStickPoint() const { return mTargetStickPoint; }

private:
    Scene::CEntity* mLinkedStickPoint = nullptr;
    Scene::CEntity* mTargetStickPoint = nullptr;
};

class CoMovementHistory : public CPlayerComponent {
public:
    using CPlayerComponent::CPlayerComponent;
    void OnMessage(int, void*) override {}
};

class CShield : public CPlayerComponent {
public:
    using CPlayerComponent::CPlayerComponent;
    void OnMessage(int, void*) override {}
};

class CRage : public CPlayerComponent {
public:
    using CPlayerComponent::CPlayerComponent;
    void OnMessage(int, void*) override {}
    bool IsEnraged() const { return mEnraged; }
    SRageInfo GetRage() const { return mInfo; }

private:
    bool mEnraged = false;
    SRageInfo mInfo;
};

class CBerserk : public CPlayerComponent {
public:
    using CPlayerComponent::CPlayerComponent;
    void OnMessage(int, void*) override {}
    // Seconds of berserk left.
    float GetTimeLeft() const { return mTimeLeft; }

private:
    float mTimeLeft = 0.0f;
};

class CInvisibility : public CPlayerComponent {
public:
    using CPlayerComponent::CPlayerComponent;
    void OnMessage(int, void*) override {}
    // Seconds of invisibility left.
    float GetTimeLeft() const { return mTimeLeft; }

private:
    float mTimeLeft = 0.0f;
};

class CRampGlow : public CPlayerComponent {
public:
    using CPlayerComponent::CPlayerComponent;
    void OnMessage(int, void*) override {}
};

class CCameraModifier : public CPlayerComponent {
public:
    using CPlayerComponent::CPlayerComponent;
    void OnMessage(int, void*) override {}
    // The point the camera follows: the drone itself.
    Vector2 GetCameraPos() const { return mOwner->GetPos(); }
};

class CSticky : public CPlayerComponent {
public:
    using CPlayerComponent::CPlayerComponent;
    void OnMessage(int, void*) override {}
};

class CMagnet : public CPlayerComponent {
public:
    using CPlayerComponent::CPlayerComponent;
    void OnMessage(int, void*) override {}
};

class CPowerDots : public CPlayerComponent {
public:
    using CPlayerComponent::CPlayerComponent;
    void OnMessage(int, void*) override {}
};
