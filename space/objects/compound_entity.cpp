// The compound entity: forwards its entity duties and body contacts to its components as messages.
#include "space/objects/compound_entity.h"

#include "space/foundation/base/error_report.h"

CCompoundEntity::CCompoundEntity() : Scene::CEntity(false) {}

CCompoundEntity::~CCompoundEntity()
{
    Body.reset();
    for (CComponent<CCompoundEntity>* component : mComponents)
        delete component;
    mComponents.clear();
    mComponents.shrink_to_fit();
}

void CCompoundEntity::Broadcast(int id, void* payload)
{
    // A handler may append components; the size is read on every pass.
    for (size_t i = 0; i < mComponents.size(); ++i)
        mComponents[i]->OnMessage(id, payload);
}

bool CCompoundEntity::Update()
{
    bool keepTicking = false;
    Broadcast(PM_Update, &keepTicking);
    return keepTicking;
}

void CCompoundEntity::Reset()
{
    char scratch = 0;
    Broadcast(PM_Reset, &scratch);
}

int CCompoundEntity::GetAnimationCount() const
{
    // The scene asks through a const view, but the collection is rebuilt by the components on every count.
    auto* self = const_cast<CCompoundEntity*>(this);
    self->AniCollection.NumAnis = 0;
    self->Broadcast(PM_CollectAnimations, &self->AniCollection);
    return AniCollection.NumAnis;
}

Animation::SInstance* CCompoundEntity::GetAnimation(int idx)
{
    if (idx < 0 || idx >= AniCollection.NumAnis) {
        CHECK(idx < AniCollection.NumAnis);
        CHECK(idx >= 0);
        return nullptr;
    }
    return AniCollection.Anis[idx];
}

void CCompoundEntity::AddStateHash(SStateHash& hash) const
{
    for (const CComponent<CCompoundEntity>* component : mComponents)
        component->AddStateHash(hash);
}

void CCompoundEntity::OnContact(const Physics::SContacts& contacts)
{
    const Physics::SContacts* pointer = &contacts;
    Broadcast(PM_BodyContact, &pointer);
}

int CCompoundEntity::AddAnimation(SAniCollection& collection, Animation::SInstance* instance)
{
    // Named as in the report text, which tells the reader which limit was hit.
    const int NumAnis = collection.NumAnis;
    constexpr int MAX_ANIS = SAniCollection::MAX_ANIS;
    if (NumAnis >= MAX_ANIS) {
        CHECK(NumAnis < MAX_ANIS);
        return -1;
    }
    collection.Anis[collection.NumAnis] = instance;
    return collection.NumAnis++;
}
