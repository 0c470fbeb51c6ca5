#include "Runtime/Particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Particles/ParticleRenderArrays.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
// The modules, settings and state the system owns.
template <class T> T* NewOwned()
{
    void* memory = MemoryAllocate(sizeof(T), alignof(T), kMemParticles, 0, __FILE__, __LINE__);
    return memory ? new (memory) T() : nullptr;
}

template <class T> void DeleteOwned(T*& module)
{
    if (!module)
        return;
    module->~T();
    MemoryFree(module, kMemParticles);
    module = nullptr;
}

// Made on first use and freed when the class is cleaned up, so nothing of it outlives the
// memory manager.
dynamic_array<ParticleSystem*>* g_UpdateList = nullptr;

dynamic_array<ParticleSystem*>& UpdateList()
{
    if (!g_UpdateList)
    {
        g_UpdateList = new dynamic_array<ParticleSystem*>(kMemParticles);
        g_UpdateList->reserve(32);
    }
    return *g_UpdateList;
}

float FixedDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time ? time->GetFixedDeltaTime() : 0.02f;
}
} // namespace

ParticleSystemRuntimeState::ParticleSystemRuntimeState() {}

void ParticleSystemMainSettings::CheckConsistency()
{
    // Comparisons are written so that NaN takes the lower limit.
    lengthInSec = lengthInSec >= 0.1f ? std::min(lengthInSec, 100000.0f) : 0.1f;
    startDelay = startDelay >= 0.0f ? startDelay : 0.0f;
    speed = speed >= 0.0f ? speed : 0.0f;
}

ParticleSystem::ParticleSystem(MemoryLabel label)
    : Vantu::Component(label), m_Settings(NewOwned<ParticleSystemMainSettings>()),
      m_State(NewOwned<ParticleSystemRuntimeState>()), m_SizeModule(NewOwned<SizeModule>()),
      m_RotationModule(NewOwned<RotationModule>()), m_ColorModule(NewOwned<ColorModule>()),
      m_UVModule(NewOwned<UVModule>()), m_VelocityModule(NewOwned<VelocityModule>()),
      m_ForceModule(NewOwned<ForceModule>()), m_ExternalForcesModule(NewOwned<ExternalForcesModule>()),
      m_ClampVelocityModule(NewOwned<ClampVelocityModule>()),
      m_SizeBySpeedModule(NewOwned<SizeBySpeedModule>()),
      m_RotationBySpeedModule(NewOwned<RotationBySpeedModule>()),
      m_ColorBySpeedModule(NewOwned<ColorBySpeedModule>()), m_CollisionModule(NewOwned<CollisionModule>()),
      m_SubModule(NewOwned<SubModule>())
{
}

ParticleSystem::~ParticleSystem()
{
    RemoveFromUpdateList();
    ReleaseSubEmitterCopies();
    DeleteOwned(m_SizeModule);
    DeleteOwned(m_RotationModule);
    DeleteOwned(m_ColorModule);
    DeleteOwned(m_UVModule);
    DeleteOwned(m_VelocityModule);
    DeleteOwned(m_ForceModule);
    DeleteOwned(m_ExternalForcesModule);
    DeleteOwned(m_ClampVelocityModule);
    DeleteOwned(m_SizeBySpeedModule);
    DeleteOwned(m_RotationBySpeedModule);
    DeleteOwned(m_ColorBySpeedModule);
    DeleteOwned(m_CollisionModule);
    DeleteOwned(m_SubModule);
    DeleteOwned(m_State);
    DeleteOwned(m_Settings);
}

// Settings changed without a transfer (a script's or the editor's writes) are brought back into
// range here as on a read, and the content limits that keep a system's work bounded apply again.
void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    m_Settings->CheckConsistency();
    m_InitialModule.CheckConsistency();
    m_EmissionModule.CheckConsistency();
    m_ShapeModule.CheckConsistency();
    m_UVModule->CheckConsistency();
    m_ClampVelocityModule->CheckConsistency();
    m_CollisionModule->CheckConsistency();
    m_ColorBySpeedModule->CheckConsistency();
    m_SizeBySpeedModule->CheckConsistency();
    m_RotationBySpeedModule->CheckConsistency();
    EnforceContentLimits();
}

namespace
{
std::string FormatValue(double v)
{
    char text[32];
    snprintf(text, sizeof(text), "%g", v);
    return text;
}
} // namespace

