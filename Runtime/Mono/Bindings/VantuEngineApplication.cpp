// Internal calls of VantuEngine.Application: quitting, levels and level loading, paths,
// versions, platform facts, screenshots, frame rate, the scripts' log callback, the
// background-loading priority, the connection state and user authorization. None has a
// receiver; none raises a managed exception of its own.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Network/Reachability.h"
#include "Platform/System/SystemInfo.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/ApplicationFolders.h"
#include "Runtime/Core/Utilities/AsyncOperationInterface.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/UserAuthorizationManager.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Mono/Bindings/AsyncOperationWrapper.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptLogForwarding.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Loading/LevelActivation.h"
#include "Runtime/Player/Loading/PreloadLevelOperation.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Screenshots/Screenshot.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
// Answers the scripts' application-wide calls by translating arguments and results and passing the
// work to the managers and services that hold the state. Managed strings are turned into UTF-8 on
// the way in and new managed strings are made on the way out, while booleans go through
// BindingBool and ToBindingBool. No mutable state is kept here, so a getter reports what the
// responsible manager holds at that moment. Build settings, player settings and the input manager
// may be absent, and the calls using them then fall back to zero, an empty string or no action.
// The macro entries at the end bind the functions to their managed names.
constexpr int32_t kPlatformOSXWebPlayer = 3;
constexpr int32_t kPlatformWindowsWebPlayer = 5;
// Reported in place of a negative language number, so scripts never receive a negative value.
constexpr int32_t kSystemLanguageUnknown = 40;

// Counts the levels of the build, with zero when there are no build settings. That zero also makes
// IsLevelIndexInBuild refuse every index.
int32_t LevelCount()
{
    BuildSettings* settings = GetBuildSettings();
    return settings ? settings->GetLevelCount() : 0;
}

// Accepts 0 up to the level count minus one: in a build of 3 levels, 2 is accepted, and 3 and -1
// are not.
bool IsLevelIndexInBuild(int32_t index)
{
    return index >= 0 && index < LevelCount();
}

// Only files a request with the input manager and returns, so the script's code after the call
// still runs. Without an input manager the request is dropped silently.
void Application_CUSTOM_Quit()
{
    if (InputManager* input = GetInputManager())
        input->RequestQuit();
}

void Application_CUSTOM_CancelQuit()
{
    if (InputManager* input = GetInputManager())
        input->CancelQuit();
}

int32_t Application_Get_Custom_PropLoadedLevel()
{
    return GetLoadedLevel();
}

MonoString* Application_Get_Custom_PropLoadedLevelName()
{
    // A level of the build is named by its scene path; one from a bundle by the name it was
    // loaded with.
    const int32_t index = GetLoadedLevel();
    BuildSettings* settings = GetBuildSettings();
    // The sign of the index picks the source of the name: zero and above belong to the build, a
    // negative one means the level has no place in it. A build level without settings to look it
    // up in yields an empty string, not null.
    if (index >= 0)
        return NewScriptingString(settings ? settings->GetLevelName(index) : std::string());
    return NewScriptingString(GetLoadedLevelName());
}

// Finds the level by name or index, starts a load operation for it and returns the managed object
// that wraps the operation. Null comes back both when the lookup fails and when no operation could
// be made, so a script has to test the result before waiting on it.
VANTU_BINDING MonoObject* Application_CUSTOM_LoadLevelAsync(MonoString* monoLevelName, int32_t index,
                                                            MonoBoolean additive,
                                                            MonoBoolean mustCompleteNextFrame)
{
    MonoObject* result = nullptr;
    {
        const std::string name = ScriptingStringToUTF8(monoLevelName);
        std::string levelPath;
        std::string sharedAssetsPath;
        // The lookup fills the two paths and this index; they are used only after it has
        // succeeded.
        int32_t buildIndex = -1;
        // The lookup reports a level that is not in the build.
        if (!GetLevelPathAndSharedAssetsPath(name, index, levelPath, sharedAssetsPath, buildIndex))
            return nullptr;
        // The additive flag chooses between adding to what is loaded and a plain level load, and
        // the last argument is handed on as the caller's wish to have the load completed by the
        // next frame.
        PreloadLevelOperation* operation =
            LoadLevelOperation(levelPath, sharedAssetsPath, buildIndex,
                               BindingBool(additive) ? PreloadLevelOperation::kLoadAdditiveLevel
                                                     : PreloadLevelOperation::kLoadLevel,
                               BindingBool(mustCompleteNextFrame));
        if (operation)
            result = WrapAsyncOperation(operation);
    }
    return result;
}

