// Shared pieces of the layout tests: loading a layout text with the fake helper and reading rectangles.
#pragma once

#include "space/ui/ui_layout.h"
#include "support/report_recorder.h"
#include "tests/game/layout_fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace LayoutTest {

// A layout loaded from a text with a fake helper (and optionally a factory), with its reports recorded.
struct LoadedLayout {
    FakeLayoutHelper helper;
    RecordingFactory factory;
    KitTest::ReportRecorder reports;
    std::unique_ptr<UI::ILayout> layout;

    explicit LoadedLayout(const std::string& xml, bool withFactory = false, std::set<std::string> refused = {})
    {
        factory.mRefused = std::move(refused);
        layout = UI::LoadLayout(xml.c_str(), &helper, withFactory ? &factory : nullptr);
    }

    UI::CPanel* Panel(const std::string& id) { return static_cast<UI::CPanel*>(layout->FindPanel(id)); }

    std::string RectOf(const std::string& id)
    {
        UI::IPanel* panel = layout->FindPanel(id);
        if (!panel)
            return "no panel '" + id + "'";
        const UI::SPoint p = panel->GetPos();
        const UI::SSize s = panel->GetSize();
        return Rect(p.x, p.y, s.width, s.height);
    }

    void Arrange() { layout->Arrange(&helper, &factory); }
    void ArrangeWithoutFactory() { layout->Arrange(&helper, nullptr); }

    std::vector<std::string> Draw()
    {
        RecordingRender render;
        layout->Draw(&render);
        return render.mCalls;
    }

    std::vector<std::string> Messages() const { return KitTest::ReportRecorder::Messages(); }
};

// A root of 800x600 holding the panel "parent" at (100, 50), 400 by 300, around the given children.
inline std::string InParent(const std::string& children)
{
    return "<panel width='800' height='600'><panel id='parent' p7='$:7 100;50' width='400' height='300'>" +
           children + "</panel></panel>";
}

}  // namespace LayoutTest
