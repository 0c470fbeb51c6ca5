/*
 * Builds folder paths by joining a fixed suffix to a user root that is worked out afresh on each
 * query. Only the override is stored, under a mutex, so later changes to the environment or the
 * home folder show in the next result.
 */
#include "Platform/Folders/SearchPathDirectory.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

namespace Platform
{
namespace
{
std::mutex& RootMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& RootOverride()
{
    static std::string root;
    return root;
}

// The home folder only when it exists: a home that is missing (a system user's, a mistyped
// one) is never made, and the player then runs as it does without one.
std::string HomeFolder()
{
    const char* home = getenv("HOME");
    struct stat status;
    if (!home || !*home || stat(home, &status) != 0 || !S_ISDIR(status.st_mode))
        return std::string();
    return home;
}

std::string ExpandTilde(const std::string& path)
{
    // "~" and "~/data" are expanded, but "~name/data" is returned unchanged. Without a home folder
    // an expandable path becomes empty.
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/'))
        return path;
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + path.substr(1);
}

std::string UserDomainRoot()
{
    {
        std::lock_guard<std::mutex> lock(RootMutex());
        // A set override is final: if its "~" cannot be expanded the result is empty, and the
        // environment is not tried.
        if (!RootOverride().empty())
            return ExpandTilde(RootOverride());
    }
    const char* environment = getenv("VANTU_USER_ROOT");
    if (environment && *environment)
        return ExpandTilde(environment);
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.vantu";
}
} // namespace

std::string GetSearchPathDirectory(int kind)
{
    const char* folder = nullptr;
    switch (kind)
    {
    case kLibraryDirectory:
        folder = "/Library";
        break;
    case kDocumentDirectory:
        folder = "/Documents";
        break;
    case kCachesDirectory:
        folder = "/Library/Caches";
        break;
    default:
        return std::string();
    }
    std::string root = UserDomainRoot();
    // "/data//" becomes "/data"; the size check keeps a bare "/" from vanishing.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (root.empty())
        return std::string();
    // The root "/" is dropped here so that the result is "/Library", not "//Library".
    return (root == "/" ? std::string() : root) + folder;
}

void SetUserDomainRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(RootMutex());
    RootOverride() = root;
}
} // namespace Platform
