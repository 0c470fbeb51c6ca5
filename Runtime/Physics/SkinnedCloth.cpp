#include "Runtime/Physics/SkinnedCloth.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/ClothScenePool.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"

namespace
{
Vector3f ReadVector(const uint8_t* base, int stride, uint32_t index)
{
    Vector3f v;
    std::memcpy(&v, base + size_t(stride) * index, sizeof(v));
    return v;
}

void WriteVector(uint8_t* base, int stride, uint32_t index, const Vector3f& v)
{
    std::memcpy(base + size_t(stride) * index, &v, sizeof(v));
}
} // namespace

SkinnedCloth::SkinnedCloth(MemoryLabel label) : Cloth(label), m_LateUpdateNode(this) {}

SkinnedCloth::~SkinnedCloth()
{
    // The renderer's link names this cloth by instance ID: once the cloth is gone it resolves
    // to nothing, so only the kit cloth needs releasing here.
    Cloth::ReleaseCloth();
    m_LateUpdateNode.Unlink();
}

void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1;
}

void SkinnedCloth::JoinUpdateLists()
{
    if (LateBehaviourManager* manager = GetLateBehaviourManagerPtr())
        manager->AddBehaviour(m_LateUpdateNode, -1);
}

void SkinnedCloth::LeaveUpdateLists()
{
    // Without the manager (after its clean-up) the node is in no list: destroying the
    // manager cleared its links.
    if (LateBehaviourManager* manager = GetLateBehaviourManagerPtr())
        manager->RemoveBehaviour(m_LateUpdateNode);
}

SkinnedMeshRenderer* SkinnedCloth::GetRenderer() const
{
    Vantu::GameObject* gameObject = GetGameObject();
    return gameObject ? static_cast<SkinnedMeshRenderer*>(
                            gameObject->QueryComponentDerivedFrom(ClassID_SkinnedMeshRenderer))
                      : nullptr;
}

Transform* SkinnedCloth::GetRootBone(SkinnedMeshRenderer& renderer) const
{
    Transform* root = renderer.GetRootBone();
    return root ? root : GetComponentTransform(renderer);
}

void SkinnedCloth::SetRendererLink(bool linked)
{
    if (SkinnedMeshRenderer* renderer = GetRenderer())
    {
        if (linked)
            renderer->SetClothLink(GetInstanceID());
        else if (renderer->GetClothLink() == GetInstanceID())
            renderer->SetClothLink(0);
    }
}

void SkinnedCloth::ReleaseCloth()
{
    Cloth::ReleaseCloth();
    SetRendererLink(false);
}

void SkinnedCloth::CreateCloth()
{
    ReleaseCloth();
    SkinnedMeshRenderer* renderer = GetRenderer();
    Mesh* mesh = renderer ? renderer->GetMesh() : nullptr;
    if (!mesh)
        return;
    Transform* root = GetRootBone(*renderer);
    m_PreviousRootPosition = root ? root->GetPosition() : Vector3f::zero;
    m_PreviousRootVelocity = Vector3f::zero;
    SetRendererLink(true);
    m_Mesh = mesh;
    // Creation goes on without collision data: the cooking then fails with its own message.
    SetupClothMesh(false, true, 1);
    Kit::ClothDesc desc;
    FillClothDesc(desc, false);
    desc.flags |= Kit::kClothDisableCollision;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    m_ClothScene = manager ? manager->FindLeastLoadedClothScene() : nullptr;
    m_NxCloth = m_ClothScene && desc.clothMesh ? Kit::CreateCloth(*m_ClothScene, desc) : nullptr;
    if (!m_NxCloth)
        Kit::ReleaseClothMesh(desc.clothMesh);
    ApplyCoefficients();
    m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
    m_SkinnedStride = 0;
    m_SkinnedRenderer = 0;
}

void SkinnedCloth::ApplyCoefficients()
{
    m_Coefficients.resize(m_NumVertices);
    if (!m_NxCloth)
        return;
    static_assert(sizeof(ClothConstrainCoefficients) == sizeof(Kit::ClothConstraintCoefficients));
    if (m_CoefficientScale == 1.0f || m_Coefficients.empty())
    {
        Kit::SetConstrainCoefficients(
            *m_NxCloth, reinterpret_cast<const Kit::ClothConstraintCoefficients*>(m_Coefficients.data()), 16);
        return;
    }
    std::vector<ClothConstrainCoefficients> scaled = m_Coefficients;
    for (ClothConstrainCoefficients& c : scaled)
        c.maxDistance *= m_CoefficientScale;
    Kit::SetConstrainCoefficients(
        *m_NxCloth, reinterpret_cast<const Kit::ClothConstraintCoefficients*>(scaled.data()), 16);
}

void SkinnedCloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Cloth::SetEnabled(enabled);
    if (!enabled)
    {
        SetRendererLink(false);
        return;
    }
    m_CoefficientScale = 0;
    m_CoefficientScaleTarget = 1;
    m_CoefficientBlendTime = 0.1f;
    m_PositionsPending = true;
    SetRendererLink(true);
    SkinnedMeshRenderer* renderer = GetRenderer();
    Transform* root = renderer ? GetRootBone(*renderer) : nullptr;
    m_PreviousRootPosition = root ? root->GetPosition() : Vector3f::zero;
    m_PreviousRootVelocity = Vector3f::zero;
}

