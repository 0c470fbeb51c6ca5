#pragma once
// LODGroup: ties renderers of one object into levels of detail, most detailed first, each level
// with the screen-relative height below which the next one takes over. While registered it has
// a record in the LODGroupManager and stamps every renderer of its levels with its record index
// and a mask of the levels the renderer is in; culling drops renderers of the levels the camera
// does not pick. A disabled group stamps its renderers with index 0, whose mask is always 0, so
// they are not drawn. Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class Renderer;

// One renderer of a level, as it is stored.
struct LODRenderer
{
    PPtr<Renderer> renderer;
    static const char* GetTypeString() { return "LODRenderer"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
    }
};

struct LOD
{
    LOD() {}
    float screenRelativeHeight = 0;
    dynamic_array<LODRenderer> renderers;
    static const char* GetTypeString() { return "LOD"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
            transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(renderers, "renderers");
    }
};

class LODGroup : public Vantu::Component
{
    VANTU_OBJECT_CLASS(LODGroup, Vantu::Component)
  public:
    explicit LODGroup(MemoryLabel label);
    ~LODGroup() override;

    void Reset() override;
    // The default levels: three of heights 0.6, 0.3 and 0.1, without renderers.
    void ResetWithDependencies() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void Deactivate(int32_t deactivationMode) override;

    void Register();
    void Unregister();
    // The group's record index and the mask of the levels listing the renderer.
    void GetLODInfoForRenderer(const Renderer& renderer, int& managerIndex, int& lodMask) const;
    // A destroyed renderer leaves the registered list.
    void RemoveRenderer(Renderer& renderer);
    // The manager moved the record: the index is written into every stamped renderer's entry.
    void SetManagerIndex(int index);
    void SetManagerIndexOnly(int index) { m_ManagerIndex = index; }
    int GetManagerIndex() const { return m_ManagerIndex; }

    Vector3f GetWorldReferencePoint();
    float GetWorldSize();
    void OnTransformChanged(int changeMask);

    int GetLODCount() const { return int(m_LODs.size()); }
    const LOD& GetLOD(int index) const { return m_LODs[size_t(index)]; }
    // Replaces the levels; a registered group registers again.
    void SetLODs(const LOD* lods, int count);
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float height);
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    int GetRegisteredRendererCount() const { return int(m_RegisteredRenderers.size()); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_LODs, "m_LODs");
            return;
        }
        transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
        transfer.Transfer(m_Size, "m_Size");
        transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
        transfer.Transfer(m_LODs, "m_LODs");
        transfer.Transfer(m_Enabled, "m_Enabled");
    }

  private:
    void RegisterRenderers();
    void UnregisterRenderers();
    void ReRegister();

    Vector3f m_LocalReferencePoint{0, 0, 0};
    float m_Size = 1.0f;
    dynamic_array<LOD> m_LODs;
    int32_t m_ManagerIndex = -1;
    bool m_Enabled = true;
    float m_ScreenRelativeTransitionHeight = 0;
    dynamic_array<Renderer*> m_RegisteredRenderers;
};

void RegisterClass_LODGroup();
