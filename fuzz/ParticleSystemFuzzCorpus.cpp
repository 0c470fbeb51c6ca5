// Writes the seed corpus of the particle components' fuzz target into a folder: a class byte (0
// particle system, 1 particle renderer) and the binary form the class itself writes, with
// defaults and with fields away from their defaults.
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

// Snapshots one object per class at successive stages, so a later seed also carries the changes
// made for the earlier ones: three seeds come from the particle system, then two from its
// renderer. The seeds gather in memory and reach the folder only in the last call, so an object
// that cannot be produced ends the run with 1 before that call. The engine is started and its
// classes are registered before the first object is produced.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: ParticleSystemFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    std::vector<std::string> seeds;

    ParticleSystem* system = ProduceWithDefaults<ParticleSystem>(ClassID_ParticleSystem);
    if (!system)
        return 1;
    // The target takes this first byte modulo 2, so 0 selects the system and 1 the renderer.
    seeds.push_back(KindSeed(0, *system));
    system->GetSettings().looping = false;
    // After loading, the target aborts on a length outside 0.1 to 100000, so 2 stays well inside.
    system->GetSettings().lengthInSec = 2.0f;
    system->GetSettings().randomSeed = 9;
    system->m_InitialModule.startLifetime.SetState(MinMaxCurve::kRandomBetweenCurves);
    system->m_InitialModule.startLifetime.GetMaxCurve().AddKey(Keyframe(0.5f, 3.0f));
    system->m_InitialModule.startColor.minMaxState = MinMaxGradient::kRandomBetweenColors;
    system->m_EmissionModule.rate.SetScalar(40.0f);
    // A count of 2 takes in indices 0 and 1; only the time at index 1 is changed below.
    system->m_EmissionModule.burstCount = 2;
    system->m_EmissionModule.burstTimes[1] = 1.5f;
    system->m_SubModule->SetEnabled(true);
    seeds.push_back(KindSeed(0, *system));
    // The texture sheet, force, external force, velocity limit and collision settings away from their
    // defaults.
    UVModule& uv = *system->m_UVModule;
    uv.SetEnabled(true);
    uv.tilesX = 4;
    uv.tilesY = 3;
    uv.animationType = UVModule::kSingleRow;
    uv.rowIndex = 2;
    uv.cycles = 3.0f;
    uv.randomRow = false;
    ForceModule& force = *system->m_ForceModule;
    force.SetEnabled(true);
    force.y.SetState(MinMaxCurve::kRandomBetweenConstants);
    force.inWorldSpace = true;
    force.randomizePerFrame = true;
    ClampVelocityModule& clamp = *system->m_ClampVelocityModule;
    clamp.SetEnabled(true);
    clamp.separateAxis = true;
    clamp.dampen = 0.25f;
    clamp.x.SetScalar(2.0f);
    CollisionModule& collision = *system->m_CollisionModule;
    collision.SetEnabled(true);
    collision.type = CollisionModule::kWorld;
    collision.quality = CollisionModule::kLow;
    // Sets bit 0 and bits 8 to 15, a mask with a gap.
    collision.collidesWith = 0x0000FF01u;
    collision.bounce = 0.5f;
    collision.minKillSpeed = 0.2f;
    collision.collisionMessages = true;
    system->m_ExternalForcesModule->SetEnabled(true);
    system->m_ExternalForcesModule->multiplier = -0.5f;
    seeds.push_back(KindSeed(0, *system));
    // The seeds are strings with their own bytes, so the object can go.
    Object::Delete(system);

    ParticleSystemRenderer* renderer =
        ProduceWithDefaults<ParticleSystemRenderer>(ClassID_ParticleSystemRenderer);
    if (!renderer)
        return 1;
    seeds.push_back(KindSeed(1, *renderer));
    renderer->m_RenderMode = 4;
    renderer->m_SortMode = 2;
    // The target aborts when the draw settings hold a value outside 0 to 1.
    renderer->m_NormalDirection = 0.25f;
    renderer->SetMaterialCount(2);
    seeds.push_back(KindSeed(1, *renderer));
    Object::Delete(renderer);
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
