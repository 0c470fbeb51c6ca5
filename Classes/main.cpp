// The player's process entry: prepares the process (the system-version flags, console routing,
// the configuration folder), sets up the engine's first-time state and the command line, reads
// the player's options, registers what the managed runtime needs before it starts, and hands
// control to the application's run loop with VantuAppController as the delegate.
#include <SDL2/SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Classes/InputScript.h"
#include "Classes/PlayerOptions.h"
#include "Classes/PlayerScreenshots.h"
#include "Classes/ProcessEntry.h"
#include "Runtime/Audio/AudioMixRecorder.h"
#include "Classes/Vantu/DisplayManager.h"
#include "Classes/Vantu/GlesHelper.h"
#include "Classes/RegisterMonoModules.h"
#include "Classes/ScriptCallbacks.h"
#include "Classes/UI/VantuViewController.h"
#include "Classes/VantuAppController.h"
#include "Classes/WindowInput.h"
#include "Platform/Console/SystemLog.h"
#include "Platform/Folders/AppBundle.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/GL/GLContext.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Device.h"
#include "Runtime/Core/Files/CommandLine.h"
#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Player/Startup/PlayerShutdown.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Startup/TerminationSignals.h"
#include "Runtime/iOS/DeviceInformation.h"
#include "Runtime/iOS/GameControllers.h"

namespace
{
const char kFirstConstant[] = "vantu";

void RequestTermination(int)
{
    Platform::Application::RequestTermination();
}

void SystemLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Platform::SystemLogV(format, args);
    va_end(args);
}

// The stand-in device of the options; false with the problem printed.
bool ConfigureDevice(const PlayerOptions& options)
{
    if (options.deviceGeneration)
    {
        const char* machine = nullptr;
        for (const Platform::DeviceModel& model : Platform::GetDeviceModels())
            if (DeviceGenerationFromModelString(model.machine) == options.deviceGeneration)
            {
                machine = model.machine;
                break;
            }
        if (!machine)
        {
            fprintf(stderr, "vantu-player: --device-generation %d is not a known device\n",
                    options.deviceGeneration);
            return false;
        }
        Platform::SetDeviceModel(machine);
    }
    Platform::SetScreenPixelSize(options.width, options.height);
    if (options.orientation)
    {
        Platform::Device::Current().SetOrientation(options.orientation);
        Platform::Application::Shared().SetStatusBarOrientation(options.orientation);
    }
    return true;
}

// Whether the machine has a sound card: a PCM device of the kernel's sound layer.
bool HasSoundCard()
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ignored))
        if (entry.path().filename().string().rfind("pcmC", 0) == 0)
            return true;
    return false;
}

// A window is watched, and heard: its sound goes to a sound server or a card when one opens, else
// to SDL2's dummy driver, with one line saying the sound is off. ALSA prints lines of its own for
// each card it looks for and does not find, so it is tried only where a card exists. The audio
// is started here, before anything else runs, and the audio kit goes on with it.
void ChooseWindowSoundDriver()
{
    setenv("SDL_AUDIODRIVER", HasSoundCard() ? "pipewire,pulseaudio,alsa,dummy" : "pipewire,pulseaudio,dummy",
           1);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    const char* driver = started ? SDL_GetCurrentAudioDriver() : nullptr;
    if (!driver || strcmp(driver, "dummy") == 0)
        fputs("vantu-player: no sound card or sound server opened: the sound is off\n", stderr);
}

