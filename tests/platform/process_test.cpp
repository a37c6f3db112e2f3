// Command-line joining, the single-instance lock with its notify socket, and SDL start-up headless.
#include "platform/command_line.h"
#include "platform/media_startup.h"
#include "platform/single_instance.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

TEST(CommandLine, ArgumentsWithBlanksAreQuoted)
{
    EXPECT_EQ(Platform::JoinCommandLine({"/opt/my game/run", "-demofile=a b.dmo", "-play", ""}),
              "\"/opt/my game/run\" \"-demofile=a b.dmo\" -play \"\"");
    Platform::SetCommandLineArgs({"prog", "-x"});
    EXPECT_EQ(Platform::CommandLine(), "prog -x");
}

TEST(SingleInstance, SecondCopyFindsTheFirstAndNotifiesIt)
{
    KitTest::TempDir dir;
    Platform::SingleInstance first;
    ASSERT_TRUE(first.Acquire(dir.Path(), "Product"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "ProductMutex"));
    EXPECT_TRUE(first.PollNotifications().empty());

    Platform::SingleInstance second;
    EXPECT_FALSE(second.Acquire(dir.Path(), "Product"));
    EXPECT_TRUE(second.AlreadyRunning());
    EXPECT_TRUE(second.NotifyRunningInstance(0, 0));
    EXPECT_TRUE(second.NotifyRunningInstance(7, -1));
    EXPECT_EQ(first.PollNotifications(), (std::vector<std::pair<int, int>>{{0, 0}, {7, -1}}));

    // Another product is independent; after the first copy ends, the next copy becomes the first.
    Platform::SingleInstance other;
    EXPECT_TRUE(other.Acquire(dir.Path(), "Other"));
    first.Release();
    EXPECT_FALSE(second.NotifyRunningInstance(0, 0));
    Platform::SingleInstance third;
    EXPECT_TRUE(third.Acquire(dir.Path(), "Product"));
    EXPECT_FALSE(third.AlreadyRunning());
}

// A copy that stopped answering (a crashed one) refuses a later copy's notification, which took the first
// copy's stopped loop for an answer before, and still holds both of its locks: the later copy does not start.
TEST(SingleInstance, ACopyThatStoppedAnsweringRefusesTheHandOverAndKeepsItsLocks)
{
    KitTest::TempDir dir;
    const std::filesystem::path saves = dir.Path() / "saves";
    std::filesystem::create_directories(saves);
    Platform::SingleInstance first;
    ASSERT_TRUE(first.Acquire(dir.Path(), "Product", saves));
    first.StopAnswering();
    Platform::SingleInstance second;
    EXPECT_FALSE(second.Acquire(dir.Path(), "Product", saves));
    EXPECT_TRUE(second.WriteFolderHeld());
    EXPECT_FALSE(second.NotifyRunningInstance(0, 0));
    EXPECT_TRUE(first.PollNotifications().empty());
}

// A folder deeper than a socket's address takes (107 bytes), as a write folder standing in for the runtime
// folder may be: the later copy still reaches the first, and the socket goes with the first.
TEST(SingleInstance, TheNotifySocketWorksInADeepFolder)
{
    KitTest::TempDir dir;
    const std::filesystem::path folder = KitTest::PathOfLength(dir.Path(), 400);
    std::filesystem::create_directories(folder);
    Platform::SingleInstance first;
    ASSERT_TRUE(first.Acquire(folder, "Product"));
    EXPECT_TRUE(std::filesystem::exists(folder / "ProductNotify"));
    Platform::SingleInstance second;
    EXPECT_FALSE(second.Acquire(folder, "Product"));
    EXPECT_TRUE(second.NotifyRunningInstance(7, -1));
    EXPECT_EQ(first.PollNotifications(), (std::vector<std::pair<int, int>>{{7, -1}}));
    first.Release();
    EXPECT_FALSE(std::filesystem::exists(folder / "ProductNotify"));
    EXPECT_FALSE(second.NotifyRunningInstance(0, 0));
}

TEST(MediaSubsystems, StartUnderTheDummyDrivers)
{
    Platform::MediaSubsystems media;
    ASSERT_TRUE(media.Start()) << media.Error();
    EXPECT_TRUE(media.Started());
    EXPECT_TRUE(media.Start());
}

// Two copies started with different runtime folders (each its own notify socket) but one write folder would
// both save there: the write folder's lock stops the later one, which learns that no notification can reach
// the running copy. The lock writes nothing into the write folder; a runtime folder that is the write
// folder takes both.
TEST(SingleInstance, TheWriteFolderIsLockedToo)
{
    KitTest::TempDir dir;
    const std::filesystem::path saves = dir.Path() / "saves";
    std::filesystem::create_directories(saves);
    std::filesystem::create_directories(dir.Path() / "other saves");
    std::filesystem::create_directories(dir.Path() / "both");
    Platform::SingleInstance first;
    ASSERT_TRUE(first.Acquire(dir.Path() / "run1", "Product", saves));
    EXPECT_TRUE(std::filesystem::is_empty(saves));

    Platform::SingleInstance second;
    EXPECT_FALSE(second.Acquire(dir.Path() / "run2", "Product", saves));
    EXPECT_TRUE(second.AlreadyRunning());
    EXPECT_TRUE(second.RunningElsewhere());
    EXPECT_TRUE(second.WriteFolderHeld());
    Platform::SingleInstance sameRuntime;
    EXPECT_FALSE(sameRuntime.Acquire(dir.Path() / "run1", "Product", saves));
    EXPECT_FALSE(sameRuntime.RunningElsewhere());
    EXPECT_TRUE(sameRuntime.WriteFolderHeld()) << "a copy that runs on regardless would share the saves";
    EXPECT_TRUE(sameRuntime.NotifyRunningInstance(0, 0));
    // Refused by the runtime folder's lock alone: the running copy's saves are elsewhere.
    std::filesystem::create_directories(dir.Path() / "own saves");
    Platform::SingleInstance sameRuntimeOwnSaves;
    EXPECT_FALSE(sameRuntimeOwnSaves.Acquire(dir.Path() / "run1", "Product", dir.Path() / "own saves"));
    EXPECT_TRUE(sameRuntimeOwnSaves.AlreadyRunning());
    EXPECT_FALSE(sameRuntimeOwnSaves.WriteFolderHeld());
    // Another write folder is another game's saves.
    Platform::SingleInstance otherSaves;
    EXPECT_TRUE(otherSaves.Acquire(dir.Path() / "run3", "Product", dir.Path() / "other saves"));

    first.Release();
    EXPECT_TRUE(second.Acquire(dir.Path() / "run2", "Product", saves));
    Platform::SingleInstance oneFolder;
    EXPECT_TRUE(oneFolder.Acquire(dir.Path() / "both", "Product", dir.Path() / "both"));
    EXPECT_FALSE(oneFolder.AlreadyRunning());
}
