// Fuzz target: layout files of arbitrary bytes built into a layout dialog (its control factory making real
// buttons, sliders, checkboxes, lists and edit boxes from the attributes), resized, fed control events
// and drawn, every report answered with Ignore.
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "space/foundation/base/error_report.h"
#include "space/ui/custom_widget.h"
#include "space/ui/game_button.h"
#include "space/ui/simple_layout.h"
#include "tests/support/fuzz_reports.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (SetErrorReportHandler(FuzzReports::IgnoreReport), true);
    (void)installed;
    const std::string text(reinterpret_cast<const char*>(data), size);

    CCustomDialog dialog(5);
    dialog.mLayout = UI::LoadLayout(text.c_str(), &UI::gKitLayoutHelper, &dialog);
    dialog.Resize(10, 20, 400, 300);
    dialog.UpdateLayout();
    // Every listener call for the ids handed out and one beyond, as the controls would make them.
    for (int id = 0; id <= dialog.mNextControlId; ++id) {
        dialog.SliderVal(id, 0.5);
        dialog.CheckboxChecked(id, true);
        dialog.ListClicked(id, 0, 1);
        dialog.ListHiliteChanged(id, -1, 0);
        dialog.EditWidgetText(id, "x");
        dialog.AllowKey(id, 13);
        dialog.CharRejected(id);
        dialog.SetControlVisible(id, id % 2 == 0);
        dialog.ButtonDepress(id);
    }
    Kit::MemoryImage screen;
    screen.Create(64, 48);
    Kit::Graphics g(&screen);
    dialog.Draw(&g);
    // The game's own controls; the framework's lists and edit boxes are the framework tests' concern.
    for (auto& [id, entry] : dialog.mControls)
        if (dynamic_cast<CButton*>(entry.first.get()) || dynamic_cast<CSlider*>(entry.first.get()))
            entry.first->Draw(&g);
    return 0;
}
