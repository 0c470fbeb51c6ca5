/*
 * Asks for the real particle system and renderer classes during static initialisation, before
 * tests run.
 */
#include "Particles/ParticleTestSupport.h"

namespace
{
const bool g_ParticleTestSupportRealClasses =
    UseRealClassForTests(ClassID_ParticleSystem, &RegisterClass_ParticleSystem) &&
    UseRealClassForTests(ClassID_ParticleSystemRenderer, &RegisterClass_ParticleSystemRenderer);
} // namespace