void SkinnedCloth::SetSkinnedVertices(void* positions, void* normals, void* tangents, int stride)
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (!renderer || !positions || stride < int(sizeof(Vector3f)))
        return;
    Mesh* mesh = renderer->GetMesh();
    if (mesh != static_cast<Mesh*>(m_Mesh) || !mesh || mesh->GetVertexCount() != m_VertexRemap.size())
    {
        CreateCloth();
        renderer = GetRenderer();
        if (!renderer)
            return;
    }
    Transform* root = GetRootBone(*renderer);
    QuaternionToMatrix(Conjugate(root ? root->GetRotation() : Quaternionf::identity()),
                       m_RootRotationInverse);
    const uint8_t* p = static_cast<const uint8_t*>(positions);
    const uint8_t* n = static_cast<const uint8_t*>(normals);
    for (uint32_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const uint16_t w = m_VertexRemap[i];
        if (w >= m_Vertices.size())
            continue;
        m_Vertices[w] = ReadVector(p, stride, i);
        if (n && w < m_Normals.size())
            m_Normals[w] = ReadVector(n, stride, i);
    }
    // A cloth the kit refused gets no kit calls.
    if (m_NxCloth)
    {
        if (m_PositionsPending)
        {
            m_PositionsPending = false;
            Kit::SetPositions(*m_NxCloth, m_Vertices.data(), sizeof(Vector3f));
        }
        Kit::SetConstrainPositions(*m_NxCloth, m_Vertices.data(), sizeof(Vector3f));
        if (n)
            Kit::SetConstrainNormals(*m_NxCloth, m_Normals.data(), sizeof(Vector3f));
    }
    m_SkinnedPositions = static_cast<uint8_t*>(positions);
    m_SkinnedNormals = static_cast<uint8_t*>(normals);
    m_SkinnedTangents = static_cast<uint8_t*>(tangents);
    m_SkinnedStride = stride;
    m_SkinnedRenderer = renderer->GetInstanceID();
}

void SkinnedCloth::CheckSkinnedBuffer()
{
    if (!m_SkinnedPositions)
        return;
    Object* renderer = Object::IDToPointer(m_SkinnedRenderer);
    if (!renderer || !renderer->IsDerivedFrom(ClassID_SkinnedMeshRenderer) ||
        static_cast<SkinnedMeshRenderer*>(renderer)->GetClothLink() != GetInstanceID())
    {
        m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
        m_SkinnedStride = 0;
    }
}

void SkinnedCloth::WriteBackSkinnedVertices()
{
    if (!m_SkinnedPositions)
        return;
    const uint32_t simulated =
        std::min({m_NumVertices, uint32_t(m_Vertices.size()), uint32_t(m_Normals.size())});
    for (uint32_t i = 0; i < simulated; ++i)
    {
        m_Vertices[i] = m_RootRotationInverse.MultiplyVector3(m_Vertices[i]);
        m_Normals[i] = m_RootRotationInverse.MultiplyVector3(m_Normals[i]);
    }
    for (uint32_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const uint16_t w = m_VertexRemap[i];
        if (w >= simulated)
            continue;
        WriteVector(m_SkinnedPositions, m_SkinnedStride, i, m_Vertices[w]);
        if (m_SkinnedNormals)
            WriteVector(m_SkinnedNormals, m_SkinnedStride, i, m_Normals[w]);
        if (m_SkinnedTangents)
            WriteVector(
                m_SkinnedTangents, m_SkinnedStride, i,
                m_RootRotationInverse.MultiplyVector3(ReadVector(m_SkinnedTangents, m_SkinnedStride, i)));
    }
}

void SkinnedCloth::LateUpdate()
{
    TimeManager* time = GetTimeManager();
    const float dt = time ? time->GetDeltaTime() : 0;
    const float inv = dt > 0 ? 1 / dt : 0;
    if (m_NxCloth)
    {
        const float r1 = ClothRandom::Value(), r2 = ClothRandom::Value(), r3 = ClothRandom::Value();
        SkinnedMeshRenderer* renderer = GetRenderer();
        Transform* root = renderer ? GetRootBone(*renderer) : nullptr;
        const Vector3f position = root ? root->GetPosition() : m_PreviousRootPosition;
        const Vector3f v = (m_PreviousRootPosition - position) * inv;
        const float s = Magnitude(v);
        const Vector3f random(m_RandomAcceleration.x * (1 - 2 * r1), m_RandomAcceleration.y * (1 - 2 * r2),
                              m_RandomAcceleration.z * (1 - 2 * r3));
        const Vector3f acceleration = m_ExternalAcceleration + random + v * (s * m_WorldVelocityScale) -
                                      (m_PreviousRootVelocity - v) * (inv * m_WorldAccelerationScale);
        m_PreviousRootPosition = position;
        m_PreviousRootVelocity = v;
        Kit::SetExternalAcceleration(*m_NxCloth, ToKit(acceleration));
    }
    if (m_CoefficientScale == m_CoefficientScaleTarget)
        return;
    if (m_CoefficientBlendTime == 0)
        m_CoefficientScale = m_CoefficientScaleTarget;
    else
    {
        const float step = dt / m_CoefficientBlendTime;
        m_CoefficientScale = m_CoefficientScale < m_CoefficientScaleTarget
                                 ? std::min(m_CoefficientScale + step, m_CoefficientScaleTarget)
                                 : std::max(m_CoefficientScale - step, m_CoefficientScaleTarget);
    }
    ApplyCoefficients();
    if (m_CoefficientScale == 0 && m_CoefficientScaleTarget == 0)
        SetEnabled(false);
}

namespace
{
void RegisterSkinnedClothClass()
{
    RegisterObjectClass<SkinnedCloth>();
    RegisterObjectTransfers<SkinnedCloth>();
}
} // namespace

void RegisterClass_SkinnedCloth()
{
    RegisterClassCallbacks(ClassID_SkinnedCloth, &RegisterSkinnedClothClass, nullptr, nullptr, nullptr);
}
