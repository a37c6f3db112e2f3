// Shared image references: counting, the deferred clean-up flag, self-assignment and owned images.
#include <gtest/gtest.h>

#include "framework/graphics/image.h"
#include "framework/graphics/image_host.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/shared_image.h"

namespace {

class FlagHost : public Kit::ImageHost {
public:
    int mCleanRequests = 0;
    void SetCleanSharedImages() override { ++mCleanRequests; }
};

// Installs a host for the test's duration.
struct ScopedHost {
    FlagHost host;
    Kit::ImageHost* previous;
    ScopedHost() : previous(Kit::SetImageHost(&host)) {}
    ~ScopedHost() { Kit::SetImageHost(previous); }
};

class CountedImage : public Kit::Image {
public:
    int* mDeleted;
    explicit CountedImage(int* deleted) : mDeleted(deleted) {}
    ~CountedImage() override { ++*mDeleted; }
};

// A shared-map entry on a counted image, with a host that counts the clean-up requests.
class SharedEntry : public ::testing::Test {
protected:
    ScopedHost scoped;
    int deleted = 0;
    CountedImage image{&deleted};
    Kit::SharedImage entry{&image, 0};
};

TEST_F(SharedEntry, LastReleaseSetsTheFlagAndDeletesNothing)
{
    {
        Kit::SharedImageRef a(&entry);
        Kit::SharedImageRef b(a);
        EXPECT_EQ(entry.mRefCount, 2);
        EXPECT_EQ(a.GetImage(), &image);
        a.Release();
        EXPECT_EQ(entry.mRefCount, 1);
        EXPECT_EQ(a.GetImage(), nullptr);
        EXPECT_EQ(scoped.host.mCleanRequests, 0);
    }
    EXPECT_EQ(entry.mRefCount, 0);
    EXPECT_EQ(scoped.host.mCleanRequests, 1);
    EXPECT_EQ(deleted, 0);
}

TEST_F(SharedEntry, SelfAssignmentReleasesFirstAndKeepsTheReference)
{
    Kit::SharedImageRef ref(&entry);
    ASSERT_EQ(entry.mRefCount, 1);
    Kit::SharedImageRef& same = ref;
    ref = same;
    // The count went 1 -> 0 (flag set) and back to 1; the reference still holds the image.
    EXPECT_EQ(scoped.host.mCleanRequests, 1);
    EXPECT_EQ(entry.mRefCount, 1);
    EXPECT_EQ(ref.GetImage(), &image);
    EXPECT_EQ(deleted, 0);
}

TEST_F(SharedEntry, UnsharedImagesAndOwnership)
{
    CountedImage& shared = image;
    Kit::SharedImageRef source(&entry);
    {
        Kit::SharedImageRef ref;
        EXPECT_EQ(ref.GetImage(), nullptr);
        ref = new CountedImage(&deleted);
        EXPECT_FALSE(ref.mOwnsUnshared);
        Kit::Image* kept = ref.GetImage();
        ref.Release();  // not owned: not deleted
        EXPECT_EQ(deleted, 0);
        delete kept;
        EXPECT_EQ(deleted, 1);

        ref.mOwnsUnshared = true;
        ref = new CountedImage(&deleted);
        EXPECT_TRUE(ref.mOwnsUnshared) << "the owns flag keeps its value";
        // Assigning another reference deletes the owned image and takes only the shared one.
        ref = source;
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(ref.GetImage(), &shared);
        EXPECT_EQ(entry.mRefCount, 2);
        // An unshared image takes precedence over the shared one.
        ref.mUnsharedImage = new CountedImage(&deleted);
        EXPECT_NE(ref.GetImage(), &shared);
    }
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(entry.mRefCount, 1);
}

TEST(SharedImageRef, MemoryImageAccess)
{
    ScopedHost scoped;
    Kit::MemoryImage image(&scoped.host);
    Kit::SharedImage entry{&image, 0};
    Kit::SharedImageRef ref(&entry);
    EXPECT_EQ(ref.GetMemoryImage(), &image);
    Kit::Image plain;
    Kit::SharedImageRef other;
    other = &plain;
    EXPECT_EQ(other.GetMemoryImage(), nullptr);
}

}  // namespace