MonoBoolean Application_Get_Custom_PropIsLoadingLevel()
{
    return ToBindingBool(GetLoadingOperationManager().IsLoading());
}

int32_t Application_Get_Custom_PropLevelCount()
{
    return LevelCount();
}

// The name is not even read: every name, known or not, reports full progress. Use the variant by
// index to tell levels of the build from others.
float Application_CUSTOM_GetStreamProgressForLevelByName(MonoString*)
{
    return 1.0f;
}

// Progress has just two values here, because a level in the build counts as fully present and any
// other as absent. With 3 levels, index 2 gives 1 and index 3 gives 0.
float Application_CUSTOM_GetStreamProgressForLevel(int32_t index)
{
    return IsLevelIndexInBuild(index) ? 1.0f : 0.0f;
}

int32_t Application_Get_Custom_PropStreamedBytes()
{
    return 0;
}

// Looks in the build first and asks for streamed levels only when the name is not there, -1 being
// the lookup's answer for an unknown name. Without build settings the streamed levels alone
// decide.
MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoadedByName(MonoString* levelName)
{
    const std::string name = ScriptingStringToUTF8(levelName);
    BuildSettings* settings = GetBuildSettings();
    if (settings && settings->GetLevelIndexByName(name) != -1)
        return 1;
    return ToBindingBool(IsStreamedLevelAvailable(name));
}

// An index can only mean a level of the build, so unlike the call by name this one never considers
// streamed levels.
MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoaded(int32_t index)
{
    return ToBindingBool(IsLevelIndexInBuild(index));
}

MonoBoolean Application_Get_Custom_PropIsPlaying()
{
    return ToBindingBool(IsSimulationRunning());
}

// A constant: scripts running on this code are told that they are outside the editor, whatever the
// platform number says.
MonoBoolean Application_Get_Custom_PropIsEditor()
{
    return 0;
}

// Derived from the same platform number that get_platform returns, so the two answers cannot
// disagree as long as that number stays the same.
MonoBoolean Application_Get_Custom_PropIsWebPlayer()
{
    const int32_t platform = GetRuntimePlatform();
    return ToBindingBool(platform == kPlatformOSXWebPlayer || platform == kPlatformWindowsWebPlayer);
}

int32_t Application_Get_Custom_PropPlatform()
{
    return GetRuntimePlatform();
}

// Hands the name and the scale on as a request; neither is checked here.
void Application_CUSTOM_CaptureScreenshot(MonoString* filename, int32_t superSize)
{
    RequestScreenshot(ScriptingStringToUTF8(filename), superSize);
}

MonoBoolean Application_Get_Custom_PropRunInBackground()
{
    return ToBindingBool(GetRunInBackground());
}

void Application_Set_Custom_PropRunInBackground(MonoBoolean value)
{
    SetRunInBackground(BindingBool(value));
}

// Must be called on the main thread, which is tested before the target is touched. A target with
// no native object behind it is ignored without an error, so a script gets no sign that nothing
// was marked.
VANTU_BINDING void Application_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    ThrowIfNotMainThread("DontDestroyOnLoad");
    // The call inside takes the native object and is a different function from this binding, which
    // takes the managed wrapper.
    if (Object* object = TryGetNativeObjectFromScriptingWrapper(target, ClassID_Object))
        DontDestroyOnLoad(*object);
}

MonoString* Application_Get_Custom_PropDataPath()
{
    return NewScriptingString(GetDataPath());
}

MonoString* Application_Get_Custom_PropStreamingAssetsPath()
{
    return NewScriptingString(GetStreamingAssetsPath());
}

