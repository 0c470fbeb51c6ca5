// The per-frame update of particle systems: preparation on the main thread, the simulation
// in sub-steps on a job per system, the finish on the main thread; sub-emitter hand-off and the
// closed-form rebuild of culled systems.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/ParticleSystemInterface.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Particles/ParticleArrayKernels.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
// True from the moment BeginUpdateAll has prepared the systems until SyncJobs starts finishing
// them. In between, jobs may be changing particle buffers and runtime state, so main-thread code
// that touches either has to go through SyncJobs first.
bool g_JobsPending = false;
// Group A holds the systems with a raycast budget and is waited for inside BeginUpdateAll. Group B
// holds the others and runs on until SyncJobs. The value -1 means there is no group to wait for.
int g_GroupA = -1;
int g_GroupB = -1;
// Nested emission into sub-emitters on the main thread; a chain deeper than this is cut.
int g_EmitDepth = 0;
constexpr int kMaxEmitDepth = 8;
// Keeps the warning about a cut chain to one per run, since a looping chain would otherwise log on
// each emission.
bool g_EmitDepthReported = false;

// Particles a system may still spawn in the current update.
int SpawnBudget(const ParticleSystemRuntimeState& state)
{
    // The counter goes back to zero at the start of RunUpdate. EmitBatch and EmitFromRecord both
    // add to it, so a system's own emission and what its parents hand it draw on the same budget.
    // Clamping at zero keeps the later conversion to size_t from wrapping.
    return std::max(0, ParticleSystem::kMaxParticles - state.spawnedThisUpdate);
}

float FixedDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time ? time->GetFixedDeltaTime() : 0.02f;
}

dynamic_array<ParticleSystem*>& UpdateListForEdit()
{
    return const_cast<dynamic_array<ParticleSystem*>&>(ParticleSystem::GetUpdateList());
}

// Entry point of one system's simulation, used both as a job and as a direct call when there is no
// group or the submit fails. Everything it needs is read from the system, so m_FrameTime and
// m_RaycastBudget must be set before it is submitted.
int32_t RunParticleJob(void* userData)
{
    ParticleSystem* system = static_cast<ParticleSystem*>(userData);
    system->RunUpdate(system->GetFrameTime(), false, false, system->GetRaycastBudget());
    return 0;
}

// Takes the group by reference and resets it to -1, so waiting a second time returns at once
// instead of waiting on a finished group.
void WaitForGroup(int& group)
{
    if (group < 0)
        return;
    if (JobScheduler* scheduler = GetJobScheduler())
        scheduler->WaitForJobGroup(group);
    group = -1;
}

class ParticleUpdateInterface : public ParticleSystemInterface
{
  public:
    void BeginUpdateAll() override { ParticleSystem::BeginUpdateAll(); }
    void EndUpdateAll() override { ParticleSystem::EndUpdateAll(); }
    void SyncJobs() override { ParticleSystem::SyncJobs(); }
};
ParticleUpdateInterface g_Interface;
} // namespace

void InstallParticleSystemInterface()
{
    SetParticleSystemInterface(&g_Interface);
}