void ParticleSystem::EnforceContentLimits()
{
    // A setting outside [low, high] (or not a number) becomes `fallback` for NaN, else the
    // nearer end; the warning names the system, the setting, the value read and the one used.
    auto limit = [this](const char* setting, float value, float low, float high, float fallback) -> float
    {
        const float kept = std::isnan(value) ? fallback : std::clamp(value, low, high);
        if (kept == value)
            return value;
        const std::string message = "Particle system '" + std::string(GetName()) + "': " + setting + " " +
                                    FormatValue(value) + " is beyond the engine's limit (" +
                                    FormatValue(low) + " to " + FormatValue(high) + "); " +
                                    FormatValue(kept) + " is used";
        ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeWarning, GetInstanceID(), 0);
        return kept;
    };
    // "speed" is only raised to at least 0: however fast it asks a system to run, an update
    // advances at most kMaxStepsPerUpdate steps.
    MinMaxCurve& speed = m_InitialModule.startSpeed;
    const float startSpeed = limit("startSpeed", speed.GetScalar(), -kMaxStartValue, kMaxStartValue, 0.0f);
    if (startSpeed != speed.GetScalar())
        speed.SetScalar(startSpeed);
    MinMaxCurve& size = m_InitialModule.startSize;
    const float startSize = limit("startSize", size.GetScalar(), 0.0f, kMaxStartValue, 0.0f);
    if (startSize != size.GetScalar())
        size.SetScalar(startSize);
    if (m_InitialModule.maxNumParticles > kMaxParticles)
    {
        const std::string message = "Particle system '" + std::string(GetName()) + "': maxNumParticles " +
                                    std::to_string(m_InitialModule.maxNumParticles) +
                                    " is beyond the engine's limit of " + std::to_string(kMaxParticles) +
                                    "; " + std::to_string(kMaxParticles) + " is used";
        ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeWarning, GetInstanceID(), 0);
        m_InitialModule.maxNumParticles = kMaxParticles;
    }
}

bool ParticleSystem::IsGameObjectActive() const
{
    Vantu::GameObject* go = GetGameObject();
    return go && go->IsActiveInHierarchy();
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    Vantu::GameObject* go = GetGameObject();
    if (!go)
        return nullptr;
    return static_cast<ParticleSystemRenderer*>(
        go->QueryComponentByExactClassID(ClassID_ParticleSystemRenderer));
}

void ParticleSystem::RefreshRendererSettings()
{
    ParticleSystemRenderer* renderer = GetRenderer();
    m_RenderMode = renderer ? renderer->m_RenderMode : -1;
    m_RendererVelocityScale = renderer ? renderer->m_VelocityScale : 0.0f;
    m_RendererLengthScale = renderer ? renderer->m_LengthScale : 0.0f;
}

void ParticleSystem::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    m_InitialModule.Reseed(*m_Settings);
    m_ShapeModule.AwakeFromLoad(*this, *m_Settings);
    Vantu::GameObject* go = GetGameObject();
    if (!go || awakeMode == 0 || !go->IsActiveInHierarchy())
        return;
    if (Transform* transform = go->GetTransform())
    {
        m_State->localToWorld = transform->GetLocalToWorldMatrixNoScale();
        m_State->localToWorld.InvertAffine(m_State->worldToLocal);
    }
    m_State->boundsMargin = 0.0f;
    m_State->closedFormInvalid = false;
    RefreshRendererSettings();
    if (IsSimulationRunning() && m_Settings->playOnAwake && awakeMode != 16)
        Play(true);
    if (IsAlive())
        AddToUpdateList();
}

void ParticleSystem::Reset()
{
    Super::Reset();
    Vantu::GameObject* go = GetGameObject();
    if (!go || go->QueryComponentByExactClassID(ClassID_ParticleSystemRenderer))
        return;
    std::string error;
    Vantu::Component* added = AddComponent(*go, ClassID_ParticleSystemRenderer, nullptr, &error);
    if (!added)
    {
        ReportLogMessage(error.c_str(), 0, "", __LINE__, LogModeLog, 0, 0);
        return;
    }
    ParticleSystemRenderer* renderer = static_cast<ParticleSystemRenderer*>(added);
    if (renderer->GetMaterialCount() < 1)
        renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Vantu::Material>(), 0);
}

void ParticleSystem::DeactivateComponent(int32_t deactivationMode)
{
    Super::Deactivate(deactivationMode);
    SyncJobs();
    m_State->needsRestart = true;
    m_State->stopEmitting = true;
    ClearParticles(false);
    RemoveFromUpdateList();
}

