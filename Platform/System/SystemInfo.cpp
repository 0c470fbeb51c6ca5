/*
 * Facts about the machine are asked of the system or the environment at each call, with nothing
 * cached. A failed query gives a neutral value (0, an empty string or an empty list) rather than
 * an error, and GetProcessorCount turns the 0 of QueryProcessorCount into 1. The only state that
 * changes is the device language override, kept without a lock, so it must not be set while
 * another thread reads it.
 */
#include "Platform/System/SystemInfo.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Platform
{
int QueryProcessorCount()
{
    // The processors the process may run on, which a CPU mask can make fewer than those online:
    // work spread over more threads than that only waits for its turn.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // A cpu_set_t has room for 1024 processors; the call fails where the kernel's mask is larger,
    // and the count of online processors then answers.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return CPU_COUNT(&allowed);
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(count) : 0;
}

int GetProcessorCount()
{
    // Work is planned for at least one processor.
    const int count = QueryProcessorCount();
    return count > 0 ? count : 1;
}

uint64_t GetPhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf answers -1 for what it cannot tell. Both factors are widened first, so a 32-bit long
    // cannot overflow the product.
    if (pages > 0 && pageSize > 0)
        return uint64_t(pages) * uint64_t(pageSize);
    struct sysinfo info;
    // totalram counts units of mem_unit bytes, not bytes.
    if (sysinfo(&info) == 0)
        return uint64_t(info.totalram) * info.mem_unit;
    return 0;
}

std::string GetCPUArchitectureName()
{
    utsname name;
    return uname(&name) == 0 ? std::string(name.machine) : std::string();
}

namespace
{
// "pt_PT.UTF-8@euro" -> "pt-PT"; "C" and "POSIX" -> "en".
std::string LanguageTag(std::string locale)
{
    locale = locale.substr(0, locale.find_first_of(".@"));
    // Tested after the cut, so "C.UTF-8" gives "en" too.
    if (locale == "C" || locale == "POSIX")
        return "en";
    for (char& c : locale)
        if (c == '_')
            c = '-';
    return locale;
}
} // namespace

std::vector<std::string> GetPreferredLanguages()
{
    std::vector<std::string> languages;
    if (const char* list = getenv("LANGUAGE"); list && *list)
    {
        std::string rest = list;
        // "pt_BR::en" gives "pt-BR" at 0, nothing at 6 and "en" at 7; start then becomes 10, past
        // the size of 9, and the loop ends.
        for (size_t start = 0; start <= rest.size();)
        {
            const size_t colon = std::min(rest.find(':', start), rest.size());
            if (colon > start)
                languages.push_back(LanguageTag(rest.substr(start, colon - start)));
            start = colon + 1;
        }
        if (!languages.empty())
            return languages;
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = getenv(variable); value && *value)
            return {LanguageTag(value)};
    return languages;
}

namespace
{
bool g_DeviceLanguageSet = false;
std::string g_DeviceLanguage;
} // namespace

std::string GetDeviceLanguage()
{
    // The flag, not the text, marks an override, so one of "" still hides the environment.
    if (g_DeviceLanguageSet)
        return g_DeviceLanguage;
    const char* setting = getenv("VANTU_DEVICE_LANGUAGE");
    return setting ? std::string(setting) : std::string();
}

void SetDeviceLanguage(const char* code)
{
    g_DeviceLanguageSet = code != nullptr;
    g_DeviceLanguage = code ? code : "";
}

int SystemLanguageNumber(const std::string& code)
{
    static const struct
    {
        const char* code;
        int value;
    } kLanguages[] = {
        {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"cs", 7},
        {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15},
        {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21},
        {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"nn", 26}, {"pl", 27},
        {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sh", 31}, {"hr", 31}, {"sr", 31}, {"sk", 32}, {"sl", 33},
        {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
    };
    std::string primary = code.substr(0, code.find_first_of("-_"));
    // The cast keeps tolower defined for bytes above 127, which are negative where char is signed.
    for (char& c : primary)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Whole subtags are compared, so "fil" does not match "fi".
    for (const auto& language : kLanguages)
        if (primary == language.code)
            return language.value;
    return -1;
}

int GetInternetReachability()
{
    ifaddrs* addresses = nullptr;
    if (getifaddrs(&addresses) != 0)
        return 0;
    int reachability = 0;
    // An interface may have no address, so ifa_addr is tested before its family is read. Loopback
    // is left out, as it can be up without a network.
    for (ifaddrs* a = addresses; a; a = a->ifa_next)
        if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) &&
            (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK))
            reachability = 2;
    freeifaddrs(addresses);
    return reachability;
}
} // namespace Platform