void RemoveParticleSystemInterface()
{
    // Removes the interface only while it is still this one, so that one installed later by other
    // code stays in place.
    if (&GetParticleSystemInterface() == &g_Interface)
        SetParticleSystemInterface(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Frame

bool ParticleSystem::AreJobsPending()
{
    return g_JobsPending;
}

// Starts the frame: drops inactive systems, prepares the rest on the main thread, hands out
// raycast budgets and submits one job per system. It returns with group A finished and group B
// possibly still running. A delta time below 1e-4 skips the whole frame, and then g_JobsPending is
// not raised here.
void ParticleSystem::BeginUpdateAll()
{
    TimeManager* time = GetTimeManager();
    const float dt = time ? time->GetDeltaTime() : 0.0f;
    if (dt < 1e-4f)
        return;
    dynamic_array<ParticleSystem*>& list = UpdateListForEdit();
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem* system = list[i];
        if (!system->IsGameObjectActive())
        {
            // The last system moves into this slot and is looked at next.
            system->RemoveFromUpdateList();
            continue;
        }
        // Has to be set before PrepareFrame, which reserves room for sub-emitter records only when
        // it is set. On a job, a system may not write into another system's buffers, so its
        // emissions are recorded and played back in EndUpdate.
        system->m_State->deferSubEmitters = true;
        system->PrepareFrame(dt, false);
        ++i;
    }
    g_JobsPending = true;
    ScheduleWorldCollision();
    // The systems that raycast run first and are waited for here, so that their world queries
    // never overlap what the main thread does next.
    int raycasting = 0;
    // These counts fix the size of the two job groups, so the test here must select the same
    // systems as the one that picks the group at submission. The budgets must not change between
    // the two loops.
    for (ParticleSystem* system : list)
        raycasting += system->m_RaycastBudget > 0 ? 1 : 0;
    JobScheduler* scheduler = GetJobScheduler();
    g_GroupA = scheduler && raycasting > 0 ? scheduler->CreateJobGroup(raycasting) : -1;
    const int others = int(list.size()) - raycasting;
    g_GroupB = scheduler && others > 0 ? scheduler->CreateJobGroup(others) : -1;
    for (ParticleSystem* system : list)
    {
        system->m_FrameTime = dt;
        const int group = system->m_RaycastBudget >= 1 ? g_GroupA : g_GroupB;
        if (group < 0 || !scheduler->SubmitJob(group, &RunParticleJob, system, nullptr))
            RunParticleJob(system);
    }
    WaitForGroup(g_GroupA);
}

// Waits for group B and then finishes each listed system on the main thread. It may be called at
// any time: without a pending update it returns at once.
void ParticleSystem::SyncJobs()
{
    if (!g_JobsPending)
        return;
    WaitForGroup(g_GroupB);
    TimeManager* time = GetTimeManager();
    if (time && time->GetDeltaTime() < 1e-4f)
        return;
    // Cleared before the finishing loop, so that a nested SyncJobs call from inside EndUpdate
    // returns immediately instead of finishing the systems again.
    g_JobsPending = false;
    dynamic_array<ParticleSystem*>& list = UpdateListForEdit();
    // Finishing may start stopped sub-emitters, which join the list: they are finished too.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->EndUpdate();
}

// Decides which systems may cast rays against the world in this update and how many each may cast.
// The budgets also choose the job group, so this must run after PrepareFrame has merged the
// pending particles and before any job is submitted.
void ParticleSystem::ScheduleWorldCollision()
{
    dynamic_array<ParticleSystem*>& list = UpdateListForEdit();
    int limited = 0;
    for (ParticleSystem* system : list)
    {
        const CollisionModule& collision = *system->m_CollisionModule;
        if (collision.quality != system->m_CollisionQualitySeen)
        {
            // An interval of 4 makes a system eligible on every fifth update: the countdown goes
            // 4, 3, 2, 1, 0, casts at 0 and starts again at 4. An interval of 0 keeps the
            // countdown at 0, so the system is eligible each time. A change of quality restarts
            // the count.
            system->m_CollisionInterval = collision.quality == CollisionModule::kLow ? 4 : 0;
            system->m_CollisionCountdown = system->m_CollisionInterval;
            system->m_CollisionQualitySeen = collision.quality;
        }
        system->m_RaycastBudget = 0;
        system->m_CollisionEligible = system->IsGameObjectActive() && collision.GetEnabled() &&
                                      collision.type == CollisionModule::kWorld &&
                                      system->m_CollisionCountdown == 0;
        if (!system->m_CollisionEligible)
            continue;
        const int32_t particles = int32_t(std::min<size_t>(system->GetParticleCount(), INT32_MAX));
        // A quality that compares below kMedium gets one ray per particle outside the shared
        // budget. The others are only counted here and divide the budget of the quality settings
        // below.
        if (collision.quality < CollisionModule::kMedium)
            system->m_RaycastBudget = particles;
        else
            ++limited;
    }
    if (limited > 0)
    {
        const QualitySettings* quality = GetQualitySettings();
        int32_t total = quality ? quality->GetCurrent().particleRaycastBudget : 0;
        // The budget is dealt out in two passes. With 100 rays and three systems of 10, 50 and 80
        // particles the share is 33: the first pass gives 10, 33 and 33 and leaves 24. The second
        // gives those to systems that still lack rays, in list order: 0, 17 and 7, so the result
        // is 10, 50 and 40.
        const int32_t share = std::max(0, total / limited);
        auto isLimited = [](const ParticleSystem* system) {
            return system->m_CollisionEligible &&
                   system->m_CollisionModule->quality >= CollisionModule::kMedium;
        };
        for (ParticleSystem* system : list)
            if (isLimited(system))
            {
                const int32_t n = int32_t(std::min<size_t>(size_t(share), system->GetParticleCount()));
                system->m_RaycastBudget = n;
                // Holding the rest at zero or above also covers a negative budget in the settings:
                // the clamp in the second pass needs an upper bound that is not below its lower
                // bound of 0.
                total = std::max(0, total - n);
            }
        for (ParticleSystem* system : list)
            if (isLimited(system))
            {
                const int64_t room = int64_t(system->GetParticleCount()) - system->m_RaycastBudget;
                const int32_t extra = int32_t(std::clamp<int64_t>(room, 0, total));
                system->m_RaycastBudget += extra;
                total -= extra;
            }
    }
    // Runs for every listed system, eligible or not, so that the countdown also moves on while
    // collision is disabled.
    for (ParticleSystem* system : list)
        system->m_CollisionCountdown = system->m_CollisionCountdown == 0 ? system->m_CollisionInterval
                                                                         : system->m_CollisionCountdown - 1;
}

// Tells both sides of each recorded collision about the other: this game object receives the one
// that was hit, and that one receives this. The event lists are advanced first, and the list read
// is the one after the new current index, not the one now current.
void ParticleSystem::SendCollisionMessages()
{
    ParticleCollisionEvents& events = m_Particles.collisionEvents;
    events.Advance();
    const dynamic_array<ParticleCollisionEvent>& done = events.GetList(events.GetCurrentIndex() + 1);
    Vantu::GameObject* own = GetGameObject();
    int32_t delivered = 0;
    for (const ParticleCollisionEvent& event : done)
    {
        // Only runs of the same receiver are merged, not all repeats: receivers 7, 7, 9, 7 are
        // messaged as 7, 9, 7. Zero is the start value, so an event with receiver 0 is skipped as
        // long as nothing has been delivered.
        if (event.receiverInstanceID == delivered)
            continue;
        Object* object = ResolveInstanceID(event.receiverInstanceID);
        Vantu::GameObject* other = object && object->IsDerivedFrom(ClassID_Component)
                                       ? static_cast<Vantu::Component*>(object)->GetGameObject()
                                       : nullptr;
        if (!other || !own)
            continue;
        delivered = event.receiverInstanceID;
        MessageData toOwn = MessageData::Pointer(other, ClassID_GameObject);
        own->SendMessageToComponents(kOnParticleCollision, toOwn);
        MessageData toOther = MessageData::Pointer(own, ClassID_GameObject);
        other->SendMessageToComponents(kOnParticleCollision, toOther);
    }
}

// Ends the frame: finishes the jobs if nobody has done so yet, sends the collision messages, then
// takes systems that have run out off the update list. The messages come first because their
// handlers may change which systems are listed.
void ParticleSystem::EndUpdateAll()
{
    SyncJobs();
    dynamic_array<ParticleSystem*>& list = UpdateListForEdit();
    // A message may add or remove systems: walk a copy.
    dynamic_array<ParticleSystem*> messaging(kMemTempAlloc);
    for (ParticleSystem* system : list)
        if (system->IsGameObjectActive() && system->m_CollisionModule->collisionMessages)
            messaging.push_back(system);
    // A handler may have removed or destroyed a system that is still in the copy. The pointer is
    // therefore looked up in the live list by value and dereferenced only when it is found there.
    for (ParticleSystem* system : messaging)
        if (std::find(list.begin(), list.end(), system) != list.end())
            system->SendCollisionMessages();
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem* system = list[i];
        // A system leaves the list when it has no particles left and may not emit any. One that is
        // merely empty between two emissions has stopEmitting clear and stays. Removal fills slot
        // i with the last system, hence no increment.
        if (system->GetParticleCount() == 0 && system->m_State->playing && system->m_State->stopEmitting)
        {
            system->m_State->playing = false;
            system->RemoveFromUpdateList();
            continue;
        }
        ++i;
    }
}

