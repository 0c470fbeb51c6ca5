#include "Runtime/iOS/DeviceInformation.h"

#include <cstdlib>
#include <cstring>

#include "Classes/Vantu/DisplayManager.h"
#include "Platform/Folders/AppBundle.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/System/SystemInfo.h"
#include "Platform/Time/Ticks.h"
#include "Platform/UI/Device.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
std::string g_ModelString;
int32_t g_Generation = 0;
float g_DPI = -1.0f;
int32_t g_Language = -1;
int32_t g_PhysicalMemoryMB = 0;
std::string g_BundlePath;

bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

struct PrefixRule
{
    const char* prefix;
    bool exact;
    int32_t code;
};

// Tried in order; the first match gives the code.
const PrefixRule kFixedRules[] = {
    {"iPhone2,1", true, 3},   {"iPhone3,", false, 8},   {"iPhone4,", false, 11}, {"iPhone6,", false, 18},
    {"iPhone7,2", false, 21}, {"iPhone7,1", false, 22}, {"iPod1,1", true, 4},    {"iPod2,1", true, 5},
    {"iPod3,1", true, 6},     {"iPod4,1", true, 9},     {"iPod5,", false, 14},   {"iPad1,1", true, 7},
};

struct NumberedRule
{
    const char* prefix;
    int32_t limit;
    int32_t below;
    int32_t above;
};

const NumberedRule kNumberedRules[] = {
    {"iPhone5,", 3, 13, 17}, {"iPad2,", 5, 10, 15}, {"iPad3,", 4, 12, 16}, {"iPad4,", 4, 19, 20}};

struct Language
{
    const char code[3];
    int32_t number;
};

const Language kLanguages[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31},
    {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14},
    {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20},
    {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27},
    {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35},
    {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};

// Kept identity strings; empty means not fetched (or nothing there).
std::string g_VendorIdentifier, g_DeviceName, g_SystemName, g_SystemVersion;

const char* Kept(std::string& cache, std::string (*fetch)())
{
    if (cache.empty())
        cache = fetch();
    return cache.empty() ? nullptr : cache.c_str();
}
} // namespace

const char* GetDeviceModelString()
{
    if (g_ModelString.empty())
        g_ModelString = Platform::Device::Current().GetModelMachine();
    return g_ModelString.c_str();
}

int32_t DeviceGenerationFromModelString(const char* model)
{
    for (const PrefixRule& rule : kFixedRules)
        if (rule.exact ? strcmp(model, rule.prefix) == 0 : StartsWith(model, rule.prefix))
            return rule.code;
    for (const NumberedRule& rule : kNumberedRules)
        if (StartsWith(model, rule.prefix))
            return atoi(model + strlen(rule.prefix)) < rule.limit ? rule.below : rule.above;
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return 0;
}

static int32_t ComputeDeviceGeneration();
static int32_t ComputePhysicalMemoryMB();
// The graphics library's device generation, memory and system version are these answers.
static const bool g_GfxPlatformInfoInstalled = []
{
    GfxPlatformInfo info;
    info.getPhysicalMemoryMB = [] { return int(ComputePhysicalMemoryMB()); };
    info.getDeviceGeneration = [] { return int(ComputeDeviceGeneration()); };
    // A device that gives no version answers empty, as the graphics library's default does.
    info.getSystemVersion = []
    {
        const char* version = GetSystemVersion();
        return std::string(version ? version : "");
    };
    SetGfxPlatformInfo(info);
    return true;
}();

static int32_t ComputeDeviceGeneration()
{
    if (g_Generation == 0)
        g_Generation = DeviceGenerationFromModelString(GetDeviceModelString());
    return g_Generation;
}

int32_t GetDeviceGeneration()
{
    return ComputeDeviceGeneration();
}

float ScreenDPI()
{
    if (g_DPI < 0.0f)
    {
        float dpi = !StartsWith(GetDeviceModelString(), "iPad") ? 160.0f
                    : GetDeviceGeneration() == 15               ? 163.0f
                                                                : 130.0f;
        g_DPI = dpi * Platform::Screen::Main().GetScale();
    }
    return g_DPI;
}

void ComputeTargetResolutionFor(int32_t targetResolution, int32_t generation, int32_t screenWidth,
                                int32_t screenHeight, int32_t& width, int32_t& height)
{
    float factor = 1.0f;
    switch (targetResolution)
    {
    case 5:
        width = 320, height = 480;
        return;
    case 6:
        width = 640, height = 960;
        return;
    case 7:
        width = 768, height = 1024;
        return;
    case 3:
        factor = generation == 8 ? 0.6f : generation == 7 ? 0.5f : 0.75f;
        break;
    case 4:
        factor = generation == 8 ? 0.8f : generation == 7 ? 0.75f : 1.0f;
        break;
    default:
        break;
    }
    width = int32_t(factor * float(screenWidth));
    height = int32_t(factor * float(screenHeight));
}

