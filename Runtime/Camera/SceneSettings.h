#pragma once
// The per-scene manager of baked occlusion-culling data: the kit's bytes, the renderers the data
// names by user index and the portals that gate it. Its class start-up creates the scene
// renderer registry and its shutdown destroys it. Without the occlusion kit on this platform
// the bytes are kept and written back unchanged and no scene culls by occlusion.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"

namespace Platform
{
namespace Occlusion
{
class Data;
}
} // namespace Platform

// A reference to an object of a class that has no engine type of its own here, stored under
// the type name the scene format gives it.
template <const char* TypeName> struct NamedPPtr
{
    int32_t m_InstanceID = 0;
    static const char* GetTypeString() { return TypeName; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int32_t newInstanceID = 0;
        if (TransferInstanceIDReference(m_InstanceID, newInstanceID, transfer))
            m_InstanceID = newInstanceID;
    }
};
inline constexpr char kRendererPPtrName[] = "PPtr<Renderer>";
inline constexpr char kOcclusionPortalPPtrName[] = "PPtr<OcclusionPortal>";

class SceneSettings : public LevelGameManager
{
    VANTU_OBJECT_CLASS(SceneSettings, LevelGameManager)
  public:
    explicit SceneSettings(MemoryLabel label) : LevelGameManager(label) {}
    ~SceneSettings() override;
    void AwakeAfterLoad(int32_t awakeMode) override;

    const std::vector<uint8_t>& GetPVSData() const { return m_PVSData; }
    bool HasOcclusionData() const { return m_OcclusionData != nullptr; }
    const Platform::Occlusion::Data* GetOcclusionData() const { return m_OcclusionData; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void BuildOcclusionData();

    Platform::Occlusion::Data* m_OcclusionData = nullptr;
    // Kept as read so that a scene written again keeps its baked data byte for byte.
    std::vector<uint8_t> m_PVSData;
    std::vector<NamedPPtr<kRendererPPtrName>> m_PVSObjectsArray;
    std::vector<NamedPPtr<kOcclusionPortalPPtrName>> m_PVSPortalsArray;
};

template <class TransferFunction> void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PVSData, "m_PVSData");
    transfer.Align();
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
    if (transfer.IsReading())
        BuildOcclusionData();
}

void RegisterClass_SceneSettings();
