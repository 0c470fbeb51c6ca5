#include "Classes/ProcessEntry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Classes/UI/VantuViewController.h"
#include "Classes/VantuAppController.h"
#include "Platform/Console/SystemLog.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/UI/Device.h"
#include "Runtime/Core/Files/CommandLine.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/iOS/GameControllers.h"

int SystemLogPrinter(int, const char* format, va_list args)
{
    Platform::SystemLogV(format, args);
    return 1;
}

void PreInitializePlatform()
{
    InstallUncaughtExceptionHandler();
    bool* flags[] = {&ios42OrLater, &ios43OrLater, &ios50OrLater,
                     &ios60OrLater, &ios70OrLater, &ios80OrLater};
    const char* versions[] = {"4.2", "4.3", "5.0", "6.0", "7.0", "8.0"};
    for (int i = 0; i < 6; ++i)
        *flags[i] = Platform::CompareVersionsNumerically(Platform::Device::Current().GetSystemVersion(),
                                                         versions[i]) >= 0;

    // Standard output that is not a file (a terminal, a pipe, nothing) also feeds the system log.
    fputc('\n', stdout);
    if (ftell(stdout) < 0)
        SetConsolePrintHook(SystemLogPrinter);
    setenv("XDG_CONFIG_HOME", Platform::GetSearchPathDirectory(Platform::kDocumentDirectory).c_str(), 1);
    LoadGameControllerFramework();
}

int ParseCommandLineAndInit(int argc, char** argv)
{
    InitializeEngineOnce();
    SetupCommandLine(argc, argv);
    return 1;
}
