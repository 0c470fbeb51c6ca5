/*
 * Holds one process-wide folder path behind a mutex, filled from the running executable's location
 * when it is asked for while empty.
 */
#include "Platform/Folders/AppBundle.h"

#include <unistd.h>

#include <climits>
#include <mutex>

namespace Platform
{
namespace
{
std::mutex& BundleMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& BundlePath()
{
    static std::string path;
    return path;
}

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating NUL, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    std::string executable(buffer, size_t(length));
    size_t slash = executable.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // "/usr/bin/player" gives "/usr/bin", and "/player" gives "/" rather than an empty path.
    return slash == 0 ? std::string("/") : executable.substr(0, slash);
}
} // namespace

std::string GetAppBundlePath()
{
    std::lock_guard<std::mutex> lock(BundleMutex());
    if (BundlePath().empty())
        BundlePath() = ExecutableFolder();
    return BundlePath();
}

void SetAppBundlePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(BundleMutex());
    BundlePath() = path;
}
} // namespace Platform
