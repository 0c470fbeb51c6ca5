// Internal calls of VantuEngine.ParticleSystem: starting a system. The particle update jobs of
// the frame are finished first, so that no worker thread is stepping the system while its
// state changes.
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
VANTU_BINDING void ParticleSystem_CUSTOM_Internal_Play(MonoObject* self)
{
    ParticleSystem& system =
        GetReceiverOrRaise<ParticleSystem>(self, ClassID_ParticleSystem, "Internal_Play");
    ParticleSystem::SyncJobs();
    system.Play(true);
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_ParticleSystem_Internal_Play, "VantuEngine.ParticleSystem::Internal_Play",
                    ParticleSystem_CUSTOM_Internal_Play)