MonoString* Application_Get_Custom_PropPersistentDataPath()
{
    return NewScriptingString(GetPersistentDataPath());
}

MonoString* Application_Get_Custom_PropTemporaryCachePath()
{
    return NewScriptingString(GetTemporaryCachePath());
}

// Missing player settings give an empty string, so scripts need no null test; get_absoluteURL
// behaves in the same way.
MonoString* Application_Get_Custom_PropSrcValue()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return NewScriptingString(settings ? settings->GetSrcValue() : std::string());
}

MonoString* Application_Get_Custom_PropAbsoluteURL()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return NewScriptingString(settings ? settings->GetAbsoluteURL() : std::string());
}

// The script text is not executed; it is only written to the log behind a prefix, so "foo()"
// appears as "External Call: foo()".
void Application_CUSTOM_Internal_ExternalCall(MonoString* script)
{
    const std::string text = "External Call: " + ScriptingStringToUTF8(script);
    LogString(text.c_str());
}

MonoString* Application_Get_Custom_PropVantuVersion()
{
    return NewScriptingString(kEngineVersion);
}

// Reads the version number stored with the build settings, whereas get_vantuVersion returns the
// engine's own constant. Zero means that there are no build settings.
int32_t Application_CUSTOM_GetBuildVantuVersion()
{
    BuildSettings* settings = GetBuildSettings();
    return settings ? int32_t(settings->GetNumericVersion()) : 0;
}

int32_t Application_CUSTOM_GetNumericVantuVersion(MonoString* version)
{
    return int32_t(ParseVersionNumber(ScriptingStringToUTF8(version)));
}

// A constant answer that depends on no setting or platform.
MonoBoolean Application_Get_Custom_PropWebSecurityEnabled()
{
    return 0;
}

MonoString* Application_Get_Custom_PropWebSecurityHostUrl()
{
    return NewScriptingString("");
}

// The request is logged and handed to the platform layer, whose stand-in records it: no
// program of the machine the player runs on is started for a script.
void Application_CUSTOM_OpenURL(MonoString* url)
{
    const std::string address = ScriptingStringToUTF8(url);
    const std::string text = "OpenURL: " + address;
    LogString(text.c_str());
    // The hook is optional, and without it the log line is the only effect. The text it receives
    // lives in a local string, so a hook that wants to keep the address after returning has to
    // copy it.
    if (GetPlayerModuleHooks().openURL)
        GetPlayerModuleHooks().openURL(address.c_str());
}