// Gathers on the main thread what the simulation will read: transform, gravity, renderer settings,
// sub-emitter copies, collision planes and external forces. What it sets up for the frame is
// released again in EndUpdate, so the two must be called in pairs around RunUpdate.
void ParticleSystem::PrepareFrame(float dt, bool fixedTimeStep)
{
    ParticleSystemRuntimeState& s = *m_State;
    // Read before localToWorld is overwritten below, as the emitter velocity is the difference
    // between the two positions over dt: a move of 0.1 units in 0.02 s gives 5 units per second.
    const Vector3f previous = s.localToWorld.GetPosition();
    Vantu::GameObject* go = GetGameObject();
    if (Transform* transform = go ? go->GetTransform() : nullptr)
    {
        s.localToWorld = transform->GetLocalToWorldMatrixNoScale();
        s.localToWorld.InvertAffine(s.worldToLocal);
        s.emitterScale = transform->GetLossyScale();
    }
    // Systems that simulate in the transform's frame get a zero velocity, because their particles
    // move along with the emitter anyway. While the system is not playing or dt is tiny, the old
    // velocity is kept, which also avoids dividing by almost zero.
    if (s.playing && dt > 1e-4f)
        s.emitterVelocity =
            m_Settings->moveWithTransform ? Vector3f::zero : (s.localToWorld.GetPosition() - previous) / dt;
    s.physicsGravity = QueryParticleGravity();
    MergePendingParticles();
    RefreshRendererSettings();
    if (m_RenderMode == ParticleSystemRenderer::kMeshInstance)
        RequireAxisOfRotation(*this, true);
    if (m_RotationModule->GetEnabled() || m_RotationBySpeedModule->GetEnabled())
    {
        // Optional arrays are enabled on both buffers together, because particles spawned into the
        // pending buffer are later appended to the main one. The same holds for the accumulators
        // below.
        m_Particles.EnableRotationalSpeed();
        m_PendingParticles.EnableRotationalSpeed();
    }
    if (m_SubModule->GetEnabled())
    {
        const int births = m_SubModule->CountSubEmitters(kSubEmitterBirth);
        if (births > 0)
        {
            m_Particles.SetAccumulatorCount(births);
            m_PendingParticles.SetAccumulatorCount(births);
        }
    }
    const size_t total = CopySubEmitterSettings();
    s.subEmitterRecords.clear();
    s.subEmitterRecordCapacity = 0;
    if (s.deferSubEmitters && total > 0)
    {
        const size_t estimate = EstimateSubEmitterSteps(dt, fixedTimeStep);
        // The record storage is reserved once here, and TriggerSubEmitter drops whatever would
        // exceed it, so the array does not grow on a job. Example: 2 sub-emitters and an estimate
        // of 105 reserve 210 records, unless kMaxSubEmitterRecords is lower.
        s.subEmitterRecordCapacity = std::min(kMaxSubEmitterRecords, total * estimate);
        s.subEmitterRecords.reserve(s.subEmitterRecordCapacity);
    }
    if (m_CollisionModule->GetEnabled())
        m_CollisionModule->PreparePlanes(*m_Settings, s);
    if (m_ExternalForcesModule->GetEnabled())
        m_ExternalForcesModule->BeginUpdate(*m_Settings, s);
}

// Splits the scaled time into equal steps no longer than kMaxStepTime. If that limit were 0.03, a
// time of 0.07 would give ceil(2.33) = 3 steps of about 0.0233. A fixed step ignores sdt, and the
// time left over stays in accumulatedTime for the next update.
float ParticleSystem::ComputeTimeStep(bool fixedTimeStep, float sdt)
{
    if (fixedTimeStep)
        return FixedDeltaTime();
    if (sdt <= kMaxStepTime)
        return sdt;
    return sdt / std::ceil(sdt / kMaxStepTime);
}

// Simulates one system for dt, scaled by its speed. In the deferred mode it runs on a job, so it
// may change only this system's own state and must leave sub-emitters to the records.
void ParticleSystem::RunUpdate(float dt, bool fixedTimeStep, bool closedForm, int32_t raycastBudget)
{
    ParticleSystemRuntimeState& s = *m_State;
    s.raycastBudget = raycastBudget;
    s.spawnedThisUpdate = 0;
    const float sdt = dt * std::max(0.0f, m_Settings->speed);
    const float step = ComputeTimeStep(fixedTimeStep, sdt);
    // Written as a negated comparison so that a NaN step is rejected too. At zero speed without a
    // fixed step the update ends here, and the particles and bounds stay as they were.
    if (!(step >= 1e-5f))
        return;
    if (s.playing)
    {
        s.accumulatedTime += sdt;
        // Distance emission also waits for stop-emitting to be clear: otherwise a moving
        // emitter past the end of its cycle would go on emitting and never leave the update
        // list, and a sub-emitter, which its parent keeps stopped, would emit on its own
        // instead of only what its parents hand over (a wrong result both times).
        if (m_EmissionModule.type == EmissionModule::kEmitOverDistance && !s.stopEmitting)
        {
            // The cycle time has not been advanced yet, so the end of the interval is worked out
            // here. With a length of 5, a cycle time of 4.9 and 0.2 s accumulated, a looping
            // system gets 0.1 and any other one gets 5.
            float t1 = s.accumulatedTime + s.cycleTime;
            t1 = m_Settings->looping ? std::fmod(t1, m_Settings->lengthInSec)
                                     : std::min(t1, m_Settings->lengthInSec);
            int count, spread;
            m_EmissionModule.ComputeEmitCount(s.emissionAccumulator, s.emitterVelocity, s.cycleTime, t1, sdt,
                                              m_Settings->lengthInSec, count, spread);
            EmitBatch(t1, sdt, spread, count, 0);
        }
        AdvanceSteps(step, closedForm);
        if (closedForm)
            RebuildClosedForm();
    }
    RecomputeBounds();
}

// Uses up accumulatedTime in whole steps, after the start delay has been taken from it. In the
// closed form no particles are moved: emission is only noted in records that grow older, and
// RebuildClosedForm turns them into particles afterwards.
void ParticleSystem::AdvanceSteps(float step, bool closedForm)
{
    ParticleSystemRuntimeState& s = *m_State;
    // The delay consumes time before anything is simulated. With 0.03 s of delay left and 0.04 s
    // accumulated, the delay ends and 0.01 s remains, which is simulated only once it amounts to a
    // full step.
    if (s.delayRemaining > 0.0f)
    {
        if (s.accumulatedTime < s.delayRemaining)
        {
            s.delayRemaining -= s.accumulatedTime;
            s.accumulatedTime = 0.0f;
        }
        else
        {
            s.accumulatedTime -= s.delayRemaining;
            s.delayRemaining = 0.0f;
        }
    }
    if (s.accumulatedTime < step)
        return;
    // The step count comes from stored speeds and outside times: it is bounded before it is
    // made an integer, and time beyond the bound is dropped rather than simulated.
    float wanted = s.accumulatedTime / step;
    // The negated test also catches NaN and infinity, which could not be converted to int.
    if (!(wanted < float(kMaxStepsPerUpdate)))
    {
        if (!m_StepLimitReported)
        {
            m_StepLimitReported = true;
            const std::string message = "Particle system '" + std::string(GetName()) + "' would need " +
                                        std::to_string(wanted) + " steps in one update; only " +
                                        std::to_string(kMaxStepsPerUpdate) + " are simulated";
            ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeWarning, GetInstanceID(), 0);
        }
        s.accumulatedTime = step * float(kMaxStepsPerUpdate);
        wanted = float(kMaxStepsPerUpdate);
    }
    // The number of steps that follow the first one. In step k, steps - k are still to come, and
    // SpawnBatch uses that to put new particles where the emitter was at that moment: localToWorld
    // already holds the position at the end of the frame.
    const int steps = int(wanted) - 1;
    for (int k = 0; s.accumulatedTime >= step; ++k)
    {
        const float t0 = s.cycleTime;
        AdvanceCycleTime(step);
        const float t1 = s.cycleTime;
        if (!m_Settings->looping && t1 >= m_Settings->lengthInSec)
        {
            s.needsRestart = true;
            s.stopEmitting = true;
        }
        // Existing particles are stepped before new ones are emitted. Newborns thus skip the full
        // step and get only their own fraction of it in SpawnBatch. The closed-form records follow
        // the same order: the old ones age first, and then the new one is appended.
        if (!closedForm)
            StepParticles(0, step);
        else
            for (ClosedFormEmitRecord& record : s.closedFormRecords)
                record.age += step;
        if (m_EmissionModule.type != EmissionModule::kEmitOverDistance && !s.stopEmitting)
        {
            int count, spread;
            m_EmissionModule.ComputeEmitCount(s.emissionAccumulator, s.emitterVelocity, t0, t1, step,
                                              m_Settings->lengthInSec, count, spread);
            if (closedForm)
                AppendClosedFormRecord(t1, step, spread, count);
            else
                EmitBatch(t1, step, spread, count, std::max(0, steps - k));
        }
        s.accumulatedTime -= step;
        MergePendingParticles();
        // Between steps the bounds are refreshed only while external forces are on. After the last
        // step RunUpdate recomputes them in any case.
        if (!closedForm && s.accumulatedTime >= step && m_ExternalForcesModule->GetEnabled())
            RecomputeBounds();
    }
}

