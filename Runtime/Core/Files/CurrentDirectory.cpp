/*
 * Keeps one directory string in a function-local static and joins relative paths to it. The string
 * is stored as given, so MakeAbsolutePath yields absolute results only after an absolute directory
 * was set.
 */
#include "Runtime/Core/Files/CurrentDirectory.h"

#include "Runtime/Core/Utilities/PathNames.h"

namespace
{
std::string& CurrentDirectory()
{
    static std::string directory;
    return directory;
}
} // namespace

void SetCurrentDirectory(const std::string& path)
{
    CurrentDirectory() = path;
}

std::string GetCurrentDirectory()
{
    return CurrentDirectory();
}

bool IsAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

std::string MakeAbsolutePath(const std::string& path)
{
    return IsAbsolutePath(path) ? path : JoinPath(CurrentDirectory(), path);
}
