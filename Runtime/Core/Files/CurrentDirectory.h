#pragma once
// The engine's current directory: relative paths are resolved against it. Empty until the
// player's start-up sets it to the data folder, emptied again at exit. Paths are byte
// strings with "/" as separator. Written on the main thread only.
#include <string>

void SetCurrentDirectory(const std::string& path);
std::string GetCurrentDirectory();

// True when the path is not empty and starts with "/".
bool IsAbsolutePath(const std::string& path);
// The path itself when absolute, else the current directory joined with it.
std::string MakeAbsolutePath(const std::string& path);
