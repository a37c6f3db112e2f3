// A door: an energy barrier of electric arcs between two bouncy posts that a fitting key or a space button
// opens; pressed while closed it wraps around the drone like a rubber band and throws it back.
//
// The arcs are drawn from the update callback of an animation without a picture, so they appear only where frames
// are drawn (the game harness draws every tick); their sparks are CLightParts (space/world/light_parts.h), whose
// drifts come from the game generator and which a level restart deletes. The door's line is added while it loads, so
// tests build the lines before its reset, as for blocks. The door's "first time" question mark goes through
// the game shell, which tests replace to see it without a board.
#pragma once

#include <memory>
#include <string>

#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/electric_arc.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

class IPlayer;

// Tweaks of group "Door": the stiffness of the pressed barrier, and a post's twitch when the drone bounces
// off it (seconds, frequency, decay, units).
struct SDoorTweaks {
    float K = 2.5f;
    float TwitchTime = 0.7f;
    float TwitchEndFrequency = 20.0f;
    float TwitchAlphaDecrement = 5.0f;
    float TwitchAmplitude = 20.0f;
};
extern SDoorTweaks gDoorTweaks;
// Binds gDoorTweaks to its keys.
void RegisterDoorTweaks();

// The data the doors and their keys asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace DoorNames {
inline constexpr const char* kTopClosedColour = "door/door_top_close_col";
inline constexpr const char* kTopOpenColour = "door/door_top_open_col";
inline constexpr const char* kTopClosed = "door/door_top_close";
inline constexpr const char* kTopOpen = "door/door_top_open";
inline constexpr const char* kBottomGlow = "door/door_bottom_glow";
inline constexpr const char* kBottomDark = "door/door_bottom_dark";
inline constexpr const char* kLightning = "lightning";
inline constexpr const char* kKeyAny = "pass_multy";
inline constexpr const char* kKeyRed = "pass_red";
inline constexpr const char* kKeyGreen = "pass_green";
inline constexpr const char* kKeyBlue = "pass_blue";
inline constexpr const char* kDisconnectSound = "disconnect_door";
inline constexpr const char* kPressSound = "in_closed_door";
inline constexpr const char* kKeyStartSound = "key_start_door";
inline constexpr const char* kKeyTakenSound = "key_was_taken";
inline constexpr const char* kKeyFinishSound = "key_finish_door";
} // namespace DoorNames

class CDoor : public Scene::CBodyAnimEntity, public IDoor, public Physics::IBodyListener {
public:
    static constexpr int kParts = 11;
    // Ticks between two "first time" hints of one door.
    static constexpr int kHintTicks = 500;
    static constexpr float kThickness = 32.0f;

    static CDoor* Create();
    CDoor();
    ~CDoor() override;

    void Load(LevelLoader::SLoadContext& context) override;
    void Reset() override;
    bool Update() override;
    unsigned GetTypeFlags() const override { return ETF_Solid | ETF_Entity; }
    // The lightning at the posts is drawn only while closed.
    int GetAnimationCount() const override { return mClosed ? kParts : kParts - 2; }
    Animation::SInstance* GetAnimation(int index) override;
    void OnContact(const Physics::SContacts& contacts) override;
    void AddStateHash(SStateHash& hash) const override;

    void SetClosed(bool closed) override;
    bool IsClosed() override { return mClosed != 0; }
    unsigned GetColor() override { return mColour; }
    float GetPhase() override { return mPhase; }

    // The door's tint from a level "Color" text: empty is white; otherwise three integers 0..255 separated
    // by spaces from the eighth character on (the first seven are a label). Anything else is white, with
    // ok (when given) false.
    static unsigned ParseColour(const std::string& text, bool* ok = nullptr);

    bool IsPressed() const { return mPressed; }
    int GetIndex() const { return mIndex; }
    Vector2 GetRestA() const { return mRestA; }
    Vector2 GetRestB() const { return mRestB; }
    const CElectricArc& GetMainArc() const { return mMainArc; }
    const CElectricArc& GetStretchArc(int i) const { return mStretchArcs[i]; }
    float GetLift() const { return mLift; }
    unsigned GetLineMask() const { return mLineMask; }

private:
    void UpdateVisuals();
    void ShowFirstTimeHint();
    // The press of the drone into the closed barrier, one tick; false once it let go.
    void UpdatePress(Scene::CEntity& drone, Physics::IBody& body);
    void TryKeys(IPlayer& player, const Vector2& p);
    void BouncePosts(Scene::CEntity& drone, Physics::IBody& body, IPlayer& player);
    void SetLineMask(unsigned mask);
    static void DrawArcs(void* self, const Animation::SDrawContext& context);

    Vector2 mRestA, mRestB;
    Vector2 mCurA, mCurB;
    Vector2 mTwitchVecA, mTwitchVecB;
    float mTwitchA = 0, mTwitchB = 0; // seconds
    Vector2 mCentre;
    bool mPressed = false;
    Vector2 mPushNormal;
    bool mHasPushNormal = false;
    int mSideA = -1, mSideB = -1;
    int mIndex = 0;
    std::unique_ptr<Animation::SInstance> mParts[kParts];
    std::unique_ptr<Physics::SLineImpl> mLine;
    unsigned mLineMask = 0xFFFFFFFFu;
    CElectricArc mMainArc;
    CElectricArc mStretchArcs[3];
    int mClosed = 1;
    int mGlowLevel = 0; // 0..255
    int mGlowStep = 7;
    float mLift = 0;      // world units the post tops stand apart
    float mPulseTime = 0; // radians of the bottom glow's pulse
    float mPhase = 0;     // grows by 0.1 a tick while open
    unsigned mColour = 0xFFFFFF;
    int mHintTimer = 0; // ticks
    int mPressVoice = -1;
};

class CDoorKey : public Scene::CBodyAnimEntity, public IDoorKey, public Physics::IBodyListener, public ISuspendable {
public:
    static constexpr float kRadius = 64.0f;

    static CDoorKey* Create();
    CDoorKey();
    ~CDoorKey() override;

    void Load(LevelLoader::SLoadContext& context) override;
    void Reset() override;
    bool Update() override;
    unsigned GetTypeFlags() const override { return mSuspended ? ETF_Inactive : ETF_Entity; }
    void OnContact(const Physics::SContacts& contacts) override;
    void AddStateHash(SStateHash& hash) const override;

    int GetState() override { return mState; }
    void SetState(int state) override;
    void FlyTo(const Vector2& point) override;
    int GetColor() override { return mColorIndex; }
    void SetSuspended(bool suspended) override { mSuspended = suspended; }

private:
    Vector2 mStart;
    Vector2 mTarget;
    int mState = 0; // 0 lying, 1 carried, 2 flying to a door, 3 delivered
    int mColorIndex = 0;
    bool mSuspended = false;
};
