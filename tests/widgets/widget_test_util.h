// Test doubles for the widget tests: a widget that logs every call with its own coordinates, a widget
// host with a fallback widget and recorded cursor and overlay calls, and a fixture with a managed
// 800x600 screen.
#pragma once

#include "framework/widgets/listeners.h"
#include "framework/widgets/widget_host.h"
#include "framework/widgets/widget_services.h"
#include "platform/clipboard.h"
#include "space/foundation/base/kit_utils.h"
#include "framework/graphics/graphics.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "support/recording_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KitTest {

using EventLog = std::vector<std::string>;

// Logs "<name> <Event> <arguments>" into a shared log; coordinates are the widget's own. Draw fills
// the rectangle with mFill when its alpha is above 0.
class RecordingWidget : public Kit::Widget {
public:
    using Kit::Widget::DrawOverlay;
    using Kit::Widget::MouseDown;
    using Kit::Widget::MouseUp;

    RecordingWidget(EventLog* log, std::string name, int x = 0, int y = 0, int width = 0, int height = 0)
        : mLog(log), mName(std::move(name))
    {
        mX = x;
        mY = y;
        mWidth = width;
        mHeight = height;
    }

    EventLog* mLog;
    std::string mName;
    Kit::Color mFill{0, 0, 0, 0};
    bool mLogMoves = true;      // MouseMove and MouseDrag lines
    bool mLogUpdates = false;   // Update lines
    std::function<void()> mOnUpdate;     // run by Update after logging
    std::function<void()> mOnMouseDown;  // run by MouseDown after logging
    std::function<void(Kit::Graphics*)> mOnDraw;  // run by Draw after filling
    bool mLogDrawPlace = false;  // Draw and DrawAfterChildren lines give the translation and clip
    std::function<bool(int, int)> mPointVisible;

    void Log(const std::string& line)
    {
        if (mLog)
            mLog->push_back(mName + " " + line);
    }
    static std::string Xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    void Update() override
    {
        Kit::Widget::Update();
        if (mLogUpdates)
            Log("Update");
        if (mOnUpdate)
            mOnUpdate();
    }
    static std::string Place(Kit::Graphics* g)
    {
        return " at " + Kit::StrFormat("%g,%g", static_cast<double>(g->mTransX), static_cast<double>(g->mTransY)) + " clip " + Str(g->mClipRect);
    }
    void Draw(Kit::Graphics* g) override
    {
        Log(mLogDrawPlace ? "Draw" + Place(g) : "Draw");
        if (mFill.mAlpha > 0) {
            g->mColor = mFill;
            g->FillRect(0, 0, mWidth, mHeight);
        }
        if (mOnDraw)
            mOnDraw(g);
    }
    void DrawAfterChildren(Kit::Graphics* g) override
    {
        if (mLogDrawPlace)
            Log("After" + Place(g));
    }
    void DrawOverlay(Kit::Graphics* g, int priority) override
    {
        Log("Overlay " + std::to_string(priority) + " at " +
            Xy(static_cast<int>(g->mTransX), static_cast<int>(g->mTransY)));
    }
    void AddedToManager(Kit::WidgetManager* manager) override
    {
        Kit::Widget::AddedToManager(manager);
        Log("Added");
    }
    void RemovedFromManager(Kit::WidgetManager* manager) override
    {
        Kit::Widget::RemovedFromManager(manager);
        Log("Removed");
    }
    void OrderInManagerChanged() override { Log("Reordered"); }
    void GotFocus() override
    {
        Kit::Widget::GotFocus();
        Log("GotFocus");
    }
    void LostFocus() override
    {
        Kit::Widget::LostFocus();
        Log("LostFocus");
    }
    void KeyChar(char ch) override { Log("KeyChar " + std::to_string(static_cast<int>(ch))); }
    void KeyDown(int keyCode) override
    {
        Log("KeyDown " + std::to_string(keyCode));
        Kit::Widget::KeyDown(keyCode);
    }
    void KeyUp(int keyCode) override { Log("KeyUp " + std::to_string(keyCode)); }
    void MouseEnter() override { Log("Enter"); }
    void MouseLeave() override { Log("Leave"); }
    void MouseMove(int x, int y) override
    {
        if (mLogMoves)
            Log("Move " + Xy(x, y));
    }
    void MouseDown(int x, int y, int button, int clickCount) override
    {
        Log("Down " + Xy(x, y) + " b" + std::to_string(button) + " n" + std::to_string(clickCount));
        if (mOnMouseDown)
            mOnMouseDown();
    }
    void MouseUp(int x, int y, int button, int clickCount) override
    {
        Log("Up " + Xy(x, y) + " b" + std::to_string(button) + " n" + std::to_string(clickCount));
    }
    void MouseDrag(int x, int y) override
    {
        if (mLogMoves)
            Log("Drag " + Xy(x, y));
    }
    void MouseWheel(int delta) override { Log("Wheel " + std::to_string(delta)); }
    bool IsPointVisible(int x, int y) override { return mPointVisible ? mPointVisible(x, y) : true; }
};

