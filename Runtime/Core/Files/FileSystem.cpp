/*
 * Answers questions about files and folders and changes them through POSIX calls, resolving paths
 * against the current directory first, except in RenameFile. Deletion and the in-use test both
 * walk folders recursively and stop at the first entry that decides the result. Deletion reads
 * each folder raw and so reaches hidden entries, while the in-use test sees only what
 * GetFolderContents lists.
 */
#include "Runtime/Core/Files/FileSystem.h"

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Core/Utilities/StringHelpers.h"

namespace
{
bool StatusOf(const std::string& path, struct stat& status)
{
    return stat(MakeAbsolutePath(path).c_str(), &status) == 0;
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// 0 on success, else the failing call's result. The path is absolute already.
int DeleteRecursively(const std::string& path)
{
    struct stat status;
    // lstat describes a link itself, so a link to a folder goes to unlink below and its target
    // stays untouched.
    int result = lstat(path.c_str(), &status);
    if (result != 0)
        return result;
    if (!S_ISDIR(status.st_mode))
        return unlink(path.c_str());
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return -1;
    while (dirent* entry = readdir(folder))
    {
        // Following "." would recurse without end, and ".." would climb out of the folder being
        // deleted.
        if (IsDotOrDotDot(entry->d_name))
            continue;
        result = DeleteRecursively(JoinPath(path, entry->d_name));
        // The first failure ends the walk; entries removed before it stay removed.
        if (result != 0)
        {
            closedir(folder);
            return result;
        }
    }
    closedir(folder);
    // rmdir accepts only an empty folder, so it has to come after the loop.
    return rmdir(path.c_str());
}

bool IsFileLocked(const std::string& path)
{
    FILE* stream = OpenRegularFileStream(MakeAbsolutePath(path));
    if (!stream)
    {
        // Opened as a File without flags: the failure is reported.
        ErrorString(("Failed to open file at path: " + path).c_str());
        return true;
    }
    // LOCK_NB makes flock fail instead of waiting for the holder. The lock belongs to the open
    // file, so one taken through another open in this same process counts too.
    bool locked = flock(fileno(stream), LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(fileno(stream), LOCK_UN);
    fclose(stream);
    return locked;
}
} // namespace

bool IsRegularFile(const std::string& path)
{
    struct stat status;
    return StatusOf(path, status) && S_ISREG(status.st_mode);
}

bool IsDirectory(const std::string& path)
{
    struct stat status;
    return StatusOf(path, status) && S_ISDIR(status.st_mode);
}

bool IsListedFolderEntry(const char* name)
{
    size_t length = strlen(name);
    if (length == 0 || name[0] == '.' || name[length - 1] == '~')
        return false;
    if (StrICmp(name, "cvs") == 0)
        return false;
    // The length test keeps the pointer inside the name: "a.TMP" is left out, "tmp" is listed.
    return !(length >= 4 && StrICmp(name + length - 4, ".tmp") == 0);
}

bool GetFolderContents(const std::string& folder, std::set<std::string>& contents)
{
    DIR* listing = opendir(MakeAbsolutePath(folder).c_str());
    if (!listing)
        return false;
    while (dirent* entry = readdir(listing))
    {
        if (IsDotOrDotDot(entry->d_name) || !IsListedFolderEntry(entry->d_name))
            continue;
        // A relative folder gives relative entries, which the functions here resolve again when
        // IsFileOrFolderInUse passes them back.
        contents.insert(JoinPath(folder, entry->d_name));
    }
    closedir(listing);
    return true;
}

bool CreateDirectory(const std::string& path)
{
    std::string absolute = MakeAbsolutePath(path);
    struct stat status;
    // An existing path settles the answer without mkdir: true for a folder, false for a file.
    if (stat(absolute.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode);
    return mkdir(absolute.c_str(), 0755) == 0;
}

bool DeleteFileAtPath(const std::string& path)
{
    return DeleteRecursively(MakeAbsolutePath(path)) == 0;
}

bool RenameFile(const std::string& from, const std::string& to)
{
    return rename(from.c_str(), to.c_str()) == 0;
}

bool IsFileOrFolderInUse(const std::string& path)
{
    if (IsDirectory(path))
    {
        std::set<std::string> contents;
        GetFolderContents(path, contents);
        for (const std::string& entry : contents)
        {
            if (IsFileOrFolderInUse(entry))
                return true;
        }
        return false;
    }
    // A path that does not exist, or names a device or pipe, is not in use.
    return IsRegularFile(path) && IsFileLocked(path);
}
