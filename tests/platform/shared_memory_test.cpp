// Named locks and shared blocks are per user: another user's object of the same name is never met, and
// nothing but a file under a name is used.
#include "platform/shared_memory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "support/test_support.h"

TEST(SharedMemoryNames, AnotherUsersObjectsOfTheSameNameAreNotMet)
{
    const std::string name = "kittest-peruser-" + std::to_string(::getpid());
    const std::string uid = std::to_string(::geteuid());
    EXPECT_EQ(Platform::NamedLock::SystemFile(name), "/dev/shm/sem." + name + "." + uid);

    // A lock and a block under the bare name, as a program of another user (or an older build) left them.
    sem_t* foreign = sem_open(("/" + name).c_str(), O_CREAT | O_EXCL, 0644, 1u);
    ASSERT_NE(foreign, SEM_FAILED);
    sem_close(foreign);
    const int block = shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(block, 0);
    ::close(block);
    if (::geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        ASSERT_EQ(::chown(("/dev/shm/sem." + name).c_str(), kNobody, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chown(("/dev/shm/" + name).c_str(), kNobody, static_cast<gid_t>(-1)), 0);
    } else {
        std::printf("the foreign objects are this user's own: only root can give them to another user\n");
    }

    // This user's lock of that name is its own object, made afresh and usable.
    std::string refusal;
    Platform::NamedLock lock;
    ASSERT_TRUE(lock.Open(name, &refusal)) << refusal;
    EXPECT_TRUE(lock.TryAcquire());
    lock.Release();
    lock.Close();
    // No block of this user's exists: the foreign one is not opened.
    Platform::SharedMemoryView view;
    EXPECT_FALSE(view.OpenBlock(name, &refusal));
    // The serving tool's side: a block made by this user is the one the view finds.
    {
        Platform::SharedMemoryBlock own;
        ASSERT_TRUE(own.Create(name, 4096));
        own.Data()[0] = 42;
        ASSERT_TRUE(view.OpenBlock(name, &refusal)) << refusal;
        ASSERT_TRUE(view.MapView(4096));
        EXPECT_EQ(view.Data()[0], 42);
        view.Unmap();
        view.CloseBlock();
    }
    Platform::NamedLock::Remove(name);
    sem_unlink(("/" + name).c_str());
    shm_unlink(("/" + name).c_str());
}

// Any user may make a file under this user's names in the system's shared folder. A FIFO there would hold the
// block's open (made before main) for ever; a folder or a link is no block or lock either. Each is refused
// with what it is, without waiting, and the lock refuses them the same way.
TEST(SharedMemoryNames, NoFileUnderTheNamesIsWaitedOnOrUsed)
{
    namespace fs = std::filesystem;
    constexpr uid_t kNobody = 65534;
    struct SCase {
        const char* Kind;
        const char* Reason;
    };
    const SCase cases[] = {
        {"fifo", "a FIFO, not a file"},
        {"folder", "a folder, not a file"},
        {"link", "a link, not a file"},
    };
    const std::string name = "kittest-planted-" + std::to_string(::getpid());
    KitTest::TempDir dir;
    // A link points at a block-like file of this user's: following it would open a block that is no block.
    const fs::path target = dir.Write("own-file", std::string(4096, '\0'));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        for (const std::string& file : {Platform::SharedMemoryView::SystemFile(name), Platform::NamedLock::SystemFile(name)}) {
            SCOPED_TRACE(file);
            std::unique_ptr<KitTest::FifoWatchdog> watchdog;
            if (c.Kind == std::string("fifo"))
                watchdog = std::make_unique<KitTest::FifoWatchdog>(file);
            else if (c.Kind == std::string("folder"))
                ASSERT_TRUE(fs::create_directory(file));
            else
                fs::create_symlink(target, file);
            if (::geteuid() == 0) {
                ASSERT_EQ(::lchown(file.c_str(), kNobody, static_cast<gid_t>(-1)), 0);
            }

            std::string refusal;
            if (file == Platform::SharedMemoryView::SystemFile(name)) {
                Platform::SharedMemoryView view;
                EXPECT_FALSE(view.OpenBlock(name, &refusal));
            } else {
                Platform::NamedLock lock;
                EXPECT_FALSE(lock.Open(name, &refusal));
            }
            EXPECT_EQ(refusal, c.Reason);
            if (watchdog) {
                EXPECT_FALSE(watchdog->Fired()) << "the open waited on the FIFO";
            }
            watchdog.reset();
            fs::remove(file);
        }
    }
}
