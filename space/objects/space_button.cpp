// The space button: finding its door by name, toggling it on the first touch, re-arming after the drone has
// left, and the trigger picture and pulsing ring that show the door's state.
#include "space/objects/space_button.h"

#include <cmath>
#include <string>

#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/player_interface.h"
#include "space/world/state_hash.h"

namespace {

constexpr int16_t kButtonLayer = 700;

} // namespace

CSpaceButton* CSpaceButton::Create()
{
    return new CSpaceButton();
}

CSpaceButton::CSpaceButton()
    : Scene::CBodyAnimEntity(false, EA_Several), mTrigger(Animation::CreateInstance(this)),
      mRing(Animation::CreateInstance(this))
{
    Reset();
}

CSpaceButton::~CSpaceButton() = default;

void CSpaceButton::Load(LevelLoader::SLoadContext& context)
{
    const Vector2 pos = LevelObjects::ReadPlacement(context.Config);
    const std::string door = context.Config.GetString("ToDoor", "");
    if (!door.empty())
        Scene::WaitForNamed(context.Waiters, door, this, OnDoorFound, 1);
    mBody = Physics::CreateBody(this, mRadius);
    Scene::AddEntity(BBox(-mRadius, -mRadius, mRadius, mRadius), pos, this);
}

void CSpaceButton::OnDoorFound(void* self, Scene::CEntity* entity, int)
{
    static_cast<CSpaceButton*>(self)->mDoor = dynamic_cast<IDoor*>(entity);
}

void CSpaceButton::Reset()
{
    for (Animation::SInstance* anim : {mTrigger.get(), mRing.get()}) {
        anim->SetLayer(kButtonLayer);
        anim->SetVisible(true);
    }
    mRing->SetAnimation(SpaceButtonNames::kRing);
    mShownClosed = -1;
    UpdateLook();
    mPressed = 0;
    mTicks = 0;
}

void CSpaceButton::UpdateLook()
{
    const int closed = !mDoor || mDoor->IsClosed() ? 1 : 0;
    // Set only on a change, so the picture plays on instead of restarting every tick.
    if (closed != mShownClosed) {
        mTrigger->SetAnimation(closed ? SpaceButtonNames::kClosed : SpaceButtonNames::kOpen);
        mShownClosed = closed;
    }
    if (!mDoor) {
        mRing->SetColor(-1);
        return;
    }
    int alpha = 255;
    if (!closed)
        alpha = 1 + static_cast<int>((std::sin(mDoor->GetPhase()) + 1.0f) * 127.0f);
    mRing->SetColor(static_cast<int>((static_cast<unsigned>(alpha) << 24) | (mDoor->GetColor() & 0xFFFFFFu)));
}

bool CSpaceButton::Update()
{
    UpdateLook();
    if (mPressed && ++mTicks > kRearmTicks)
        mPressed = 0;
    return true;
}

void CSpaceButton::OnContact(const Physics::SContacts& contacts)
{
    for (int i = 0; i < contacts.Count && i < 8; ++i) {
        if (!dynamic_cast<IPlayer*>(contacts.Contacts[i].Other))
            continue;
        mTicks = 0;
        // From the first touch on the button ticks: it re-arms once the drone has left and its ring pulses
        // with the open door.
        Scene::AddDynamic(this);
        if (mPressed == 0 && mDoor) {
            mPressed = 1;
            mDoor->SetClosed(!mDoor->IsClosed());
            UpdateLook();
        }
    }
}

void CSpaceButton::AddStateHash(SStateHash& hash) const
{
    hash.Add(mTicks);
    hash.Add(mPressed);
    hash.Add(mDoor != nullptr);
    LevelObjects::AddAnimationHash(hash, mRing.get());
}
