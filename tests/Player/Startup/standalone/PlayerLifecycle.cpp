// The player's whole life in one process: start-up in two phases on the default game content,
// the first level, pause and quit requests answered by scene objects, and a shutdown that
// leaves no object registered. The phases depend on each other and run in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "LogCapture.h"
#include "MemoryPreferenceStore.h"
#include "Core/Files/TempFolder.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Mono/Bindings/InternalCallTable.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptBindingRegistration.h"
#include "Runtime/Player/Startup/PlayerLoop.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Player/Startup/PlayerShutdown.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
TempFolder* g_Bundle = nullptr;
std::vector<bool> g_PauseArguments;
int g_QuitMessages = 0;
bool g_CancelQuit = false;

void RecordPause(Object* receiver, int32_t, MessageData& data)
{
    // Every game object has one transform, so the board's transform speaks for the scene.
    if (std::string(static_cast<Transform*>(receiver)->GetGameObject()->GetName()) == "Board")
        g_PauseArguments.push_back(data.data != 0);
}

void RecordQuit(Object* receiver, int32_t, MessageData&)
{
    if (std::string(static_cast<Transform*>(receiver)->GetGameObject()->GetName()) != "Board")
        return;
    ++g_QuitMessages;
    if (g_CancelQuit)
        GetInputManager()->CancelQuit();
}

Vantu::GameObject* FindGameObject(const char* name)
{
    dynamic_array<Object*> objects;
    Object::CollectObjectsOfClass(ClassID_GameObject, &objects, false);
    for (Object* object : objects)
        if (std::string(object->GetName()) == name)
            return static_cast<Vantu::GameObject*>(object);
    return nullptr;
}

// What the class initialisation hooks find when they run: the message IDs already assigned,
// the manager slots not yet given their class IDs. Class ID 7 belongs to no engine class.
constexpr int32_t kOrderProbeClassID = 7;
int32_t g_MessageIDAtClassHooks = -2;
int32_t g_SlotClassIDAtClassHooks = -2;

void ProbeClassInitializationOrder()
{
    g_MessageIDAtClassHooks = kOnApplicationPause.messageID;
    g_SlotClassIDAtClassHooks = GlobalManagerTable::GetSlotClassID(kPlayerSettingsSlot);
}

void RegisterClassesWithOrderProbe()
{
    RegisterAllClasses();
    RegisterClassCallbacks(kOrderProbeClassID, nullptr, &ProbeClassInitializationOrder, nullptr, nullptr);
}

int CountLines(const std::vector<std::string>& lines, const std::string& text)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.find(text) != std::string::npos;
    return count;
}
} // namespace

TEST(PlayerLifecycle, QueriesBeforeStartUp)
{
    EXPECT_EQ(GetTargetFrameRate(), -1);
    EXPECT_FALSE(GetRunInBackground());
    // No build settings yet: nothing happens.
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_EQ(GetRuntimePlatform(), 8);
    EXPECT_EQ(GetDeviceType(), 1);
}

TEST(PlayerLifecycle, StartsOnTheDefaultContent)
{
    const std::string data = DataFolderForBundle(g_Bundle->Path());
    LogCapture log;
    const std::string managed = ManagedFolderForDataFolder(data);
    SetEngineInterfaceRegistration(&RegisterAllInternalCalls);
    ASSERT_TRUE(InitializeMonoRuntime({managed}, managed));
    GetPlayerModuleHooks().cleanupScriptingRuntime = CleanupMonoRuntime;
    GetPlayerModuleHooks().registerAllClasses = RegisterClassesWithOrderProbe;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data, g_Bundle->Path()));
    EXPECT_GE(g_MessageIDAtClassHooks, 0);
    EXPECT_EQ(g_SlotClassIDAtClassHooks, -1);
    EXPECT_GE(GlobalManagerTable::GetSlotClassID(kPlayerSettingsSlot), 0);
    RegisterMessageCallback(ClassID_Transform, kOnApplicationPause, RecordPause, kBoolArgument);
    RegisterMessageCallback(ClassID_Transform, kOnApplicationQuit, RecordQuit, kNoArgument);

    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(PlayerInitEngineGraphics());
    EXPECT_TRUE(InitializeEngineGraphics());
    // The graphics-initialised callbacks ran: the sprite renderer's loaded its built-in material.
    EXPECT_NE(SpriteRenderer::GetDefaultSpriteMaterial(), nullptr);
    // The render settings' post-initialisation hook made the built-in textures once the device
    // existed: the halo falloff and attenuation textures, and the GUI's white texture.
    ASSERT_NE(GetHaloTexture(), nullptr);
    ASSERT_NE(GetAttenuationTexture(), nullptr);
    EXPECT_NE(GetWhiteTexture(), nullptr);
    EXPECT_EQ(GetHaloTexture()->GetDataWidth(), 64);
    EXPECT_EQ(GetAttenuationTexture()->GetDataWidth(), 1024);
    EXPECT_TRUE(LoadFirstLevel());
    // The scene's render settings woke up and handed them to the shaders.
    for (auto [property, texture] :
         {std::pair{"_LightTextureB0", GetAttenuationTexture()}, std::pair{"_HaloFalloff", GetHaloTexture()}})
    {
        const Prismel::TexEnv* env =
            Prismel::GetGlobalProperties()->GetTexEnv(FastPropertyName(property).index);
        ASSERT_NE(env, nullptr) << property;
        EXPECT_EQ(env->m_TextureID, texture->GetInstanceID()) << property;
    }
    const std::vector<std::string> lines = log.Take();
    EXPECT_EQ(CountLines(lines, "Initialize engine version: 4.5.4p2 ("), 1);
    EXPECT_EQ(CountLines(lines, "Begin MonoManager ReloadAssembly"), 1);
    EXPECT_EQ(CountLines(lines, "rror"), 0);

    for (int slot : {kPlayerSettingsSlot, kInputManagerSlot, kTagManagerSlot, kTimeManagerSlot,
                     kDelayedCallManagerSlot, kBuildSettingsSlot, kQualitySettingsSlot, kResourceManagerSlot})
        EXPECT_NE(GlobalManagerTable::GetSlot(slot), nullptr) << "slot " << slot;
    Vantu::GameObject* board = FindGameObject("Board");
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->IsActiveInHierarchy());
    EXPECT_NE(FindGameObject("Main Camera"), nullptr);
}

