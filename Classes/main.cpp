// The player's process entry: parses the command line, then drives the application delegate
// through launch, first activation and one frame per display refresh until a quit is
// requested, the frame count given with --frames is reached or the process is asked to stop.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/VantuAppController.h"
#include "Platform/Console/SystemLog.h"
#include "Platform/Display/DisplayLink.h"
#include "Platform/Folders/AppBundle.h"
#include "Runtime/Core/Files/CommandLine.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Player/Startup/PlayerShutdown.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Startup/TerminationSignals.h"

namespace
{
const char kUsage[] =
    "usage: vantu-player [options] [BUNDLE]\n"
    "\n"
    "Runs the game whose data folder is BUNDLE/Data (default: the folder of this program),\n"
    "headless.\n"
    "\n"
    "Options:\n"
    "  --frames N    run N frames, then quit with status 0\n"
    "  -batchmode    run without an interactive user\n"
    "  -automated    run under automation\n"
    "  --help        show this list\n";

volatile sig_atomic_t s_TerminateRequested = 0;
// The one display link of the process; scripts change its rate through the player.
Platform::DisplayLink* s_DisplayLink = nullptr;

void RequestTermination(int)
{
    s_TerminateRequested = 1;
}

int SystemLogHook(int, const char* format, va_list args)
{
    Platform::SystemLogV(format, args);
    return 1;
}

struct Options
{
    std::string bundlePath;
    long frames = -1;
    bool help = false;
    std::string error;
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--frames")
        {
            char* end = nullptr;
            options.frames = i + 1 < argc ? strtol(argv[++i], &end, 10) : -1;
            if (!end || *end != '\0' || options.frames < 0)
                options.error = "--frames needs a count of 0 or more";
        }
        else if (strcasecmp(argument.c_str(), "-batchmode") == 0 ||
                 strcasecmp(argument.c_str(), "-automated") == 0)
            continue; // read by the engine's command line
        else if (!argument.empty() && argument[0] == '-')
            options.error = "unknown option " + argument;
        else if (options.bundlePath.empty())
            options.bundlePath = argument;
        else
            options.error = "more than one bundle folder given";
    }
    return options;
}
int RunApplication(long frames)
{
    VantuAppController controller(Platform::GetAppBundlePath());
    int status = controller.ApplicationDidFinishLaunchingWithOptions();
    if (status == 0)
        status = controller.StartVantu();
    if (status != 0)
    {
        controller.ApplicationWillTerminate();
        return status;
    }
    for (long frame = 0; frames < 0 || frame < frames; ++frame)
    {
        if (s_TerminateRequested || !controller.Repaint())
            break;
        s_DisplayLink->WaitForNextFrame();
    }
    controller.ApplicationWillTerminate();
    return 0;
}
int RunPlayer(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    if (options.help)
    {
        fputs(kUsage, stdout);
        return 0;
    }
    if (!options.error.empty())
    {
        fprintf(stderr, "vantu-player: %s\n%s", options.error.c_str(), kUsage);
        return 2;
    }
    if (!options.bundlePath.empty())
        Platform::SetAppBundlePath(options.bundlePath);

    // Console lines also go to the system log when standard output cannot be positioned.
    if (!Platform::IsStandardOutputPositionable())
        SetConsolePrintHook(SystemLogHook);
    InstallTerminationSignals(&RequestTermination);

    Platform::DisplayLink displayLink;
    s_DisplayLink = &displayLink;
    GetPlayerModuleHooks().setDisplayLinkFrameRate = [](int framesPerSecond)
    { s_DisplayLink->SetFramesPerSecond(framesPerSecond); };
    const int status = RunApplication(options.frames);
    GetPlayerModuleHooks().setDisplayLinkFrameRate = nullptr;
    s_DisplayLink = nullptr;
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    InitializeEngineOnce();
    SetupCommandLine(argc, argv);
    // Everything of ours is gone before the last clean-up, which ends the memory manager.
    const int status = RunPlayer(argc, argv);
    ExitCleanup();
    return status;
}