// The OpenGL ES version, the window and the screenshots of the options; false with the problem
// printed.
bool ConfigureRendering(const PlayerOptions& options)
{
    SetForcedGLESAPI(options.api);
    // A window that cannot open is the run's one line: said before anything about its sound.
    if (options.window && !Platform::SetGLWindowMode(true))
    {
        fprintf(stderr, "vantu-player: --window: %s\n", Platform::GetGLPlatformError().c_str());
        return false;
    }
    // Headless runs make their sound on SDL2's dummy audio driver, never on a device; a driver
    // the caller chose is kept.
    if (!options.window)
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    else if (!getenv("SDL_AUDIODRIVER"))
        ChooseWindowSoundDriver();
    // Made absolute now: the engine changes the current folder while it starts.
    std::error_code ignored;
    for (const auto& screenshot : options.screenshots)
        AddPlayerScreenshot(screenshot.first, std::filesystem::absolute(screenshot.second, ignored).string());
    SetMainDisplayPresentHook(options.screenshots.empty() ? nullptr : CapturePlayerScreenshots);
    // A screenshot run also records its sound, beside its first picture: shot.png, shot.wav.
    // The user named only the pictures: a picture of that name is never replaced by the sound,
    // and an existing file of that name is replaced only with a line that says so.
    if (!options.screenshots.empty())
    {
        std::filesystem::path sound = std::filesystem::absolute(options.screenshots.front().second, ignored);
        sound.replace_extension(".wav");
        bool named = false;
        for (const auto& screenshot : options.screenshots)
            named = named || std::filesystem::absolute(screenshot.second, ignored) == sound;
        if (named)
            fprintf(stderr, "vantu-player: no sound record: %s is one of the screenshots\n", sound.c_str());
        else
        {
            if (std::filesystem::exists(std::filesystem::symlink_status(sound, ignored)))
                fprintf(stderr, "vantu-player: the sound record replaces the existing file %s\n",
                        sound.c_str());
            StartAudioMixRecording(sound.string());
        }
    }
    return true;
}

// The input script of the options; null with the problem printed.
std::unique_ptr<InputScriptPlayer> LoadInputScript(const PlayerOptions& options)
{
    // Far more than a person or a test writes; a larger file is refused, not read.
    constexpr size_t kMaxInputScriptBytes = 64 * 1024 * 1024;
    std::error_code ignored;
    if (std::filesystem::is_directory(options.inputPath, ignored))
    {
        fprintf(stderr, "vantu-player: the input file %s is a folder\n", options.inputPath.c_str());
        return nullptr;
    }
    // Opened without blocking and read only when it is a regular file: a FIFO would hold the
    // start-up until a writer came, a device would never end.
    FILE* file = OpenRegularFileStream(std::filesystem::absolute(options.inputPath).string());
    if (!file)
    {
        fprintf(stderr,
                errno == EINVAL ? "vantu-player: the input file %s is not a regular file\n"
                                : "vantu-player: cannot read the input file %s\n",
                options.inputPath.c_str());
        return nullptr;
    }
    std::string text;
    const long size = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    if (size >= 0 && size_t(size) > kMaxInputScriptBytes)
    {
        fclose(file);
        fprintf(stderr, "vantu-player: the input file %s is larger than 64 MB\n", options.inputPath.c_str());
        return nullptr;
    }
    bool read = size >= 0 && fseek(file, 0, SEEK_SET) == 0;
    if (read)
    {
        text.resize(size_t(size));
        read = fread(text.data(), 1, text.size(), file) == text.size();
    }
    fclose(file);
    if (!read)
    {
        fprintf(stderr, "vantu-player: cannot read the input file %s\n", options.inputPath.c_str());
        return nullptr;
    }
    std::vector<InputScriptEvent> events;
    std::string error;
    if (!ParseInputScript(text, events, error))
    {
        fprintf(stderr, "vantu-player: %s %s\n", options.inputPath.c_str(), error.c_str());
        return nullptr;
    }
    return std::make_unique<InputScriptPlayer>(std::move(events), options.frameTime);
}

// What the command line asks for, checked before the platform starts: a refused run writes
// nothing on standard output.
struct PlayerRun
{
    PlayerOptions options;
    std::unique_ptr<InputScriptPlayer> inputScript;
};