void ParticleSystem::ClearParticles(bool updateBounds)
{
    m_Particles.Resize(0);
    m_PendingParticles.Resize(0);
    m_State->closedFormRecords.clear();
    if (m_State->stopEmitting)
    {
        m_State->playing = false;
        RemoveFromUpdateList();
    }
    if (updateBounds)
    {
        RecomputeBounds();
        EndUpdate();
    }
}

void ParticleSystem::Play(bool allowPrewarm)
{
    if (!IsGameObjectActive())
        return;
    ParticleSystemRuntimeState& s = *m_State;
    if (s.isSubEmitter)
    {
        if (!s.playing)
        {
            s.playing = true;
            s.needsRestart = true;
            AddToUpdateList();
        }
        return;
    }
    s.stopEmitting = false;
    s.playing = true;
    if (s.needsRestart)
    {
        // The start delay belongs to systems without prewarm only. The prewarm's own restart
        // comes back here without allowPrewarm: it must not set the delay either, or the
        // prewarm would spend its simulated time waiting instead of filling the system.
        if (!m_Settings->prewarm)
            s.delayRemaining = m_Settings->startDelay;
        else if (allowPrewarm && m_Settings->looping)
            // Only a looping system prewarms: it is filled as if it had run for the longest life.
            Simulate(0.0f, true);
        s.playing = true;
        s.cycleTime = 0.0f;
        s.loopCount = 0;
        s.accumulatedTime = 0.0f;
        s.emissionAccumulator = EmissionAccumulator();
        s.closedFormInvalid = false;
    }
    RefreshRendererSettings();
    if (s.culled && CanUseClosedForm())
    {
        s.culled = false;
        Cull();
        return;
    }
    AddToUpdateList();
}

void ParticleSystem::Simulate(float t, bool restart)
{
    ParticleSystemRuntimeState& s = *m_State;
    if (!restart)
    {
        s.playing = true;
        UpdateNow(t, true, false, 0);
        s.playing = false;
        s.needsRestart = false;
        RemoveFromUpdateList();
        return;
    }
    m_InitialModule.Reseed(*m_Settings);
    m_ShapeModule.ResetSeed(*m_Settings);
    s.needsRestart = true;
    s.stopEmitting = true;
    ClearParticles(true);
    Play(false);
    if (s.delayRemaining > 0.0f)
    {
        const float delay = s.delayRemaining;
        s.delayRemaining = std::max(0.0f, delay - t);
        t = t < delay ? 0.0f : t - delay;
    }
    float d = 0.0f;
    if (!ComputeSimulationStart(t, d))
    {
        s.needsRestart = true;
        s.stopEmitting = true;
        ClearParticles(true);
        return;
    }
    RefreshRendererSettings();
    UpdateNow(d, true, CanUseClosedForm(), 0);
    s.playing = false;
    s.needsRestart = false;
    RemoveFromUpdateList();
}

float ParticleSystem::LongestSubEmitterLife(float parentLife) const
{
    // The total of a chain is summed from the top down, parent life first, in the order the
    // chain runs. One depth-first walk numbers the systems the chain can reach, each once
    // however many chains share it (walking every chain would take time exponential in the
    // depth); an edge back to a system on the current chain is cut there. What is left has no
    // cycle, and taking its systems in reverse finishing order gives each one its largest
    // running total before its own sub-emitters are given theirs. Rounded float addition never
    // decreases when a term grows, so the largest running total into a system always makes the
    // largest totals below it: the result is the largest chain total summed in chain order.
    struct Walker
    {
        std::unordered_map<const ParticleSystem*, size_t> index;
        std::vector<const ParticleSystem*> systems;
        std::vector<std::vector<size_t>> subs;
        std::vector<bool> onChain;
        std::vector<size_t> finished;
        bool cycle = false;

        size_t Visit(const ParticleSystem& system)
        {
            const size_t self = systems.size();
            index.emplace(&system, self);
            systems.push_back(&system);
            subs.emplace_back();
            onChain.push_back(true);
            if (system.m_SubModule && system.m_SubModule->GetEnabled())
                for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
                {
                    ParticleSystem* found[2];
                    const int n = system.m_SubModule->GetSubEmitters(kind, found);
                    for (int i = 0; i < n; ++i)
                    {
                        const ParticleSystem* sub = found[i];
                        if (sub == &system)
                            continue;
                        const auto known = index.find(sub);
                        if (known == index.end())
                        {
                            const size_t next = Visit(*sub);
                            subs[self].push_back(next);
                        }
                        else if (onChain[known->second])
                            cycle = true;
                        else
                            subs[self].push_back(known->second);
                    }
                }
            onChain[self] = false;
            finished.push_back(self);
            return self;
        }
    };
    Walker walker;
    walker.Visit(*this);
    std::vector<float> total(walker.systems.size(), -std::numeric_limits<float>::infinity());
    total[0] = parentLife;
    float longest = parentLife;
    for (auto at = walker.finished.rbegin(); at != walker.finished.rend(); ++at)
    {
        const float here = total[*at];
        longest = std::max(longest, here);
        for (size_t sub : walker.subs[*at])
            total[sub] = std::max(
                total[sub], here + walker.systems[sub]->m_InitialModule.startLifetime.GetRange().second);
    }
    if (walker.cycle && !m_SubEmitterCycleReported)
    {
        const_cast<ParticleSystem*>(this)->m_SubEmitterCycleReported = true;
        ReportLogMessage(
            "Sub-emitter chain leads back to an emitter it started from; the chain is cut there.", 0, "",
            __LINE__, LogModeWarning, GetInstanceID(), 0);
    }
    return longest;
}

