/*
 * Splits and joins path texts by looking at their slashes and last dot, and creates folder chains
 * by recursing up to an existing parent and creating downwards on the way back. Only the folder
 * creation touches the file system.
 */
#include "Runtime/Core/Utilities/PathNames.h"

#include "Runtime/Core/Files/FileSystem.h"

std::string JoinPath(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    bool slashAtEnd = a.back() == '/';
    bool slashAtStart = b.front() == '/';
    // One of the two slashes is dropped: "a/" and "/b" give "a/b".
    if (slashAtEnd && slashAtStart)
        return a + b.substr(1);
    if (slashAtEnd || slashAtStart)
        return a + b;
    return a + "/" + b;
}

std::string AppendPathExtension(const std::string& path, const std::string& extension)
{
    return extension.empty() ? path : path + "." + extension;
}

std::string GetPathExtension(const std::string& path)
{
    for (size_t i = path.size(); i-- > 0;)
    {
        // A dot in a folder name starts no extension: "a.b/c" gives an empty text.
        if (path[i] == '/')
            break;
        if (path[i] == '.')
            return path.substr(i + 1);
    }
    return std::string();
}

std::string StripPathExtension(const std::string& path)
{
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string GetLastPathComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DeleteLastPathComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool CreateDirectoryRecursive(const std::string& path)
{
    // With the parent in place one creation is enough; an existing folder counts as success, a
    // regular file of that name as failure.
    if (IsDirectory(DeleteLastPathComponent(path)))
    {
        if (IsDirectory(path))
            return true;
        if (IsRegularFile(path))
            return false;
        return CreateDirectory(path);
    }
    // Ends the recursion: a name without "/" has no parent text left to create.
    if (path.find('/') == std::string::npos)
        return false;
    // The parent's own result does not matter: for "/x" it is the empty text before the
    // root, which is no folder, yet "/x" can be created.
    CreateDirectoryRecursive(DeleteLastPathComponent(path));
    return CreateDirectory(path);
}
