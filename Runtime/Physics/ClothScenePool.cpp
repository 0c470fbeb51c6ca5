/*
 * Steps the pooled kit scenes of skinned cloth once a frame and hands new cloths the scene with
 * the least work. The hook skins the renderers, starts a job for each scene that holds cloth,
 * joins them and only then uploads the vertices the cloths wrote back. The jobs point into
 * m_ClothJobs and read the smoothed frame time and the gravity, so none of these may change
 * between StartClothScenes and FinishClothScenes. A scene belongs to its slot until it is released
 * or handed out by TakeBusyClothScenes.
 */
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

size_t SlotCount()
{
    // One processor gives 1 slot, two give 8, six give 24, eight or more give 32.
    const int processors = Platform::GetProcessorCount();
    return processors < 2 ? 1 : size_t(std::min(4 * processors, 32));
}

uint32_t SceneLoad(const Kit::Scene& scene)
{
    uint32_t load = 0;
    // The walk ends at the first index without a cloth. Two cloths of 300 and 200 particles make a
    // load of 500.
    for (size_t i = 0; Kit::Cloth* cloth = Kit::GetCloth(scene, i); ++i)
        load += Kit::GetNumberOfParticles(*cloth);
    return load;
}

float FixedDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time ? time->GetFixedDeltaTime() : 0.02f;
}

int32_t RunClothSceneJob(void* user)
{
    // Points at an element of m_ClothJobs, which has to stay in place until the group is joined.
    auto* job = static_cast<PhysicsManager::ClothSceneJob*>(user);
    job->manager->SimulateClothSceneJob(*job->scene);
    return 0;
}

// The simulated renderers are skinned for their cloths first; what the cloths write back goes
// to the renderers' buffers after the simulation.
void ClothUpdateHook()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!manager)
        return;
    dynamic_array<SkinnedMeshRenderer*> skinned;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &skinned);
    manager->StartClothScenes();
    manager->FinishClothScenes();
    SkinnedMeshRenderer::UploadClothVertices(skinned);
}
} // namespace

std::vector<Kit::Scene*>& GetClothScenePool()
{
    return g_Slots;
}

void ReleaseClothScenes()
{
    for (Kit::Scene*& slot : g_Slots)
    {
        Kit::ReleaseScene(slot);
        slot = nullptr;
    }
}

std::vector<Kit::Scene*> TakeBusyClothScenes()
{
    std::vector<Kit::Scene*> busy;
    for (Kit::Scene*& slot : g_Slots)
    {
        // The pool keeps no pointer to a busy scene, so the caller must put it back or release it.
        if (slot && Kit::GetClothCount(*slot) != 0)
            busy.push_back(slot);
        else
            Kit::ReleaseScene(slot);
        slot = nullptr;
    }
    return busy;
}

void ReturnClothScenes(const std::vector<Kit::Scene*>& scenes)
{
    // Occupied slots are skipped: {A, null, null} with scenes {B, C} becomes {A, B, C}.
    size_t next = 0;
    for (Kit::Scene*& slot : g_Slots)
        if (!slot && next < scenes.size())
            slot = scenes[next++];
    // The pool is sized by the processor count, so the scenes always fit; should they not,
    // the pool grows rather than losing a scene its cloths live in.
    for (; next < scenes.size(); ++next)
        g_Slots.push_back(scenes[next]);
}

void ResetClothScenePool()
{
    // Must come first: assign overwrites the slots, and the scenes in them could no longer be
    // reached.
    ReleaseClothScenes();
    g_Slots.assign(SlotCount(), nullptr);
}

