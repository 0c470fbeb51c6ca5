#include "Runtime/Particles/ParticleSystemModules.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Particles/ParticleSystem.h"

namespace
{
// Seeds of systems whose stored seed is 0; main thread only (reseeding happens at awake and
// restart).
uint32_t g_NextAutomaticSeed = 1;
ParticleGravityQuery g_GravityQuery = nullptr;

Vector3f RotateByMatrix(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}
} // namespace

void SetParticleGravityQuery(ParticleGravityQuery query)
{
    g_GravityQuery = query;
}

Vector3f QueryParticleGravity()
{
    Vector3f g;
    return g_GravityQuery && g_GravityQuery(g) ? g : Vector3f::zero;
}

// ---------------------------------------------------------------------------------------------
// Initial module

void InitialModule::Reseed(const ParticleSystemMainSettings& settings)
{
    uint32_t s = settings.randomSeed;
    if (s == 0)
        s = g_NextAutomaticSeed++;
    generator.Seed(s);
}

void InitialModule::InitializeParticles(const ParticleSystemMainSettings& settings, ParticleBuffer& particles,
                                        const Matrix4x4f& emitter, size_t first, float cycleTime)
{
    const float x = cycleTime / settings.lengthInSec;
    const Vector3f origin = emitter.GetPosition();
    const Vector3f forward = RotateByMatrix(emitter, Vector3f(0, 0, 1));
    const size_t n = particles.GetCount();
    for (size_t i = first; i < n; ++i)
    {
        const uint32_t r = generator.Next();
        const int b = XorShift128::ToColorByte(r);
        const float u = XorShift128::ToUnit(r);
        particles.color[i] = startColor.Evaluate(x, b);
        const float size = startSize.Evaluate(x, u);
        const float life = startLifetime.Evaluate(x, u);
        particles.rotation[i] = startRotation.Evaluate(x, u);
        particles.position[i] = origin;
        particles.velocity[i] = forward;
        particles.animatedVelocity[i] = Vector3f::zero;
        particles.lifetime[i] = particles.startLifetime[i] = std::max(0.0f, life);
        particles.size[i] = std::max(0.0f, size);
        if (particles.HasRotationalSpeed())
            particles.rotationalSpeed[i] = 0.0f;
        particles.randomSeed[i] = generator.Next();
        if (particles.HasAxisOfRotation())
            particles.axisOfRotation[i] = Vector3f(0, 0, 1);
        for (int k = 0; k < particles.GetAccumulatorCount(); ++k)
            particles.emitAccumulator[k][i] = 0.0f;
    }
}

void InitialModule::InitializeFromRecord(const ParticleSystemMainSettings& settings, ParticleBuffer& particles,
                                         const Matrix4x4f& emitter, float cycleTime, float age, float remainder,
                                         float spacing, int count, int spread)
{
    const float x = cycleTime / settings.lengthInSec;
    const Vector3f origin = emitter.GetPosition();
    const Vector3f forward = RotateByMatrix(emitter, Vector3f(0, 0, 1));
    for (int k = 0; k < count; ++k)
    {
        const uint32_t r = generator.Next();
        const int b = XorShift128::ToColorByte(r);
        const float u = XorShift128::ToUnit(r);
        const ColorRGBA color = startColor.Evaluate(x, b);
        const float size = startSize.Evaluate(x, u);
        const float life = std::max(0.0f, startLifetime.Evaluate(x, u));
        const float rotation = startRotation.Evaluate(x, u);
        const float offset = k < spread ? (float(k) + remainder) * spacing : 0.0f;
        const float remaining = life - age - offset;
        if (remaining < 0.0f)
            continue;
        const size_t i = particles.GetCount();
        particles.Resize(i + 1);
        particles.position[i] = origin;
        particles.velocity[i] = forward;
        particles.animatedVelocity[i] = Vector3f::zero;
        particles.lifetime[i] = remaining;
        particles.startLifetime[i] = life;
        particles.size[i] = std::max(0.0f, size);
        particles.rotation[i] = rotation;
        if (particles.HasRotationalSpeed())
            particles.rotationalSpeed[i] = 0.0f;
        particles.color[i] = color;
        particles.randomSeed[i] = generator.Next();
        if (particles.HasAxisOfRotation())
            particles.axisOfRotation[i] = Vector3f(0, 0, 1);
        for (int a = 0; a < particles.GetAccumulatorCount(); ++a)
            particles.emitAccumulator[a][i] = 0.0f;
    }
}

Vector3f InitialModule::ComputeGravity(const ParticleSystemMainSettings& settings,
                                       const ParticleSystemRuntimeState& state) const
{
    Vector3f g = state.physicsGravity * gravityModifier;
    if (settings.moveWithTransform)
        g = state.worldToLocal.MultiplyVector3(g);
    return g;
}

void InitialModule::ApplyGravity(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
                                 ParticleBuffer& particles, size_t first, size_t end, float dt) const
{
    const Vector3f d = ComputeGravity(settings, state) * dt;
    if (SqrMagnitude(d) >= 9.99999905e-9f)
        for (size_t i = first; i < end; ++i)
            particles.velocity[i] += d;
    std::fill(particles.animatedVelocity.begin() + first, particles.animatedVelocity.begin() + end, Vector3f::zero);
    if (particles.HasRotationalSpeed())
        std::fill(particles.rotationalSpeed.begin() + first, particles.rotationalSpeed.begin() + end, 0.0f);
}

