// Fuzz target of the particle components' readers: the first byte picks the class (particle
// system or particle renderer), the rest is its binary form, read with the class's own
// transfer, repaired as a load repairs it, then used as the update and drawing use it (the
// system is played, simulated and its render values taken; the renderer's settings turned into
// draw settings) and written back. Whatever the bytes: never a crash, an overread, a hang or
// an unbounded allocation.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Particles/ParticleRenderArrays.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
}

void UseSystem(ParticleSystem& system)
{
    // Stored values are in range after every read.
    const ParticleSystemMainSettings& s = system.GetSettings();
    if (!(s.lengthInSec >= 0.1f && s.lengthInSec <= 100000.0f) || !(s.speed >= 0.0f) || !(s.startDelay >= 0.0f) ||
        system.m_EmissionModule.burstCount > EmissionModule::kMaxBursts || system.m_InitialModule.maxNumParticles < 0)
        abort();
    // And within the engine's own limits.
    const float startSpeed = system.m_InitialModule.startSpeed.GetScalar();
    const float startSize = system.m_InitialModule.startSize.GetScalar();
    if (system.m_InitialModule.maxNumParticles > ParticleSystem::kMaxParticles ||
        !(std::fabs(startSpeed) <= ParticleSystem::kMaxStartValue) ||
        !(startSize <= ParticleSystem::kMaxStartValue))
        abort();
    // A bounded amount of particles and time, whatever the stored counts and rates say.
    system.m_InitialModule.maxNumParticles = std::min(system.m_InitialModule.maxNumParticles, 500);
    system.GetSettings().speed = std::min(system.GetSettings().speed, 4.0f);
    system.GetState().playing = true;
    system.UpdateNow(0.05f, false, false, 0);
    system.UpdateNow(0.05f, false, true, 0);
    system.RecomputeBounds();
    const size_t n = system.GetParticleCount();
    ParticleRenderArrays arrays;
    if (arrays.Allocate(n, false))
        system.ApplyRenderModules(system.GetParticles(), arrays, 0, n);
    system.ComputeClosedFormSupport();
    system.ClearParticles(false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    if (size < 1)
        return 0;
    const int32_t classID = data[0] % 2 ? ClassID_ParticleSystemRenderer : ClassID_ParticleSystem;
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 0;
    object->Reset();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    ReadObjectFromBuffer(*object, bytes, kReadWriteFromSerializedFile);
    object->CheckConsistency();
    if (classID == ClassID_ParticleSystem)
        UseSystem(*static_cast<ParticleSystem*>(object));
    else
    {
        ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(object);
        const ParticleQuadSettings settings = renderer.GetQuadSettings();
        if (!(settings.maxParticleSize >= 0.0f) || !(settings.normalDirection >= 0.0f && settings.normalDirection <= 1.0f))
            abort();
        renderer.UpdateMeshCache();
    }
    WriteObjectToBuffer(*object, bytes, kReadWriteFromSerializedFile);
    Object::Delete(object);
    return 0;
}
