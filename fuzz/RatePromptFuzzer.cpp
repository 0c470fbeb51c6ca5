// Fuzz target of the rating prompt's stored state: any bytes taken as what the user defaults
// hold for it (the first play's time as text, the play count, the never and rated answers) and
// the prompt's settings. Counting a play must read them as numbers or as nothing, store the new
// count (or 0 once it asked) and never crash, hang or loop on a strange time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Classes/AppRater.h"
#include "FuzzEngine.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/Network/Reachability.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UserDefaults/UserDefaults.h"

namespace
{
std::string g_Folder;

void RemoveFolder()
{
    if (!g_Folder.empty() && system(("rm -rf '" + g_Folder + "'").c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", g_Folder.c_str());
}

void InitializeOnce()
{
    if (!StartFuzzEngineOnce())
        return;
    char folder[] = "/tmp/vantu-rate-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        abort();
    g_Folder = folder;
    atexit(RemoveFolder);
    Platform::SetUserDomainRoot(folder);
    if (system(("mkdir -p '" + g_Folder + "/Library/Preferences'").c_str()) != 0)
        abort();
    Platform::SetReachabilityOverride(true, Platform::kReachable);
    AppRater::SharedController().SetClock([] { return 1.5e9; });
}
} // namespace

// Bytes: the play count (4, little-endian), the answers and switches (1: bit 0 never, bit 1
// rated, bit 2 show each time, bit 3 auto show, bit 4 three buttons), the days and the plays
// (1 each), then the stored time's text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    if (size < 7)
        return 0;
    int32_t plays;
    std::memcpy(&plays, data, 4);
    const uint8_t flags = data[4];
    const std::string lastTime(reinterpret_cast<const char*>(data + 7), size - 7);
    Platform::SetPreferenceInt("GamePlayCount", plays);
    Platform::SetPreferenceString("LastTime", lastTime);
    Platform::SetPreferenceInt("NeverRate", flags & 1);
    Platform::SetPreferenceInt(AppRater::AppRatedKey(), (flags >> 1) & 1);
    setupQorvAppRater("1", "t", "m", "now", "later", (flags & 16) ? "never" : nullptr, (flags & 4) != 0,
                      data[5], data[6], (flags & 8) != 0, "Rater");
    const int32_t after = Platform::GetPreferenceInt("GamePlayCount", -1);
    const bool asked = !Platform::GetVisibleAlertViews().empty();
    const bool counted = (flags & 8) && !(flags & 3);
    // Counting a play saturates at the 32-bit limit.
    if (counted && !asked && after != (plays == INT32_MAX ? plays : plays + 1))
        abort();
    if (asked && (flags & 8) && after != 0)
        abort();
    Platform::DismissAllAlertViews();
    (void)AppRater::SharedController().LoadTimeFromKey("LastTime");
    return 0;
}
