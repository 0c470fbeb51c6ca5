// The navigation test scene in the player, on the real job scheduler, its loop driven frame by
// frame with a fixed frame time: the default game's content with a nav mesh of two levels (a
// wall with a wide doorway, a gap joined by a baked off-mesh link), an agent, a carving obstacle
// and a run-time link (made by NavigationScene.py). The agent is sent across the gap; once it
// walks, the obstacle is moved into the doorway. Its remaining distance falls every second, it
// never enters the obstacle's box, it crosses the link and stops within its stopping distance.
// The phases depend on each other and run in order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "Core/Files/TempFolder.h"
#include "LogCapture.h"
#include "MemoryPreferenceStore.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Input/TimeManagerFrameStep.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Mono/Bindings/InternalCallTable.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptBindingRegistration.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Player/Startup/PlayerLoop.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Player/Startup/PlayerShutdown.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
constexpr double kFrameTime = 1.0 / 30.0;
TempFolder* g_Bundle = nullptr;
int g_Frames = 0;

double FixedClock()
{
    return double(g_Frames) * kFrameTime;
}

bool Frame()
{
    ++g_Frames;
    return PlayerLoop(false, true, nullptr);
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

template <class T> T* ComponentOf(const char* name, int32_t classID)
{
    Vantu::GameObject* gameObject = FindGameObject(name);
    return gameObject ? static_cast<T*>(gameObject->QueryComponentDerivedFrom(classID)) : nullptr;
}
} // namespace

TEST(NavigationScene, StartsWithTheCrowdOnTheSceneMesh)
{
    const std::string data = DataFolderForBundle(g_Bundle->Path());
    const std::string managed = ManagedFolderForDataFolder(data);
    SetEngineInterfaceRegistration(&RegisterAllInternalCalls);
    ASSERT_TRUE(InitializeMonoRuntime({managed}, managed));
    GetPlayerModuleHooks().cleanupScriptingRuntime = CleanupMonoRuntime;
    GetPlayerModuleHooks().registerAllClasses = RegisterAllClasses;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data, g_Bundle->Path()));
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(PlayerInitEngineGraphics());
    ASSERT_TRUE(InitializeEngineGraphics());
    SetTimeManagerClock(&FixedClock);
    SetTimeManagerClockFrameStep(float(kFrameTime));
    LogCapture log;
    ASSERT_TRUE(LoadFirstLevel());
    for (const std::string& line : log.Take())
        EXPECT_EQ(line.find("rror"), std::string::npos) << line;
    EXPECT_TRUE(Frame());

    NavMeshManager* manager = GetNavMeshManager();
    ASSERT_NE(manager, nullptr);
    NavMeshSettings* settings = GetNavMeshSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->GetNavMesh(), nullptr);
    ASSERT_NE(settings->GetRuntimeNavMesh(), nullptr);
    ASSERT_NE(manager->GetCrowd(), nullptr) << "the scene's mesh is loaded";
    auto* agent = ComponentOf<NavMeshAgent>("Agent", ClassID_NavMeshAgent);
    auto* door = ComponentOf<NavMeshObstacle>("Door", ClassID_NavMeshObstacle);
    auto* link = ComponentOf<OffMeshLink>("Link", ClassID_OffMeshLink);
    ASSERT_NE(agent, nullptr);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(agent->IsInCrowd());
    EXPECT_GE(door->GetCarveShapeIndex(), 0);
    EXPECT_FALSE(door->IsInCrowd()) << "it carves";
    EXPECT_NE(link->GetRuntimeLink(), 0u);
}

