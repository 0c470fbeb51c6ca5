/*
 * Exercises the File class and the path helpers on ordinary files, a pipe, a folder and /dev/full,
 * and compares the exact messages they log. The fixture supplies a temporary folder and captures
 * the log, which a test reads through Errors. One File object is opened and closed several times
 * within a test, and messages add up until the log is cleared, so a later comparison lists the
 * earlier ones too.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>

#include "LogCapture.h"
#include "Core/Files/TempFolder.h"
#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
struct FileFixture : ::testing::Test
{
    TempFolder temp;
    LogCapture log;
    void TearDown() override { SetCurrentDirectory(""); }

    std::vector<std::string> Errors() const { return log.Messages(); }
};
} // namespace

TEST_F(FileFixture, MakeAbsolutePathJoinsRelativePathsToTheCurrentDirectory)
{
    EXPECT_EQ(GetCurrentDirectory(), "");
    SetCurrentDirectory("/data");
    EXPECT_EQ(MakeAbsolutePath("/abs/x.bin"), "/abs/x.bin");
    EXPECT_EQ(MakeAbsolutePath("x.bin"), "/data/x.bin");
    // An empty path gives the directory itself, with no slash added.
    EXPECT_EQ(MakeAbsolutePath(""), "/data");
    EXPECT_FALSE(IsAbsolutePath(""));
    EXPECT_FALSE(IsAbsolutePath("a/b"));
}

TEST_F(FileFixture, WriteThenReadAtPositionsRelativeToTheCurrentDirectory)
{
    SetCurrentDirectory(temp.Path());
    File file;
    ASSERT_TRUE(file.Open("data.bin", File::kWriteMode, 0));
    EXPECT_TRUE(file.Write(0, "hello", 5));
    // Without a position the write goes on where the last one ended: 5 + 6 = 11.
    EXPECT_TRUE(file.Write(" world", 6));
    EXPECT_EQ(file.GetPosition(), 11);
    // Replaces one byte and keeps the rest: the file is still 11 bytes long when read below.
    EXPECT_TRUE(file.Write(0, "J", 1)); // seeks back
    EXPECT_TRUE(file.Close());

    ASSERT_TRUE(file.Open("data.bin", File::kReadMode, 0));
    char buffer[32] = {};
    EXPECT_EQ(file.Read(6, buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(file.Read(0, buffer, 32), 11u); // short read at the end is no error
    EXPECT_EQ(std::string(buffer, 11), "Jello world");
    EXPECT_EQ(file.GetPosition(), 11);
    file.Close();

    // This mode keeps the contents, so only the byte at offset 1 changes.
    ASSERT_TRUE(file.Open("data.bin", File::kReadWriteMode, 0));
    EXPECT_TRUE(file.Write(1, "E", 1));
    file.Close();
    ASSERT_TRUE(file.Open("data.bin", File::kAppendMode, 0));
    EXPECT_EQ(file.GetPosition(), 11); // where the stream starts appending
    EXPECT_TRUE(file.Write("!", 1));
    file.Close();

    ASSERT_TRUE(file.Open(temp / "data.bin", File::kReadMode, 0));
    // The 11 bytes from before and the one appended.
    EXPECT_EQ(file.Read(0, buffer, 32), 12u);
    EXPECT_EQ(std::string(buffer, 12), "JEllo world!");
    file.Close();
    EXPECT_TRUE(Errors().empty());
}

TEST_F(FileFixture, FailedOpenReportsUnlessSilent)
{
    std::string missing = temp / "missing.bin";
    File file;
    EXPECT_FALSE(file.Open(missing, File::kReadMode, 0));
    EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to open file at path: " + missing});
    log.Clear();
    EXPECT_FALSE(file.Open(missing, File::kReadMode, File::kSilent));
    // The silent flag also covers a failure that comes after the retries.
    EXPECT_FALSE(file.Open(missing, File::kReadMode, File::kSilent | File::kRetry));
    EXPECT_TRUE(Errors().empty());
    EXPECT_FALSE(file.IsOpen());

    // The file exists now, so the failure below comes from the mode alone.
    TempFolder::Touch(missing);
    EXPECT_FALSE(file.Open(missing, 4, 0)); // no such mode
    EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to open file at path: " + missing});
}

TEST_F(FileFixture, RetryFindsAFileThatAppearsWhileWaiting)
{
    std::string path = temp / "late.bin";
    std::thread creator(
        [&path]
        {
            // The delay lets Open normally make its first attempt before the file exists, so that
            // it has to try again.
            Thread::Sleep(0.1);
            TempFolder::Touch(path);
        });
    File file;
    EXPECT_TRUE(file.Open(path, File::kReadMode, File::kSilent | File::kRetry));
    // The thread uses the path by reference and must end before that string does; destroying an
    // unjoined thread would also end the program.
    creator.join();
    file.Close();
    EXPECT_TRUE(Errors().empty());
}

TEST_F(FileFixture, UseWithoutAnOpenFileReports)
{
    File file;
    char buffer[4];
    EXPECT_EQ(file.Read(0, buffer, 4), 0u);
    EXPECT_FALSE(file.Write(0, buffer, 4));
    EXPECT_FALSE(file.Write(buffer, 4));
    // Closing with nothing open succeeds and logs nothing, hence three messages for four calls.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Reading failed because the file was not opened",
                                                  "Writing failed because the file was not opened",
                                                  "Writing failed because the file was not opened"}));
}

// A pipe cannot seek: reads that continue where the last one ended must not try.
TEST_F(FileFixture, ReadingOnFromTheLastPositionDoesNotSeek)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "abcdef", 6), 6);
    // With the write end closed, a read beyond the six bytes would end instead of waiting for
    // more.
    close(fds[1]);
    // This name lets the pipe be opened by path like an ordinary file.
    std::string path = "/proc/self/fd/" + std::to_string(fds[0]);
    File file;
    ASSERT_TRUE(file.Open(path, File::kReadMode, 0));
    char buffer[8] = {};
    EXPECT_EQ(file.Read(0, buffer, 3), 3u);
    // The first read left the position at 3, just where this one starts, so no seek is needed.
    EXPECT_EQ(file.Read(3, buffer + 3, 3), 3u);
    EXPECT_EQ(std::string(buffer), "abcdef");
    EXPECT_TRUE(Errors().empty());

    // The position is 6, so offset 1 needs a seek, which a pipe refuses. The position is unknown
    // from then on, shown as -1.
    EXPECT_EQ(file.Read(1, buffer, 1), 0u);
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Seeking in file " + path});
    file.Close();
    close(fds[0]);
}

TEST_F(FileFixture, StreamErrorsReportAndInvalidateThePosition)
{
    File file;
    // A folder opens as a stream but cannot be read.
    ASSERT_TRUE(file.Open(temp.Path(), File::kReadMode, 0));
    char buffer[16];
    EXPECT_EQ(file.Read(0, buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(file.GetPosition(), -1);
    file.Close();

    // A full device takes buffered bytes and fails when they are flushed.
    ASSERT_TRUE(file.Open("/dev/full", File::kWriteMode, 0));
    std::string large(1 << 16, 'x');
    // 65536 bytes are more than the stream buffers, so the device is reached, and fails, within
    // this call.
    EXPECT_FALSE(file.Write(0, large.data(), large.size()));
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_TRUE(file.Close());
    ASSERT_TRUE(file.Open("/dev/full", File::kWriteMode, 0));
    // A single byte stays in the buffer, so the write succeeds. The failure shows only when Close
    // flushes it: it is logged, while Close still returns true.
    EXPECT_TRUE(file.Write("x", 1));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Reading from file " + temp.Path(),
                                                  "Writing to file /dev/full", "Closing file /dev/full"}));
}