// Ends the process or reports an error on purpose, depending on the mode. Modes 0 and 2 leave
// through std::_Exit with a failure status, which runs no destructors and no atexit handlers; mode
// 0 prints a line first and dereferences nothing. Mode 1 logs an internal error and then returns
// to the script, and any other mode does nothing.
void Application_CUSTOM_CommitSuicide(int32_t mode)
{
    switch (mode)
    {
    case 0:
        PrintConsole("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        std::_Exit(EXIT_FAILURE);
    case 1:
        ReportLogMessage("Intentionally caused fatal error", 0, "", __LINE__, kLogModeInternalError, 0, 0);
        break;
    case 2:
        std::_Exit(EXIT_FAILURE);
    default:
        break;
    }
}

int32_t Application_Get_Custom_PropTargetFrameRate()
{
    return GetTargetFrameRate();
}

// Zero and negative values are passed on as well; what they mean is left to SetTargetFrameRate.
void Application_Set_Custom_PropTargetFrameRate(int32_t value)
{
    SetTargetFrameRate(value);
}

// The device's language as the scripts' language number; Unknown for no code or one without a
// number.
int32_t Application_Get_Custom_PropSystemLanguage()
{
    const int number = Platform::SystemLanguageNumber(Platform::GetDeviceLanguage());
    return number < 0 ? kSystemLanguageUnknown : number;
}

// Switches forwarding on by installing ForwardLogToScripts and off by installing null, so a later
// call replaces the earlier choice. The threaded flag is handed over in both cases.
void Application_CUSTOM_SetLogCallbackDefined(MonoBoolean defined, MonoBoolean threaded)
{
    SetLogCallback(BindingBool(defined) ? &ForwardLogToScripts : nullptr, BindingBool(threaded));
}

// Reads the manager's value whether or not its thread runs. A priority set while no thread was
// running was dropped by the setter, so it does not show up here.
int32_t Application_Get_Custom_PropBackgroundLoadingPriority()
{
    return GetLoadingOperationManager().GetThreadPriority();
}

// The priority reaches only a running loading thread; otherwise nothing changes.
void Application_Set_Custom_PropBackgroundLoadingPriority(int32_t priority)
{
    PreloadManager& manager = GetLoadingOperationManager();
    if (manager.IsThreadRunning())
        manager.SetThreadPriority(priority);
}

// Reduces the connection flags to 0 for no connection, 1 for cellular and 2 for any other
// reachable network. The order of the tests matters, as the cellular flag is weighed only once the
// network is known to be reachable.
int32_t Application_Get_Custom_PropInternetReachability()
{
    uint32_t flags = 0;
    // A failed query counts as no connection, just like flags without the reachable bit.
    if (!Platform::GetReachabilityFlags(flags) || !(flags & Platform::kReachable))
        return 0;
    // A connection that still has to be set up rules out only networks that are not cellular:
    // reachable with connection required gives 0, but with the cellular bit added it passes on and
    // gives 1.
    if ((flags & Platform::kConnectionRequired) && !(flags & Platform::kIsCellular))
        return 0;
    return (flags & Platform::kIsCellular) ? 1 : 2;
}

// Starts a request and returns its wrapped operation for the script to wait on, or null when the
// manager made none. The mode is reinterpreted as unsigned, so -1 arrives as a value with all 32
// bits set; HasUserAuthorization converts it alike, so the same number means the same mode in
// both.
MonoObject* Application_CUSTOM_RequestUserAuthorization(int32_t mode)
{
    AsyncOperation* operation = GetUserAuthorizationManager().RequestUserAuthorization(uint32_t(mode));
    return operation ? WrapAsyncOperation(operation) : nullptr;
}

MonoBoolean Application_CUSTOM_HasUserAuthorization(int32_t mode)
{
    return ToBindingBool(GetUserAuthorizationManager().HasUserAuthorization(uint32_t(mode)));
}

// Passes the user's answer to the manager that also takes the requests, together with whether it
// is to be remembered. No check is made here that a request is open.
void Application_CUSTOM_ReplyToUserAuthorizationRequest(MonoBoolean reply, MonoBoolean remember)
{
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(BindingBool(reply), BindingBool(remember));
}

int32_t Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    return int32_t(GetUserAuthorizationManager().GetUserAuthorizationRequestMode());
}
} // namespace