void InitialModule::CheckConsistency()
{
    enabled = true;
    // NaN counts as the lowest value.
    const float life = startLifetime.GetScalar();
    startLifetime.SetScalar(life >= 0.05f ? std::min(life, 100000.0f) : 0.05f);
    const float size = startSize.GetScalar();
    startSize.SetScalar(size >= 0.0f ? size : 0.0f);
    maxNumParticles = std::max(maxNumParticles, 0);
}

// ---------------------------------------------------------------------------------------------
// Emission module

void EmissionModule::ComputeEmitCount(EmissionAccumulator& accumulator, const Vector3f& emitterVelocity, float t0,
                                      float t1, float dt, float lengthInSec, int& count, int& spread) const
{
    count = spread = 0;
    if (!enabled)
        return;
    auto rateAt = [this](float x) { return std::max(0.0f, rate.Evaluate(x, 1.0f)); };
    const float a = std::max(0.0f, t0), e = std::max(0.0f, t1);
    float amount;
    if (type == kEmitOverDistance)
        amount = Magnitude(emitterVelocity) * rateAt(t1 / lengthInSec) * dt;
    else if (e >= a)
        amount = rateAt(e / lengthInSec) * (e - a);
    else
        amount = e * rateAt(e / lengthInSec) + (lengthInSec - a) * rateAt(1.0f);
    if (!(amount >= 0.0f))
        amount = 0.0f;
    accumulator.inverse = amount >= 1e-4f ? 1.0f / amount : 1.0f;
    const float total = amount + accumulator.remainder;
    // A hostile rate can make the total huge: the count saturates, the buffer limit cuts it.
    const float whole = std::floor(total);
    count = whole >= 2147483520.0f ? 2147483520 : int(whole);
    accumulator.remainder = total - whole;
    spread = count;
    if (type == kEmitOverDistance)
        return;
    const int bursts = e >= a ? CountBursts(a, e) : CountBursts(0.0f, e) + CountBursts(a, lengthInSec + 1e-4f);
    count = int(std::min<int64_t>(int64_t(count) + bursts, 2147483520));
}

int EmissionModule::CountBursts(float from, float to) const
{
    int sum = 0;
    const int n = std::min<int>(burstCount, kMaxBursts);
    for (int i = 0; i < n; ++i)
        if (from <= burstTimes[i] && burstTimes[i] < to)
            sum += burstCounts[i];
    return sum;
}

void EmissionModule::CheckConsistency()
{
    const float r = rate.GetScalar();
    rate.SetScalar(r >= 0.0f ? r : 0.0f);
    // Four slots exist: a larger stored count is cut to them.
    burstCount = std::min<uint8_t>(burstCount, kMaxBursts);
    for (int i = 0; i < burstCount; ++i)
        burstTimes[i] = burstTimes[i] >= 0.0f ? burstTimes[i] : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Sub module

int SubModule::GetSubEmitters(int kind, ParticleSystem* out[2]) const
{
    out[0] = out[1] = nullptr;
    if (kind < 0 || kind >= kSubEmitterKindCount)
        return 0;
    int n = 0;
    for (int i = 0; i < 2; ++i)
        if (ParticleSystem* system = emitters[kind][i])
            out[n++] = system;
    return n;
}

int SubModule::CountSubEmitters(int kind) const
{
    ParticleSystem* systems[2];
    return GetSubEmitters(kind, systems);
}

void SubModule::UpdateBirthEmitters(ParticleSystem& system, size_t first, size_t end, float dt) const
{
    ParticleSystemRuntimeState& state = system.GetState();
    ParticleBuffer& particles = system.GetParticles();
    const dynamic_array<SubEmitterEmissionCopy>& copies = state.subEmitterCopies[kSubEmitterBirth];
    const int accumulators = particles.GetAccumulatorCount();
    for (size_t c = 0; c < copies.size() && int(c) < accumulators; ++c)
    {
        const SubEmitterEmissionCopy& copy = copies[c];
        for (size_t k = first; k < end && k < particles.GetCount(); ++k)
        {
            const float age = particles.startLifetime[k] - particles.lifetime[k];
            const float t = std::max(age - dt, 0.0f) - copy.startDelay;
            if (!(t >= 0.0f && t < copy.cycleLength))
                continue;
            EmissionAccumulator accumulator;
            accumulator.remainder = particles.emitAccumulator[c][k];
            system.TriggerSubEmitter(accumulator, copy, kSubEmitterBirth, int(c), particles, k, t, dt,
                                     copy.cycleLength);
            particles.emitAccumulator[c][k] = accumulator.remainder;
        }
    }
}

Matrix4x4f GetModuleToSimulationMatrix(bool moduleInWorldSpace, const ParticleSystemMainSettings& settings,
                                       const ParticleSystemRuntimeState& state, bool& differs)
{
    const bool simulationInWorld = !settings.moveWithTransform;
    differs = simulationInWorld != moduleInWorldSpace;
    if (!differs)
        return Matrix4x4f();
    return simulationInWorld ? state.localToWorld : state.worldToLocal;
}

void GetModuleToSimulationMatrices(bool moduleInWorldSpace, const ParticleSystemMainSettings& settings,
                                   const ParticleSystemRuntimeState& state, Matrix4x4f& moduleToSimulation,
                                   Matrix4x4f& simulationToModule, bool& differs)
{
    moduleToSimulation = GetModuleToSimulationMatrix(moduleInWorldSpace, settings, state, differs);
    simulationToModule = Matrix4x4f();
    if (differs)
        simulationToModule = !settings.moveWithTransform ? state.worldToLocal : state.localToWorld;
}

std::pair<float, float> SpeedRangeScaleBias(float minSpeed, float maxSpeed)
{
    const float width = maxSpeed - minSpeed;
    return {1.0f / width, -minSpeed / width};
}
