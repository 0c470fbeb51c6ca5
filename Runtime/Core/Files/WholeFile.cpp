#include "Runtime/Core/Files/WholeFile.h"

#include <sys/stat.h>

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

size_t FileSize(const std::string& path)
{
    FILE* stream = OpenRegularFileStream(MakeAbsolutePath(path));
    if (!stream)
        return 0;
    long size = fseek(stream, 0, SEEK_END) == 0 ? ftell(stream) : -1;
    fclose(stream);
    return size < 0 ? 0 : size_t(size);
}
