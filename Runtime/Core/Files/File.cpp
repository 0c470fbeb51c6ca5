/*
 * Wraps a stdio stream and tracks where it stands, so that consecutive positioned reads and writes
 * can skip the seek. Open goes through fopen or, for regular-only reads and updates, through
 * OpenRegularFileStream. Read and the positioned Write call SeekTo first and then advance
 * m_Position by the bytes moved. A stream error in them sets the position to -1, so the next call
 * at a real position seeks again.
 */
#include "Runtime/Core/Files/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Log.h"

FILE* OpenRegularFileStream(const std::string& absolutePath, bool update)
{
    // O_NONBLOCK lets the open of a FIFO return at once; O_NOCTTY keeps a terminal from becoming
    // the controlling one.
    const int descriptor =
        open(absolutePath.c_str(), (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return nullptr;
    struct stat status;
    // Tests the open descriptor, not the path, so the object checked is the one that will be read.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(descriptor);
        // Set after close, which may change errno itself.
        errno = EINVAL;
        return nullptr;
    }
    // Reads of a regular file never wait anyway; the stream gets the usual blocking descriptor.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes it; only a failure leaves it to
    // be closed here.
    FILE* stream = fdopen(descriptor, update ? "r+b" : "rb");
    if (!stream)
        close(descriptor);
    return stream;
}

namespace
{
const char* const kStreamModes[] = {"rb", "wb", "r+b", "ab"};
const int kOpenAttempts = 5;
const double kRetryWait = 0.2;

void ReportError(const std::string& message)
{
    ErrorString(message.c_str());
}
} // namespace

bool File::Open(const std::string& path, int mode, int flags)
{
    Close();
    m_Path = path;
    m_Position = 0;
    if (mode >= 0 && mode <= kAppendMode)
    {
        std::string absolute = MakeAbsolutePath(path);
        int attempts = (flags & kRetry) ? kOpenAttempts : 1;
        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            // The wait comes before each retry, so five failed attempts sleep four times, about
            // 0.8 s in all.
            if (attempt > 0)
                Thread::Sleep(kRetryWait);
            m_Stream = (flags & kRegularOnly) && (mode == kReadMode || mode == kReadWriteMode)
                           ? OpenRegularFileStream(absolute, mode == kReadWriteMode)
                           : fopen(absolute.c_str(), kStreamModes[mode]);
            // Waiting does not turn a folder or device into a regular file, so the remaining
            // retries are skipped.
            if (!m_Stream && (flags & kRegularOnly) && errno == EINVAL)
                break;
            if (m_Stream)
            {
                if (mode == kAppendMode)
                    m_Position = int32_t(ftell(m_Stream));
                return true;
            }
        }
    }
    if (!(flags & kSilent))
        ReportError(((flags & kRegularOnly) && errno == EINVAL && mode != kWriteMode && mode != kAppendMode
                         ? "Not a regular file: "
                         : "Failed to open file at path: ") +
                    path);
    return false;
}

bool File::SeekTo(int32_t position)
{
    // After 100 bytes read at 0, a read at 100 needs no fseek.
    if (position == m_Position)
        return true;
    if (fseek(m_Stream, position, SEEK_SET) != 0)
    {
        m_Position = -1;
        ReportError("Seeking in file " + m_Path);
        return false;
    }
    m_Position = position;
    return true;
}

size_t File::Read(int32_t position, void* buffer, size_t length)
{
    if (!m_Stream)
    {
        ReportError("Reading failed because the file was not opened");
        return 0;
    }
    if (!SeekTo(position))
        return 0;
    size_t count = fread(buffer, 1, length, m_Stream);
    // A short count at the end of the file is no failure: 16 bytes asked of a 10-byte file return
    // 10. On a stream error the partial count is dropped.
    if (count != length && ferror(m_Stream))
    {
        clearerr(m_Stream);
        m_Position = -1;
        ReportError("Reading from file " + m_Path);
        return 0;
    }
    m_Position += int32_t(count);
    return count;
}

bool File::Write(int32_t position, const void* data, size_t length)
{
    if (!m_Stream)
    {
        ReportError("Writing failed because the file was not opened");
        return false;
    }
    if (!SeekTo(position))
        return false;
    if (fwrite(data, 1, length, m_Stream) != length)
    {
        clearerr(m_Stream);
        m_Position = -1;
        ReportError("Writing to file " + m_Path);
        return false;
    }
    m_Position += int32_t(length);
    return true;
}

bool File::Write(const void* data, size_t length)
{
    if (!m_Stream)
    {
        ReportError("Writing failed because the file was not opened");
        return false;
    }
    if (fwrite(data, 1, length, m_Stream) != length)
    {
        clearerr(m_Stream);
        ReportError("Writing to file " + m_Path);
        return false;
    }
    // Keeps the tracked position in step, so positioned calls can follow sequential writes.
    m_Position += int32_t(length);
    return true;
}

bool File::Close()
{
    if (m_Stream)
    {
        // Buffered data is written out here, so a write error may first show at the close.
        if (fclose(m_Stream) != 0)
            ReportError("Closing file " + m_Path);
        // A stream is unusable after fclose whatever the result, so the pointer is dropped in both
        // cases.
        m_Stream = nullptr;
    }
    m_Path.clear();
    return true;
}
