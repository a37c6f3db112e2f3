// Named locks and shared blocks are per user: another user's object of the same name is never met.
#include "platform/shared_memory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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
