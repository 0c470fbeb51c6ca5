#pragma once
// ParticleSystem: the component that emits and simulates particles; its sibling
// ParticleSystemRenderer draws them. It owns its live particles, a buffer of particles handed
// to it from outside a job (sub-emitter events), its stored main settings, its sixteen modules
// and a runtime state. Playing systems sit in one process-wide update list; once a frame
// BeginUpdateAll prepares each on the main thread and runs its simulation as a job, and
// SyncJobs (reached through EndUpdateAll, the renderers and every main-thread operation that
// touches particles) waits for the jobs and finishes each system. Invisible systems whose
// settings allow it are culled and later rebuilt in closed form.
#include <cstdint>
#include <utility>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Particles/ParticleSystemModules.h"

class ParticleSystemRenderer;

struct ParticleSystemMainSettings
{
    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    uint32_t randomSeed = 0;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true;

    void CheckConsistency();
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    }
};

// A sub-emitter's emission settings, copied by its parent before the jobs start.
struct SubEmitterEmissionCopy
{
    // The sub-emitter's emission settings; its own enable flag is not consulted.
    EmissionModule emission;
    // Birth sub-emitters only: the start life scalar, the start delay and the cycle length (the
    // largest float when the sub-emitter loops).
    float startLife = 0.0f;
    float startDelay = 0.0f;
    float cycleLength = 0.0f;
    ParticleSystem* system = nullptr;
};

// One sub-emitter event recorded during a job and played back on the main thread.
struct SubEmitterRecord
{
    EmissionAccumulator accumulator;
    Vector3f position;
    Vector3f velocity;
    int32_t kind = 0;
    int32_t index = 0;
    int32_t count = 0;
    int32_t spread = 0;
    float stepTime = 0.0f;
    float cycleTime = 0.0f;
    float pendingTime = 0.0f;
};
static_assert(sizeof(SubEmitterRecord) == 60, "fifteen 32-bit values");

struct ClosedFormEmitRecord
{
    float cycleTime = 0.0f;
    float age = 0.0f;
    float remainder = 0.0f;
    float spacing = 0.0f;
    int32_t count = 0;
    int32_t spread = 0;
};

struct ParticleSystemRuntimeState
{
    ParticleSystemRuntimeState();

    float accumulatedTime = 0.0f;
    float delayRemaining = 0.0f;
    bool playing = false;
    bool needsRestart = true;
    bool stopEmitting = false;
    // World rays this step may still cast.
    int32_t raycastBudget = 0;
    bool isSubEmitter = false;
    bool deferSubEmitters = false;
    bool closedFormSupported = true;
    bool closedFormInvalid = false;
    bool culled = false;
    double cullTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLocal;
    Vector3f emitterVelocity;
    Vector3f emitterScale{1, 1, 1};
    Vector3f boundsMin;
    Vector3f boundsMax;
    float boundsMargin = 0.0f;
    float cycleTime = 0.0f;
    dynamic_array<SubEmitterEmissionCopy> subEmitterCopies[kSubEmitterKindCount] = {
        dynamic_array<SubEmitterEmissionCopy>(kMemParticles),
        dynamic_array<SubEmitterEmissionCopy>(kMemParticles),
        dynamic_array<SubEmitterEmissionCopy>(kMemParticles)};
    // The module scratch: the collision module's planes in simulation space, from frame
    // preparation to the end of the update, and the wind sources as the external-forces module
    // reads them during one update. Each is a pointer and a count, the four words, held as arrays
    // that free themselves.
    dynamic_array<ParticleCollisionPlane> collisionPlanes{kMemParticles};
    dynamic_array<ParticleWindRecord> windRecords{kMemParticles};
    dynamic_array<SubEmitterRecord> subEmitterRecords{kMemParticles};
    size_t subEmitterRecordCapacity = 0;
    dynamic_array<ClosedFormEmitRecord> closedFormRecords{kMemParticles};
    EmissionAccumulator emissionAccumulator;

    // Added after the fields above: where the next step's window of
    // world rays starts, the physics world's gravity (taken on the main thread before the jobs
    // read it) and the particles spawned since the current update began (sub-emitter hand-offs
    // included).
    int32_t raycastWindowStart = 0;
    Vector3f physicsGravity;
    int32_t spawnedThisUpdate = 0;
};

