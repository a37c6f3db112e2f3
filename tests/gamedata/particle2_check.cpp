// The data check of the second particle system's definitions.
#include "particle2_check.h"

#include <memory>

#include "foundation/foundation_test_util.h"
#include "space/foundation/base/file_info.h"
#include "space/foundation/base/stream.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/world/particle2.h"

namespace GameDataTest {

std::vector<std::string> CheckParticle2Systems(const std::function<bool(const std::string&)>& animationExists)
{
    std::vector<std::string> problems;
    std::vector<IO::SFileInfo> entries;
    IO::ListFiles(entries, "particles2", "lua");
    for (const IO::SFileInfo& entry : entries) {
        if (entry.IsDirectory)
            continue;
        // Drops the four characters of ".lua", so "spark.lua" gives the system name "spark".
        const std::string name = entry.Name.substr(0, entry.Name.size() - 4);
        const std::string where = "particle system particles2/" + entry.Name + ": ";
        TextBuffer text(IO::ReadWholeFile(("particles2/" + entry.Name).c_str()));
        if (!text.Get()) {
            problems.push_back(where + "unreadable");
            continue;
        }
        std::unique_ptr<Particle2::SSystem> system;
        {
            // The recorder's scope covers only ReadSystem, so the reports gathered here are that
            // file's reading reports and nothing else.
            FoundationTest::ReportRecorder recorder;
            system = Particle2::ReadSystem(name, text.Get());
            for (const std::string& report : FoundationTest::ReportRecorder::Messages())
                problems.push_back(where + report);
        }
        // "no_data" is refused even when animationExists accepts it; an empty name is not checked
        // here.
        if (!system->AnimationName.empty() && (system->AnimationName == "no_data" || !animationExists(system->AnimationName)))
            problems.push_back(where + "animation " + system->AnimationName + " is missing");
        if (!system->CanSpawn())
            problems.push_back(where + "needs at least two keys and a life longer than 0");
        if (!system->HasSpawnRate())
            problems.push_back(where + "SpawnPerSecond needs a base above its spread");
        if (system->IgnoredSubNames > 0)
            problems.push_back(where + "names more than two sub-emitters");
        // Each named sub-emitter must be a file that opens in particles2; its contents are not
        // read.
        for (const std::string& sub : system->SubNames) {
            Stream::StreamPtr stream(IO::OpenFile(("particles2/" + sub + ".lua").c_str()));
            if (!stream)
                problems.push_back(where + "sub-emitter " + sub + " has no file");
        }
    }
    // Directories are listed in entries too, so a folder that holds only subfolders does not raise
    // this problem.
    if (entries.empty())
        problems.push_back("folder particles2: no particle systems");
    return problems;
}

}  // namespace GameDataTest
