#pragma once
// SkinnedCloth: cloth that follows the skinned pose of the SkinnedMeshRenderer on its game
// object. Every frame the renderer hands over its skinned vertices (root-relative, world
// orientation), which become the particles' constraint positions and normals; each particle
// may leave its skinned position only within its coefficients; the simulated result is written
// back into the renderer's skinned vertices, turned into the root bone's space, by the cloth
// scene job. The root bone's motion reaches the cloth as an extra acceleration. The cloth lives
// in one of the pooled cloth scenes. Main thread only, except WriteBackSkinnedVertices.
#include <vector>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Physics/Cloth.h"

class SkinnedMeshRenderer;
class Transform;

struct ClothConstrainCoefficients
{
    float maxDistance = 0.05f;
    float maxDistanceBias = 0;
    float collisionSphereRadius = 0.5f;
    float collisionSphereDistance = 0;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(maxDistanceBias, "maxDistanceBias");
        transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};
static_assert(sizeof(ClothConstrainCoefficients) == 16, "the kit reads them with a 16-byte stride");

class SkinnedCloth : public Cloth
{
    VANTU_OBJECT_CLASS(SkinnedCloth, Cloth)
  public:
    explicit SkinnedCloth(MemoryLabel label);
    ~SkinnedCloth() override;

    void Reset() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    void CreateCloth() override;
    void ReleaseCloth() override;

    // From the renderer after skinning: positions, normals and tangents (null when absent) of
    // its skinned vertices, `stride` bytes apart.
    void SetSkinnedVertices(void* positions, void* normals, void* tangents, int stride);
    // Inside the cloth scene job, right after the results were fetched.
    void WriteBackSkinnedVertices();
    // Main thread, before the cloth scene jobs: forgets the skinned buffer when the renderer
    // that owns it is gone or no longer feeds this cloth.
    void CheckSkinnedBuffer();
    void ApplyCoefficients();

    float GetCoefficientScale() const { return m_CoefficientScale; }
    bool ArePositionsPending() const { return m_PositionsPending; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    float m_WorldVelocityScale = 0.5f;
    float m_WorldAccelerationScale = 1;
    std::vector<ClothConstrainCoefficients> m_Coefficients;

  private:
    SkinnedMeshRenderer* GetRenderer() const;
    Transform* GetRootBone(SkinnedMeshRenderer& renderer) const;
    void SetRendererLink(bool linked);

    float m_CoefficientScale = 0;
    float m_CoefficientScaleTarget = 1;
    float m_CoefficientBlendTime = 0.1f;
    bool m_PositionsPending = true;
    uint8_t* m_SkinnedPositions = nullptr;
    uint8_t* m_SkinnedNormals = nullptr;
    uint8_t* m_SkinnedTangents = nullptr;
    int m_SkinnedStride = 0;
    int32_t m_SkinnedRenderer = 0;
    Matrix3x3f m_RootRotationInverse;
    Vector3f m_PreviousRootPosition;
    Vector3f m_PreviousRootVelocity;
    BehaviourListNode m_LateUpdateNode;
};

template <class TransferFunction> void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    TransferVector(transfer, m_Coefficients, "m_Coefficients", 1);
}

void RegisterClass_SkinnedCloth();