// The first slot that is empty or holds no cloth ends the search, so cloths share a scene only
// once every slot is in use. Loads of 500, 200 and 300 then give the second scene, and a tie goes
// to the earlier slot. A pool without slots gives null.
Kit::Scene* PhysicsManager::FindLeastLoadedClothScene()
{
    Kit::Scene* best = nullptr;
    uint32_t bestLoad = 0;
    for (Kit::Scene*& slot : g_Slots)
    {
        if (!slot)
        {
            // This gravity is only a start value; SimulateClothSceneJob sets the manager's before
            // each step.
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

void PhysicsManager::StartClothScenes()
{
    // Without a time manager a frame counts as one default fixed step.
    TimeManager* time = GetTimeManager();
    const float frame = time ? time->GetDeltaTime() : 0.02f;
    // Zero means no frame has been measured, so the first one is taken whole. After that a frame
    // counts for one percent: a hitch of 0.12 after a steady 0.02 gives only 0.021.
    m_SmoothedFrameTime = m_SmoothedFrameTime == 0 ? frame : 0.01f * frame + 0.99f * m_SmoothedFrameTime;
    m_ClothJobs.clear();
    if (g_Slots.empty())
        return;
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
        // Runs here, before any job is submitted, so the check never overlaps a simulation.
        for (size_t i = 0; Kit::Cloth* cloth = Kit::GetCloth(*slot, i); ++i)
            if (Cloth* owner = static_cast<Cloth*>(Kit::GetUserData(*cloth)))
                if (owner->IsDerivedFrom(ClassID_SkinnedCloth))
                    static_cast<SkinnedCloth*>(owner)->CheckSkinnedBuffer();
        m_ClothJobs.push_back(ClothSceneJob{this, slot});
    }
    if (m_ClothJobs.empty())
        return;
    JobScheduler* scheduler = GetJobScheduler();
    // The slot count is an upper bound for the jobs; -1 marks that there is no group to wait for.
    m_ClothJobGroup = scheduler ? scheduler->CreateJobGroup(int(g_Slots.size())) : -1;
    // Addresses of elements are taken only now, after the last push_back, because a growing vector
    // would move them.
    for (ClothSceneJob& job : m_ClothJobs)
    {
        // Without a group, or when the scheduler refuses the job, the scene is simulated right
        // here. A null scheduler always leaves the group at -1, so it is never dereferenced.
        if (m_ClothJobGroup < 0 || !scheduler->SubmitJob(m_ClothJobGroup, &RunClothSceneJob, &job, nullptr))
            SimulateClothSceneJob(*job.scene);
    }
}

void PhysicsManager::SimulateClothSceneJob(Kit::Scene& scene)
{
    // With a fixed step of 0.02 and a smoothed frame of 0.01 the ratio is 2, and a gravity of
    // -9.81 becomes -19.62. A smoothed time of zero gives ratio 0 instead of a division by zero.
    const float ratio = m_SmoothedFrameTime > 0 ? FixedDeltaTime() / m_SmoothedFrameTime : 0;
    Kit::SetGravity(scene, ToKit(m_Gravity * ratio));
    for (size_t i = 0; Kit::Cloth* cloth = Kit::GetCloth(scene, i); ++i)
        Kit::SetExternalAcceleration(*cloth, ToKit(FromKit(Kit::GetExternalAcceleration(*cloth)) * ratio));
    Kit::SimulateCloths(scene, m_SmoothedFrameTime);
    Kit::FetchClothResults(scene);
    for (size_t i = 0; Kit::Cloth* cloth = Kit::GetCloth(scene, i); ++i)
        if (Cloth* owner = static_cast<Cloth*>(Kit::GetUserData(*cloth)))
            if (owner->IsDerivedFrom(ClassID_SkinnedCloth))
                static_cast<SkinnedCloth*>(owner)->WriteBackSkinnedVertices();
}

void PhysicsManager::FinishClothScenes()
{
    if (m_ClothJobGroup >= 0)
        if (JobScheduler* scheduler = GetJobScheduler())
            scheduler->WaitForJobGroup(m_ClothJobGroup);
    // Reset after the wait, so a second call waits for nothing; the job records may go only once
    // no job can read them.
    m_ClothJobGroup = -1;
    m_ClothJobs.clear();
}

size_t GetClothSceneCount()
{
    return size_t(std::count_if(g_Slots.begin(), g_Slots.end(), [](Kit::Scene* s) { return s != nullptr; }));
}

void InstallClothScenePool()
{
    GetPlayerLoopHooks().ClothUpdate = &ClothUpdateHook;
}

void RemoveClothScenePool()
{
    // Joins jobs that may still run, since the scenes they simulate are released below.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->FinishClothScenes();
    GetPlayerLoopHooks().ClothUpdate = nullptr;
    ReleaseClothScenes();
}
