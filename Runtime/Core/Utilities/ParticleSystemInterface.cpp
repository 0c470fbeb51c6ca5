#include "Runtime/Core/Utilities/ParticleSystemInterface.h"

namespace
{
ParticleSystemInterface g_Default;
ParticleSystemInterface* g_Installed = nullptr;
} // namespace

ParticleSystemInterface& GetParticleSystemInterface()
{
    return g_Installed ? *g_Installed : g_Default;
}

void SetParticleSystemInterface(ParticleSystemInterface* implementation)
{
    g_Installed = implementation;
}
