#pragma once
// The hardware statistics report: once per installation, while the player starts its graphics,
// the device is described (system, processor, graphics chip and driver, memory, screen, platform,
// engine version, application and vendor identifiers) in one form-encoded POST signed with an
// MD5 digest. Nothing waits for the answer, and a reply past 256 KB (the other services' bound)
// is cut off while it arrives, with one line naming the report.
//
// Settings (environment): VANTU_HARDWARE_REPORT_URL names the endpoint — without it no report
// is sent; VANTU_HARDWARE_REPORT_KEY is the digest's secret (a built-in default otherwise).
// "StatsDone" is set (and saved) before the report is sent: one attempt per installation, with
// no retry whatever the answer.
//
// Main thread only.
#include <cstdint>
#include <string>

class WWW;

// What the report describes.
struct HardwareStatsInputs
{
    std::string os, cpu, gfxName, gfxVendor, gfxVersion, gfxDriver;
    int32_t cpuCount = 0, ramMB = 0, vramMB = 0;
    uint32_t screenWidth = 0, screenHeight = 0;
    int32_t platform = 0;
    bool hasBuildSettings = false, hasDepthTextures = false, hasShadowSamplers = false;
    std::string appId, vendorIdentifier, model, engineVersion, buildVersion;
};

// The running player's values.
HardwareStatsInputs GatherHardwareStatsInputs();
// The graphics version text without its driver part (and the separator before it).
std::string StripDriverFromVersion(const std::string& version, const std::string& driver);
int32_t ComputeHardwareStatsFlags(const HardwareStatsInputs& inputs);
// The form body, digest included.
std::string BuildHardwareStatsBody(const HardwareStatsInputs& inputs, const std::string& key);

// Blank to "+"; control bytes, bytes above 0x7E and the reserved characters to "%xx" (lower case).
std::string EscapeFormValue(const std::string& text);
// MD5 of the bytes into 16 bytes; answers 1.
int ComputeMD5(const void* bytes, uint32_t length, uint8_t digest[16]);

const std::string& GetHardwareStatsKey();
// "" when no report is to be sent.
std::string GetHardwareStatsEndpoint();

// Builds and starts the report (a POST made with WWW::Create) into the slot when someone is
// watching, the player settings enable it, none has been attempted before and an endpoint is set.
void SendHardwareStatsReport(WWW*& slot);
// The player's shutdown: releases the request (a running one is cancelled).
void ReleaseHardwareStatsRequest(WWW*& slot);
// The process's slot, for the player's hooks.
void SendHardwareStatsReportIfDue();
void ReleaseHardwareStatsReport();
