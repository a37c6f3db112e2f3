// Program folder and XDG folders.
#include "platform/folders.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

TEST(Folders, ProgramFolderHoldsTheRunningExecutable)
{
    const std::string path = Platform::ProgramPath();
    const std::string folder = Platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // The folder joined with the test binary's name must give the whole program path.
    EXPECT_EQ(path, folder + "/test_platform");
    // There is no trailing '/', so joining with "/" gives a single separator.
    EXPECT_NE(folder.back(), '/');
}

TEST(Folders, XdgFoldersFromEnvironmentOrHome)
{
    KitTest::ScopedEnv home("HOME", "/home/pilot");
    {
        KitTest::ScopedEnv data("XDG_DATA_HOME", "/srv/data/");
        KitTest::ScopedEnv config("XDG_CONFIG_HOME", "/srv/config");
        KitTest::ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/7");
        // The trailing '/' of "/srv/data/" is dropped from the answer.
        EXPECT_EQ(Platform::DataHome(), "/srv/data");
        EXPECT_EQ(Platform::ConfigHome(), "/srv/config");
        EXPECT_EQ(Platform::RuntimeFolder(), "/run/user/7");
    }
    // Unset, empty or relative values are ignored.
    KitTest::ScopedEnv data("XDG_DATA_HOME", "relative/data");
    KitTest::ScopedEnv config("XDG_CONFIG_HOME", "");
    // A null value unsets the variable for this scope. Unlike the other two folders, the runtime
    // folder has no fallback under HOME and comes back empty.
    KitTest::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(Platform::DataHome(), "/home/pilot/.local/share");
    EXPECT_EQ(Platform::ConfigHome(), "/home/pilot/.config");
    EXPECT_EQ(Platform::RuntimeFolder(), "");
}

TEST(Folders, HomeFromPasswordDatabaseWhenUnset)
{
    // With HOME unset, the home folder must still be found, and DataHome builds on that same
    // answer.
    KitTest::ScopedEnv home("HOME", nullptr);
    KitTest::ScopedEnv data("XDG_DATA_HOME", nullptr);
    const std::string found = Platform::HomeFolder();
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(Platform::DataHome(), found + "/.local/share");
}
