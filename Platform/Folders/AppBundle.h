#pragma once
// The application bundle: the folder the program was installed in, which holds the data
// folder. Provides what the phone's main-bundle path query gives. By default it is the
// folder of the running executable; the player may point it elsewhere from its command line.
// Safe to call from any thread.
#include <string>

namespace Platform
{
// The bundle folder, fetched on first use and kept. Empty when it cannot be determined.
std::string GetAppBundlePath();
// Replaces the bundle folder; an empty path returns to the executable's folder.
void SetAppBundlePath(const std::string& path);
} // namespace Platform
