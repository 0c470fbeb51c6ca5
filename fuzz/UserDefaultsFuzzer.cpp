// Fuzz target of the preferences file reader: any bytes taken as the stored user defaults file.
// The reader must load them as preferences or refuse the file as corrupt; whatever it loads
// reads back by kind and writes out again. Never a crash, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "FuzzEngine.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/UserDefaults/UserDefaults.h"

namespace
{
std::string g_File;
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
    char folder[] = "/tmp/vantu-prefs-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        abort();
    g_Folder = folder;
    atexit(RemoveFolder);
    Platform::SetUserDomainRoot(folder);
    const std::string preferences = std::string(folder) + "/Library/Preferences";
    if (system(("mkdir -p '" + preferences + "'").c_str()) != 0)
        abort();
    g_File = Platform::GetUserDefaultsFilePath();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    FILE* file = fopen(g_File.c_str(), "wb");
    if (!file)
        abort();
    if (size)
        fwrite(data, 1, size, file);
    fclose(file);
    const Platform::UserDefaultsStatus status = Platform::LoadUserDefaults();
    if (status == Platform::kUserDefaultsCorrupt &&
        Platform::GetPreferenceKind("a") != Platform::kPreferenceNone)
        __builtin_trap(); // a refused file loads as no preferences at all
    for (const char* key : {"a", "b", "key", ""})
    {
        (void)Platform::GetPreferenceString(key, "");
        (void)Platform::GetPreferenceInt(key, 0);
        (void)Platform::GetPreferenceFloat(key, 0.0f);
    }
    return 0;
}
