// The drone's components after the core and the flight: path history, power-ups, camera target, link drawing and
// dots. Each is a member of the drone's message list; the ones here keep the state the drone's interface
// reads and do not yet react to messages.
#pragma once

#include "space/objects/compound_entity.h"
#include "space/objects/movement_history.h"
#include "space/objects/player_interface.h"
#include "space/objects/player_physics.h"

using CPlayerComponent = CComponent<CCompoundEntity>;

// A component whose messages are not handled yet.
class CQuietComponent : public CPlayerComponent {
public:
    using CPlayerComponent::CPlayerComponent;
    void OnMessage(int, void*) override {}
};

// A power-up that runs for a time.
class CTimedPowerUp : public CQuietComponent {
public:
    using CQuietComponent::CQuietComponent;
    // Seconds left.
    float GetTimeLeft() const { return mTimeLeft; }

private:
    float mTimeLeft = 0.0f;
};

class CRage : public CQuietComponent {
public:
    using CQuietComponent::CQuietComponent;
    bool IsEnraged() const { return mEnraged; }
    SRageInfo GetRage() const { return mInfo; }

private:
    bool mEnraged = false;
    SRageInfo mInfo;
};

class CCameraModifier : public CQuietComponent {
public:
    using CQuietComponent::CQuietComponent;
    // The point the camera follows: the drone itself.
    Vector2 GetCameraPos() const { return mOwner->GetPos(); }
};

// clang-format off
class CShield : public CQuietComponent { using CQuietComponent::CQuietComponent; };
class CBerserk : public CTimedPowerUp { using CTimedPowerUp::CTimedPowerUp; };
class CInvisibility : public CTimedPowerUp { using CTimedPowerUp::CTimedPowerUp; };
class CRampGlow : public CQuietComponent { using CQuietComponent::CQuietComponent; };
class CPowerDots : public CQuietComponent { using CQuietComponent::CQuietComponent; };
// clang-format on