void ComputeTargetResolution(int32_t& width, int32_t& height)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // The main display's screen size in pixels; without a main display there is none.
    const DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    const Platform::Size size = main ? main->screenSize : Platform::Size{0.0f, 0.0f};
    ComputeTargetResolutionFor(settings ? settings->GetTargetResolution() : 0, GetDeviceGeneration(),
                               int32_t(size.width), int32_t(size.height), width, height);
}

int32_t LanguageNumberFromText(const char* language)
{
    if (!language || strlen(language) < 2)
        return 40;
    for (const Language& entry : kLanguages)
        if (strncmp(language, entry.code, 2) == 0)
            return entry.number;
    return 40;
}

int32_t GetSystemLanguage()
{
    if (g_Language == -1)
    {
        g_Language = 40;
        const std::vector<std::string> languages = Platform::GetPreferredLanguages();
        if (!languages.empty())
            g_Language = LanguageNumberFromText(languages[0].c_str());
    }
    return g_Language;
}

int32_t GetProcessorCount()
{
    return Platform::QueryProcessorCount();
}

static int32_t ComputePhysicalMemoryMB()
{
    if (g_PhysicalMemoryMB == 0)
    {
        const uint64_t megabytes = Platform::GetPhysicalMemoryBytes() >> 20;
        // The stored width is 32 bits: a machine with more memory reports the largest value.
        g_PhysicalMemoryMB = megabytes > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(megabytes);
    }
    return g_PhysicalMemoryMB;
}

int32_t GetPhysicalMemoryMB()
{
    return ComputePhysicalMemoryMB();
}

std::string GetCPUArchitectureName()
{
    const std::string name = Platform::GetCPUArchitectureName();
    return name.empty() ? "UNKNOWN" : name;
}

std::string GetSystemVersionString()
{
    const char* name = GetSystemName();
    const char* version = GetSystemVersion();
    return std::string(name ? name : "") + " " + (version ? version : "");
}

bool IsSystemVersionInRange(const char* lower, const char* upper)
{
    const std::string& version = Platform::Device::Current().GetSystemVersion();
    return Platform::CompareVersionsNumerically(version, lower ? lower : "") >= 0 &&
           Platform::CompareVersionsNumerically(version, upper ? upper : "") < 0;
}

int32_t GetInternetReachability()
{
    return Platform::GetInternetReachability();
}

std::string GetBundlePath()
{
    if (g_BundlePath.empty())
        g_BundlePath = Platform::GetAppBundlePath();
    return g_BundlePath;
}

double GetTimeSinceStartup()
{
    return Platform::GetTimeSinceStartup();
}

bool QueryDeviceProperty(const char* selector, std::string& value)
{
    Platform::Device& device = Platform::Device::Current();
    const std::string name = selector ? selector : "";
    if (name == "identifierForVendor")
        value = device.GetIdentifierForVendor();
    else if (name == "name")
        value = device.GetName();
    else if (name == "systemName")
        value = device.GetSystemName();
    else if (name == "systemVersion")
        value = device.GetSystemVersion();
    else
        return false;
    return true;
}

namespace
{
std::string Property(const char* selector)
{
    std::string value;
    return QueryDeviceProperty(selector, value) ? value : std::string();
}
} // namespace

const char* GetVendorIdentifier()
{
    return Kept(g_VendorIdentifier, [] { return Property("identifierForVendor"); });
}

const char* GetDeviceName()
{
    return Kept(g_DeviceName, [] { return Property("name"); });
}

const char* GetSystemName()
{
    return Kept(g_SystemName, [] { return Property("systemName"); });
}

const char* GetSystemVersion()
{
    return Kept(g_SystemVersion, [] { return Property("systemVersion"); });
}

std::string GetSearchPathDirectory(int32_t kind)
{
    return Platform::GetSearchPathDirectory(kind);
}

std::string GetDocumentsDirectory()
{
    return ::GetSearchPathDirectory(int32_t(Platform::kDocumentDirectory));
}

std::string GetLibraryDirectory()
{
    return ::GetSearchPathDirectory(int32_t(Platform::kLibraryDirectory));
}

std::string GetCachesDirectory()
{
    return ::GetSearchPathDirectory(int32_t(Platform::kCachesDirectory));
}
