#include "Runtime/Camera/LODGroupManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/LODManagerInterface.h"

namespace
{
LODGroupManager* g_LODGroupManager = nullptr;

// What the quality settings see of the manager.
class LODManagerHook : public LODManagerInterface
{
  public:
    bool HasLODManager() override { return g_LODGroupManager != nullptr; }
    void SetLODBias(float bias) override
    {
        if (g_LODGroupManager)
            g_LODGroupManager->SetLODBias(bias);
    }
    void SetMaximumLODLevel(int level) override
    {
        if (g_LODGroupManager)
            g_LODGroupManager->SetMaximumLODLevel(level);
    }
};
LODManagerHook g_LODManagerHook;

// The chosen level's bit, and the next level's too inside the fade band before the switch.
void ChooseLevel(float distance, float levelDistance, float fadeDistance, uint8_t bit, uint8_t& mask,
                 float& fade)
{
    if (fadeDistance != 0 && levelDistance - distance < fadeDistance)
    {
        mask = uint8_t(bit | (bit << 1));
        fade = (levelDistance - distance) / fadeDistance;
    }
    else
    {
        mask = bit;
        fade = 1.0f;
    }
}
} // namespace

LODGroupManager::LODGroupManager() : m_Records(kMemRenderer), m_Masks(kMemRenderer), m_Fades(kMemRenderer)
{
    // Record 0 stands for no group.
    m_Records.push_back(LODGroupRecord());
}

void LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    if (m_Records.size() == m_Records.capacity())
        m_Records.reserve(std::max<size_t>(1, m_Records.capacity() * 2));
    const int index = int(m_Records.size());
    m_Records.push_back(LODGroupRecord());
    group.SetManagerIndexOnly(index);
    UpdateLODGroup(index, group, worldReferencePoint, worldSize);
}

void LODGroupManager::UpdateLODGroup(int index, LODGroup& group, const Vector3f& worldReferencePoint,
                                     float worldSize)
{
    if (index <= 0 || index >= GetRecordCount())
        return;
    LODGroupRecord& record = m_Records[size_t(index)];
    record = LODGroupRecord();
    record.worldReferencePoint = worldReferencePoint;
    record.group = &group;
    const int count = std::min(group.GetLODCount(), kMaximumLODLevels);
    record.levelCount = count;
    float largest = 0;
    for (int i = 0; i < count; ++i)
    {
        record.distances[i] = worldSize / group.GetLOD(i).screenRelativeHeight;
        largest = std::max(largest, record.distances[i]);
    }
    record.cullDistanceSqr = count > 0 ? largest * largest : 0;
    const float transition = group.GetScreenRelativeTransitionHeight();
    if (transition > 0.00001f && count > 0)
    {
        const float h0 = group.GetLOD(0).screenRelativeHeight;
        record.fadeDistance = worldSize / (h0 - transition) - worldSize / h0;
    }
}

void LODGroupManager::UpdateLODGroupPosition(int index, const Vector3f& worldReferencePoint)
{
    if (index > 0 && index < GetRecordCount())
        m_Records[size_t(index)].worldReferencePoint = worldReferencePoint;
}

void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    const int index = group.GetManagerIndex();
    if (index <= 0 || index >= GetRecordCount() || m_Records[size_t(index)].group != &group)
        return;
    const int last = GetRecordCount() - 1;
    if (index != last)
    {
        m_Records[size_t(index)] = m_Records[size_t(last)];
        m_Records[size_t(index)].group->SetManagerIndex(index);
    }
    m_Records.pop_back();
    group.SetManagerIndexOnly(-1);
}

void LODGroupManager::CalculateLODMasks(const CullSetup& setup, uint8_t* masks, float* fades) const
{
    const float pi = 3.1415927f;
    float factor =
        setup.orthographic ? 2.0f * setup.orthographicSize : 2.0f * std::tan(setup.fieldOfView * pi / 360.0f);
    factor /= m_LODBias;
    const int first = m_MaximumLODLevel;
    const uint8_t firstBit = first >= 0 && first < kMaximumLODLevels ? uint8_t(1u << first) : 0;
    masks[0] = 0;
    fades[0] = 0;
    for (int r = 1; r < GetRecordCount(); ++r)
    {
        const LODGroupRecord& record = m_Records[size_t(r)];
        uint8_t mask = 0;
        float fade = 0;
        uint8_t bit = firstBit;
        if (setup.orthographic)
        {
            for (int i = std::max(first, 0); i < record.levelCount; ++i, bit = uint8_t(bit << 1))
                if (factor < record.distances[i])
                {
                    ChooseLevel(factor, record.distances[i], record.fadeDistance, bit, mask, fade);
                    break;
                }
        }
        else
        {
            const float distanceSqr =
                SqrMagnitude(setup.position - record.worldReferencePoint) * factor * factor;
            if (distanceSqr <= record.cullDistanceSqr)
                for (int i = std::max(first, 0); i < record.levelCount; ++i, bit = uint8_t(bit << 1))
                    if (distanceSqr < record.distances[i] * record.distances[i])
                    {
                        ChooseLevel(std::sqrt(distanceSqr), record.distances[i], record.fadeDistance, bit,
                                    mask, fade);
                        break;
                    }
        }
        masks[r] = mask;
        fades[r] = fade;
    }
}

const uint8_t* LODGroupManager::CalculateLODMasksForCull(const CullSetup& setup)
{
    m_Masks.resize(m_Records.size());
    m_Fades.resize(m_Records.size());
    CalculateLODMasks(setup, m_Masks.data(), m_Fades.data());
    return m_Masks.data();
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return g_LODGroupManager;
}

void CreateLODGroupManager()
{
    if (g_LODGroupManager)
        return;
    g_LODGroupManager = new LODGroupManager();
    SetLODManagerInterface(&g_LODManagerHook);
}

void DestroyLODGroupManager()
{
    if (!g_LODGroupManager)
        return;
    SetLODManagerInterface(nullptr);
    delete g_LODGroupManager;
    g_LODGroupManager = nullptr;
}
