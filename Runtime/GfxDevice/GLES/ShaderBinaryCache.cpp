#include "Runtime/GfxDevice/GLES/ShaderBinaryCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/Crypto/SHA1Digest.h"
#include "Runtime/Core/Utilities/ApplicationFolders.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
std::string& CacheDirectory()
{
    static std::string directory = "/VantuShaderCache/";
    return directory;
}

bool g_CacheActive = false;

std::string& SelectedFile()
{
    static std::string path;
    return path;
}

// The whole file, or false when it is missing, unreadable, too large to be ours or not a
// regular file. The entry is opened without blocking: a FIFO planted in its place would block
// the open, and so start-up, for good.
bool ReadCacheFile(const std::string& path, std::vector<uint8_t>& data)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    bool ok = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
              uint64_t(status.st_size) <= kMaxProgramBinaryFileSize;
    if (ok)
    {
        data.resize(size_t(status.st_size));
        size_t done = 0;
        while (ok && done < data.size())
        {
            const ssize_t got = read(descriptor, data.data() + done, data.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            ok = got > 0;
            done += ok ? size_t(got) : 0;
        }
    }
    close(descriptor);
    return ok;
}

// Writes the entry beside its place and renames it there: whatever held the name before (an
// older binary, a FIFO, a link) is replaced, and a half-written entry is never seen.
void WriteCacheFile(const std::string& path, const std::vector<uint8_t>& data)
{
    const std::string temporary = path + ".new";
    unlink(temporary.c_str());
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return;
    size_t done = 0;
    bool ok = true;
    while (ok && done < data.size())
    {
        const ssize_t wrote = write(descriptor, data.data() + done, data.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        ok = wrote > 0;
        done += ok ? size_t(wrote) : 0;
    }
    ok = close(descriptor) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0)
        unlink(temporary.c_str());
}
} // namespace

bool InitShaderBinaryCache()
{
    g_CacheActive = false;
    const char* text = GetGLESQueries().GetString(GL_RENDERER);
    const std::string renderer = text ? text : "";
    if (renderer.find("Immersion") != std::string::npos || renderer.find("GC1000") != std::string::npos)
        return false;
    const GLExtensionEntryPoints& entry = GetGLExtensionEntryPoints();
    if (!entry.glGetProgramBinary || !entry.glProgramBinary)
        return false;
    int32_t formats = 0;
    GetGLESQueries().GetInteger(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formats);
    if (formats <= 0)
        return false;
    // Without a user folder (no home) there is no cache, rather than one at the root: on the
    // phones opens at the root fail, while here, run as root, they would write into "/".
    const std::string caches = GetTemporaryCachePath();
    if (caches.empty())
        return false;
    CacheDirectory() = caches + "/VantuShaderCache/";
    struct stat info;
    if (stat(CacheDirectory().c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        mkdir(CacheDirectory().c_str(), 0755);
    g_CacheActive = true;
    return true;
}

const std::string& GetShaderBinaryCacheDirectory()
{
    return CacheDirectory();
}

std::string MakeProgramBinaryKey(const char* vertexText, const char* fragmentText, int fogMode)
{
    // The two texts with their lengths, so that moving text from one to the other changes the key.
    std::string material;
    for (const char* text : {vertexText, fragmentText})
    {
        const std::string part = text ? text : "";
        material += std::to_string(part.size()) + ":" + part;
    }
    material += "#" + std::to_string(fogMode);
    uint8_t digest[Platform::kSHA1DigestLength] = {};
    Platform::ComputeSHA1Digest(material.data(), material.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 16; ++i)
    {
        key += kHex[digest[i] >> 4];
        key += kHex[digest[i] & 15];
    }
    return key;
}

std::string GetProgramBinaryPath(const std::string& key)
{
    return CacheDirectory() + key;
}

void SelectProgramBinaryFile(const std::string& key)
{
    SelectedFile() = GetProgramBinaryPath(key);
}

bool LoadProgramBinary(GLuint program, int fogMode, const std::string& vertexText, ChannelAssigns* channels,
                       GLuint mode0Program)
{
    const GLExtensionEntryPoints& entry = GetGLExtensionEntryPoints();
    if (!g_CacheActive || !entry.glProgramBinary || SelectedFile().empty())
        return false;
    std::vector<uint8_t> data;
    if (!ReadCacheFile(SelectedFile(), data))
        return false;
    uint32_t format;
    const uint8_t* binary;
    int32_t length;
    if (!ParseProgramBinaryFile(data.data(), data.size(), format, binary, length))
        return false;
    if (fogMode == 0)
    {
        if (!BindVertexAttributesFromText(program, vertexText, channels))
            return false;
    }
    else
        CopyAttributeBindings(program, mode0Program);
    // A rejected binary may leave an error behind; it is a miss, not a fault, so it is drained
    // here instead of reported.
    entry.glProgramBinary(program, format, binary, length);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLint linked = GL_FALSE;
    GLES_CHK(glGetProgramiv(program, GL_LINK_STATUS, &linked));
    return linked == GL_TRUE;
}

void StoreProgramBinary(GLuint program)
{
    const GLExtensionEntryPoints& entry = GetGLExtensionEntryPoints();
    if (!g_CacheActive || !entry.glGetProgramBinary || SelectedFile().empty())
        return;
    GLint length = 0;
    GLES_CHK(glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH_OES, &length));
    if (length <= 0 || size_t(length) > kMaxProgramBinaryFileSize - 4)
        return;
    std::vector<uint8_t> data(size_t(length) + 4);
    GLenum format = 0;
    GLES_CHK(entry.glGetProgramBinary(program, length, nullptr, &format, data.data() + 4));
    const uint32_t format32 = format;
    std::memcpy(data.data(), &format32, 4);
    WriteCacheFile(SelectedFile(), data);
}