bool ParticleSystem::ComputeSimulationStart(float t, float& d)
{
    const float f = FixedDeltaTime();
    const float L = m_InitialModule.startLifetime.GetRange().second;
    const float D = m_Settings->lengthInSec;
    if (!m_Settings->looping && L + D < t)
        return false;
    float A = L;
    if (m_SubModule->GetEnabled())
        A = std::max(A, LongestSubEmitterLife(L));
    const float r = std::fmod(t, f);
    d = A + r;
    float s = t - A - r;
    float sign = 1.0f, m;
    const auto reportPrecision = [this]
    {
        ReportLogMessage(
            "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely "
            "a too large value.",
            0, "", __LINE__, LogModeError, GetInstanceID(), 0);
    };
    if (m_Settings->prewarm)
    {
        sign = s < 0.0f ? -1.0f : 1.0f;
        m = std::fabs(s);
        // A cycle too short to move s any more would make the catch-up below run for ever: the
        // precision check is made before it, not only after.
        if (s < 0.0f && !(s + D > s))
        {
            reportPrecision();
            return false;
        }
        while (s < 0.0f)
            s += D;
    }
    else
    {
        s = m = std::max(0.0f, s);
        d = std::min(d, t);
    }
    m_State->cycleTime = std::fmod(s, D);
    if (!(s + f > s && m + s + f > m + s))
    {
        reportPrecision();
        return false;
    }
    EmissionAccumulator fresh;
    int count, spread;
    float x = s;
    // Recorded difference: the walk below yields only the accumulator's fractional remainder
    // (the phase of the next emission, less than one particle), yet a long start life, a
    // sub-emitter chain or a short fixed step makes it millions of steps (2^24 before the
    // precision check stops it), which held Play for seconds. Past the step limit of one update
    // it walks only the last kMaxStepsPerUpdate steps; the steps skipped carry their remainder
    // in closed form when the rate is a constant (the fraction of rate x the time skipped) and
    // nothing otherwise. Steps move x by more than f / 2 each (s + f > s was checked at m + s),
    // so the walk left is bounded too.
    const double wanted = std::ceil((double(m) - 1e-4) / double(f));
    if (wanted > double(kMaxStepsPerUpdate))
    {
        const double skipped = wanted - double(kMaxStepsPerUpdate);
        x = float(double(s) + skipped * double(f));
        const int16_t rateState = m_EmissionModule.rate.GetState();
        if (m_EmissionModule.GetEnabled() && m_EmissionModule.type == EmissionModule::kEmitOverTime &&
            (rateState == MinMaxCurve::kConstant || rateState == MinMaxCurve::kRandomBetweenConstants))
        {
            const double emitted =
                double(std::max(0.0f, m_EmissionModule.rate.Evaluate(0.0f, 1.0f))) * skipped * double(f);
            fresh.remainder = std::isfinite(emitted) ? float(emitted - std::floor(emitted)) : 0.0f;
        }
    }
    for (; x + 1e-4f < m + s; x += f)
        m_EmissionModule.ComputeEmitCount(fresh, Vector3f::zero, std::fmod(x, D), std::fmod(x + f, D), f, D,
                                          count, spread);
    m_State->emissionAccumulator.remainder = (sign < 0.0f ? 1.0f - fresh.remainder : fresh.remainder) + 1e-4f;
    return true;
}

