#pragma once
// Path texts with "/" as the only separator.
#include <string>

// a and b with exactly one "/" between them where either has one or neither does; an empty
// side gives the other.
std::string JoinPath(const std::string& a, const std::string& b);
// The path, "." and the extension; the path alone for an empty extension.
std::string AppendPathExtension(const std::string& path, const std::string& extension);
// The text after the last "." of the last component, or "".
std::string GetPathExtension(const std::string& path);
// The path without the extension of its last component.
std::string StripPathExtension(const std::string& path);
// The text after the last "/", or the whole path.
std::string GetLastPathComponent(const std::string& path);
// The text before the last "/", or "".
std::string DeleteLastPathComponent(const std::string& path);
// Creates the folder and any missing folders above it; true when it is a folder afterwards.
bool CreateDirectoryRecursive(const std::string& path);