// One token yields both names, so Quit becomes VantuEngine_Application_Quit and
// "VantuEngine.Application::Quit". A new call needs its function above and an entry below whose
// token equals the managed method's name, including get_ or set_ for a property.
#define APPLICATION_CALL(name, function)                                                                     \
    VANTU_INTERNAL_CALL(VantuEngine_Application_##name, "VantuEngine.Application::" #name, function)
APPLICATION_CALL(Quit, Application_CUSTOM_Quit)
APPLICATION_CALL(CancelQuit, Application_CUSTOM_CancelQuit)
APPLICATION_CALL(get_loadedLevel, Application_Get_Custom_PropLoadedLevel)
APPLICATION_CALL(get_loadedLevelName, Application_Get_Custom_PropLoadedLevelName)
APPLICATION_CALL(LoadLevelAsync, Application_CUSTOM_LoadLevelAsync)
APPLICATION_CALL(get_isLoadingLevel, Application_Get_Custom_PropIsLoadingLevel)
APPLICATION_CALL(get_levelCount, Application_Get_Custom_PropLevelCount)
APPLICATION_CALL(GetStreamProgressForLevelByName, Application_CUSTOM_GetStreamProgressForLevelByName)
APPLICATION_CALL(GetStreamProgressForLevel, Application_CUSTOM_GetStreamProgressForLevel)
APPLICATION_CALL(get_streamedBytes, Application_Get_Custom_PropStreamedBytes)
APPLICATION_CALL(CanStreamedLevelBeLoadedByName, Application_CUSTOM_CanStreamedLevelBeLoadedByName)
APPLICATION_CALL(CanStreamedLevelBeLoaded, Application_CUSTOM_CanStreamedLevelBeLoaded)
APPLICATION_CALL(get_isPlaying, Application_Get_Custom_PropIsPlaying)
APPLICATION_CALL(get_isEditor, Application_Get_Custom_PropIsEditor)
APPLICATION_CALL(get_isWebPlayer, Application_Get_Custom_PropIsWebPlayer)
APPLICATION_CALL(get_platform, Application_Get_Custom_PropPlatform)
APPLICATION_CALL(CaptureScreenshot, Application_CUSTOM_CaptureScreenshot)
APPLICATION_CALL(get_runInBackground, Application_Get_Custom_PropRunInBackground)
APPLICATION_CALL(set_runInBackground, Application_Set_Custom_PropRunInBackground)
APPLICATION_CALL(DontDestroyOnLoad, Application_CUSTOM_DontDestroyOnLoad)
APPLICATION_CALL(get_dataPath, Application_Get_Custom_PropDataPath)
APPLICATION_CALL(get_streamingAssetsPath, Application_Get_Custom_PropStreamingAssetsPath)
APPLICATION_CALL(get_persistentDataPath, Application_Get_Custom_PropPersistentDataPath)
APPLICATION_CALL(get_temporaryCachePath, Application_Get_Custom_PropTemporaryCachePath)
APPLICATION_CALL(get_srcValue, Application_Get_Custom_PropSrcValue)
APPLICATION_CALL(get_absoluteURL, Application_Get_Custom_PropAbsoluteURL)
APPLICATION_CALL(Internal_ExternalCall, Application_CUSTOM_Internal_ExternalCall)
APPLICATION_CALL(get_vantuVersion, Application_Get_Custom_PropVantuVersion)
APPLICATION_CALL(GetBuildVantuVersion, Application_CUSTOM_GetBuildVantuVersion)
APPLICATION_CALL(GetNumericVantuVersion, Application_CUSTOM_GetNumericVantuVersion)
APPLICATION_CALL(get_webSecurityEnabled, Application_Get_Custom_PropWebSecurityEnabled)
APPLICATION_CALL(get_webSecurityHostUrl, Application_Get_Custom_PropWebSecurityHostUrl)
APPLICATION_CALL(OpenURL, Application_CUSTOM_OpenURL)
APPLICATION_CALL(CommitSuicide, Application_CUSTOM_CommitSuicide)
APPLICATION_CALL(get_targetFrameRate, Application_Get_Custom_PropTargetFrameRate)
APPLICATION_CALL(set_targetFrameRate, Application_Set_Custom_PropTargetFrameRate)
APPLICATION_CALL(get_systemLanguage, Application_Get_Custom_PropSystemLanguage)
APPLICATION_CALL(SetLogCallbackDefined, Application_CUSTOM_SetLogCallbackDefined)
APPLICATION_CALL(get_backgroundLoadingPriority, Application_Get_Custom_PropBackgroundLoadingPriority)
APPLICATION_CALL(set_backgroundLoadingPriority, Application_Set_Custom_PropBackgroundLoadingPriority)
APPLICATION_CALL(get_internetReachability, Application_Get_Custom_PropInternetReachability)
APPLICATION_CALL(RequestUserAuthorization, Application_CUSTOM_RequestUserAuthorization)
APPLICATION_CALL(HasUserAuthorization, Application_CUSTOM_HasUserAuthorization)
APPLICATION_CALL(ReplyToUserAuthorizationRequest, Application_CUSTOM_ReplyToUserAuthorizationRequest)
APPLICATION_CALL(GetUserAuthorizationRequestMode_Internal,
                 Application_CUSTOM_GetUserAuthorizationRequestMode_Internal)
