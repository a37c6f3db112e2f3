// Fuzz target: the credits' and the question marks' Lua files from the fuzzer, read by the credits screen
// and the question-mark window (every entry field of the id "a"), which are then updated and drawn.
// Input: a 16-bit little-endian length, the credits.lua text, then the question_marks.lua text to the end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "space/foundation/base/error_report.h"
#include "space/ui/credits_dialog.h"
#include "space/ui/question_mark_dialog.h"
#include "tests/support/fuzz_lua_sandbox.h"
#include "tests/support/fuzz_reports.h"
#include "tests/support/game/run_state_resets.h"

namespace {

namespace fs = std::filesystem;

const char kCreditsLayout[] = "<panel width=\"80\" height=\"60\"><button id=\"cancel\" p2=\"$:2\" width=\"20\" "
                              "height=\"10\" endmodal=\"true\"/></panel>";
const char kQuestionMarkLayout[] = "<panel width=\"80\" height=\"60\"><panel id=\"window\" p7=\"$:7\" width=\"40\" "
                                   "height=\"30\" visible=\"false\"><panel id=\"image\" p7=\"$:7\" width=\"10\" "
                                   "height=\"10\"/><text id=\"text\" p7=\"@:1\" width=\"40\" height=\"10\"/></panel>"
                                   "</panel>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const fs::path root = FuzzLua::EnterFolder("dialog_texts_tree");
    static const bool layouts = (FuzzLua::WriteFile(root / "credits.xml", kCreditsLayout),
                                 FuzzLua::WriteFile(root / "question_mark.xml", kQuestionMarkLayout), true);
    (void)layouts;
    FuzzLua::State();
    SetErrorReportHandler(FuzzReports::IgnoreReport);
    const size_t creditsSize = data[0] | size_t{data[1]} << 8;
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string credits = rest.substr(0, creditsSize);
    const std::string marks = rest.substr(credits.size());
    FuzzLua::WriteFile(root / "credits.lua", credits);
    FuzzLua::WriteFile(root / "question_marks.lua", marks);

    Kit::MemoryImage screen;
    screen.Create(80, 60);
    Kit::Graphics g(&screen);

    FuzzLua::StartInput();
    if (!LuaConfig::Execute("Credits = nil QuestionMarks = nil", "reset"))
        __builtin_trap();  // resetting globals cannot fail
    {
        CCredits dialog;
        for (int i = 0; i < 3; ++i) {
            dialog.mUpdateCounter = i * 200;
            dialog.Draw(&g);
            dialog.Update();
        }
    }
    FuzzLua::StartInput();
    QuestionMarks::ForgetTextsForTesting();
    CQuestionMarkDialog window("a", 70, 5);
    for (int c : {0, 15, 30, 60, 95}) {
        window.mUpdateCounter = c;
        if (window.FrameAt(c) < 0)
            __builtin_trap();
        window.Draw(&g);
    }
    return 0;
}
