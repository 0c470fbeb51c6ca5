#pragma once
// What the player's start-up, pause and shutdown ask of modules that a build may not contain
// yet: the scripting runtime, the screen manager, the immediate-mode GUI, the render texture
// pool, shaders and materials, video, networking, platform input and preferences,
// hardware statistics. Each module sets its entries when it is initialised; an empty entry is
// skipped, so the sequence keeps its order whatever the build holds.
#include <string>

class Object;
class ObjectAwakeQueue;

struct PlayerModuleHooks
{
    typedef void (*Hook)();

    // The scripting runtime, started by the platform layer before the engine and shut down by
    // the player; without one the player runs without scripts. Answers false on failure.
    bool (*initializeScriptingRuntime)(const std::string& managedFolder) = nullptr;
    Hook cleanupScriptingRuntime = nullptr;
    // Every engine class registrar of the build, handed in by whatever assembles the engine;
    // without it the engine cannot start.
    Hook registerAllClasses = nullptr;

    // Engine start-up, in the order the player calls them.
    Hook createRenderTexturePool = nullptr;
    Hook createScreenManager = nullptr;
    Hook createGUIManager = nullptr;
    Hook createShaderPropertyGlobals = nullptr;
    // Answers an empty text when the GPU is supported.
    std::string (*gpuSupportMessage)() = nullptr;
    Hook sendHardwareStatisticsIfDue = nullptr;
    Hook loadErrorShader = nullptr;
    Hook setDefaultFont = nullptr;

    // Pause and quit.
    Hook stopVideoTextures = nullptr;
    void (*setDisplayLinkFrameRate)(int framesPerSecond) = nullptr;

    // Shutdown.
    Hook savePreferences = nullptr;
    Hook shutdownPlatformInput = nullptr;
    Hook sendHardwareStatistics = nullptr;
    Hook finishRendering = nullptr;
    Hook freeGeneratedTexts = nullptr;
    Hook releaseTemporaryRenderTextures = nullptr;
    // After a level load: every temporary render texture nobody holds.
    Hook releaseFreeTemporaryRenderTextures = nullptr;
    Hook clearShaderKeywordCache = nullptr;
    Hook releaseMaterialPropertySheets = nullptr;
    Hook releaseShaderState = nullptr; // parsed shaders, property globals, patched sources
    Hook destroyRenderTexturePool = nullptr;
    Hook destroyGUIManager = nullptr;
    Hook freeCursor = nullptr;
    Hook destroyScreenManager = nullptr;

    // A level's activation first hides the platform's on-screen keyboard, when one is shown.
    Hook hideOnScreenKeyboard = nullptr;

    // An additive level's lightmap settings (the loaded object) joined to the current scene's,
    // before the loader destroys them.
    void (*mergeLoadedLightmaps)(Object& loadedSettings, ObjectAwakeQueue& awakeQueue) = nullptr;

    // Scripts' requests of the platform: opening a URL in the system.
    void (*openURL)(const char* url) = nullptr;
};

PlayerModuleHooks& GetPlayerModuleHooks();
