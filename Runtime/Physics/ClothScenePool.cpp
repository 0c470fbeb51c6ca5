#include "Runtime/Physics/ClothScenePool.h"

#include <algorithm>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Platform/System/SystemInfo.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"

namespace
{
std::vector<Kit::Scene*> g_Slots;
float g_SmoothedFrameTime = 0;
int g_JobGroup = -1;

struct SceneJob
{
    Kit::Scene* scene;
    Vector3f gravity;
    float ratio;
    float step;
};
std::vector<SceneJob> g_Jobs;

size_t SlotCount()
{
    const int processors = Platform::GetProcessorCount();
    return processors < 2 ? 1 : size_t(std::min(4 * processors, 32));
}

uint32_t SceneLoad(const Kit::Scene& scene)
{
    uint32_t load = 0;
    for (size_t i = 0; Kit::Cloth* cloth = Kit::GetCloth(scene, i); ++i)
        load += Kit::GetNumberOfParticles(*cloth);
    return load;
}

int32_t SimulateClothSceneJob(void* user)
{
    SceneJob& job = *static_cast<SceneJob*>(user);
    Kit::Scene& scene = *job.scene;
    Kit::SetGravity(scene, ToKit(job.gravity * job.ratio));
    for (size_t i = 0; Kit::Cloth* cloth = Kit::GetCloth(scene, i); ++i)
        Kit::SetExternalAcceleration(*cloth,
                                     ToKit(FromKit(Kit::GetExternalAcceleration(*cloth)) * job.ratio));
    Kit::SimulateCloths(scene, job.step);
    Kit::FetchClothResults(scene);
    for (size_t i = 0; Kit::Cloth* cloth = Kit::GetCloth(scene, i); ++i)
        if (Cloth* owner = static_cast<Cloth*>(Kit::GetUserData(*cloth)))
            if (owner->IsDerivedFrom(ClassID_SkinnedCloth))
                static_cast<SkinnedCloth*>(owner)->WriteBackSkinnedVertices();
    return 0;
}

// The simulated renderers are skinned for their cloths first; what the cloths write back goes
// to the renderers' buffers after the simulation.
void ClothUpdateHook()
{
    dynamic_array<SkinnedMeshRenderer*> skinned;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &skinned);
    StartClothScenes();
    FinishClothScenes();
    SkinnedMeshRenderer::UploadClothVertices(skinned);
}
} // namespace

Kit::Scene* FindLeastLoadedClothScene()
{
    if (g_Slots.empty())
        g_Slots.assign(SlotCount(), nullptr);
    Kit::Scene* best = nullptr;
    uint32_t bestLoad = 0;
    for (Kit::Scene*& slot : g_Slots)
    {
        if (!slot)
        {
            slot = Kit::CreateScene(Kit::Vec3{0, -9.81f, 0});
            return slot;
        }
        if (Kit::GetClothCount(*slot) == 0)
            return slot;
        const uint32_t load = SceneLoad(*slot);
        if (!best || load < bestLoad)
        {
            best = slot;
            bestLoad = load;
        }
    }
    return best;
}

void StartClothScenes()
{
    // Without a time manager a frame counts as one default fixed step.
    TimeManager* time = GetTimeManager();
    const float frame = time ? time->GetDeltaTime() : 0.02f;
    g_SmoothedFrameTime = g_SmoothedFrameTime == 0 ? frame : 0.01f * frame + 0.99f * g_SmoothedFrameTime;
    g_Jobs.clear();
    for (Kit::Scene*& slot : g_Slots)
    {
        if (!slot)
            continue;
        if (Kit::GetClothCount(*slot) == 0)
        {
            Kit::ReleaseScene(slot);
            slot = nullptr;
            continue;
        }
        for (size_t i = 0; Kit::Cloth* cloth = Kit::GetCloth(*slot, i); ++i)
            if (Cloth* owner = static_cast<Cloth*>(Kit::GetUserData(*cloth)))
                if (owner->IsDerivedFrom(ClassID_SkinnedCloth))
                    static_cast<SkinnedCloth*>(owner)->CheckSkinnedBuffer();
        const float fixed = time ? time->GetFixedDeltaTime() : 0.02f;
        PhysicsManager* manager = GetPhysicsManagerPtr();
        const Vector3f gravity = manager ? manager->GetGravity() : Vector3f(0, -9.81f, 0);
        const float ratio = g_SmoothedFrameTime > 0 ? fixed / g_SmoothedFrameTime : 0;
        g_Jobs.push_back(SceneJob{slot, gravity, ratio, g_SmoothedFrameTime});
    }
    if (g_Jobs.empty())
        return;
    JobScheduler* scheduler = GetJobScheduler();
    g_JobGroup = scheduler ? scheduler->CreateJobGroup(int(g_Jobs.size())) : -1;
    for (SceneJob& job : g_Jobs)
        if (g_JobGroup < 0 || !scheduler->SubmitJob(g_JobGroup, &SimulateClothSceneJob, &job, nullptr))
            SimulateClothSceneJob(&job);
}

void FinishClothScenes()
{
    if (g_JobGroup >= 0)
        if (JobScheduler* scheduler = GetJobScheduler())
            scheduler->WaitForJobGroup(g_JobGroup);
    g_JobGroup = -1;
    g_Jobs.clear();
}

size_t GetClothSceneCount()
{
    return size_t(std::count_if(g_Slots.begin(), g_Slots.end(), [](Kit::Scene* s) { return s != nullptr; }));
}

float GetSmoothedClothFrameTime()
{
    return g_SmoothedFrameTime;
}

void InstallClothScenePool()
{
    GetPlayerLoopHooks().ClothUpdate = &ClothUpdateHook;
}

void RemoveClothScenePool()
{
    FinishClothScenes();
    GetPlayerLoopHooks().ClothUpdate = nullptr;
    for (Kit::Scene*& slot : g_Slots)
    {
        Kit::ReleaseScene(slot);
        slot = nullptr;
    }
    g_Slots.clear();
    g_SmoothedFrameTime = 0;
}
