#pragma once
// Facts about the machine the system reports.
namespace Platform
{
// Number of processors available to the process (at least 1).
int GetProcessorCount();
// The same as the system answers it: 0 when it cannot say.
int QueryProcessorCount();
} // namespace Platform

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
// Bytes of physical memory; 0 when the system does not say.
uint64_t GetPhysicalMemoryBytes();
// The processor architecture's name ("x86_64", "aarch64"), or "" when unknown.
std::string GetCPUArchitectureName();
// The user's preferred languages, most preferred first, as language tags ("pt-PT", "en"):
// from LANGUAGE, else LC_ALL, LC_MESSAGES or LANG. The C locale counts as "en".
std::vector<std::string> GetPreferredLanguages();
// The device's language as the phone's settings name it, a language code ("en", "pt-BR"): from
// VANTU_DEVICE_LANGUAGE unless SetDeviceLanguage gave one; "" when neither says.
std::string GetDeviceLanguage();
// Replaces the environment's device language for the rest of the process ("" for none; a null
// pointer goes back to the environment's).
void SetDeviceLanguage(const char* code);
// A language code's number in the scripts' language list (English 10, French 14): its primary
// subtag ("pt" of "pt-BR" or "pt_BR"), case ignored; -1 for a code without a number or none.
int SystemLanguageNumber(const std::string& code);
// 0 no network, 2 a network other than the cellular one (this machine has no cellular link).
int GetInternetReachability();
} // namespace Platform
