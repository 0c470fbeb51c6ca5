#pragma once
// A file opened for positioned reads and writes, with optional retries when opening. Every
// failure is reported as an error. A File belongs to one thread at a time; destroying it does
// not close it, so every user calls Close.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The file at an absolute path opened for reading ("rb", or "r+b" with update) without
// blocking in the open, and kept only when it is a regular file: a FIFO in its place would
// block the open until a writer comes, a device could be read without end. Null otherwise,
// with errno set (EINVAL when the path names something that is not a regular file).
FILE* OpenRegularFileStream(const std::string& absolutePath, bool update = false);

class File
{
  public:
    enum Mode
    {
        kReadMode = 0,      // "rb"
        kWriteMode = 1,     // "wb", truncating
        kReadWriteMode = 2, // "r+b"
        kAppendMode = 3,    // "ab"
    };
    enum Flags
    {
        kSilent = 1, // no report when the file cannot be opened
        kRetry = 2,  // five attempts, 0.2 s apart
        // Reading and updating open only a regular file, without blocking in the open (see
        // OpenRegularFileStream); anything else is refused.
        kRegularOnly = 4,
    };

    File() = default;

    // Closes the previous file first. The path is made absolute against the current directory.
    bool Open(const std::string& path, int mode, int flags);
    // Reads up to length bytes at the position (seeking only when it differs from where the
    // last read or write ended); the count read, 0 on failure.
    size_t Read(int32_t position, void* buffer, size_t length);
    // Writes all of the data at the position, or at the stream's current position.
    bool Write(int32_t position, const void* data, size_t length);
    bool Write(const void* data, size_t length);
    // Always true; a failing close is reported.
    bool Close();

    // -1 after a failed seek, read or write.
    int32_t GetPosition() const { return m_Position; }
    bool IsOpen() const { return m_Stream != nullptr; }

  private:
    bool SeekTo(int32_t position);

    int32_t m_Position = 0;
    std::string m_Path;
    FILE* m_Stream = nullptr;
};