// Moves the emitter's clock by one step. A looping cycle carries its excess over: with a length of
// 5, 4.99 + 0.02 becomes 0.01 and the loop count rises by one. Otherwise the time stops at the
// length.
void ParticleSystem::AdvanceCycleTime(float dt)
{
    ParticleSystemRuntimeState& s = *m_State;
    s.cycleTime += dt;
    // Each waiting record collects the time its particles should already have lived since it was
    // made. EmitFromRecord catches that time up when the record is played.
    for (SubEmitterRecord& record : s.subEmitterRecords)
        record.pendingTime += dt;
    if (m_Settings->looping)
    {
        if (s.cycleTime > m_Settings->lengthInSec)
        {
            s.cycleTime -= m_Settings->lengthInSec;
            ++s.loopCount;
        }
    }
    else
        s.cycleTime = std::min(m_Settings->lengthInSec, s.cycleTime);
}

// Applies all modules that set velocities and rotation speeds to the particles [first, end). The
// order matters: the clamp comes after gravity, velocity and forces so that it limits their
// result, and rotation by speed comes last so that it sees the clamped velocity. SpawnBatch calls
// it for a single newborn.
void ParticleSystem::RunBeforeIntegration(ParticleBuffer& particles, size_t first, size_t end, float dt)
{
    m_InitialModule.ApplyGravity(*m_Settings, *m_State, particles, first, end, dt);
    if (m_RotationModule->GetEnabled())
        m_RotationModule->Update(*m_Settings, *m_State, particles, first, end);
    if (m_VelocityModule->GetEnabled())
        m_VelocityModule->Update(*m_Settings, *m_State, particles, first, end);
    if (m_ForceModule->GetEnabled())
        m_ForceModule->Update(*m_Settings, *m_State, particles, first, end, dt);
    if (m_ExternalForcesModule->GetEnabled())
        m_ExternalForcesModule->Update(*m_Settings, *m_State, particles, first, end, dt);
    if (m_ClampVelocityModule->GetEnabled())
        m_ClampVelocityModule->Update(*m_Settings, *m_State, particles, first, end);
    if (m_RotationBySpeedModule->GetEnabled())
        m_RotationBySpeedModule->Update(*m_Settings, *m_State, particles, first, end);
}

// Triggers the death sub-emitters and then removes the particle by moving the last one into its
// slot. The trigger must come first, since it reads the dying particle's position and velocity.
// The order of the particles is not kept, and a caller walking by index must look at slot i again.
void ParticleSystem::KillParticle(ParticleBuffer& particles, size_t i)
{
    const dynamic_array<SubEmitterEmissionCopy>& deaths = m_State->subEmitterCopies[kSubEmitterDeath];
    for (size_t c = 0; c < deaths.size(); ++c)
    {
        // A new accumulator for each death, so that no remainder is carried from one dead particle
        // to the next.
        EmissionAccumulator fresh;
        TriggerSubEmitter(fresh, deaths[c], kSubEmitterDeath, int(c), particles, i, 0.0f, 1e-4f, 1.0f);
    }
    const size_t last = particles.GetCount() - 1;
    if (i != last)
        particles.CopyParticle(i, last);
    particles.Resize(last);
}

// Moves the particles [first, end) by their velocities and turns them. An empty range is allowed.
// The rotational speed array may be absent, hence the check.
void ParticleSystem::IntegrateParticles(size_t first, size_t end, float dt)
{
    ParticleBuffer& p = m_Particles;
    IntegrateParticleVectors(p.position.data(), p.velocity.data(), p.animatedVelocity.data(), first, end, dt);
    if (p.HasRotationalSpeed())
    {
        float* rotation = p.rotation.data();
        const float* speed = p.rotationalSpeed.data();
        for (size_t i = first; i < end; ++i)
            rotation[i] += speed[i] * dt;
    }
}

// Advances the particles from first onward by one step. AdvanceSteps passes 0 for the whole
// buffer, while EmitFromRecord passes the index of its first new particle, so that older particles
// are not moved twice.
void ParticleSystem::StepParticles(size_t first, float dt)
{
    ParticleBuffer& p = m_Particles;
    // One walk over the particles in blocks that stay in the cache: each block takes the modules,
    // then its lifetimes, then its integration, as long as no particle has died. A death moves the
    // last particle into the dead one's slot, and that one must have taken the modules and not
    // yet moved; so from the first death on, the blocks take only the modules and the lifetimes,
    // and the deaths and the rest of the integration follow once every particle has taken them.
    // Every particle goes through the same operations in the same order as in one pass per
    // module, and the modules' random draws come in the same order.
    const size_t count = p.GetCount();
    size_t firstDead = count;
    for (size_t block = first; block < count; block += kStepBlock)
    {
        const size_t end = std::min(count, block + kStepBlock);
        RunBeforeIntegration(p, block, end, dt);
        float* lifetime = p.lifetime.data();
        int died = 0;
        for (size_t i = block; i < end; ++i)
        {
            lifetime[i] -= dt;
            died |= int(lifetime[i] < 0.0f);
        }
        // Once a death has been seen, later blocks stop here, with their modules and lifetimes
        // applied but their positions untouched. The loops below rely on exactly this state for
        // every particle from firstDead on.
        if (firstDead < count)
            continue;
        // The particles ahead of the first dead one in this block can be integrated now: removal
        // starts at firstDead and fills slots from the end, so it does not reach them. If particle
        // 5 of the block is the first dead one, 0 to 4 are moved here.
        size_t alive = died ? block : end;
        while (alive < end && !(lifetime[alive] < 0.0f))
            ++alive;
        IntegrateParticles(block, alive, dt);
        if (alive < end)
            firstDead = alive;
    }
    // No step forward after a removal: the particle moved into slot i may be dead as well.
    for (size_t i = firstDead; i < p.GetCount();)
    {
        if (p.lifetime[i] < 0.0f)
            KillParticle(p, i);
        else
            ++i;
    }
    const size_t n = p.GetCount();
    // Covers the survivors that were held back. Without deaths firstDead equals the count and the
    // range is empty.
    IntegrateParticles(firstDead, n, dt);
    if (m_SubModule->GetEnabled())
        m_SubModule->UpdateBirthEmitters(*this, p, first, n, dt);
    if (m_CollisionModule->GetEnabled())
        m_CollisionModule->Update(*this, first, dt);
}

