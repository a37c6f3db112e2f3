// A test application over the framework's application object, with its settings, write folder, lock
// folder and command line kept inside one temporary folder.
#pragma once

#include "framework/app/kit_app_base.h"
#include "space/foundation/base/kit_utils.h"
#include "platform/command_line.h"
#include "platform/settings_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace KitTest {

class TestApp : public Kit::KitAppBase {
public:
    TestApp()
    {
        Identity().mCompanyName = "Maker";
        Identity().mProdName = "Game";
        Identity().mRegKey = "Maker\\Game";
    }

    std::vector<std::pair<std::string, std::string>> mParams;
    std::vector<std::string> mPopups;
    std::vector<std::pair<int, int>> mNotifications;
    int mWindowsMade = 0;
    bool mForwardParams = true;
    bool mRealWindow = false;  // make the real window and display instead of only counting

    bool ChangeDirHook(const std::string&) override { return true; }  // keep the tests' working folder
    void MakeWindow() override
    {
        ++mWindowsMade;
        if (mRealWindow)
            KitAppBase::MakeWindow();
    }
    void HandleCmdLineParam(const std::string& key, const std::string& value) override
    {
        mParams.emplace_back(key, value);
        if (mForwardParams)
            KitAppBase::HandleCmdLineParam(key, value);
    }
    void Popup(const std::string& text) override
    {
        mPopups.push_back(text);
        KitAppBase::Popup(text);
    }
    void HandleNotifyGameMessage(int type, int parameter) override
    {
        mNotifications.emplace_back(type, parameter);
        KitAppBase::HandleNotifyGameMessage(type, parameter);
    }
};

// Points the settings file, the data folder, the runtime folder and the command line into a temporary
// folder, and puts the write folder back afterwards.
class AppTest : public ::testing::Test {
protected:
    AppTest()
        : mSettings("KIT_SETTINGS_FILE", (mDir.Path() / "config" / "settings.ini").c_str()),
          mData("XDG_DATA_HOME", (mDir.Path() / "data").c_str()),
          mRuntime("XDG_RUNTIME_DIR", (mDir.Path() / "run").c_str())
    {
        std::filesystem::create_directories(mDir.Path() / "run");
        Kit::SetAppDataFolder((mDir.Path() / "write").string());
        std::filesystem::create_directories(mDir.Path() / "write");
        Platform::SetCommandLineArgs({"game"});
        // The shell's tests run without the audio device: sound and music take their silent forms
        // unless a test installs makers of its own (or the shell's, kept in mShellMakers).
        Kit::GetAppPartMakers().mSoundManager = nullptr;
        Kit::GetAppPartMakers().mMusicInterface = nullptr;
    }
    ~AppTest() override
    {
        Kit::GetAppPartMakers() = mShellMakers;
        Kit::SetAppDataFolder("");
        Platform::SetCommandLineArgs({"game"});
    }

    std::filesystem::path WritePath(const std::string& name) const { return mDir.Path() / "write" / name; }

    // A DWORD from the settings file as a second program would see it.
    bool StoredDword(const std::string& key, const std::string& name, uint32_t& value)
    {
        Platform::SettingsStore store(mDir.Path() / "config" / "settings.ini");
        uint32_t type = 0, size = 4;
        return store.QueryValue(key, name, type, &value, size) == Platform::SettingsStore::EQR_Ok &&
               type == Platform::ERVT_Dword;
    }

    const Kit::AppPartMakers mShellMakers = Kit::GetAppPartMakers();
    TempDir mDir;
    ScopedEnv mSettings;
    ScopedEnv mData;
    ScopedEnv mRuntime;
};

}  // namespace KitTest
