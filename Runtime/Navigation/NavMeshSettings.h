#pragma once
// NavMeshSettings: the per-scene manager that names the scene's nav mesh. When it loads, the
// mesh's run-time objects are (re)built.
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Navigation/NavMesh.h"

class NavMeshSettings : public LevelGameManager
{
    VANTU_OBJECT_CLASS(NavMeshSettings, LevelGameManager)
  public:
    explicit NavMeshSettings(MemoryLabel label) : LevelGameManager(label) {}
    // The crowd is unbound with the settings that bound it.
    ~NavMeshSettings() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override {}

    // The scene's nav mesh (loaded when needed), or null.
    NavMesh* GetNavMesh() const { return m_NavMesh; }
    void SetNavMesh(NavMesh* mesh) { m_NavMesh = PPtr<NavMesh>(mesh); }
    // The nav mesh's runtime mesh, or null.
    dtNavMesh* GetRuntimeNavMesh() const;

    // The off-mesh link settings of the runtime mesh; nothing without one. The user value is
    // set only when the runtime reports success.
    bool SetOffMeshUserValue(NavPolyRef ref, uint32_t value);
    void SetOffMeshCostOverride(NavPolyRef ref, float cost);
    void SetOffMeshActivated(NavPolyRef ref, bool activated);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_NavMesh, "m_NavMesh");
    }

  private:
    PPtr<NavMesh> m_NavMesh;
};

// The settings in their manager slot, or null.
NavMeshSettings* GetNavMeshSettings();

void RegisterClass_NavMeshSettings();
// The navigation module's classes, in their registration order.
void RegisterNavigationClasses();