// The exit status of a command line that ends the run before the platform starts (help, the
// version, a mistake), or -1 to go on.
int CheckCommandLine(int argc, char** argv, PlayerRun& run)
{
    run.options = ParsePlayerOptions(argc, argv);
    const PlayerOptions& options = run.options;
    if (options.help)
    {
        fputs(kPlayerUsage, stdout);
        return 0;
    }
    if (options.version)
    {
        printf("vantu-player %s\n", GetEngineVersionLine().c_str());
        return 0;
    }
    if (!options.error.empty())
    {
        fprintf(stderr, "vantu-player: %s\n", options.error.c_str());
        return 2;
    }
    if (!options.inputPath.empty() && !(run.inputScript = LoadInputScript(options)))
        return 2;
    if (!options.bundlePath.empty())
    {
        // Made absolute once: the engine changes the current folder while it starts.
        std::string error;
        const std::string bundle = ResolveBundleFolder(options.bundlePath, error);
        if (bundle.empty())
        {
            fprintf(stderr, "vantu-player: %s\n", error.c_str());
            return 2;
        }
        Platform::SetAppBundlePath(bundle);
    }
    // Given or the program's own, a bundle without its data folder is a mistake of the command
    // line, named before the engine starts.
    if (const std::string error = CheckBundleDataFolder(Platform::GetAppBundlePath()); !error.empty())
    {
        fprintf(stderr, "vantu-player: %s\n", error.c_str());
        return 2;
    }
    // The frame time's upper bound is the game's own maximum time step: read from the game's
    // stored time settings, so that a step too large is refused before anything starts.
    float maximumTimestep = 0.0f;
    if (options.frameTime > 0.0 &&
        ReadMainDataMaximumTimestep(DataFolderForBundle(Platform::GetAppBundlePath()), maximumTimestep) &&
        !IsFixedFrameTimeWithin(options.frameTime, double(maximumTimestep)))
        return 2;
    return -1;
}

int RunPlayer(PlayerRun& run)
{
    const PlayerOptions& options = run.options;
    // Released when the run ends, before the last clean-up ends the memory manager.
    std::unique_ptr<InputScriptPlayer> inputScript = std::move(run.inputScript);
    if (!ConfigureDevice(options))
        return 2;
    if (!ConfigureRendering(options))
        return 1;

    // The driver loads while the runtime starts and the content is read; the display's context
    // is made from what it loaded. The version prepared is the one the player settings ask for
    // unless they say otherwise (2.0: a content's "targetGlesGraphics" is 1 by default), or the
    // one forced; content that asks for 3.0 makes its context anew, from the loaded driver.
    // The driver's thread reads the environment: nothing may change it from here on.
    PrepareMonoEnvironment();
    Platform::PrepareGLContext(options.api == 3 ? 3 : 2);
    Platform::Application& application = Platform::Application::Shared();
    application.SetDisplayLinkCallLimit(options.frames);
    if (options.pauseAt)
        application.ScheduleEvent(Platform::kApplicationWillResignActive, uint64_t(options.pauseAt));
    if (options.resumeAt)
        application.ScheduleEvent(Platform::kApplicationDidBecomeActive, uint64_t(options.resumeAt));
    SetFixedFrameTime(options.frameTime);
    // A seed given makes the scripts' draws the same run after run; without one the clock's
    // seeding of program start holds.
    if (options.seeded)
        GetScriptingRand().SetSeed(options.seed);
    if (inputScript)
        inputScript->Install();

    // SIGINT and SIGTERM end the player through the application's termination; a second
    // signal, or one not handled within a few seconds, ends the process at once.
    InstallTerminationSignals(&RequestTermination);

    ScriptCallbacks scriptCallbacks;
    SetPlatformCallbacksInterface(&scriptCallbacks);
    // The window's mouse and keys, its close and the loss of its X connection.
    WindowInput windowInput;
    if (options.window)
        InstallWindowEvents(&windowInput);
    VantuAppController controller;
    int status = Platform::ApplicationMain(controller);
    InstallWindowEvents(nullptr);
    // A start-up that failed leaves the engine's state to release before the last clean-up.
    ShutdownOnTerminate();
    SetPlatformCallbacksInterface(nullptr);
    SetFixedFrameTime(0.0);
    // A screenshot asked for and not written fails a run that would otherwise pass.
    if (!FinishPlayerScreenshots() && status == 0)
        status = 1;
    if (!FinishAudioMixRecording() && status == 0)
        status = 1;
    // Ended by a signal, after the orderly shutdown: the status says which, as the shell's does.
    if (const int signal = GetTerminationSignal())
        status = 128 + signal;
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    PlayerRun run;
    if (const int status = CheckCommandLine(argc, argv, run); status >= 0)
        return status;
    PreInitializePlatform();
    if (ParseCommandLineAndInit(argc, argv) != 1)
        return -1;
    RegisterMonoModules();
    SystemLog("-> registered mono modules %p\n", static_cast<const void*>(kFirstConstant));
    const int status = RunPlayer(run);
    fflush(stdout);
    // Everything of ours is gone before the last clean-up, which ends the memory manager: a
    // start-up that failed before it drew may still be preparing the GL driver.
    Platform::FinishGLPreparation();
    ExitCleanup();
    return status;
}