// Appends the particles that sub-emission put into the pending buffer while the main one was in
// use, then empties it. Called only where no loop is walking m_Particles, because the resize may
// move its arrays.
void ParticleSystem::MergePendingParticles()
{
    const size_t n = m_PendingParticles.GetCount();
    if (n == 0)
        return;
    const size_t from = m_Particles.GetCount();
    m_Particles.Resize(from + n);
    m_Particles.AppendFrom(m_PendingParticles, from, m_Particles.HasAxisOfRotation(),
                           m_Particles.GetAccumulatorCount() > 0);
    m_PendingParticles.Resize(0);
}

// Emits up to count particles, limited by maxNumParticles and by the spawn budget. With 950 alive,
// a maximum of 1000 and a count of 80, only 50 are made. If the maximum has been lowered below the
// current count, target falls below from and nothing is emitted.
void ParticleSystem::EmitBatch(float t, float dt, int spread, int count, int remainingSteps)
{
    if (count <= 0)
        return;
    const size_t from = m_Particles.GetCount();
    const size_t limit = size_t(std::max(0, m_InitialModule.maxNumParticles));
    const size_t target = std::min(limit, from + size_t(std::min(count, SpawnBudget(*m_State))));
    if (target <= from)
        return;
    m_State->spawnedThisUpdate += int32_t(target - from);
    m_Particles.Resize(target);
    // Particles that move with the transform are spawned in its own frame, so their emitter matrix
    // is the identity. The others start out in world space.
    const Matrix4x4f emitter = m_Settings->moveWithTransform ? Matrix4x4f() : m_State->localToWorld;
    SpawnBatch(m_Particles, m_State->emissionAccumulator, m_State->emitterVelocity, emitter, from, dt, t,
               spread, remainingSteps);
}

// Sets up the particles from index from to the end of the buffer, which the caller has already
// resized. The steps build on each other: initial values, shape, start speed and inherited
// velocity, then the part of the step each particle has already lived. The velocity v is in the
// buffer's frame.
void ParticleSystem::SpawnBatch(ParticleBuffer& p, EmissionAccumulator& accumulator, const Vector3f& v,
                                const Matrix4x4f& emitter, size_t from, float dt, float t, int spread,
                                int remainingSteps)
{
    m_InitialModule.InitializeParticles(*m_Settings, p, emitter, from, t);
    if (m_ShapeModule.GetEnabled())
        m_ShapeModule.Start(m_State->emitterScale, p, emitter, from);
    const float x = t / m_Settings->lengthInSec;
    const Vector3f inherited = v * m_InitialModule.inheritVelocity;
    for (size_t i = from; i < p.GetCount(); ++i)
    {
        p.velocity[i] *= m_InitialModule.startSpeed.Evaluate(
            x, Random01FromSeed(p.randomSeed[i], kStartSpeedRandomOffset));
        p.velocity[i] += inherited;
    }
    const bool sub = m_SubModule->GetEnabled();
    for (size_t i = from; i < p.GetCount();)
    {
        const size_t k = i - from;
        // The part of the step that has passed since this particle was born. With k = 2, a
        // remainder of 0.5 and an inverse of 0.1, f is 0.25, so in a step of 0.02 s the particle
        // is 0.005 s old. Particles beyond spread are born at the end of the step and get 0.
        const float f = k < size_t(std::max(0, spread))
                            ? std::clamp((float(k) + accumulator.remainder) * accumulator.inverse, 0.0f, 1.0f)
                            : 0.0f;
        const float dtp = f * dt;
        RunBeforeIntegration(p, i, i + 1, dtp);
        // Puts the particle back to where the emitter was at its birth: f of this step plus all
        // steps still to come. Without this, a fast emitter would drop the particles of a whole
        // frame at its final position.
        p.position[i] -= v * ((f + float(remainingSteps)) * dt);
        p.lifetime[i] -= dtp;
        // A particle whose lifetime is shorter than its share of the step dies at once, still with
        // its death sub-emitters. The last particle then takes slot i and is handled next.
        if (p.lifetime[i] < 0.0f)
        {
            KillParticle(p, i);
            continue;
        }
        p.position[i] += (p.velocity[i] + p.animatedVelocity[i]) * dtp;
        if (p.HasRotationalSpeed())
            p.rotation[i] += p.rotationalSpeed[i] * dtp;
        if (sub)
            m_SubModule->UpdateBirthEmitters(*this, p, i, i + 1, dtp);
        ++i;
    }
}

