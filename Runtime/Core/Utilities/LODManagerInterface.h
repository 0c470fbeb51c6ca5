#pragma once
// The render pipeline's level-of-detail manager, as the quality settings drive it: its bias
// and the most detailed level it may use. The render pipeline installs its implementation
// when the manager exists; until then the default reports that there is none.
class LODManagerInterface
{
  public:
    virtual ~LODManagerInterface() = default;
    virtual bool HasLODManager() { return false; }
    virtual void SetLODBias(float bias) {}
    virtual void SetMaximumLODLevel(int level) {}
};

// Never null.
LODManagerInterface& GetLODManagerInterface();
// Null restores the default.
void SetLODManagerInterface(LODManagerInterface* manager);
