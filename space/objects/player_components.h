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

// clang-format off
class CSticky : public CQuietComponent { using CQuietComponent::CQuietComponent; };
class CMagnet : public CQuietComponent { using CQuietComponent::CQuietComponent; };
// clang-format on
