#pragma once
// What the engine asks the platform about the device and the system: the hardware model and
// the device generation derived from it, dots per inch, the first rendering resolution for the
// player settings' target resolution, the preferred language as the engine's language number,
// processors, memory, the processor architecture, the system's version and a monotonic clock.
// Answers that cannot change are computed on first use and kept for the process.
//
// Main thread for the first calls; nothing is locked.
#include <cstdint>
#include <string>

// The hardware model string ("iPhone5,2"); kept.
const char* GetDeviceModelString();
// The generation code of the model string (0 for an unknown model, computed again next time).
int32_t GetDeviceGeneration();
// The generation table applied to one model string.
int32_t DeviceGenerationFromModelString(const char* model);
float ScreenDPI();
// The rendering size for a target resolution setting on a screen of the given pixel size.
void ComputeTargetResolutionFor(int32_t targetResolution, int32_t generation, int32_t screenWidth,
                                int32_t screenHeight, int32_t& width, int32_t& height);
// The same for the player settings and the main display's screen size.
void ComputeTargetResolution(int32_t& width, int32_t& height);
// The engine's language number of a language text ("pt-PT" 28); 40 outside the table.
int32_t LanguageNumberFromText(const char* language);
int32_t GetSystemLanguage();
// 0 when the system cannot say.
int32_t GetProcessorCount();
int32_t GetPhysicalMemoryMB();
std::string GetCPUArchitectureName();
// System name, one blank, system version.
std::string GetSystemVersionString();
// lower <= the system version < upper, compared numerically.
bool IsSystemVersionInRange(const char* lower, const char* upper);
int32_t GetInternetReachability();
std::string GetBundlePath();
// The user's folder of a search-path kind (9 documents, 5 library, 13 caches), asked afresh
// each time; empty for a kind the platform has no folder for.
std::string GetSearchPathDirectory(int32_t kind);
std::string GetDocumentsDirectory();
std::string GetLibraryDirectory();
std::string GetCachesDirectory();
// Seconds since the first call.
double GetTimeSinceStartup();

// The current device's answer to a property selector ("identifierForVendor", "name",
// "systemName", "systemVersion"); false, with `value` unchanged, for a selector the device does
// not answer. The identity strings below are fetched through it.
bool QueryDeviceProperty(const char* selector, std::string& value);

// The device identity strings, fetched on first use and kept; null when the device has none.
const char* GetVendorIdentifier();
const char* GetDeviceName();
const char* GetSystemName();
// The graphics library asks for it through its platform information, as it does for the device
// generation and the memory.
const char* GetSystemVersion();
