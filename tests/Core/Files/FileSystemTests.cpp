/*
 * Runs the file system functions on real files in a temporary folder and checks what they return
 * and leave on disk. The fixture supplies the folder and captures the log. Several tests make that
 * folder the engine's current directory, so that short relative names resolve there; this setting
 * is separate from the working directory of the process. It outlives a test, so TearDown resets
 * it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "LogCapture.h"
#include "Core/Files/TempFolder.h"
#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Files/FileSystem.h"

namespace
{
struct FileSystemFixture : ::testing::Test
{
    TempFolder temp;
    LogCapture log;
    void TearDown() override { SetCurrentDirectory(""); }
};
} // namespace

TEST_F(FileSystemFixture, KindsOfPaths)
{
    TempFolder::Touch(temp / "file");
    SetCurrentDirectory(temp.Path());
    EXPECT_TRUE(IsRegularFile("file"));
    EXPECT_FALSE(IsDirectory("file"));
    // The empty path means the current directory, here the temporary folder.
    EXPECT_TRUE(IsDirectory(""));
    EXPECT_FALSE(IsRegularFile(temp.Path()));
    EXPECT_FALSE(IsRegularFile("missing"));
    EXPECT_FALSE(IsDirectory("missing"));
}

TEST(FolderListing, FilterSkipsHiddenVersionControlBackupAndTemporaryNames)
{
    struct Case
    {
        const char* name;
        bool listed;
    } cases[] = {
        {"a.png", true}, {"", false},       {".hidden", false}, {"CVS", false},          {"cvs", false},
        {"cvsx", true},  {"notes~", false}, {"b.TMP", false},   {".tmp", false},         {"x.tmp", false},
        {"tmp", true},   {"a.tmpx", true},  {"~a", true},       {"\xc3\x89.tmp", false},
    };
    // Position decides: "tmp" has no dot, "a.tmpx" goes on after the suffix and "~a" has its tilde
    // in front, so all three are listed. "cvsx" shows that CVS must be the whole name.
    for (const Case& c : cases)
        EXPECT_EQ(IsListedFolderEntry(c.name), c.listed) << c.name;
}

TEST_F(FileSystemFixture, FolderContentsAreJoinedToTheFolderAsPassed)
{
    for (const char* name : {"a.png", ".hidden", "CVS", "notes~", "b.TMP"})
        TempFolder::Touch(temp / name);
    std::set<std::string> contents;
    ASSERT_TRUE(GetFolderContents(temp.Path(), contents));
    EXPECT_EQ(contents, std::set<std::string>{temp / "a.png"});

    SetCurrentDirectory(temp.Path());
    ASSERT_TRUE(CreateDirectory("sub"));
    TempFolder::Touch(temp / "sub/z");
    TempFolder::Touch(temp / "sub/y");
    // Emptied so that the next comparison sees only the entries of "sub".
    contents.clear();
    ASSERT_TRUE(GetFolderContents("sub", contents));
    EXPECT_EQ(contents, (std::set<std::string>{"sub/y", "sub/z"}));
    EXPECT_FALSE(GetFolderContents("missing", contents));
}

TEST_F(FileSystemFixture, CreateDirectoryMakesOneLevel)
{
    TempFolder::Touch(temp / "file");
    EXPECT_FALSE(CreateDirectory(temp / "file"));
    EXPECT_TRUE(CreateDirectory(temp / "dir"));
    EXPECT_TRUE(CreateDirectory(temp / "dir")); // already there
    // The parent "a" does not exist and is not made along the way.
    EXPECT_FALSE(CreateDirectory(temp / "a/b"));
    EXPECT_FALSE(IsDirectory(temp / "a"));
    // The mask can only be read by setting it, so it is set to 0 and put back at once.
    mode_t mask = umask(0);
    umask(mask);
    // With a mask of 022 the folder gets 0755; with 077 it gets 0700.
    EXPECT_EQ(std::filesystem::status(temp / "dir").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0755 & ~mask));
}

TEST_F(FileSystemFixture, DeleteRemovesATreeButNotWhatALinkPointsTo)
{
    std::filesystem::create_directories(temp / "tree/a/b");
    std::filesystem::create_directories(temp / "outside");
    TempFolder::Touch(temp / "tree/top");
    TempFolder::Touch(temp / "tree/a/b/deep");
    TempFolder::Touch(temp / "outside/keep");
    // The link lies inside the tree, so the recursive delete meets it and must remove the link
    // itself without entering its target.
    std::filesystem::create_directory_symlink(temp / "outside", temp / "tree/a/link");

    EXPECT_TRUE(DeleteFileAtPath(temp / "tree"));
    // symlink_status does not follow links, so even a dangling link left at this path would be
    // noticed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp / "tree")));
    EXPECT_TRUE(IsRegularFile(temp / "outside/keep"));

    TempFolder::Touch(temp / "single");
    SetCurrentDirectory(temp.Path());
    EXPECT_TRUE(DeleteFileAtPath("single"));
    EXPECT_FALSE(IsRegularFile("single"));
    EXPECT_FALSE(DeleteFileAtPath("single"));
}

TEST_F(FileSystemFixture, RenameUsesThePathsAsGiven)
{
    TempFolder::Touch(temp / "from");
    SetCurrentDirectory(temp.Path());
    EXPECT_FALSE(RenameFile("from", "to")); // relative to the process, not the engine
    EXPECT_TRUE(RenameFile(temp / "from", temp / "to"));
    EXPECT_TRUE(IsRegularFile("to"));
    EXPECT_FALSE(IsRegularFile("from"));
}

TEST_F(FileSystemFixture, FileInUseWhileSomeoneHoldsALock)
{
    std::filesystem::create_directories(temp / "folder/deeper");
    TempFolder::Touch(temp / "folder/deeper/file");
    TempFolder::Touch(temp / "folder/free");
    EXPECT_FALSE(IsFileOrFolderInUse(temp / "folder"));
    EXPECT_FALSE(IsFileOrFolderInUse(temp / "missing"));

    int holder = open((temp / "folder/deeper/file").c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    // A shared lock is enough to count as in use. flock ties the lock to this open of the file, so
    // a second open conflicts with it even within one process.
    ASSERT_EQ(flock(holder, LOCK_SH), 0);
    EXPECT_TRUE(IsFileOrFolderInUse(temp / "folder/deeper/file"));
    // The locked file lies two levels down, so the check has to search the whole tree.
    EXPECT_TRUE(IsFileOrFolderInUse(temp / "folder"));
    EXPECT_FALSE(IsFileOrFolderInUse(temp / "folder/free"));
    // Closing the only descriptor drops the lock.
    close(holder);
    EXPECT_FALSE(IsFileOrFolderInUse(temp / "folder"));
    EXPECT_TRUE(log.GetLines().empty());
}
