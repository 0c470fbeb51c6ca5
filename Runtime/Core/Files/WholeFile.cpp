#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Files/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Files/File.h"

namespace
{
// Offset of the stream's end, or -1. Only regular files have a length worth reading: a
// folder's end offset can be any number, and reading must not allocate for it.
long LengthOfRegularFile(FILE* stream)
{
    struct stat status;
    if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    if (fseek(stream, 0, SEEK_END) != 0)
        return -1;
    long length = ftell(stream);
    if (fseek(stream, 0, SEEK_SET) != 0)
        return -1;
    return length;
}
} // namespace

bool ReadWholeFile(std::string& contents, const std::string& path)
{
    contents.clear();
    FILE* stream = OpenRegularFileStream(MakeAbsolutePath(path));
    if (!stream)
        return false;
    long length = LengthOfRegularFile(stream);
    if (length < 0 || length > INT32_MAX) // positions in files are 32-bit
    {
        fclose(stream);
        return false;
    }
    contents.resize(size_t(length));
    size_t count = length ? fread(&contents[0], 1, size_t(length), stream) : 0;
    fclose(stream);
    if (count != size_t(length))
    {
        contents.clear();
        return false;
    }
    return true;
}

bool ReadFileBytes(const std::string& path, void* buffer, size_t length)
{
    FILE* stream = OpenRegularFileStream(MakeAbsolutePath(path));
    if (!stream)
        return false;
    bool ok = fread(buffer, 1, length, stream) == length;
    fclose(stream);
    return ok;
}

bool WriteWholeFile(const void* data, size_t length, const std::string& path)
{
    File file;
    if (!file.Open(path, File::kWriteMode, 0))
        return false;
    bool written = file.Write(data, length);
    file.Close();
    return written;
}

namespace
{
bool WriteAll(int descriptor, const void* data, size_t length)
{
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < length)
    {
        const ssize_t wrote = write(descriptor, bytes + done, length - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
        {
            if (wrote == 0)
                errno = ENOSPC;
            return false;
        }
        done += size_t(wrote);
    }
    return true;
}
} // namespace

bool WriteWholeFileBesideAndRename(const void* data, size_t length, const std::string& path)
{
    std::string target = MakeAbsolutePath(path);
    // A link is followed, even to a file not made yet: the file it names is replaced, not the
    // link.
    struct stat status;
    for (int hops = 0; hops < 40 && lstat(target.c_str(), &status) == 0 && S_ISLNK(status.st_mode); ++hops)
    {
        char link[4096];
        const ssize_t size = readlink(target.c_str(), link, sizeof(link) - 1);
        if (size <= 0)
            break;
        const std::string named(link, size_t(size));
        target = named[0] == '/' ? named : target.substr(0, target.rfind('/') + 1) + named;
    }
    // What is not a regular file (a device, a pipe) cannot be replaced: it is written as it is.
    if (stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    {
        const int descriptor = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (descriptor < 0)
            return false;
        const bool written = WriteAll(descriptor, data, length);
        return close(descriptor) == 0 && written;
    }
    const std::string partial = target + ".partial";
    const int descriptor = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    bool ok = WriteAll(descriptor, data, length);
    // A full disk can also show first when the data reaches it, at the close.
    ok = close(descriptor) == 0 && ok;
    if (ok && rename(partial.c_str(), target.c_str()) == 0)
        return true;
    const int error = errno;
    unlink(partial.c_str());
    errno = error;
    return false;
}

size_t FileSize(const std::string& path)
{
    FILE* stream = OpenRegularFileStream(MakeAbsolutePath(path));
    if (!stream)
        return 0;
    long size = fseek(stream, 0, SEEK_END) == 0 ? ftell(stream) : -1;
    fclose(stream);
    return size < 0 ? 0 : size_t(size);
}
