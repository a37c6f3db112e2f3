// The drone's component list and its interface slots, which mostly broadcast or ask one component.
#include "space/objects/compound_player.h"

#include "space/objects/movement_history.h"
#include "space/objects/player_physics.h"
#include "space/objects/player_core.h"
#include "space/objects/player_links.h"
#include "space/objects/player_looks.h"
#include "space/objects/player_magnet.h"
#include "space/objects/player_power_modes.h"

Scene::CEntity* CCompoundPlayer::Create()
{
    auto* player = new CCompoundPlayer();
    // The drone starts at the origin with a box of plus or minus 64.
    Scene::AddEntity(BBox(-64, -64, 64, 64), Vector2(0, 0), player);
    return player;
}

CCompoundPlayer::CCompoundPlayer()
{
    // The order of these calls is the message order: Broadcast visits the core first and the power
    // dots last. Reordering them changes which component reacts to a message before another.
    mCore = AddComponent(std::make_unique<CUberPlayerComponent>(this));
    mPhysics = AddComponent(std::make_unique<CPlayerPhysics>(this));
    AddComponent(std::make_unique<CoMovementHistory>(this));
    AddComponent(std::make_unique<CShield>(this));
    mRage = AddComponent(std::make_unique<CRage>(this));
    mBerserk = AddComponent(std::make_unique<CBerserk>(this));
    mInvisibility = AddComponent(std::make_unique<CInvisibility>(this));
    AddComponent(std::make_unique<CRampGlow>(this));
    mCameraModifier = AddComponent(std::make_unique<CCameraModifier>(this));
    mSticky = AddComponent(std::make_unique<CSticky>(this));
    AddComponent(std::make_unique<CMagnet>(this));
    AddComponent(std::make_unique<CPowerDots>(this));
    // PM_Init is sent only after all twelve components are appended, so every one of them receives
    // it.
    Send(PM_Init);
}

CCompoundPlayer::~CCompoundPlayer()
{
    // The globals are cleared only when they point at this drone; destroying any other drone
    // leaves them alone.
    if (gPlayer == this) {
        gPlayer = nullptr;
        gPlayerEntity = nullptr;
    }
}

void CCompoundPlayer::Send(int id)
{
    char scratch = 0; // read by no handler
    Broadcast(id, &scratch);
}

Scene::CEntity* CCompoundPlayer::GetLinkedStickPoint()
{
    return mPhysics->GetLinkedStickPoint();
}

Scene::CEntity* CCompoundPlayer::GetTargetStickPoint()
{
    return mPhysics->GetTargetStickPoint();
}

Vector2 CCompoundPlayer::GetVelocity()
{
    return mCore->GetVelocity();
}

SPlayerStats* CCompoundPlayer::GetScore()
{
    return mCore->GetStats();
}

CTail* CCompoundPlayer::GetTail()
{
    return mCore->GetTail();
}

void CCompoundPlayer::SetMovementMode(int mode, Vector2 point)
{
    SMovementModeMsg message{mode, point};
    Broadcast(PM_SetMovementMode, &message);
}

int CCompoundPlayer::GetPowerMode()
{
    // Berserk outranks rage: 2 while berserk, else 1 while enraged, else 0.
    if (mBerserk->IsBerserk())
        return 2;
    return mRage->IsEnraged() ? 1 : 0;
}

SRageInfo CCompoundPlayer::GetRage()
{
    return mRage->GetRage();
}

int CCompoundPlayer::OnCreeperKilled(bool scored)
{
    return mCore->OnCreeperKilled(scored);
}

int CCompoundPlayer::OnMineKilled(bool scored)
{
    return mCore->OnMineKilled(scored);
}

void CCompoundPlayer::OnStarCollected()
{
    Send(PM_StarCollected);
}

void CCompoundPlayer::OnBerserkBonus()
{
    Send(PM_BerserkBonus);
}

void CCompoundPlayer::OnMagnetBonus()
{
    Send(PM_MagnetBonus);
}

void CCompoundPlayer::OnInvisibilityBonus()
{
    Send(PM_InvisibilityBonus);
}

void CCompoundPlayer::AddScore(int points)
{
    mCore->AddScore(points);
}

void CCompoundPlayer::Damage(int amount)
{
    // The end value 1 is what reaches Game::FinishGame if this damage destroys the drone.
    SDamageMsg message{amount, 0, 1};
    Broadcast(PM_Damage, &message);
}

int CCompoundPlayer::GetHealth()
{
    return mCore->GetHealth();
}

int CCompoundPlayer::AddHealth(int amount)
{
    return mCore->AddHealth(amount);
}

void CCompoundPlayer::OnCollision(Vector2 point, Vector2 normal, bool hard)
{
    // The body material lets handlers tell a hit by an object from a hit on a collision line.
    SPlayerCollision message{point, normal, kBodyCollisionMaterial, hard};
    Broadcast(PM_Collision, &message);
}

bool CCompoundPlayer::IsInvisible()
{
    // The drone is invisible exactly while the timer is above zero; 0 or less means visible.
    return mInvisibility->GetTimeLeft() > 0.0f;
}

void CCompoundPlayer::AddSpeedEnvelope(int channel, const void* source, SEnvelope envelope)
{
    SSpeedEnvelopeMsg message{channel, source, envelope};
    Broadcast(PM_AddSpeedEnvelope, &message);
}

void CCompoundPlayer::SetControl(Vector2 aim, bool buttonHeld)
{
    SControlMsg message{aim, buttonHeld};
    Broadcast(PM_Control, &message);
}

bool CCompoundPlayer::AcceptPickup(int kind, Scene::CEntity* pickup)
{
    // Accept starts true, and any component may clear it. The answer is read only after every
    // component has seen the message.
    SAcceptPickupMsg message{kind, pickup, true};
    Broadcast(PM_AcceptPickup, &message);
    return message.Accept;
}

void CCompoundPlayer::UpdateHealthWarning()
{
    mCore->UpdateHealthWarning();
}

Vector2 CCompoundPlayer::GetCameraPos()
{
    return mCameraModifier->GetCameraPos();
}

int CCompoundPlayer::GetDamage(Scene::CEntity*)
{
    // The target is ignored. The 1000 of a powered drone exceeds the rock's kStrongDamage of 200,
    // so it breaks a rock in one hit; 100 does not.
    const int mode = GetPowerMode();
    return mode == 1 || mode == 2 ? 1000 : 100;
}