class ParticleSystem : public Vantu::Component
{
    VANTU_OBJECT_CLASS(ParticleSystem, Vantu::Component)
  public:
    static constexpr float kMaxStepTime = 0.03f;
    static constexpr size_t kMaxSubEmitterRecords = 1024;
    // Particles a step takes through all its modules at a time: their arrays stay in the cache
    // from one module to the next.
    static constexpr size_t kStepBlock = 512;
    // The engine's own limits on what stored settings may ask of one system. Larger stored
    // values are cut to them when the system is read, with a warning naming the setting.
    // A system holds at most this many particles, and spawns at most this many in one update.
    static constexpr int32_t kMaxParticles = 100000;
    // The start speed and start size, either sign.
    static constexpr float kMaxStartValue = 100000.0f;
    // Sub-steps in one update: simulation time beyond them is dropped (with one warning per
    // system), so that no frame time, speed or simulated time can hold a frame for long. This,
    // not a limit on the stored "speed", is what keeps a fast system from hanging a frame.
    static constexpr int kMaxStepsPerUpdate = 10000;

    explicit ParticleSystem(MemoryLabel label);
    ~ParticleSystem() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void CheckConsistency() override;
    // Cuts stored values beyond the limits above to them, each with a warning.
    void EnforceContentLimits();
    // The component's deactivation hook is the system's deactivation below.
    void Deactivate(int32_t deactivationMode) override { DeactivateComponent(deactivationMode); }
    // Waits for the jobs, then stops and clears the system and takes it off the update list; the
    // mode only reaches the component part.
    void DeactivateComponent(int32_t deactivationMode = Vantu::kNormalDeactivate);

    // Lifecycle.
    void Play(bool allowPrewarm = true);
    void ClearParticles(bool updateBounds);
    void Simulate(float t, bool restart);
    bool ComputeSimulationStart(float t, float& d);
    bool IsPlaying() const { return m_State->playing; }
    bool IsAlive() const { return m_State->playing || GetParticleCount() > 0; }

    // What the renderer and the modules read.
    size_t GetParticleCount() const { return m_Particles.GetCount(); }
    ParticleBuffer& GetParticles() { return m_Particles; }
    ParticleBuffer& GetPendingParticles() { return m_PendingParticles; }
    // (tilesX, tilesY) of the UV module, (1, 1) while it is disabled.
    std::pair<int, int> GetUVTiles() const;
    void EnableAxisOfRotation();
    // Colour and size of [from, to) into the render arrays, then the render-time modules.
    void ApplyRenderModules(const ParticleBuffer& particles, struct ParticleRenderArrays& out, size_t from,
                            size_t to) const;
    // Particles the render-time pass takes through all its modules at a time.
    static constexpr size_t kRenderBlock = 1024;

    ParticleSystemMainSettings& GetSettings() { return *m_Settings; }
    ParticleSystemRuntimeState& GetState() { return *m_State; }
    const ParticleSystemRuntimeState& GetState() const { return *m_State; }
    int32_t GetListIndex() const { return m_ListIndex; }
    float GetFrameTime() const { return m_FrameTime; }
    int32_t GetRaycastBudget() const { return m_RaycastBudget; }
    int32_t GetCollisionCountdown() const { return m_CollisionCountdown; }

    // The update list.
    void AddToUpdateList();
    void RemoveFromUpdateList();
    static const dynamic_array<ParticleSystem*>& GetUpdateList();
    // The list itself is going away.
    void ForgetUpdateListIndex() { m_ListIndex = -1; }

    // The per-frame update (main thread unless marked).
    static void BeginUpdateAll();
    static void EndUpdateAll();
    static void SyncJobs();
    // Shares the frame's world ray budget among the systems that collide with the world.
    static void ScheduleWorldCollision();
    // "OnParticleCollision" for the events recorded last frame.
    void SendCollisionMessages();
    static bool AreJobsPending();
    void PrepareFrame(float dt, bool fixedTimeStep);
    // Job or main thread.
    void RunUpdate(float dt, bool fixedTimeStep, bool closedForm, int32_t raycastBudget);
    void EndUpdate();
    void UpdateNow(float dt, bool fixedTimeStep, bool closedForm, int32_t raycastBudget);
    void RecomputeBounds();
    static float ComputeTimeStep(bool fixedTimeStep, float sdt);
    // Kills particle i: death sub-emitters first, then the last particle moves into slot i.
    void KillParticle(ParticleBuffer& particles, size_t i);
    void StepParticles(size_t first, float dt);
    // Moves particles [first, end) by their velocities and turns them by their rotational speeds.
    void IntegrateParticles(size_t first, size_t end, float dt);

    // Sub-emitters.
    size_t CopySubEmitterSettings();
    size_t EstimateSubEmitterSteps(float dt, bool fixedTimeStep) const;
    void TriggerSubEmitter(EmissionAccumulator& accumulator, const SubEmitterEmissionCopy& copy, int kind,
                           int index, const ParticleBuffer& particles, size_t particle, float t0, float dt,
                           float length);
    void PlaySubEmitterRecords();
    static void EmitFromRecord(ParticleSystem& target, const SubEmitterRecord& record, bool intoPending);
    void ReleaseSubEmitterCopies();

