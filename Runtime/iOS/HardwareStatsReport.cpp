#include "Runtime/iOS/HardwareStatsReport.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Classes/PlayerPrefs.h"
#include "Platform/Crypto/MD5Digest.h"
#include "Runtime/Core/Files/CommandLine.h"
#include "Runtime/Core/Files/Preferences.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/WebFiles/WWW.h"
#include "Runtime/iOS/DeviceInformation.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

namespace
{
const char kDefaultKey[] = "VantuHardwareStatisticsKey28";
const char kStatsDone[] = "StatsDone";
// The most of a reply the report takes, as for every outside service: a server that sends more
// (or never ends) has the request cut off.
constexpr size_t kHardwareStatsReplyLimit = 256u << 10;

WWW* g_Slot = nullptr;

std::string FormatInt(int32_t value)
{
    return std::to_string(value);
}
} // namespace

std::string EscapeFormValue(const std::string& text)
{
    static const char kReserved[] = "@&;:<>=?\"'/\\!#%+";
    static const char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (unsigned char b : text)
    {
        if (b == 0x20)
            escaped += '+';
        else if (b < 0x20 || b > 0x7E || strchr(kReserved, b))
        {
            escaped += '%';
            escaped += kHex[b >> 4];
            escaped += kHex[b & 15];
        }
        else
            escaped += char(b);
    }
    return escaped;
}

int ComputeMD5(const void* bytes, uint32_t length, uint8_t digest[16])
{
    Platform::ComputeMD5Digest(bytes, length, digest);
    return 1;
}

std::string StripDriverFromVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty())
        return version;
    const size_t at = version.find(driver);
    if (at == std::string::npos || at < 2)
        return version;
    std::string stripped = version;
    stripped.erase(at - 1, driver.size() + 1);
    return stripped;
}

int32_t ComputeHardwareStatsFlags(const HardwareStatsInputs& inputs)
{
    int32_t flags = 0x40 | 0x80 | 0x800;
    if (inputs.hasBuildSettings)
        flags |= 1 << 1;
    if (inputs.hasDepthTextures)
        flags |= 1 << 24;
    if (inputs.hasShadowSamplers)
        flags |= 1 << 25;
    return flags;
}

std::string BuildHardwareStatsBody(const HardwareStatsInputs& in, const std::string& key)
{
    const std::string version = StripDriverFromVersion(in.gfxVersion, in.gfxDriver);
    const std::string digestInput = key + in.vendorIdentifier + in.os + in.cpu + in.gfxName + in.gfxVendor + version;
    uint8_t digest[16];
    ComputeMD5(digestInput.data(), uint32_t(digestInput.size()), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string hash;
    for (uint8_t byte : digest)
    {
        hash += kHex[byte >> 4];
        hash += kHex[byte & 15];
    }
    const std::string screen = std::to_string(in.screenWidth) + " x " + std::to_string(in.screenHeight);
    // Every value is escaped, the ones that are digits and hexadecimal digits too: the
    // identifiers and version texts come from outside this program.
    std::string body;
    body += "os=" + EscapeFormValue(in.os);
    body += "&cpu=" + EscapeFormValue(in.cpu.empty() ? "UNKNOWN" : in.cpu);
    body += "&gfxname=" + EscapeFormValue(in.gfxName);
    body += "&gfxvendor=" + EscapeFormValue(in.gfxVendor);
    body += "&gfxversion=" + EscapeFormValue(version);
    body += "&gfxdriver=" + EscapeFormValue(in.gfxDriver);
    body += "&cpucount=" + FormatInt(in.cpuCount);
    body += "&ram=" + FormatInt(in.ramMB);
    body += "&vram=" + FormatInt(in.vramMB);
    body += "&screen=" + EscapeFormValue(screen);
    body += "&platform=" + FormatInt(in.platform);
    body += "&flags=" + FormatInt(ComputeHardwareStatsFlags(in));
    body += "&hash=" + hash;
    body += "&appId=" + EscapeFormValue(in.appId);
    body += "&uuid=" + EscapeFormValue(in.vendorIdentifier);
    body += "&model=" + EscapeFormValue(in.model);
    body += "&vantu=" + EscapeFormValue(in.engineVersion);
    body += "&build=" + EscapeFormValue(in.buildVersion);
    return body;
}

static void GatherGraphicsStatsInputs(HardwareStatsInputs& in)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    in.gfxName = caps.rendererString;
    in.gfxVendor = caps.vendorString;
    in.gfxVersion = caps.versionString;
    in.gfxDriver = caps.driverVersionString;
    in.vramMB = int32_t(caps.videoMemoryMB);
    in.hasDepthTextures = caps.hasNativeDepthTexture;
    in.hasShadowSamplers = caps.hasNativeShadowMap;
}

