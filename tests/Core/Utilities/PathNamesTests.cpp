/*
 * Checks the helpers that join and take apart path strings, and the one that creates a folder with
 * its parents. The string tests run through tables of cases; the folder test works in a temporary
 * folder and also changes the current directory that relative paths start from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Core/Files/TempFolder.h"
#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Utilities/PathNames.h"

TEST(PathNames, JoinPath)
{
    // Joining drops at most one slash from each side and puts one between: "a//" and "//b" become
    // "a/", "/" and "/b". An empty side adds no slash.
    struct Case
    {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"},  {"", "b", "b"},  {"a", "", "a"},          {"", "", ""},
        {"a/", "b", "a/b"},  {"a", "/b", "a/b"}, {"/", "/", "/"}, {"a//", "//b", "a///b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(PathNames, ExtensionsAndComponents)
{
    // Only a dot after the last slash starts an extension, so "dir.x/file" has none. "name." has
    // an empty extension but still loses its dot when stripped.
    struct Case
    {
        const char* path;
        const char* extension;
        const char* stripped;
        const char* last;
        const char* parent;
    } cases[] = {
        {"a.tar.gz", "gz", "a.tar", "a.tar.gz", ""},
        {"dir.x/file", "", "dir.x/file", "file", "dir.x"},
        {"/data/level0", "", "/data/level0", "level0", "/data"},
        {"/data/img.png", "png", "/data/img", "img.png", "/data"},
        {"name.", "", "name", "name.", ""},
        {"folder/", "", "folder/", "", "folder"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetPathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(StripPathExtension(c.path), c.stripped) << c.path;
        EXPECT_EQ(GetLastPathComponent(c.path), c.last) << c.path;
        EXPECT_EQ(DeleteLastPathComponent(c.path), c.parent) << c.path;
    }
    EXPECT_EQ(AppendPathExtension("file", "txt"), "file.txt");
    EXPECT_EQ(AppendPathExtension("file", ""), "file");
}

TEST(PathNames, CreateDirectoryRecursive)
{
    TempFolder temp;
    EXPECT_TRUE(CreateDirectoryRecursive(temp / "a/b/c"));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "a/b/c"));
    EXPECT_TRUE(CreateDirectoryRecursive(temp / "a/b"));  // there already
    EXPECT_TRUE(CreateDirectoryRecursive(temp / "x/y/")); // a trailing slash

    TempFolder::Touch(temp / "file");
    // A file is no folder, neither as the target nor as a parent on the way.
    EXPECT_FALSE(CreateDirectoryRecursive(temp / "file"));
    EXPECT_FALSE(CreateDirectoryRecursive(temp / "file/below"));

    SetCurrentDirectory(temp.Path());
    EXPECT_TRUE(CreateDirectoryRecursive("rel/inner"));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "rel/inner"));
    SetCurrentDirectory(temp / "missing");
    EXPECT_FALSE(CreateDirectoryRecursive("plain")); // no parent and no slash
    // Keeps the missing folder from staying the current directory for later tests.
    SetCurrentDirectory("");
}