TEST(PlayerLifecycle, RunsFrames)
{
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_TRUE(PlayerLoop(false, true, nullptr));
    // The board's active children are its blocks: the default level's 5 x 5 cells. The inactive
    // prototype they are made from stays beside them.
    Vantu::GameObject* board = FindGameObject("Board");
    ASSERT_NE(board, nullptr);
    Transform* boardTransform = static_cast<Transform*>(board->QueryComponentDerivedFrom(ClassID_Transform));
    int active = 0, inactive = 0;
    for (int i = 0; i < boardTransform->GetChildrenCount(); ++i)
        (boardTransform->GetChild(i)->GetGameObject()->IsActiveInHierarchy() ? active : inactive)++;
    EXPECT_EQ(active, 25);
    EXPECT_EQ(inactive, 1);
}

TEST(PlayerLifecycle, PauseIsSentOncePerChange)
{
    g_PauseArguments.clear();
    AudioManager* audio = GetAudioManagerPtr();
    ASSERT_NE(audio, nullptr);
    struct Screen : ScreenManagerInterface
    {
        void SetMouseInsideScreen(bool inside) override { mouseInside = inside; }
        bool mouseInside = true;
    } screen;
    SetScreenManagerInterface(&screen);
    SetPlayerPause(kPlayerPaused);
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    // Music and sounds stop while the player is paused and go on when it runs again; the paused
    // player's mouse is outside the screen.
    EXPECT_TRUE(audio->IsPaused());
    EXPECT_FALSE(screen.mouseInside);
    SetPlayerPause(kPlayerRunning);
    SetScreenManagerInterface(nullptr);
    EXPECT_FALSE(audio->IsPaused());
    EXPECT_EQ(g_PauseArguments, (std::vector<bool>{true, false}));
    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    SetTargetFrameRate(45);
    EXPECT_EQ(GetTargetFrameRate(), 45);
}

TEST(PlayerLifecycle, AScriptMayCancelAnUnforcedQuit)
{
    g_CancelQuit = true;
    g_QuitMessages = 0;
    EXPECT_FALSE(ShutdownPlayer(true, false));
    EXPECT_EQ(g_QuitMessages, 1);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_NE(FindGameObject("Board"), nullptr);
    EXPECT_TRUE(PlayerLoop(false, true, nullptr));
}

TEST(PlayerLifecycle, ShutdownLeavesNothingRegistered)
{
    g_QuitMessages = 0;
    EXPECT_TRUE(ShutdownPlayer(true, true));
    EXPECT_EQ(g_QuitMessages, 1);
    const IDToObjectMap* map = Object::GetIDToObjectMap();
    if (map)
        EXPECT_EQ(map->size(), 0u);
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        EXPECT_EQ(GlobalManagerTable::GetSlot(slot), nullptr) << "slot " << slot;
    EXPECT_FALSE(IsEngineGraphicsInitialized());
    EXPECT_FALSE(IsMonoRuntimeInitialized());
    // The shaders' shared property globals went with the engine.
    EXPECT_EQ(Prismel::GetGlobalProperties(), nullptr);
    DestroyNullGfxDevice();
    // The memory manager ends with ExitCleanup: nothing of ours may outlive it.
    std::vector<bool>().swap(g_PauseArguments);
}

int main(int argc, char** argv)
{
    // The default game's sound plays on SDL2's dummy driver, never on a device of the machine.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    InitializeEngineOnce();
    ::testing::InitGoogleTest(&argc, argv);
    int result = 1;
    {
        MemoryPreferenceStore preferences;
        TempFolder bundle;
        g_Bundle = &bundle;
        // The default content played at once: the fresh launch does not go to the start screen.
        const std::string sources = bundle.Path() + "/sources";
        const std::string command = std::string("cp -r '") + VANTU_CONTENT_SOURCES + "' '" + sources + "' && sed -i " +
                                    "'s/\"startScene\": \"Start\"/\"startScene\": \"\"/' '" + sources +
                                    "/mainData.json' && '" + VANTU_CONTENT_TOOL + "' build '" + sources + "' '" +
                                    DataFolderForBundle(bundle.Path()) + "' --managed '" + VANTU_MANAGED_DIR + "'";
        // The game's scripts come with it: content whose assemblies are missing does not start.
        const std::string copy = std::string("cp -r '") + VANTU_MANAGED_DIR + "' '" +
                                 DataFolderForBundle(bundle.Path()) + "/Managed'";
        if (system(command.c_str()) == 0 && system(copy.c_str()) == 0)
            result = RUN_ALL_TESTS();
        else
            fprintf(stderr, "could not build the content: %s\n", command.c_str());
        g_Bundle = nullptr;
    }
    ExitCleanup();
    return result;
}
