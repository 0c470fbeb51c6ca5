#pragma once
// OffMeshLink: joins two points of the nav mesh that the mesh itself does not join, marked by
// two transforms. It either controls an off-mesh link baked into the mesh (its stored
// reference) or makes a run-time link from its end transforms and makes it again when they
// move.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Navigation/NavStatus.h"

class OffMeshLink : public Behaviour
{
    VANTU_OBJECT_CLASS(OffMeshLink, Behaviour)
  public:
    explicit OffMeshLink(MemoryLabel label) : Behaviour(label) {}
    ~OffMeshLink() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override {}
    void ResetToBounds() {}
    void JoinUpdateLists() override { AddToManager(); }
    void LeaveUpdateLists() override { RemoveFromManager(); }

    // Called by the manager.
    void ForgetRuntimeLink() { m_RuntimeLink = 0; }
    void MarkDirty()
    {
        m_RuntimeLink = 0;
        m_Dirty = true;
    }
    void UpdatePositions();
    void RebuildRuntimeLink();
    NavPolyRef GetRuntimeLink() const { return m_RuntimeLink; }
    bool IsDirty() const { return m_Dirty; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }
    void ForgetManager() { m_ManagerIndex = -1; }
    bool IsListed() const { return m_ManagerIndex >= 0; }
    // True when the run-time link must be made again.
    bool EndPointsMoved() const;

    void SetStart(Transform* start) { m_Start = start; }
    void SetEnd(Transform* end) { m_End = end; }
    void SetNavMeshLayer(uint32_t layer) { m_NavMeshLayer = layer; }
    void SetBakedReference(NavPolyRef ref) { m_DtPolyRef = ref; }
    void SetCostOverride(float cost) { m_CostOverride = cost; }
    void SetBiDirectional(bool on) { m_BiDirectional = on; }
    void SetActivated(bool on) { m_Activated = on; }
    void SetAutoUpdatePositions(bool on) { m_AutoUpdatePositions = on; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void AddToManager();
    void RemoveFromManager();
    void Release(bool unregister);
    void CreateRuntimeLink();
    void Register();

    uint32_t m_NavMeshLayer = 0;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    uint32_t m_DtPolyRef = 0;
    float m_CostOverride = -1.0f;
    bool m_BiDirectional = true;
    bool m_Activated = true;
    bool m_AutoUpdatePositions = false;

    NavPolyRef m_RuntimeLink = 0;
    bool m_Dirty = false;
    int32_t m_ManagerIndex = -1;
};

template <class TransferFunction> void OffMeshLink::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
        return;
    }
    transfer.Transfer(m_NavMeshLayer, "m_NavMeshLayer");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", 1);
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
}

void RegisterClass_OffMeshLink();
