#pragma once
// The application's folders as scripts see them.
#include <string>

// The bundle's "Data" folder.
std::string GetDataPath();
// The data folder's "Raw" folder.
std::string GetStreamingAssetsPath();
// The platform's documents folder, created when missing; "" when there is none or it cannot
// be created.
std::string GetPersistentDataPath();
// The same for the platform's caches folder.
std::string GetTemporaryCachePath();
