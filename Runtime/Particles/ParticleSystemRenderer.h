#pragma once
// ParticleSystemRenderer: draws the particles of the ParticleSystem on its game object and of
// the child systems that have no renderer of their own, as camera-facing, stretched, horizontal
// or upright quads, or as mesh copies, through the device's dynamic buffer. Its bounds are set
// by the particle system at the end of each update, in the frame of its transform's world
// position and rotation. Main thread only; every draw first waits for the particle jobs.
#include <cstdint>

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/Renderer.h"

class ParticleSystem;
class ParticleBuffer;
struct BatchInstanceData;
struct ParticleRenderArrays;

enum ParticleSortMode
{
    kParticleNoSort = 0,
    kParticleSortByDepth = 1,
    kParticleSortOldestOnTop = 2,
    kParticleSortYoungestOnTop = 3,
};

class ParticleSystemRenderer : public Renderer
{
    VANTU_OBJECT_CLASS(ParticleSystemRenderer, Renderer)
  public:
    static constexpr uint8_t kRendererType = 8;
    static constexpr int kMaxMeshes = 4;
    static constexpr int kStretchedQuad = kParticleStretchedQuad;
    static constexpr int kMeshInstance = kParticleMeshInstance;
    // Quads of one draw call: 4 × 5333 vertices of 52 bytes.
    static constexpr int kMaxParticlesPerDraw = 5333;

    explicit ParticleSystemRenderer(MemoryLabel label);
    ~ParticleSystemRenderer() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void UpdateLocalAABB() override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    virtual const AABB& GetLocalAABB() const { return m_LocalAABB; }
    using BaseRenderer::GetWorldAABB;
    virtual AABB GetWorldAABB();
    float GetSortingFudge() const override { return m_SortingFudge; }

    void SetLocalAABB(const AABB& box);
    void UpdateMeshCache();
    void OnMeshDeleted(Mesh* mesh);
    Mesh* GetCachedMesh(int slot) const { return m_Cache[slot].mesh; }
    const dynamic_array<uint16_t>& GetCachedIndices(int slot) const { return m_Cache[slot].indices; }
    ParticleQuadSettings GetQuadSettings() const;

    // Draws n particles of the system's tree: into destination when given (batched), else in
    // draws of its own.
    static void RenderParticles(ParticleSystem& system, ParticleSystemRenderer& renderer,
                                const ChannelAssigns& channels, uint8_t* destination, size_t n);
    // The batch entry: runs of renderers whose particles together fit one draw share it.
    static void RenderMultiple(const BatchInstanceData* entries, int count, const ChannelAssigns& channels);
    static void RenderBatch(const BatchInstanceData* entries, int count, size_t total, const ChannelAssigns& channels);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
        {
            for (int i = 0; i < kMaxMeshes; ++i)
                transfer.Transfer(m_Meshes[i], kMeshNames[i]);
            return;
        }
        transfer.Transfer(m_RenderMode, "m_RenderMode");
        transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
        transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
        transfer.Transfer(m_VelocityScale, "m_VelocityScale");
        transfer.Transfer(m_LengthScale, "m_LengthScale");
        transfer.Transfer(m_SortingFudge, "m_SortingFudge");
        transfer.Transfer(m_NormalDirection, "m_NormalDirection");
        transfer.Transfer(m_SortMode, "m_SortMode");
        for (int i = 0; i < kMaxMeshes; ++i)
            transfer.Transfer(m_Meshes[i], kMeshNames[i]);
    }

    int32_t m_RenderMode = 0;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    int32_t m_SortMode = 0;
    PPtr<Mesh> m_Meshes[kMaxMeshes];

  private:
    static constexpr const char* kMeshNames[kMaxMeshes] = {"m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3"};
    // A slot holds no list node of its own: a mesh keeps its users as plain object pointers
    // (`Mesh::AddUser`, one entry per user), so the renderer registers once for the meshes it
    // caches and leaves only when no slot holds that mesh any more.
    struct MeshSlot
    {
        Mesh* mesh = nullptr;
        dynamic_array<uint16_t> indices{kMemParticles};
        // Links the renderer into the mesh's user list; only the first slot of each mesh does.
        ListNode<Object> meshUserLink;
    };
    void ClearSlot(int slot);
    static void RenderMeshInstances(ParticleSystemRenderer& renderer, const ParticleBuffer& particles,
                                    const ParticleRenderArrays& arrays, size_t n, const Matrix4x4f& W,
                                    const ChannelAssigns& channels);

    MeshSlot m_Cache[kMaxMeshes];
    AABB m_LocalAABB;
};

// Services for the particle system over the members of a system's tree: the system and, depth
// first in child order, the systems of child game objects without a renderer of their own. The
// root (isRoot) is always a member; a system passed as not the root is no member when its game
// object has a particle renderer of its own.
// Adds each member's particle count to total.
void CountRenderedParticles(size_t& total, ParticleSystem& system, bool isRoot);
// Gives each member's two particle buffers the axis of rotation.
void RequireAxisOfRotation(ParticleSystem& system, bool isRoot);
// The members' particle bounds in the frame of the drawing renderer's transform (world position
// and rotation; a local-space member's box is used as it is): the root's box replaces box, the
// others are merged into it.
void CombineParticleBounds(ParticleSystem& system, MinMaxAABB& box, bool isRoot);
// Sorts the particles [0, n) (and the render arrays with them when given) by the sort mode;
// depth keys use the third row of matrix.
void SortParticles(ParticleBuffer& particles, ParticleRenderArrays* arrays, size_t n, int sortMode,
                   const Matrix4x4f& matrix);

void RegisterClass_ParticleSystemRenderer();