// The application's side of the widgets, recorded: the widget host (fallback widget, cursor, overlay,
// the dialogs' listener) and the widget services the application installs (main-loop step, clipboard).
class WidgetTestApp : public Kit::WidgetHost, public Kit::DialogListener {
public:
    Kit::Widget* mFallback = nullptr;
    int mCursorNum = 0;
    int mEnforceCount = 0;
    int mOverlayCount = 0;
    // One step of the main loop for modal waits; without one the loop counts as ended.
    std::function<bool()> mUpdateStep;
    std::shared_ptr<Kit::WidgetManager> mWidgetManager;

    WidgetTestApp()
    {
        mPreviousHost = Kit::SetWidgetHost(this);
        Kit::WidgetServices& services = Kit::GetWidgetServices();
        services.mUpdateAppStep = [this] { return mUpdateStep ? mUpdateStep() : false; };
        services.mCopyToClipboard = [this](const std::string& text) { CopyToClipboard(text); };
        services.mGetClipboard = [this] { return GetClipboard(); };
        mWidgetManager = std::make_shared<Kit::WidgetManager>(this);
    }
    ~WidgetTestApp() override
    {
        mWidgetManager.reset();
        Kit::GetWidgetServices() = Kit::WidgetServices();
        Kit::SetWidgetHost(mPreviousHost);
    }
    WidgetTestApp(const WidgetTestApp&) = delete;
    WidgetTestApp& operator=(const WidgetTestApp&) = delete;

    Kit::Widget* GetFallbackWidget() override { return mFallback; }
    void SetCursorNum(int cursorNum) override
    {
        mCursorNum = cursorNum;
        ++mEnforceCount;
    }
    void DrawOverlay(Kit::Graphics*) override { ++mOverlayCount; }
    Kit::DialogListener* GetDefaultDialogListener() override { return this; }

    void CopyToClipboard(const std::string& text) { ASSERT_TRUE(Platform::SetClipboardText(text)); }
    std::string GetClipboard()
    {
        std::string text;
        Platform::GetClipboardText(text);
        return text;
    }

private:
    Kit::WidgetHost* mPreviousHost = nullptr;
};

// The application's widget manager on an 800x600 logical screen, with the pointer inside.
class WidgetTest : public ::testing::Test {
protected:
    WidgetTest() : mMgr(*mApp.mWidgetManager)
    {
        mMgr.SetMouseMapping(Kit::Rect(0, 0, 800, 600), Kit::Rect(0, 0, 800, 600));
    }

    // A recording widget owned by the fixture, added to parent (the manager by default).
    RecordingWidget* Make(const std::string& name, int x, int y, int w, int h,
                          Kit::WidgetContainer* parent = nullptr)
    {
        mOwned.push_back(std::make_unique<RecordingWidget>(&mLog, name, x, y, w, h));
        RecordingWidget* widget = mOwned.back().get();
        (parent ? parent : &mMgr)->AddWidget(widget);
        return widget;
    }

    EventLog TakeLog()
    {
        EventLog log;
        log.swap(mLog);
        return log;
    }

    EventLog mLog;
    WidgetTestApp mApp;
    Kit::WidgetManager& mMgr;
    std::vector<std::unique_ptr<RecordingWidget>> mOwned;
};

}  // namespace KitTest
