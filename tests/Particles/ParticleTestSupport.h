#pragma once
// Particle systems on the object model: game objects with a ParticleSystem (and its renderer),
// settings made from code, fixed seeds, and the system advanced by its own update with given
// frame times, so no time manager or job scheduler runs.
#include <algorithm>
#include <vector>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

struct ParticleFixture : GameObjectFixture
{
    // A system on its own active game object, playing nothing yet: seed 7, rate 0, no bursts, the
    // shape module off so particles start at the origin along +z.
    ParticleSystem* NewSystem(const char* name = "particles", bool withRenderer = false,
                              Transform* parent = nullptr)
    {
        Vantu::GameObject* go = NewGameObject(name, parent, {}, false);
        auto* system = MakeReset<ParticleSystem>(ClassID_ParticleSystem);
        go->AddComponentInternal(system);
        if (withRenderer)
        {
            auto* renderer = MakeReset<ParticleSystemRenderer>(ClassID_ParticleSystemRenderer);
            go->AddComponentInternal(renderer);
        }
        system->GetSettings().randomSeed = 7;
        system->GetSettings().playOnAwake = false;
        system->m_EmissionModule.rate.SetScalar(0.0f);
        system->m_ShapeModule.SetEnabled(false);
        go->Activate();
        system->AwakeAfterLoad(1);
        return system;
    }

    // A new system that read the given one's binary form.
    ParticleSystem* Reloaded(ParticleSystem* system)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*system, bytes, kNoTransferFlags);
        ParticleSystem* copy = NewSystem("reloaded");
        ReadObjectFromBuffer(*copy, bytes, kNoTransferFlags);
        return copy;
    }

    static void Frames(ParticleSystem* system, int count, float dt)
    {
        for (int i = 0; i < count; ++i)
            system->UpdateNow(dt, false, false, 0);
    }

    static void Burst(ParticleSystem* system, int index, float time, uint16_t count)
    {
        EmissionModule& e = system->m_EmissionModule;
        e.burstTimes[index] = time;
        e.burstCounts[index] = count;
        e.burstCount = std::max<uint8_t>(e.burstCount, uint8_t(index + 1));
    }

    static std::vector<float> SortedLifetimes(ParticleSystem* system)
    {
        const ParticleBuffer& p = system->GetParticles();
        std::vector<float> out(p.lifetime.begin(), p.lifetime.end());
        std::sort(out.begin(), out.end());
        return out;
    }
};
