#pragma once
// LODGroupManager: one compact record per enabled LOD group (the world reference point and each
// level's switch distance), evaluated per culling camera without touching the groups or their
// renderers: a mask byte of the levels to draw and a cross-fade value per record. Record 0
// stands for "no group" and always gets mask 0. The quality settings give the bias and the most
// detailed level allowed. One instance, created with the LOD group class. Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class LODGroup;
struct CullSetup;

constexpr int kMaximumLODLevels = 8;

struct LODGroupRecord
{
    Vector3f worldReferencePoint;
    float cullDistanceSqr = 0;
    float distances[kMaximumLODLevels] = {};
    int32_t levelCount = 0;
    float fadeDistance = 0;
    LODGroup* group = nullptr;
    int32_t reserved = 0;
};

class LODGroupManager
{
  public:
    LODGroupManager();

    void AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroup(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupPosition(int index, const Vector3f& worldReferencePoint);
    void RemoveLODGroup(LODGroup& group);
    // One mask byte and one fade per record (GetRecordCount of each).
    void CalculateLODMasks(const CullSetup& setup, uint8_t* masks, float* fades) const;
    // The same into the manager's own arrays, for the cull that follows at once; answers the masks.
    const uint8_t* CalculateLODMasksForCull(const CullSetup& setup);
    const float* GetLastLODFades() const { return m_Fades.data(); }

    int GetRecordCount() const { return int(m_Records.size()); }
    const LODGroupRecord& GetRecord(int index) const { return m_Records[size_t(index)]; }
    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }

  private:
    dynamic_array<LODGroupRecord> m_Records;
    dynamic_array<uint8_t> m_Masks;
    dynamic_array<float> m_Fades;
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
};

// Null before the LOD group class starts and after shutdown.
LODGroupManager* GetLODGroupManagerPtr();
void CreateLODGroupManager();
void DestroyLODGroupManager();