    // Culling and the closed form.
    bool ComputeClosedFormSupport() const;
    bool CanUseClosedForm() const;
    void Cull();
    void Uncull();
    void OnRendererInvisible();
    void AppendClosedFormRecord(float t1, float dt, int spread, int count);
    void RebuildClosedForm();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void AdvanceSteps(float step, bool closedForm);
    void AdvanceCycleTime(float dt);
    void EmitBatch(float t, float dt, int spread, int count, int remainingSteps);
    void SpawnBatch(ParticleBuffer& particles, EmissionAccumulator& accumulator,
                    const Vector3f& emitterVelocity, const Matrix4x4f& emitter, size_t from, float dt,
                    float t, int spread, int remainingSteps);
    void RunBeforeIntegration(ParticleBuffer& particles, size_t first, size_t end, float dt);
    // The render-time pass over one block; sheet: the sheet array is there and the sheet animated.
    void ApplyRenderModulesToBlock(const ParticleBuffer& particles, struct ParticleRenderArrays& out,
                                   size_t from, size_t to, bool sheet) const;
    void MergePendingParticles();
    float LongestSubEmitterLife(float parentLife) const;
    ParticleSystemRenderer* GetRenderer() const;
    bool IsGameObjectActive() const;
    void RefreshRendererSettings();

  public:
    // The component's own data, in order, open to its readers like the modules below.
    ParticleBuffer m_Particles;
    ParticleBuffer m_PendingParticles;
    // Owned, made with the system.
    ParticleSystemMainSettings* m_Settings;
    ParticleSystemRuntimeState* m_State;

    // The modules are read and written directly by the renderer, the bindings and the tools.
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule* m_SizeModule;
    RotationModule* m_RotationModule;
    ColorModule* m_ColorModule;
    UVModule* m_UVModule;
    VelocityModule* m_VelocityModule;
    ForceModule* m_ForceModule;
    ExternalForcesModule* m_ExternalForcesModule;
    ClampVelocityModule* m_ClampVelocityModule;
    SizeBySpeedModule* m_SizeBySpeedModule;
    RotationBySpeedModule* m_RotationBySpeedModule;
    ColorBySpeedModule* m_ColorBySpeedModule;
    CollisionModule* m_CollisionModule;
    SubModule* m_SubModule;

    float m_FrameTime = 1.0f;
    int32_t m_CollisionQualitySeen = 0;
    int32_t m_CollisionInterval = 0;
    int32_t m_CollisionCountdown = 0;
    int32_t m_RaycastBudget = 0;
    int32_t m_ListIndex = -1;

  private:
    // Added after the fields above:
    // whether the system is among those that raycast against the world this frame;
    bool m_CollisionEligible = false;
    // what the update reads of the renderer, taken on the main thread before the jobs;
    int32_t m_RenderMode = 0;
    float m_RendererVelocityScale = 0.0f;
    float m_RendererLengthScale = 0.0f;
    // and the warnings given once per system.
    bool m_SubEmitterCycleReported = false;
    bool m_StepLimitReported = false;
};

template <class TransferFunction> void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    m_Settings->Transfer(transfer);
    m_Settings->CheckConsistency();
    transfer.Transfer(m_InitialModule, "InitialModule");
    m_InitialModule.CheckConsistency();
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    m_ShapeModule.CheckConsistency();
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    m_EmissionModule.CheckConsistency();
    transfer.Transfer(*m_SizeModule, "SizeModule");
    transfer.Transfer(*m_RotationModule, "RotationModule");
    transfer.Transfer(*m_ColorModule, "ColorModule");
    transfer.Transfer(*m_UVModule, "UVModule");
    m_UVModule->CheckConsistency();
    transfer.Transfer(*m_VelocityModule, "VelocityModule");
    transfer.Transfer(*m_ForceModule, "ForceModule");
    transfer.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
    transfer.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
    m_ClampVelocityModule->CheckConsistency();
    transfer.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
    m_SizeBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
    m_RotationBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
    m_ColorBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_CollisionModule, "CollisionModule");
    m_CollisionModule->CheckConsistency();
    transfer.Transfer(*m_SubModule, "SubModule");
    EnforceContentLimits();
    if (transfer.IsReading())
    {
        m_State->closedFormSupported = ComputeClosedFormSupport();
        m_State->closedFormInvalid = true;
    }
}

void RegisterClass_ParticleSystem();
// Puts the particle update into the player loop's particle interface (and takes it out again).
void InstallParticleSystemInterface();
void RemoveParticleSystemInterface();
