// The tests' temporary folder: removed whole at scope end, read-only folders included, without touching
// anything its links lead to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Leaving the inner scope must delete a tree holding an unreadable folder inside a read-only one,
// while the link targets in `outside` keep the modes set here.
TEST(TempDir, RemovesReadOnlyFoldersAndLeavesLinkedFilesAsTheyWere)
{
    KitTest::TempDir outside;
    const fs::path target = outside.Write("data.pak", "archive");
    const fs::path linkedFolder = outside.Path() / "folder";
    fs::create_directory(linkedFolder);
    const fs::perms fileMode = fs::perms::owner_read | fs::perms::owner_write;
    // Read and execute without write, so no entry inside can be removed until the mode changes.
    const fs::perms folderMode = fs::perms::owner_read | fs::perms::owner_exec;
    fs::permissions(target, fileMode);
    fs::permissions(linkedFolder, folderMode);

    fs::path inside;
    {
        KitTest::TempDir dir;
        inside = dir.Path();
        fs::create_symlink(target, dir.Path() / "symlink.pak");
        fs::create_hard_link(target, dir.Path() / "hardlink.pak");
        fs::create_directory_symlink(linkedFolder, dir.Path() / "linked_folder");
        const fs::path locked = dir.Path() / "locked";
        dir.Write("locked/deeper/file.txt", "x");
        // With `deeper` unreadable and `locked` unwritable, removing `file.txt` means opening both
        // up again first.
        fs::permissions(locked / "deeper", fs::perms::none);
        fs::permissions(locked, folderMode);
    }
    EXPECT_FALSE(fs::exists(inside));
    // The hard link shares the target's inode, so a mode change made through it would show here.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fileMode);
    EXPECT_EQ(fs::status(linkedFolder).permissions() & fs::perms::all, folderMode);
    fs::permissions(linkedFolder, fs::perms::owner_all);
}

}  // namespace