TEST(NavigationScene, TheAgentWalksRoundTheMovedObstacleAndAcrossTheGap)
{
    auto* agent = ComponentOf<NavMeshAgent>("Agent", ClassID_NavMeshAgent);
    Vantu::GameObject* door = FindGameObject("Door");
    ASSERT_NE(agent, nullptr);
    ASSERT_NE(door, nullptr);
    Transform* agentTransform = agent->GetGameObject()->GetTransform();
    const Vector3f start = agentTransform->GetPosition();
    const Vector3f destination(18, 1, 5);
    ASSERT_TRUE(agent->SetDestination(destination));

    // The box: half extents (0.5, 1, 1.5) once scaled, about the middle of the doorway.
    const Vector3f doorway(8.5f, 0, 5);
    bool crossed = false;
    float lastRemaining = 1e9f, lastDistance = 1e9f;
    int measured = 0;
    int frame = 0;
    for (; frame < 30 * 30 && !(agent->HasArrived() && frame > 30); ++frame)
    {
        if (frame == 10)
        {
            door->GetTransform()->SetLocalScale(Vector3f(1, 1, 3));
            door->GetTransform()->SetPosition(doorway);
        }
        ASSERT_TRUE(Frame());
        const Vector3f at = agentTransform->GetPosition();
        if (frame > 10)
            EXPECT_FALSE(at.x > 8.0f && at.x < 9.0f && at.z > 3.5f && at.z < 6.5f)
                << "frame " << frame << ": " << at.x << ", " << at.z;
        crossed = crossed || agent->GetCurrentOffMeshLink() != 0;
        // Once a second: nearer the destination; the remaining distance falls whenever the
        // corners reach the end (it is unknown while a link lies ahead).
        if (frame % 30 == 29 && !agent->HasArrived())
        {
            const float distance = Magnitude(at - destination);
            EXPECT_LT(distance, lastDistance) << "frame " << frame;
            lastDistance = distance;
            const float remaining = agent->GetRemainingDistance();
            if (std::isfinite(remaining))
            {
                EXPECT_LT(remaining, lastRemaining) << "frame " << frame;
                lastRemaining = remaining;
                ++measured;
            }
        }
    }
    EXPECT_TRUE(crossed) << "across the baked link";
    EXPECT_GE(measured, 1);
    EXPECT_LE(agent->GetRemainingDistance(), 0.2f) << "within the stopping distance";
    EXPECT_TRUE(agent->HasArrived());
    const Vector3f end = agentTransform->GetPosition();
    EXPECT_NEAR(end.x, 18.0f, 0.3f);
    EXPECT_NEAR(end.z, 5.0f, 0.3f);
    EXPECT_GT(end.x - start.x, 15.0f) << "it moved";
}

TEST(NavigationScene, ShutsDown)
{
    SetTimeManagerClock(nullptr);
    SetTimeManagerClockFrameStep(0.0f);
    EXPECT_TRUE(ShutdownPlayer(true, true));
    EXPECT_EQ(GetNavMeshManager() ? GetNavMeshManager()->GetCrowd() : nullptr, nullptr);
    DestroyNullGfxDevice();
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
        const std::string sources = bundle.Path() + "/sources";
        const std::string data = DataFolderForBundle(bundle.Path());
        const std::string commands[] = {
            std::string("cp -r '") + VANTU_CONTENT_SOURCES + "' '" + sources + "'",
            std::string("python3 '") + VANTU_NAVIGATION_SCENE + "' '" + VANTU_CONTENT_SOURCES +
                "/mainData.json' '" + sources + "/mainData.json'",
            std::string("'") + VANTU_CONTENT_TOOL + "' build '" + sources + "' '" + data + "' --managed '" +
                VANTU_MANAGED_DIR + "' >/dev/null",
            // The game's scripts come with it: content whose assemblies are missing does not start.
            std::string("cp -r '") + VANTU_MANAGED_DIR + "' '" + data + "/Managed'"};
        bool built = true;
        for (const std::string& command : commands)
            if (built && system(command.c_str()) != 0)
            {
                fprintf(stderr, "could not build the content: %s\n", command.c_str());
                built = false;
            }
        if (built)
            result = RUN_ALL_TESTS();
        g_Bundle = nullptr;
    }
    ExitCleanup();
    return result;
}
