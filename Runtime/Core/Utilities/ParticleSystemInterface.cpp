/*
 * Keeps a pointer to the installed implementation and falls back to a static default object, so
 * callers need no null test. The pointer is borrowed and is not deleted here.
 */
#include "Runtime/Core/Utilities/ParticleSystemInterface.h"

namespace
{
ParticleSystemInterface g_DefaultParticleSystemInterface;
ParticleSystemInterface* g_InstalledParticleSystemInterface = nullptr;
} // namespace

ParticleSystemInterface& GetParticleSystemInterface()
{
    return g_InstalledParticleSystemInterface ? *g_InstalledParticleSystemInterface
                                              : g_DefaultParticleSystemInterface;
}

void SetParticleSystemInterface(ParticleSystemInterface* implementation)
{
    g_InstalledParticleSystemInterface = implementation;
}
