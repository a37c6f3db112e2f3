// Temporary overrides of the player's "MouseLook" choice (the menu's screen saver, the credits): the game
// runs without mouse look while one is active, and the setting stored at exit stays the player's own.
#pragma once

namespace MouseLook {

// Switches mouse look off until End; the player's choice is kept aside. Nested overrides share the
// first one's saved choice. Does nothing when this holder is already active.
class CScopedOverride {
public:
    CScopedOverride() = default;
    ~CScopedOverride() { End(); }
    CScopedOverride(const CScopedOverride&) = delete;
    CScopedOverride& operator=(const CScopedOverride&) = delete;

    void Begin();
    // Gives the player's choice back once the last active override ends; nothing when not active.
    void End();
    bool IsActive() const { return mActive; }

private:
    bool mActive = false;
};

// The choice to store in the settings: the player's own, also while an override is active.
bool PlayerChoice();

}  // namespace MouseLook
