// The data check of the second particle system's definitions names each kind of fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/foundation_test_util.h"
#include "particle2_check.h"
#include "space/world/particle2.h"
#include "support/data_folder.h"

namespace {

// Writes nine definitions into a scratch data folder and runs the check. Each faulty file must
// show its own message, the passing files must show none, and there must be no extra problems.
TEST(GameDataParticles2, EachFaultIsNamedAndSoundFilesPass)
{
    FoundationTest::ConfigState();
    KitTest::ScopedDataFolder data;
    // Two keys, the first with a time, pass the key check, so each case fails only on what it
    // changes.
    const std::string keys = "Keys = { { Time = 1 }, { } }";
    const struct {
        const char* File;
        std::string Text;
        const char* Problem; // null: the file passes
    } cases[] = {
        {"good", "Particle = { Animation = 'p2_glow', " + keys + " }", nullptr},
        {"parent", "Particle = { Animation = 'p2_glow', Keys = { { Time = 1, SpawnRate = { { 'good', 4 } } }, { } } }",
         nullptr},
        {"no_anim", "Particle = { " + keys + " }", "No animation for particle system 'no_anim'"},
        {"unknown_anim", "Particle = { Animation = 'p2_nothing', " + keys + " }", "animation p2_nothing is missing"},
        {"fallback_anim", "Particle = { Animation = 'no_data', " + keys + " }", "animation no_data is missing"},
        {"one_key", "Particle = { Animation = 'p2_glow', Keys = { { Time = 1 } } }", "needs at least two keys"},
        {"rate", "Particle = { Animation = 'p2_glow', SpawnPerSecond = { 2, 3 }, " + keys + " }",
         "SpawnPerSecond needs a base above its spread"},
        {"three_subs",
         "Particle = { Animation = 'p2_glow', Keys = { { Time = 1, SpawnRate = { { 'good', 1 }, { 'parent', 1 } } },"
         " { Time = 1, SpawnRate = { { 'rate', 1 } } }, { } } }",
         "names more than two sub-emitters"},
        {"lost_sub", "Particle = { Animation = 'p2_glow', Keys = { { Time = 1, SpawnRate = { { 'gone', 4 } } }, { } } }",
         "sub-emitter gone has no file"},
    };
    for (const auto& c : cases)
        data.Write(std::string("particles2/") + c.File + ".lua", c.Text);
    // Only p2_nothing is refused, so p2_glow counts as an existing animation.
    const std::vector<std::string> problems =
        GameDataTest::CheckParticle2Systems([](const std::string& name) { return name != "p2_nothing"; });
    // All the problems are joined into one text, which every failure message prints in full.
    std::string all;
    for (const std::string& p : problems)
        all += p + "\n";
    size_t expected = 0;
    for (const auto& c : cases) {
        const std::string prefix = std::string("particle system particles2/") + c.File + ".lua: ";
        bool found = false;
        for (const std::string& p : problems)
            found = found || p.rfind(prefix, 0) == 0;
        if (!c.Problem) {
            EXPECT_FALSE(found) << all;
            continue;
        }
        // The expected text must follow the prefix directly; for example "…/one_key.lua: needs at
        // least two keys" matches the start of that file's full message.
        EXPECT_NE(all.find(prefix + c.Problem), std::string::npos) << all;
        ++expected;
    }
    // Every faulty case was found above, so an equal count means each faulty file gave exactly one
    // problem and no passing file gave any.
    EXPECT_EQ(problems.size(), expected) << all;
    Particle2::ClearAll();
}

} // namespace
