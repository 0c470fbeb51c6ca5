#pragma once
// Tests, listing, creation, deletion and renaming of files and folders. Paths are made
// absolute against the current directory, except by RenameFile. Nothing here reports: each
// answers false (or an empty result).
#include <set>
#include <string>

// The path exists and is a regular file / a folder (symbolic links are followed).
bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);

// Whether a folder listing shows the entry: not empty, not hidden (".name"), not "cvs" in
// any case, not a backup ("name~") and not a temporary file (".tmp" in any case).
bool IsListedFolderEntry(const char* name);
// Adds the folder path as passed in, joined with each listed entry's name, to the set.
bool GetFolderContents(const std::string& folder, std::set<std::string>& contents);

// Creates one folder (0755); true when it exists afterwards as a folder. No parents.
bool CreateDirectory(const std::string& path);
// Deletes a file, or a folder with everything in it. Symbolic links are deleted, never
// followed.
bool DeleteFileAtPath(const std::string& path);
// The paths are used as they are, not made absolute.
bool RenameFile(const std::string& from, const std::string& to);
// A file is in use when another holder keeps a lock on it or it cannot be opened; a folder
// when anything listed in it is, at any depth.
bool IsFileOrFolderInUse(const std::string& path);
