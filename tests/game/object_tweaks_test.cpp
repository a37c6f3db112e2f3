// The object kinds' tweak records: a tweak file's value reaches the field its key names, and a fresh record
// assigned over a kind's record holds the same compiled-in defaults that a reload without the key restores.
#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation_test_util.h"
#include "space/foundation/tweak_files.h"
#include "space/foundation/tweak_value.h"
#include "space/objects/bumper.h"
#include "space/objects/door.h"
#include "space/objects/health_pack.h"
#include "space/objects/hint.h"
#include "space/objects/mine.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_looks.h"
#include "space/objects/player_magnet.h"
#include "space/objects/player_physics.h"
#include "space/objects/player_power_modes.h"
#include "space/objects/player_start.h"
#include "space/objects/speed_strip.h"
#include "space/objects/stoonger_station.h"
#include "space/objects/terrain.h"
#include "space/objects/vibe_master_tweaks.h"
#include "support/data_folder.h"

namespace {

// SetUp saves the registered defaults and TearDown restores them. Values loaded here therefore
// never reach another test.
class ObjectTweaksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sets up config state before RegisterObjectTweaks, which SaveTweakDefaults then captures.
        FoundationTest::ConfigState();
        RegisterObjectTweaks();
        SaveTweakDefaults();
    }
    void TearDown() override { RestoreTweakDefaults(); }

    KitTest::ScopedDataFolder mFolder;
};

// Every field is compared as a double, so ints, colours and bools go through one path. Lua true
// arrives as 1.0.
struct SCase {
    const char* Key;
    const char* LuaValue;
    double Loaded;       // the field's value once the file is read
    // A capture-less lambda that reads the field and widens it to double. A key's name need not
    // match its field: MinSpeed reaches CameraMinSpeed, and TrailColor3 reaches TrailColor[2].
    double (*Read)();    // the field the key names
    // Assigns a value-initialised record over the kind's global record, throwing away anything
    // loaded into it.
    void (*ResetKind)(); // assigns a fresh record to the field's kind
};

} // namespace

TEST_F(ObjectTweaksTest, AFileValueReachesItsFieldAndAFreshRecordHoldsTheDefaultsAReloadRestores)
{
    const SCase cases[] = {
        {"BumperSpeed", "250", 250.0, [] { return double(gBumperTweaks.Speed); },
         [] { gBumperTweaks = SBumperTweaks(); }},
        {"DoorTwitchAmplitude", "7.5", 7.5, [] { return double(gDoorTweaks.TwitchAmplitude); },
         [] { gDoorTweaks = SDoorTweaks(); }},
        {"SmallHealth", "42", 42.0, [] { return double(gHealthTweaks.SmallHealth); },
         [] { gHealthTweaks = SHealthTweaks(); }},
        {"HintNegativeColor", "0x123456", double(0x123456), [] { return double(gHintTweaks.NegativeColor); },
         [] { gHintTweaks = SHintTweaks(); }},
        {"MineExplosionForce", "12", 12.0, [] { return double(gMineTweaks.ExplosionForce); },
         [] { gMineTweaks = SMineTweaks(); }},
        {"KillerWallInterval", "55", 55.0, [] { return double(gTerrainTweaks.KillerWallInterval); },
         [] { gTerrainTweaks = STerrainTweaks(); }},
        {"PlayerStartReturnAmp", "3", 3.0, [] { return double(gPlayerStartTweaks.ReturnAmp); },
         [] { gPlayerStartTweaks = SPlayerStartTweaks(); }},
        {"MinSpeed", "123", 123.0, [] { return double(gPlayerLookTweaks.CameraMinSpeed); },
         [] { gPlayerLookTweaks = SPlayerLookTweaks(); }},
        {"TrailColor3", "0x010203", double(0x010203), [] { return double(gPowerModeTweaks.TrailColor[2]); },
         [] { gPowerModeTweaks = SPowerModeTweaks(); }},
        {"BerserkAlways", "true", 1.0, [] { return double(gPowerModeTweaks.BerserkAlways); },
         [] { gPowerModeTweaks = SPowerModeTweaks(); }},
        {"MagnetObjectsCount", "7", 7.0, [] { return double(gMagnetTweaks.ObjectsCount); },
         [] { gMagnetTweaks = SMagnetTweaks(); }},
        {"DeadlyWallDamage", "99", 99.0, [] { return double(gFlightTweaks.DeadlyWallDamage); },
         [] { gFlightTweaks = SFlightTweaks(); }},
        {"VibeMinObjectDistance", "12.5", 12.5, [] { return double(gVibeMasterTweaks.MinObjectDistance); },
         [] { gVibeMasterTweaks = SVibeMasterTweaks(); }},
        {"VibeMasterLayerMax", "4", 4.0, [] { return double(gVibeMasterTweaks.LayerMax); },
         [] { gVibeMasterTweaks = SVibeMasterTweaks(); }},
        {"StoongerTiming", "0.25", 0.25, [] { return double(gStoongerStationTweaks.Timing); },
         [] { gStoongerStationTweaks = SStoongerStationTweaks(); }},
        {"DebugSpeedup", "true", 1.0, [] { return double(gSpeedupTweaks.Debug); },
         [] { gSpeedupTweaks = SSpeedupTweaks(); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Key);
        // An empty tweak table first, so that the field holds its compiled-in value before the key
        // is tried.
        mFolder.Write("user_tweaks.lua", "Tweaks = { }");
        LoadTweaks();
        const double compiled = c.Read();
        // If the case's value equalled the default, the checks below would pass even with the key
        // ignored.
        ASSERT_NE(compiled, c.Loaded) << "a case must change its field";

        mFolder.Write("user_tweaks.lua", std::string("Tweaks = { ") + c.Key + " = " + c.LuaValue + " }");
        LoadTweaks();
        EXPECT_EQ(c.Read(), c.Loaded);

        // A fresh record has to hold the same default that the empty load gave.
        c.ResetKind();
        EXPECT_EQ(c.Read(), compiled);

        // Loads the key's value again before the empty reload. This shows that a reload without
        // the key puts back the default instead of keeping the last loaded value.
        LoadTweaks();
        mFolder.Write("user_tweaks.lua", "Tweaks = { }");
        LoadTweaks();
        EXPECT_EQ(c.Read(), compiled);
    }
}