HardwareStatsInputs GatherHardwareStatsInputs()
{
    HardwareStatsInputs in;
    GatherGraphicsStatsInputs(in);
    in.os = GetSystemVersionString();
    in.cpu = GetCPUArchitectureName();
    in.cpuCount = GetProcessorCount();
    in.ramMB = GetPhysicalMemoryMB();
    if (ScreenManagerIPhone* screen = GetScreenManager())
    {
        in.screenWidth = uint32_t(screen->GetWidth());
        in.screenHeight = uint32_t(screen->GetHeight());
    }
    in.platform = GetRuntimePlatform();
    const BuildSettings* build = GetBuildSettings();
    in.hasBuildSettings = build != nullptr;
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        in.appId = settings->GetBundleIdentifier();
    const char* vendor = GetVendorIdentifier();
    in.vendorIdentifier = vendor ? vendor : "";
    in.model = GetDeviceModelString();
    in.engineVersion = kEngineVersion;
    in.buildVersion = build ? build->GetVersion() : "0.0.0";
    return in;
}

const std::string& GetHardwareStatsKey()
{
    static std::string key;
    const char* setting = getenv("VANTU_HARDWARE_REPORT_KEY");
    key = setting && *setting ? setting : kDefaultKey;
    return key;
}

std::string GetHardwareStatsEndpoint()
{
    const char* setting = getenv("VANTU_HARDWARE_REPORT_URL");
    return setting ? setting : "";
}

void SendHardwareStatsReport(WWW*& slot)
{
    if (!IsInteractiveRun())
        return;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (!settings || !settings->GetEnableHWStatistics())
        return;
    if (GetBoolPreference(kStatsDone, false))
        return;
    // No service is built in: without a configured endpoint there is nothing to report to, and
    // the installation stays unmarked until one is set.
    const std::string endpoint = GetHardwareStatsEndpoint();
    if (endpoint.empty() || slot)
        return;
    // Marked before anything is sent, and saved at once: one attempt per installation, whatever
    // becomes of the request or of the process.
    SetBoolPreference(kStatsDone, true);
    SavePrefs();
    const std::string body = BuildHardwareStatsBody(GatherHardwareStatsInputs(), GetHardwareStatsKey());
    const WWW::Headers headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // Not cached, version 0, no CRC (the factory takes no cross-domain flag: this platform
    // never checks one).
    slot = WWW::Create(endpoint.c_str(), body.data(), int32_t(body.size()), headers, false, 0, 0);
    // The answer is not read; the bound is the other services' own.
    if (slot)
        slot->LimitReply(kHardwareStatsReplyLimit, "The hardware report");
}

void ReleaseHardwareStatsRequest(WWW*& slot)
{
    if (!slot)
        return;
    // A running request is cancelled with it.
    slot->Release();
    slot = nullptr;
}

void SendHardwareStatsReportIfDue()
{
    SendHardwareStatsReport(g_Slot);
}

void ReleaseHardwareStatsReport()
{
    ReleaseHardwareStatsRequest(g_Slot);
}
