// Fuzz target: layout files of arbitrary bytes loaded, arranged, placed and drawn, every report answered
// with Ignore.
#include "space/foundation/base/error_report.h"
#include "space/ui/ui_layout.h"
#include "tests/game/layout_fakes.h"
#include "tests/support/fuzz_reports.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (SetErrorReportHandler(FuzzReports::IgnoreReport), true);
    (void)installed;
    const std::string text(reinterpret_cast<const char*>(data), size);

    LayoutTest::FakeLayoutHelper helper;
    helper.mImages["logo"] = {64, 32};
    LayoutTest::RecordingFactory factory;
    LayoutTest::RecordingRender render;
    std::unique_ptr<UI::ILayout> layout = UI::LoadLayout(text.c_str(), &helper, &factory);

    // What hosts do every frame: change a panel, arrange, place the controls, draw (outlines too).
    if (UI::IPanel* panel = layout->FindPanel("a")) {
        panel->SetText(text.substr(0, 64));
        panel->SetCollapsed(size % 2 == 0);
        panel->SetOffset({3, -2});
    }
    for (int i = 0; i < 2; ++i) {
        layout->Arrange(&helper, &factory);
        layout->UpdateControls(&factory);
        UI::gDebugLayouts = i == 1;
        layout->Draw(&render);
    }
    UI::gDebugLayouts = false;
    return 0;
}
