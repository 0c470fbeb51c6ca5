#pragma once
// What the player loop needs of the particle systems once a frame: the update of all systems,
// started before the late script updates and finished after them (the work runs as jobs in
// between), the legacy emitters, and waiting for the particle jobs before renderers are
// brought up to date. The particle module installs its implementation; until then the default
// has no particle systems.
class ParticleSystemInterface
{
  public:
    virtual ~ParticleSystemInterface() = default;
    virtual void BeginUpdateAll() {}
    virtual void UpdateLegacyEmitters() {}
    virtual void EndUpdateAll() {}
    virtual void SyncJobs() {}
};

// Never null.
ParticleSystemInterface& GetParticleSystemInterface();
// Null restores the default.
void SetParticleSystemInterface(ParticleSystemInterface* implementation);
