/*
 * Round-trips bytes through the whole-file functions in a folder made anew for each test, and
 * checks the log beside every outcome. Reads and size queries of missing paths fail without a
 * message, while a failed write logs one line.
 */
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "Core/Files/TempFolder.h"
#include "Runtime/Core/Files/WholeFile.h"

TEST(WholeFile, WritesAndReadsEveryByte)
{
    TempFolder temp;
    LogCapture log;
    // The explicit length 6 keeps the bytes after the embedded zero; without it the string would
    // end at "a".
    std::string data("a\0b\nc\xff", 6);
    ASSERT_TRUE(WriteWholeFile(data.data(), data.size(), temp / "f.bin"));
    std::string read;
    ASSERT_TRUE(ReadWholeFile(read, temp / "f.bin"));
    EXPECT_EQ(read, data);
    EXPECT_EQ(FileSize(temp / "f.bin"), 6u);

    char first[6];
    EXPECT_TRUE(ReadFileBytes(temp / "f.bin", first, 6));
    EXPECT_EQ(std::string(first, 6), data);
    EXPECT_FALSE(ReadFileBytes(temp / "f.bin", first, 7)); // fewer bytes than asked

    ASSERT_TRUE(WriteWholeFile("", 0, temp / "empty"));
    // The string still holds the six bytes read earlier, so an empty result shows old contents are
    // replaced.
    EXPECT_TRUE(ReadWholeFile(read, temp / "empty"));
    EXPECT_EQ(read, "");
    EXPECT_TRUE(log.GetLines().empty());
}

TEST(WholeFile, MissingFilesAndFoldersGiveNothingQuietly)
{
    TempFolder temp;
    LogCapture log;
    std::string read = "stale";
    EXPECT_FALSE(ReadWholeFile(read, temp / "missing"));
    EXPECT_FALSE(ReadWholeFile(read, temp.Path()));
    EXPECT_EQ(read, "");
    char byte;
    EXPECT_FALSE(ReadFileBytes(temp / "missing", &byte, 1));
    EXPECT_EQ(FileSize(temp / "missing"), 0u);
    EXPECT_TRUE(log.GetLines().empty());

    // Writing goes through File and reports.
    EXPECT_FALSE(WriteWholeFile("x", 1, temp / "no/such/folder"));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Failed to open file at path: " + (temp / "no/such/folder")});
}