// Sets boundsMin and boundsMax in the frame the particles are simulated in. For the closed form
// they come from the module settings and cover a full lifetime, otherwise from the current
// positions. Without particles the box is a single point at the origin.
void ParticleSystem::RecomputeBounds()
{
    ParticleSystemRuntimeState& s = *m_State;
    const size_t n = m_Particles.GetCount();
    if (n == 0)
    {
        s.boundsMin = s.boundsMax = Vector3f::zero;
        return;
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    auto extend = [&](const Vector3f& p)
    {
        for (int a = 0; a < 3; ++a)
        {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    };
    if (CanUseClosedForm())
    {
        const float L = m_InitialModule.startLifetime.GetRange().second;
        const std::pair<float, float> speed = m_InitialModule.startSpeed.GetRange();
        // The closed-form box starts at the emitter and is widened by the range of each module in
        // turn. Adding minimum to minimum and maximum to maximum gives a box that contains every
        // combination, though often a larger one than needed.
        lo = hi = Vector3f::zero;
        if (m_ShapeModule.GetEnabled())
            m_ShapeModule.CalculateBounds(lo, hi, s.emitterScale, L * speed.first, L * speed.second);
        else
        {
            extend(Vector3f(0, 0, L * speed.first));
            extend(Vector3f(0, 0, L * speed.second));
        }
        if (m_VelocityModule->GetEnabled())
        {
            Vector3f vlo, vhi;
            m_VelocityModule->CalculateBounds(vlo, vhi, s.localToWorld, L);
            lo += vlo;
            hi += vhi;
        }
        if (m_ForceModule->GetEnabled())
        {
            Vector3f flo, fhi;
            m_ForceModule->CalculateProceduralBounds(flo, fhi, s.localToWorld, L);
            lo += flo;
            hi += fhi;
        }
        // The distance gravity covers in the longest lifetime. With -10 on y and a lifetime of 2,
        // w.y is -20, which lowers lo.y by 20 and leaves hi.y alone.
        const Vector3f w = m_InitialModule.ComputeGravity(*m_Settings, s) * (0.5f * L * L);
        for (int a = 0; a < 3; ++a)
        {
            hi[a] += std::max(w[a], 0.0f);
            lo[a] += std::min(w[a], 0.0f);
        }
    }
    else
    {
        const ParticleBuffer& p = m_Particles;
        for (size_t i = 0; i < n; ++i)
            extend(p.position[i]);
        if (m_RenderMode == ParticleSystemRenderer::kStretchedQuad)
            for (size_t i = 0; i < n; ++i)
            {
                const Vector3f v = p.velocity[i] + p.animatedVelocity[i];
                const float speed2 = SqrMagnitude(v);
                // Almost resting particles are left out, since the length term divides by the
                // speed. For a particle without animated velocity, with speed 4, velocity scale
                // 0.5, length scale 2 and size 1, h is 0.5 + 0.5 = 1, and the box is extended to 4
                // units behind it.
                if (speed2 > 9.9999997e-06f)
                {
                    const float h =
                        m_RendererVelocityScale + m_RendererLengthScale * p.size[i] / std::sqrt(speed2);
                    extend(p.position[i] - p.velocity[i] * h);
                }
            }
    }
    // The margin covers the largest quad a particle can draw: the size modules scale it too.
    float size = m_InitialModule.startSize.GetRange().second * 0.71f;
    if (m_SizeModule->GetEnabled())
        size *= m_SizeModule->curve.GetRange().second;
    if (m_SizeBySpeedModule->GetEnabled())
        size *= m_SizeBySpeedModule->curve.GetRange().second;
    // Example: a largest start size of 2 gives 1.42, and a size curve that reaches 1.5 makes it
    // 2.13. If boundsMargin is larger, it is used instead.
    const float margin = std::max(size, s.boundsMargin);
    s.boundsMin = lo - Vector3f(margin, margin, margin);
    s.boundsMax = hi + Vector3f(margin, margin, margin);
}

// Finishes one system on the main thread. The records must be played before they are freed, and
// the renderer gets its box last. That box covers the whole tree of systems without a renderer of
// their own, so a child here passes nothing on itself.
void ParticleSystem::EndUpdate()
{
    ParticleSystemRuntimeState& s = *m_State;
    if (!s.subEmitterRecords.empty())
        PlaySubEmitterRecords();
    ReleaseSubEmitterCopies();
    s.subEmitterRecords.clear_dealloc();
    CollisionModule::ReleasePlanes(s);
    m_ExternalForcesModule->EndUpdate(s);
    s.subEmitterRecordCapacity = 0;
    MergePendingParticles();
    if (ParticleSystemRenderer* renderer = GetRenderer())
    {
        MinMaxAABB bounds;
        CombineParticleBounds(*this, bounds, true);
        renderer->SetLocalAABB(AABB::FromMinMax(bounds));
    }
}

// Runs a complete update of one system at once on the calling thread. With deferral off,
// sub-emitters receive their particles immediately through their pending buffers instead of
// through records.
void ParticleSystem::UpdateNow(float dt, bool fixedTimeStep, bool closedForm, int32_t raycastBudget)
{
    m_State->deferSubEmitters = false;
    PrepareFrame(dt, fixedTimeStep);
    RunUpdate(dt, fixedTimeStep, closedForm, raycastBudget);
    EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Sub-emitters

void ParticleSystem::ReleaseSubEmitterCopies()
{
    for (dynamic_array<SubEmitterEmissionCopy>& copies : m_State->subEmitterCopies)
        copies.clear_dealloc();
}

// Copies what the simulation needs to know about each sub-emitter and returns how many there are.
// TriggerSubEmitter computes with these copies, so a job does not read the settings of a system
// that may be simulated by another job at the same time.
size_t ParticleSystem::CopySubEmitterSettings()
{
    ReleaseSubEmitterCopies();
    if (!m_SubModule->GetEnabled())
        return 0;
    size_t total = 0;
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
    {
        ParticleSystem* subs[2];
        const int n = m_SubModule->GetSubEmitters(kind, subs);
        dynamic_array<SubEmitterEmissionCopy>& copies = m_State->subEmitterCopies[kind];
        copies.resize(size_t(n));
        for (int i = 0; i < n; ++i)
        {
            ParticleSystem& sub = *subs[i];
            SubEmitterEmissionCopy& copy = copies[size_t(i)];
            copy.emission = sub.m_EmissionModule;
            // The copy emits even when the sub-emitter's own emission module is switched off.
            copy.emission.enabled = true;
            copy.system = &sub;
            if (kind == kSubEmitterBirth)
            {
                copy.startLife = sub.m_InitialModule.startLifetime.GetScalar();
                copy.startDelay = sub.m_Settings->startDelay;
                // A looping sub-emitter has no end of cycle, so the length is set out of reach.
                copy.cycleLength = sub.m_Settings->looping ? FLT_MAX : sub.m_Settings->lengthInSec;
            }
            // From here on the sub-emitter emits only what its parents hand over. Such particles
            // cannot be rebuilt from its own settings, so the closed form is ruled out for it as
            // well.
            sub.m_State->stopEmitting = true;
            sub.m_State->closedFormInvalid = true;
            sub.m_State->isSubEmitter = true;
        }
        total += size_t(n);
    }
    return total;
}

// Estimates how many triggers one sub-emitter may get in this frame, by adding up the expected
// particle count over the steps. With 100 particles and a single step the result is 105. With two
// steps and 10 particles emitted in between it is 110 + 110 + 5 = 225.
size_t ParticleSystem::EstimateSubEmitterSteps(float dt, bool fixedTimeStep) const
{
    const float step = ComputeTimeStep(fixedTimeStep, dt);
    size_t count = m_Particles.GetCount();
    if (step > dt || !(step > 0.0f))
        return count + 5;
    EmissionAccumulator fresh;
    size_t sum = 0;
    float t = m_State->cycleTime;
    const float L = m_Settings->lengthInSec;
    // Bounded: a frame is never split into more steps than its length allows.
    float remaining = dt;
    for (int guard = 0; guard < 100000; ++guard)
    {
        remaining -= step;
        if (!(remaining >= step))
            break;
        float t1 = t + step, length = step;
        if (m_Settings->looping)
            t1 = std::fmod(t1, L);
        else
        {
            t1 = std::min(t1, L);
            length = t1 - t;
        }
        int n, spread;
        m_EmissionModule.ComputeEmitCount(fresh, m_State->emitterVelocity, t, t1, length, L, n, spread);
        count += size_t(std::max(0, n));
        sum += count;
        t = t1;
    }
    return count + sum + 5;
}

// Works out how many particles a sub-emitter owes for the interval from t0 to t0 + dt and either
// records the emission or carries it out at once. Position and velocity are converted to world
// space, because the target may simulate in another frame. The accumulator is updated even if
// nothing is emitted.
void ParticleSystem::TriggerSubEmitter(EmissionAccumulator& accumulator, const SubEmitterEmissionCopy& copy,
                                       int kind, int index, const ParticleBuffer& particles, size_t particle,
                                       float t0, float dt, float length)
{
    Vector3f position = particles.position[particle];
    Vector3f velocity = particles.velocity[particle] + particles.animatedVelocity[particle];
    if (m_Settings->moveWithTransform)
    {
        position = m_State->localToWorld.MultiplyPoint3(position);
        velocity = m_State->localToWorld.MultiplyVector3(velocity);
    }
    const float t1 = std::min(t0 + dt, length);
    int count, spread;
    copy.emission.ComputeEmitCount(accumulator, velocity, t0, t1, dt, length, count, spread);
    if (count <= 0)
        return;
    SubEmitterRecord record;
    // Copied after ComputeEmitCount, so that the record holds the remainder and spacing that
    // belong to this very count. They are needed later to spread the particles over the step.
    record.accumulator = accumulator;
    record.position = position;
    record.velocity = velocity;
    record.kind = kind;
    record.index = index;
    record.count = count;
    record.spread = spread;
    record.stepTime = dt;
    record.cycleTime = t0;
    if (m_State->deferSubEmitters)
    {
        // When the reserved storage is full, the emission is dropped rather than the array being
        // grown during a job.
        if (m_State->subEmitterRecords.size() < m_State->subEmitterRecordCapacity)
            m_State->subEmitterRecords.push_back(record);
        return;
    }
    if (copy.system)
        EmitFromRecord(*copy.system, record, true);
}

// Plays the recorded emissions into the sub-emitters' main buffers, which is allowed because all
// jobs have finished. The list of sub-emitters is fetched anew, so kind and index are checked
// against it before use.
void ParticleSystem::PlaySubEmitterRecords()
{
    ParticleSystem* lists[kSubEmitterKindCount][2];
    int counts[kSubEmitterKindCount];
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
        counts[kind] = m_SubModule->GetSubEmitters(kind, lists[kind]);
    for (const SubEmitterRecord& record : m_State->subEmitterRecords)
    {
        if (record.kind < 0 || record.kind >= kSubEmitterKindCount || record.index < 0 ||
            record.index >= counts[record.kind])
            continue;
        if (ParticleSystem* target = lists[record.kind][record.index])
            EmitFromRecord(*target, record, false);
    }
    m_State->subEmitterRecords.clear();
}

// Spawns a record's particles in the target system, oriented along the parent particle's velocity.
// With intoPending they go to the target's pending buffer, because its main buffer may be in the
// middle of a walk higher up the call chain. Otherwise they go straight into the main one and are
// caught up in time.
void ParticleSystem::EmitFromRecord(ParticleSystem& target, const SubEmitterRecord& record, bool intoPending)
{
    if (g_EmitDepth >= kMaxEmitDepth)
    {
        if (!g_EmitDepthReported)
        {
            g_EmitDepthReported = true;
            ReportLogMessage(
                "Sub-emitter chain leads back to an emitter it started from; the chain is cut there.", 0, "",
                __LINE__, LogModeWarning, target.GetInstanceID(), 0);
        }
        return;
    }
    // Counts the nesting for as long as the function runs; the destructor lowers it again on every
    // return path below.
    struct Depth
    {
        Depth() { ++g_EmitDepth; }
        ~Depth() { --g_EmitDepth; }
    } depth;

    Vector3f velocity = record.velocity;
    const float speed = Magnitude(velocity);
    const Vector3f direction = speed > 1e-5f ? velocity / speed : Vector3f::zero;
    const float a = std::fabs(direction.z);
    // Blends the up vector so that it is never parallel to the direction: a direction along z
    // gives up = y, and one along x or y gives up = z. A parallel pair would leave the look
    // rotation undefined.
    const Vector3f up = Vector3f(0, 0, 1) * (1 - a) + Vector3f(0, 1, 0) * a;
    Matrix4x4f matrix;
    Matrix3x3f basis;
    // A parent that hardly moves has no direction, so the matrix keeps its initial rotation and
    // takes only the position.
    if (Magnitude(direction) >= 1e-5f && LookRotationToMatrix(direction, up, &basis))
        matrix.FromMatrix3x3(basis);
    matrix.Get(0, 3) = record.position.x;
    matrix.Get(1, 3) = record.position.y;
    matrix.Get(2, 3) = record.position.z;
    if (target.m_Settings->moveWithTransform)
    {
        Matrix4x4f local;
        MultiplyMatrices4x4(&target.m_State->worldToLocal, &matrix, &local);
        matrix = local;
        velocity = target.m_State->worldToLocal.MultiplyVector3(velocity);
    }
    float t = record.cycleTime;
    if (target.m_Settings->looping)
        t = std::fmod(t, target.m_Settings->lengthInSec);
    ParticleBuffer& buffer = intoPending ? target.m_PendingParticles : target.m_Particles;
    const size_t from = buffer.GetCount();
    const size_t limit = size_t(std::max(0, target.m_InitialModule.maxNumParticles));
    const size_t end =
        std::min(limit, from + size_t(std::max(0, std::min(record.count, SpawnBudget(*target.m_State)))));
    if (end <= from)
        return;
    target.m_State->spawnedThisUpdate += int32_t(end - from);
    buffer.Resize(end);
    EmissionAccumulator accumulator = record.accumulator;
    target.SpawnBatch(buffer, accumulator, velocity, matrix, from, record.stepTime, t, record.spread, 0);
    // The first particles wake up a sub-emitter that was not running. With stopEmitting set it
    // emits nothing itself, and EndUpdateAll takes it off the list once these particles are gone.
    if (from == 0 && target.IsGameObjectActive())
    {
        target.m_State->playing = true;
        target.m_State->stopEmitting = true;
        target.AddToUpdateList();
    }
    const float f = FixedDeltaTime();
    // Catches up the time since the record was made, in whole fixed steps and for the new
    // particles only. With 0.05 s pending and a step of 0.02 there are two steps, and the last
    // 0.01 s is dropped. The loop ends early when all the new particles have died.
    if (!intoPending && f > 1e-4f)
        for (float remaining = record.pendingTime; f <= remaining && from < buffer.GetCount(); remaining -= f)
            target.StepParticles(from, f);
}

// ---------------------------------------------------------------------------------------------
// Culling and the closed form

bool ParticleSystem::ComputeClosedFormSupport() const
{
    const int16_t lifeState = m_InitialModule.startLifetime.GetState();
    // The rebuild integrates the curves exactly only in their polynomial form, and a force drawn
    // afresh every step has no closed form at all.
    const bool rotation = !m_RotationModule->GetEnabled() || m_RotationModule->curve.IsPolynomialCompatible();
    const VelocityModule& v = *m_VelocityModule;
    const bool velocity = !v.GetEnabled() || (v.x.IsPolynomialCompatible() && v.y.IsPolynomialCompatible() &&
                                              v.z.IsPolynomialCompatible());
    const ForceModule& f = *m_ForceModule;
    const bool force = !f.GetEnabled() || (f.x.IsPolynomialCompatible() && f.y.IsPolynomialCompatible() &&
                                           f.z.IsPolynomialCompatible() && !f.randomizePerFrame);
    // Each condition rules out something that depends on the path taken rather than on age alone:
    // world-space motion of the emitter, emission by distance, outside forces, clamping, collision
    // or triggered emission. A new module with such behaviour has to be added here.
    return m_Settings->moveWithTransform &&
           (lifeState == MinMaxCurve::kConstant || lifeState == MinMaxCurve::kCurve) &&
           m_EmissionModule.type == EmissionModule::kEmitOverTime && !m_ExternalForcesModule->GetEnabled() &&
           !m_ClampVelocityModule->GetEnabled() && !m_RotationBySpeedModule->GetEnabled() &&
           !m_CollisionModule->GetEnabled() && !m_SubModule->GetEnabled() && rotation && velocity && force;
}

// Stretched quads are excluded even if the modules would allow the closed form. closedFormInvalid
// is set, among other places, for each system that serves as a sub-emitter.
bool ParticleSystem::CanUseClosedForm() const
{
    if (m_RenderMode == ParticleSystemRenderer::kStretchedQuad)
        return false;
    return m_State->closedFormSupported && !m_State->closedFormInvalid;
}

// Stops simulating an unseen system and drops its particles. Only the time is remembered, from
// which Uncull works out how far the effect would have come in the meantime.
void ParticleSystem::Cull()
{
    if (!IsSimulationRunning())
        return;
    m_State->culled = true;
    ClearParticles(false);
    TimeManager* time = GetTimeManager();
    m_State->cullTime = time ? time->GetCurTime() : 0.0;
    RemoveFromUpdateList();
}

// Brings a culled system back by simulating it in closed form up to the present, as if it had
// never stopped. A system that was not playing or had stopped emitting is not rebuilt.
void ParticleSystem::Uncull()
{
    ParticleSystemRuntimeState& s = *m_State;
    if (!s.culled)
        return;
    s.culled = false;
    if (s.stopEmitting || !s.playing)
        return;
    RefreshRendererSettings();
    if (!IsSimulationRunning() || !CanUseClosedForm())
        return;
    TimeManager* time = GetTimeManager();
    const double now = time ? time->GetCurTime() : s.cullTime;
    // Time spent culled plus the age reached before. Culled at 10 s with a length of 5, two loops
    // done and a cycle time of 1, the system was 11 s old; at 14 s it is simulated to 4 + 11 = 15
    // s. The sum is kept in double so that a large clock value does not cost precision.
    const float elapsed =
        float((now - s.cullTime) + (double(s.loopCount) * m_Settings->lengthInSec + double(s.cycleTime)));
    Simulate(elapsed, true);
    Play(false);
}

// Culls only when the particles can be rebuilt later. Other systems go on simulating out of sight.
// The renderer settings are refreshed first, because the render mode takes part in that decision.
void ParticleSystem::OnRendererInvisible()
{
    ParticleSystemRenderer* renderer = GetRenderer();
    if (!renderer || renderer->GetSceneHandle() == -1 || m_State->culled)
        return;
    RefreshRendererSettings();
    if (CanUseClosedForm())
        Cull();
}

// Notes one step's emission instead of creating its particles. The limit counts the particles of
// all records still held: with 990 recorded, a maximum of 1000 and a count of 30, the new record
// gets 10.
void ParticleSystem::AppendClosedFormRecord(float t1, float dt, int spread, int count)
{
    int64_t total = 0;
    for (const ClosedFormEmitRecord& record : m_State->closedFormRecords)
        total += record.count;
    const int64_t limit = std::min<int64_t>(std::max(0, m_InitialModule.maxNumParticles), total + count);
    if (limit <= total)
        return;
    ClosedFormEmitRecord record;
    record.cycleTime = t1;
    record.remainder = m_State->emissionAccumulator.remainder;
    // The time between two births within the step, already multiplied by dt, so that the rebuild
    // can turn a particle's index directly into an age.
    record.spacing = dt * m_State->emissionAccumulator.inverse;
    record.count = int32_t(limit - total);
    record.spread = spread;
    m_State->closedFormRecords.push_back(record);
}

// Recreates all living particles from the emission records by evaluating their motion at their
// present age, without steps. Existing particles are discarded first. The modules that follow the
// loop add their own share on top, for the whole buffer.
void ParticleSystem::RebuildClosedForm()
{
    ParticleBuffer& p = m_Particles;
    p.Resize(0);
    const Matrix4x4f identity;
    const Vector3f g = m_InitialModule.ComputeGravity(*m_Settings, *m_State);
    dynamic_array<ClosedFormEmitRecord>& records = m_State->closedFormRecords;
    for (size_t r = 0; r < records.size();)
    {
        // Taken as a copy, because the slot may be overwritten below while the record is being
        // dropped.
        const ClosedFormEmitRecord record = records[r];
        const size_t from = p.GetCount();
        m_InitialModule.InitializeFromRecord(*m_Settings, p, identity, record.cycleTime, record.age,
                                             record.remainder, record.spacing, record.count, record.spread);
        // A record that yields no particles any more is removed by putting the last one in its
        // place. r stays where it is so that the moved record is handled too.
        if (p.GetCount() == from)
        {
            records[r] = records.back();
            records.pop_back();
            continue;
        }
        if (m_ShapeModule.GetEnabled())
            m_ShapeModule.Start(m_State->emitterScale, p, identity, from);
        const float x = record.cycleTime / m_Settings->lengthInSec;
        for (size_t i = from; i < p.GetCount(); ++i)
        {
            const size_t k = i - from;
            p.velocity[i] *= m_InitialModule.startSpeed.Evaluate(
                x, Random01FromSeed(p.randomSeed[i], kStartSpeedRandomOffset));
            const float age = record.age + (k < size_t(std::max(0, record.spread))
                                                ? (float(k) + record.remainder) * record.spacing
                                                : 0.0f);
            // Uses the start velocity, so it must come before gravity is added to it in the next
            // line; otherwise gravity would count twice. With a speed of 3, gravity of -10 on the
            // same axis and an age of 0.2, the particle moves 0.6 - 0.2 = 0.4.
            p.position[i] += p.velocity[i] * age + g * (0.5f * age * age);
            p.velocity[i] += g * age;
        }
        ++r;
    }
    if (m_RotationModule->GetEnabled())
        m_RotationModule->UpdateProcedural(*m_State, p);
    if (m_VelocityModule->GetEnabled())
        m_VelocityModule->UpdateProcedural(*m_Settings, *m_State, p);
    if (m_ForceModule->GetEnabled())
        m_ForceModule->UpdateProcedural(*m_Settings, *m_State, p);
}