std::pair<int, int> ParticleSystem::GetUVTiles() const
{
    if (!m_UVModule->GetEnabled())
        return {1, 1};
    return m_UVModule->GetNumTiles();
}

void ParticleSystem::EnableAxisOfRotation()
{
    m_Particles.EnableAxisOfRotation();
    m_PendingParticles.EnableAxisOfRotation();
}

void ParticleSystem::ApplyRenderModules(const ParticleBuffer& particles, ParticleRenderArrays& out,
                                        size_t from, size_t to) const
{
    // The sheet array covers every particle of the draw, zero where no range wrote it yet.
    const bool sheet = m_UVModule->GetEnabled() && out.AllocateSheet();
    // In blocks that stay in the cache from one module to the next; each module reads and writes
    // only the particle at hand, so every particle sees the same operations in the same order.
    for (size_t block = from; block < to; block += kRenderBlock)
        ApplyRenderModulesToBlock(particles, out, block, std::min(to, block + kRenderBlock), sheet);
}

void ParticleSystem::ApplyRenderModulesToBlock(const ParticleBuffer& particles, ParticleRenderArrays& out,
                                               size_t from, size_t to, bool sheet) const
{
    std::copy(particles.color.begin() + from, particles.color.begin() + to, out.color + from);
    std::copy(particles.size.begin() + from, particles.size.begin() + to, out.size + from);
    if (m_ColorModule->GetEnabled())
        m_ColorModule->Update(particles, out.color, from, to);
    if (m_ColorBySpeedModule->GetEnabled())
        m_ColorBySpeedModule->Update(particles, out.color, from, to);
    if (m_SizeModule->GetEnabled())
        m_SizeModule->Update(particles, out.size, from, to);
    if (m_SizeBySpeedModule->GetEnabled())
        m_SizeBySpeedModule->Update(particles, out.size, from, to);
    if (sheet)
        m_UVModule->Update(particles, out.sheet, from, to);
    else if (!m_UVModule->GetEnabled() && out.sheet)
        std::fill(out.sheet + from, out.sheet + to, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// The update list

void ParticleSystem::AddToUpdateList()
{
    if (m_ListIndex >= 0)
        return;
    dynamic_array<ParticleSystem*>& list = UpdateList();
    m_ListIndex = int32_t(list.size());
    list.push_back(this);
}

void ParticleSystem::RemoveFromUpdateList()
{
    if (m_ListIndex < 0)
        return;
    if (!g_UpdateList || size_t(m_ListIndex) >= g_UpdateList->size())
    {
        m_ListIndex = -1;
        return;
    }
    dynamic_array<ParticleSystem*>& list = *g_UpdateList;
    ParticleSystem* last = list.back();
    list[size_t(m_ListIndex)] = last;
    last->m_ListIndex = m_ListIndex;
    list.pop_back();
    m_ListIndex = -1;
}

const dynamic_array<ParticleSystem*>& ParticleSystem::GetUpdateList()
{
    return UpdateList();
}

// ---------------------------------------------------------------------------------------------
// Registration

namespace
{
void ForwardMeshMessage(Object* receiver, int32_t messageID, MessageData&)
{
    // The frame's jobs may be sampling the shape's mesh cache right now.
    ParticleSystem::SyncJobs();
    ShapeModule& shape = static_cast<ParticleSystem*>(receiver)->m_ShapeModule;
    if (messageID == kOnDidModifyMeshDelete.messageID)
        shape.DidDeleteMesh();
    else
        shape.DidModifyMesh();
}

void RegisterParticleSystemClass()
{
    RegisterObjectClass<ParticleSystem>();
    RegisterObjectTransfers<ParticleSystem>();
}

void InitializeParticleSystemClass()
{
    RegisterMessageCallback(ClassID_ParticleSystem, kOnDidModifyMeshDelete, &ForwardMeshMessage, 0);
    RegisterMessageCallback(ClassID_ParticleSystem, kOnDidModifyMesh, &ForwardMeshMessage, 0);
    InstallParticleSystemInterface();
}

void CleanupParticleSystemClass()
{
    RemoveParticleSystemInterface();
    if (g_UpdateList)
        for (ParticleSystem* system : *g_UpdateList)
            system->ForgetUpdateListIndex();
    delete g_UpdateList;
    g_UpdateList = nullptr;
}
} // namespace

void RegisterClass_ParticleSystem()
{
    RegisterClassCallbacks(ClassID_ParticleSystem, &RegisterParticleSystemClass,
                           &InitializeParticleSystemClass, nullptr, &CleanupParticleSystemClass);
}
