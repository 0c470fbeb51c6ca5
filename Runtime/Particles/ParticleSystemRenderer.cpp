/*
 * Draws particle systems as quads or as mesh instances. One renderer draws the system on its game
 * object together with the systems below it that have no renderer of their own, and the tree
 * visitors decide that membership alike for counting, bounds and drawing. Render handles one
 * renderer and RenderMultiple a list packed into shared draws; both lead to RenderParticles, which
 * uses the root's buffer directly or merges the tree into a temporary one, then sorts and applies
 * the render modules. Quads are written in view space and drawn under identity matrices, while
 * mesh instances keep the device's view and world matrices.
 */
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Math/TriangleStrips.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Particles/ParticleRenderArrays.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/GeometryHelpers.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"

namespace
{
// One block of temporary memory for a draw, freed when it goes out of scope.
struct TempBlock
{
    // Null both for a request of zero bytes and for a failed allocation, so a user that asked for
    // memory has to test it.
    void* data = nullptr;
    explicit TempBlock(size_t bytes)
    {
        if (bytes)
            data = MemoryAllocate(bytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    }
    ~TempBlock()
    {
        if (data)
            MemoryFree(data, kMemTempAlloc);
    }
    // Two copies would free the same memory twice.
    TempBlock(const TempBlock&) = delete;
    TempBlock& operator=(const TempBlock&) = delete;
};

ParticleSystem* SystemOf(Vantu::GameObject* go)
{
    // The lookup by exact class ID is what makes the unchecked cast valid.
    return go ? static_cast<ParticleSystem*>(go->QueryComponentByExactClassID(ClassID_ParticleSystem)) : nullptr;
}

bool HasOwnRenderer(Vantu::GameObject* go)
{
    return go && go->QueryComponentByExactClassID(ClassID_ParticleSystemRenderer);
}

// Depth first: the system, then the systems below it without a renderer of their own.
template <class F> void VisitChildren(Transform* transform, F& visit)
{
    if (!transform)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        Vantu::GameObject* go = child ? child->GetGameObject() : nullptr;
        // A child with its own renderer ends the descent here, with everything below it. A game
        // object that merely lacks a particle system is passed through, so systems deeper down
        // still belong to the tree.
        if (!go || HasOwnRenderer(go))
            continue;
        if (ParticleSystem* system = SystemOf(go))
            visit(*system, false);
        VisitChildren(child, visit);
    }
}

// The tree from system: the root is always a member; a system that is not the root and has a
// renderer of its own is drawn by that renderer, so neither it nor anything below it is.
template <class F> void VisitTree(ParticleSystem& system, bool isRoot, F visit)
{
    Vantu::GameObject* go = system.GetGameObject();
    if (!isRoot && HasOwnRenderer(go))
        return;
    // The starting system is visited before its descendants. CombineParticleBounds depends on this
    // order, because the root's visit replaces the box and the later visits grow it.
    visit(system, isRoot);
    VisitChildren(go ? go->GetTransform() : nullptr, visit);
}

// The transform of the renderer that draws the tree from system: the root's own; for a member,
// that of the nearest game object above it with a particle renderer (its own when none has).
Transform* RenderingTransform(ParticleSystem& system, bool isRoot)
{
    Vantu::GameObject* go = system.GetGameObject();
    Transform* own = go ? go->GetTransform() : nullptr;
    if (isRoot)
        return own;
    for (Transform* t = own ? own->GetParent() : nullptr; t; t = t->GetParent())
        if (HasOwnRenderer(t->GetGameObject()))
            return t;
    return own;
}

Matrix4x4f TransformNoScale(ParticleSystem& system)
{
    Vantu::GameObject* go = system.GetGameObject();
    Transform* transform = go ? go->GetTransform() : nullptr;
    // Without a transform the result is the identity matrix, which leaves positions as they are.
    return transform ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f();
}

// Turns a sort value into an integer in steps of 1/40000, so 1.5 becomes 60000 and values closer
// together than a step can share a key. Saturation starts at a magnitude of about 53687.
int32_t SortKey(float value)
{
    // Keys of positions beyond the integer range saturate; NaN sorts as 0.
    const float k = value * 40000.0f;
    if (!(k == k))
        return 0;
    // 2147483520 is the largest float below 2^31. Converting a float outside the int32_t range is
    // undefined, so both limits are tested before the cast.
    if (k >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (k <= -2147483520.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(k);
}

void HandleMeshDelete(Object* receiver, int32_t, MessageData& data)
{
    // The message carries the mesh pointer in its data field. The callback is registered for this
    // renderer's class ID, which makes the receiver cast valid.
    static_cast<ParticleSystemRenderer*>(receiver)->OnMeshDeleted(reinterpret_cast<Mesh*>(data.data));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Render arrays

bool ParticleRenderArrays::Allocate(size_t n, bool withSheet)
{
    // Releasing first lets the same object be allocated again for another count.
    Free();
    capacity = n;
    // A count of zero succeeds with all pointers null.
    if (n == 0)
        return true;
    color = static_cast<ColorRGBA*>(MemoryAllocate(n * sizeof(ColorRGBA), 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    size = static_cast<float*>(MemoryAllocate(n * sizeof(float), 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    if (withSheet)
        AllocateSheet();
    // The sheet does not count towards success: if only its allocation fails, the arrays are still
    // usable and sheet stays null, which RenderParticles reads as having no sheet. Colour and size
    // are not initialised here.
    return color && size;
}

// Can be called repeatedly: an existing sheet is kept with its contents, and the result is true.
// With a capacity of zero nothing is allocated and the result is false.
bool ParticleRenderArrays::AllocateSheet()
{
    if (!sheet && capacity)
    {
        sheet = static_cast<float*>(MemoryAllocate(capacity * sizeof(float), 16, kMemTempAlloc, 0, __FILE__, __LINE__));
        // Zeroed because the array covers the whole buffer while a member system works on its own
        // range only; entries that are not written read as 0.
        if (sheet)
            std::fill(sheet, sheet + capacity, 0.0f);
    }
    return sheet != nullptr;
}

void ParticleRenderArrays::Free()
{
    if (color)
        MemoryFree(color, kMemTempAlloc);
    if (size)
        MemoryFree(size, kMemTempAlloc);
    if (sheet)
        MemoryFree(sheet, kMemTempAlloc);
    color = nullptr;
    size = nullptr;
    sheet = nullptr;
    capacity = 0;
}

// Has to accompany each swap of the same two particles in the buffer, or colours and sizes would
// end up on other particles. Needs colour and size to be allocated.
void ParticleRenderArrays::Swap(size_t i, size_t j)
{
    std::swap(color[i], color[j]);
    std::swap(size[i], size[j]);
    if (sheet)
        std::swap(sheet[i], sheet[j]);
}

// ---------------------------------------------------------------------------------------------
// Tree services

void CountRenderedParticles(size_t& total, ParticleSystem& system, bool isRoot)
{
    // Adds to total without resetting it, so callers start from 0. A root with 10 particles, a
    // child with 5 and no renderer, and another child with 7 and its own renderer give 15.
    VisitTree(system, isRoot, [&](ParticleSystem& member, bool) { total += member.GetParticleCount(); });
}

void RequireAxisOfRotation(ParticleSystem& system, bool isRoot)
{
    VisitTree(system, isRoot, [](ParticleSystem& member, bool) { member.EnableAxisOfRotation(); });
}

// Expresses the boxes in the frame of the drawing renderer's position and rotation, leaving out
// scale. With isRoot set, the incoming box is overwritten; without it the box is only grown, so it
// must already hold valid bounds.
void CombineParticleBounds(ParticleSystem& system, MinMaxAABB& box, bool isRoot)
{
    Transform* transform = RenderingTransform(system, isRoot);
    const Vector3f position = transform ? transform->GetPosition() : Vector3f::zero;
    const Quaternionf rotation = transform ? transform->GetRotation() : Quaternionf::identity();
    VisitTree(system, isRoot,
              [&](ParticleSystem& member, bool root)
              {
                  const ParticleSystemRuntimeState& s = member.GetState();
                  // AABB takes a centre and a half size: bounds from (2,0,0) to (4,2,2) give
                  // centre (3,1,1) and extent (1,1,1).
                  AABB memberBox((s.boundsMin + s.boundsMax) * 0.5f, (s.boundsMax - s.boundsMin) * 0.5f);
                  // Bounds of a system that does not move with its transform are in world space,
                  // so the inverse pose brings them into the renderer's frame.
                  if (!member.GetSettings().moveWithTransform)
                      memberBox = InverseTransformAABBByPose(memberBox, position, rotation);
                  if (root)
                      box = MinMaxAABB(memberBox.GetMin(), memberBox.GetMax());
                  else
                  {
                      box.Encapsulate(memberBox.GetMin());
                      box.Encapsulate(memberBox.GetMax());
                  }
              });
}

// Reorders the first n particles in place by ascending key, and the arrays with them if given. For
// depth sorting, m must take the buffer's positions to view space. If the temporary memory cannot
// be had, the particles stay in their old order.
void SortParticles(ParticleBuffer& particles, ParticleRenderArrays* arrays, size_t n, int sortMode,
                   const Matrix4x4f& m)
{
    if (sortMode == kParticleNoSort || n < 2)
        return;
    // Up to 248 particles the keys (and their destinations) fit below 2000 bytes on the stack.
    using SortKeyPair = std::pair<int32_t, uint32_t>;
    constexpr size_t kStackParticles = 248;
    static_assert(kStackParticles * sizeof(SortKeyPair) < 2000, "the stack's key array");
    SortKeyPair stackKeys[kStackParticles];
    uint32_t stackDestination[kStackParticles];
    // The heap blocks are asked for zero bytes when the stack arrays are large enough, so small
    // systems sort without allocating.
    const bool onStack = n <= kStackParticles;
    TempBlock keysBlock(onStack ? 0 : n * sizeof(SortKeyPair)),
        destinationBlock(onStack ? 0 : n * sizeof(uint32_t));
    auto* keys = onStack ? stackKeys : static_cast<SortKeyPair*>(keysBlock.data);
    auto* destination = onStack ? stackDestination : static_cast<uint32_t*>(destinationBlock.data);
    if (!keys || !destination)
        return;
    for (size_t i = 0; i < n; ++i)
    {
        float value;
        if (sortMode == kParticleSortByDepth)
        {
            const Vector3f& p = particles.position[i];
            // This is the third row of the matrix times the position, the view-space z. The
            // translation m[14] is left out because it would add the same amount to each value and
            // so not change their order.
            value = m[2] * p.x + m[6] * p.y + m[10] * p.z;
        }
        else
        {
            const float age = particles.startLifetime[i] - particles.lifetime[i];
            // Later particles are drawn over earlier ones. Using the age as the ascending key puts
            // the oldest last and so on top; negating it puts the youngest last.
            value = sortMode == kParticleSortOldestOnTop ? age : -age;
        }
        keys[i] = {SortKey(value), uint32_t(i)};
    }
    // The pairs are compared by key alone, and std::sort is not stable, so particles with equal
    // keys can come out in any order.
    std::sort(keys, keys + n, [](const auto& a, const auto& b) { return a.first < b.first; });
    // Inverts the sorted list: destination[i] is the place where the particle now at i has to go.
    for (size_t j = 0; j < n; ++j)
        destination[keys[j].second] = uint32_t(j);
    // Follows each cycle of the permutation with swaps, so no second particle buffer is needed.
    // Keys 30, 10, 20 give destinations 2, 0, 1: swapping places 0 and 2 leaves 1, 0, 2, then
    // swapping 0 and 1 leaves 0, 1, 2. Each swap settles one particle for good, so there are fewer
    // than n swaps.
    for (size_t i = 0; i < n; ++i)
        while (destination[i] != i)
        {
            const uint32_t j = destination[i];
            particles.SwapParticles(i, j);
            if (arrays)
                arrays->Swap(i, j);
            // The destinations travel with their particles; otherwise the loop would lose track of
            // which particle sits where.
            std::swap(destination[i], destination[j]);
        }
}

// ---------------------------------------------------------------------------------------------
// The component

// Not drawable until its scene registration finds a particle system on the game object.
ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label) : Renderer(label, kRendererType)
{
    m_Drawable = false;
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    // Unlinks the slots so that no mesh keeps a user link that lies inside a destroyed renderer.
    for (int i = 0; i < kMaxMeshes; ++i)
        ClearSlot(i);
}

void ParticleSystemRenderer::AwakeAfterLoad(int32_t awakeMode)
{
    Renderer::AwakeAfterLoad(awakeMode);
    // Mesh instances are drawn from m_Cache and not from m_Meshes, so loaded mesh references take
    // effect through this rebuild.
    UpdateMeshCache();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // The comparisons are written so that NaN fails them and becomes 0, as negative values do.
    m_MaxParticleSize = m_MaxParticleSize > 0.0f ? m_MaxParticleSize : 0.0f;
    // Clamps to the range 0 to 1: 1.7 becomes 1, while -0.2 and NaN become 0.
    m_NormalDirection = m_NormalDirection >= 0.0f ? std::min(m_NormalDirection, 1.0f) : 0.0f;
}

void ParticleSystemRenderer::Reset()
{
    Renderer::Reset();
    m_RenderMode = 0;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_SortMode = 0;
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_LocalAABB = AABB();
}

void ParticleSystemRenderer::BecameVisible()
{
    Renderer::BecameVisible();
    if (ParticleSystem* system = SystemOf(GetGameObject()))
        system->Uncull();
}

void ParticleSystemRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    if (ParticleSystem* system = SystemOf(GetGameObject()))
        system->OnRendererInvisible();
}

void ParticleSystemRenderer::UpdateSceneRegistration()
{
    if (SystemOf(GetGameObject()))
    {
        // The flags are set before the base class call at the end, so that the base registration
        // works with the new state.
        SetDrawable(true);
        MarkBoundsDirty();
    }
    else
        SetPendingRegistration(false);
    Renderer::UpdateSceneRegistration();
}

void ParticleSystemRenderer::SetLocalAABB(const AABB& box)
{
    // Only the member is stored here; UpdateLocalAABB copies it into m_TransformInfo when the
    // bounds are next refreshed.
    m_LocalAABB = box;
    // The registration, run before the next culling, refreshes the scene's box.
    SetPendingRegistration(true);
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalAABB;
}

// Recorded difference: the renderer overrides the base's transform update too. The local box is
// in the frame of the transform's world position and rotation only, while the base derives the
// world box (and the cached world matrix) through the full local-to-world matrix with scale: on
// a scaled transform that would shrink or grow the culling box away from the particles, and a
// visible system would be culled. The world matrix here carries no scale, so the world box is
// the local box moved by position and rotation, as GetWorldAABB gives it.
void ParticleSystemRenderer::UpdateTransformInfo()
{
    Transform* transform = GetTransformForRendering();
    if (m_TransformDirty)
    {
        // The matrix below carries no scale, so the inverse scale that goes with it is 1.
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.worldMatrix = transform ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f();
        m_TransformInfo.transformType = 0;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Computed on each call, since either the matrix or the local box may have changed. The local
    // box must be refreshed before this line.
    m_TransformInfo.worldAABB = TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix);
}

// Works from m_LocalAABB and the transform's present pose, not from the cached m_TransformInfo, so
// a box set since the last update is already taken into account.
AABB ParticleSystemRenderer::GetWorldAABB()
{
    Transform* transform = GetTransformForRendering();
    if (!transform)
        return m_LocalAABB;
    return TransformAABBByPose(m_LocalAABB, transform->GetPosition(), transform->GetRotation());
}

ParticleQuadSettings ParticleSystemRenderer::GetQuadSettings() const
{
    ParticleQuadSettings s;
    s.maxParticleSize = m_MaxParticleSize;
    s.cameraVelocityScale = m_CameraVelocityScale;
    s.velocityScale = m_VelocityScale;
    s.lengthScale = m_LengthScale;
    s.normalDirection = m_NormalDirection;
    return s;
}

void ParticleSystemRenderer::ClearSlot(int slot)
{
    // Leaves the slot's index list alone; UpdateMeshCache empties that separately.
    MeshSlot& s = m_Cache[slot];
    s.meshUserLink.RemoveFromList();
    s.mesh = nullptr;
}

// Rebuilds the slots from m_Meshes, packing usable meshes to the front because RenderMeshInstances
// stops at the first unusable slot. Entries A, none, B fill slots 0 and 1. The indices are copied
// here, while vertex data is read from the mesh at draw time.
void ParticleSystemRenderer::UpdateMeshCache()
{
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        ClearSlot(i);
        m_Cache[i].indices.clear();
    }
    int next = 0;
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        Mesh* mesh = m_Meshes[i];
        // Only meshes with exactly one submesh are taken.
        if (!mesh || mesh->GetSubMeshCount() != 1)
            continue;
        MeshSlot& slot = m_Cache[next++];
        slot.mesh = mesh;
        const SubMesh& sub = mesh->GetSubMesh(0);
        const uint16_t* indices = mesh->GetSubMeshIndices(0);
        slot.indices.clear();
        // The cache holds plain triangle lists. Any topology other than the two handled here
        // leaves the list empty, and RenderMeshInstances treats such a slot as unusable.
        if (indices && sub.topology == kPrimitiveTriangles)
            slot.indices.assign(indices, indices + sub.indexCount);
        else if (indices && sub.topology == kPrimitiveTriangleStripDeprecated)
        {
            // The list is sized before the strip is expanded into it, with three indices for each
            // triangle. A strip of 5 distinct indices holds 3 triangles and becomes 9 indices.
            slot.indices.resize(size_t(CountTrianglesInStrip(indices, sub.indexCount)) * 3);
            DestripifyIndices(indices, sub.indexCount, slot.indices.data());
        }
        // A mesh that appears several times is linked once, by its first slot. That is enough,
        // because OnMeshDeleted clears every slot that points to the mesh.
        bool linked = false;
        for (int earlier = 0; earlier < next - 1; ++earlier)
            linked = linked || m_Cache[earlier].mesh == mesh;
        if (!linked)
        {
            slot.meshUserLink.SetOwner(this);
            mesh->AddUser(slot.meshUserLink);
        }
    }
}

void ParticleSystemRenderer::OnMeshDeleted(Mesh* mesh)
{
    for (MeshSlot& slot : m_Cache)
        if (slot.mesh == mesh)
            slot.mesh = nullptr;
}

void ParticleSystemRenderer::Render(int, const ChannelAssigns& channels)
{
    // Jobs are synced before the particle counts and buffers are read.
    ParticleSystem::SyncJobs();
    ParticleSystem* system = SystemOf(GetGameObject());
    CameraManager* cameras = GetCameraManagerPtr();
    if (!system || !cameras || !cameras->GetCurrentCamera())
        return;
    size_t n = 0;
    CountRenderedParticles(n, *system, true);
    if (n > 0)
        RenderParticles(*system, *this, channels, nullptr, n);
}

// Draws the tree below system, n being its count from CountRenderedParticles. With a destination,
// quads are only written there, and the caller commits and draws them; the destination needs room
// for n quads. Without one, the particles are drawn here in as many chunks as needed. Mesh
// instances are drawn here in either case.
void ParticleSystemRenderer::RenderParticles(ParticleSystem& system, ParticleSystemRenderer& renderer,
                                             const ChannelAssigns& channels, uint8_t* destination, size_t n)
{
    GfxDevice* device = GetGfxDevice();
    CameraManager* cameras = GetCameraManagerPtr();
    Camera* camera = cameras ? cameras->GetCurrentCamera() : nullptr;
    if (!device || !camera || n == 0)
        return;
    const bool meshMode = renderer.m_RenderMode == kParticleMeshInstance;
    // n is the total of the tree, so when the root alone holds that many, no other member
    // contributes and its buffer can be used without copying.
    const bool own = system.GetParticleCount() >= n;
    // The sheet array is made up front for the own buffer; a combined buffer's members make it
    // when one of them needs it.
    ParticleRenderArrays arrays;
    if (!arrays.Allocate(n, own && system.m_UVModule->GetEnabled()))
        return;
    ParticleBuffer combined;
    TempBlock block(own ? 0 : n * ParticleBuffer::GetBytesPerParticle());
    if (!own)
    {
        if (!block.data)
            return;
        if (meshMode)
            combined.EnableAxisOfRotation();
        combined.UseExternalMemory(block.data, n);
        VisitTree(system, true,
                  [&](ParticleSystem& member, bool)
                  {
                      const ParticleBuffer& source = member.GetParticles();
                      // The copy is limited to the space that is left, so a member with more
                      // particles than were counted cannot run past the block. With n = 100 and 90
                      // already merged, a member of 15 adds 10.
                      const size_t from = combined.GetCount(), m = std::min(source.GetCount(), n - from);
                      if (m == 0)
                          return;
                      combined.Resize(from + m);
                      combined.AppendFrom(source, from, meshMode, false);
                      if (source.GetCount() > m)
                          combined.Resize(from + m);
                      // The merged buffer is in world space. Members that simulate in local space
                      // are converted here, positions with translation and directions without it;
                      // the others are in world space already.
                      if (member.GetSettings().moveWithTransform)
                      {
                          const Matrix4x4f W = TransformNoScale(member);
                          for (size_t i = from; i < from + m; ++i)
                          {
                              combined.position[i] = W.MultiplyPoint3(combined.position[i]);
                              combined.velocity[i] = W.MultiplyVector3(combined.velocity[i]);
                              combined.animatedVelocity[i] = W.MultiplyVector3(combined.animatedVelocity[i]);
                              if (meshMode)
                                  combined.axisOfRotation[i] = W.MultiplyVector3(combined.axisOfRotation[i]);
                          }
                      }
                      // Each member applies its own modules to just the range it added, so colours
                      // and sizes follow that member's settings.
                      member.ApplyRenderModules(combined, arrays, from, from + m);
                  });
        // Fewer particles than counted may have been merged. The arrays were made for the larger
        // number and still fit.
        n = combined.GetCount();
    }
    if (n == 0)
        return;
    // RenderMeshInstances draws nothing from a buffer that has no rotation axes, so they are
    // requested before it is called.
    if (meshMode)
        RequireAxisOfRotation(system, true);
    ParticleBuffer& particles = own ? system.GetParticles() : combined;
    // Stays identity for a merged buffer, whose particles are already in world space, and for an
    // own buffer that simulates there.
    const Matrix4x4f W = own && system.GetSettings().moveWithTransform ? TransformNoScale(system) : Matrix4x4f();
    const Matrix4x4f V = device->GetViewMatrix();
    Matrix4x4f M;
    MultiplyMatrices4x4(&V, &W, &M);
    // For the own buffer the arrays are still unfilled at this point, so only the particles are
    // swapped and the modules run afterwards on the sorted order. In a merged buffer the members
    // have already filled the arrays, which therefore must be sorted too. The matrix differs for
    // the same reason as the positions: own ones may be local, merged ones are world space.
    if (renderer.m_SortMode != kParticleNoSort)
        SortParticles(particles, own ? nullptr : &arrays, n, renderer.m_SortMode, own ? M : V);
    if (own)
        system.ApplyRenderModules(particles, arrays, 0, n);

    if (meshMode)
    {
        RenderMeshInstances(renderer, particles, arrays, n, W, channels);
        return;
    }
    // The tile counts come from the root system and apply to the whole tree.
    const auto [tilesX, tilesY] = system.GetUVTiles();
    ParticleQuadContext context;
    context.renderer = &renderer;
    const ParticleQuadSettings settings = renderer.GetQuadSettings();
    BuildParticleQuadContext(context, V, camera->GetVelocity(), camera->GetViewportWorldWidth(),
                             camera->GetOrthographic(), camera->GetNear(), tilesX, tilesY,
                             arrays.sheet != nullptr, renderer.m_RenderMode, settings);
    Matrix4x4f Vinv;
    V.InvertAffine(Vinv);
    if (destination)
    {
        GenerateParticleQuads(destination, context, settings, particles, arrays, 0, n, M, Vinv, renderer.m_RenderMode);
        return;
    }
    DynamicVBO& vbo = device->GetDynamicVBO();
    const Matrix4x4f identity;
    // Each particle takes four vertices and no indices. If a chunk cannot be acquired, the
    // particles from there on are not drawn.
    for (size_t first = 0; first < n;)
    {
        const size_t count = std::min<size_t>(kMaxParticlesPerDraw, n - first);
        void* vertices = nullptr;
        void* indices = nullptr;
        if (!vbo.AcquireChunk(kParticleQuadChannels, uint32_t(4 * count), 0, kDrawQuads, &vertices, &indices))
            break;
        GenerateParticleQuads(static_cast<uint8_t*>(vertices), context, settings, particles, arrays, first, count, M,
                              Vinv, renderer.m_RenderMode);
        vbo.CommitChunk(uint32_t(4 * count), 0);
        // The vertices are already in view space, so the device must not apply view or world
        // again. The view matrix is put back after each draw.
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
        vbo.DrawChunk(channels);
        device->SetViewMatrix(context.view);
        first += count;
    }
}

void ParticleSystemRenderer::RenderMeshInstances(ParticleSystemRenderer& renderer, const ParticleBuffer& particles,
                                                 const ParticleRenderArrays& arrays, size_t n, const Matrix4x4f& W,
                                                 const ChannelAssigns& channels)
{
    static const float kZero[4] = {0, 0, 0, 0};
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    ParticleMeshSource sources[kMaxMeshes];
    // Ends up as the number of leading usable slots, which makes sources dense, so that a choice
    // below meshCount always names a filled entry.
    int meshCount = 0;
    for (; meshCount < kMaxMeshes; ++meshCount)
    {
        const MeshSlot& slot = renderer.m_Cache[meshCount];
        if (slot.indices.empty() || !slot.mesh || slot.mesh->GetVertexCount() == 0)
            break;
        const VertexData& data = slot.mesh->GetVertexData();
        ParticleMeshSource& s = sources[meshCount];
        s.vertexCount = int32_t(data.GetVertexCount());
        auto channel = [&](int index, int format, int dimension, const uint8_t*& pointer, int& stride,
                           const void* fallback) {
            const ChannelInfo& info = data.GetChannel(index);
            int st = 0;
            // A channel is used only if its format matches and it has at least the wanted
            // dimension. Otherwise the pointer goes to a constant with stride 0, so each vertex
            // reads the same value: zeros, or white for the colour.
            uint8_t* begin = info.dimension >= dimension && info.format == format ? data.GetChannelBegin(index, st) : nullptr;
            pointer = begin ? begin : static_cast<const uint8_t*>(fallback);
            stride = begin ? st : 0;
        };
        channel(kShaderChannelVertex, kChannelFormatFloat, 3, s.position, s.positionStride, kZero);
        channel(kShaderChannelNormal, kChannelFormatFloat, 3, s.normal, s.normalStride, kZero);
        channel(kShaderChannelTangent, kChannelFormatFloat, 4, s.tangent, s.tangentStride, kZero);
        channel(kShaderChannelColor, kChannelFormatColor, 1, s.colour, s.colourStride, kWhite);
        channel(kShaderChannelTexCoord0, kChannelFormatFloat, 2, s.texcoord0, s.texcoord0Stride, kZero);
        s.indexCount = int32_t(slot.indices.size());
        s.indices = slot.indices.data();
    }
    GfxDevice* device = GetGfxDevice();
    if (meshCount == 0 || !device || !particles.HasAxisOfRotation())
        return;
    TempBlock choiceBlock(n * sizeof(int32_t));
    int32_t* choice = static_cast<int32_t*>(choiceBlock.data);
    if (!choice)
        return;
    // Chosen once per particle, so that the chunk planning and the vertex writing agree on each
    // mesh and its size.
    for (size_t i = 0; i < n; ++i)
        choice[i] = ChooseParticleMesh(particles.randomSeed[i], meshCount);
    const uint32_t format = SelectMeshInstanceFormat(channels.GetSourceMap());
    // The bits 0xD are added to whichever format was selected: 0x22 gives the mask 0x2F, 0x2 gives
    // 0xF and 0 gives 0xD. The writer must match this mask, as both derive from format.
    const uint32_t mask = format | 0xDu;
    // The writer of the format, chosen once per draw.
    void (*const writeVertices)(const ParticleMeshSource&, uint32_t, const Matrix4x4f&, const Matrix4x4f&,
                                uint8_t*&) = format == 0x22u  ? &WriteMeshInstanceVertices<0x22u>
                                             : format == 0x2u ? &WriteMeshInstanceVertices<0x2u>
                                                              : &WriteMeshInstanceVertices<0x0u>;
    const Matrix4x4f view = device->GetViewMatrix();
    DynamicVBO& vbo = device->GetDynamicVBO();
    for (size_t first = 0; first < n;)
    {
        uint32_t vertexTotal, indexTotal;
        // Takes as many particles as go into one chunk and returns the end of that range with the
        // vertex and index totals. The loop advances by this result, so it relies on end lying
        // beyond first.
        const size_t end = PlanMeshInstanceChunk(choice, first, n, sources, vertexTotal, indexTotal);
        void* vertices = nullptr;
        void* indices = nullptr;
        if (!vbo.AcquireChunk(mask, vertexTotal, indexTotal, kDrawIndexedTriangles, &vertices, &indices))
            return;
        uint8_t* cursor = static_cast<uint8_t*>(vertices);
        uint16_t* index = static_cast<uint16_t*>(indices);
        uint32_t written = 0;
        for (size_t i = first; i < end; ++i)
        {
            const ParticleMeshSource& m = sources[choice[i]];
            Matrix4x4f instance, rotation;
            ComputeMeshInstanceMatrix(particles.position[i], particles.axisOfRotation[i], particles.rotation[i],
                                      arrays.size[i], instance, rotation);
            uint32_t colour;
            std::memcpy(&colour, &arrays.color[i], 4);
            writeVertices(m, colour, instance, rotation, cursor);
            // Drops a trailing incomplete triangle: 8 indices give 6.
            const int whole = m.indexCount - m.indexCount % 3;
            for (int k = 0; k < whole; ++k)
                *index++ = uint16_t(m.indices[k] + written);
            written += uint32_t(m.vertexCount);
        }
        vbo.CommitChunk(vertexTotal, indexTotal);
        device->SetViewMatrix(view);
        // Unlike quads, these vertices are in the particles' own space, so W takes them to world
        // space and the device's view matrix does the rest.
        device->SetWorldMatrix(W);
        vbo.DrawChunk(channels);
        first = end;
    }
}

// Groups consecutive renderers into runs of at most kMaxParticlesPerDraw particles, keeping their
// order. If the limit were 100, counts of 60, 30, 20 and 150 would give a run of 90, a run of 20,
// and the last renderer on its own.
void ParticleSystemRenderer::RenderMultiple(const BatchInstanceData* entries, int count,
                                            const ChannelAssigns& channels)
{
    ParticleSystem::SyncJobs();
    CameraManager* cameras = GetCameraManagerPtr();
    if (!cameras || !cameras->GetCurrentCamera())
        return;
    int start = 0;
    size_t total = 0;
    for (int i = 0; i < count;)
    {
        auto* renderer = static_cast<ParticleSystemRenderer*>(entries[i].renderer);
        ParticleSystem* system = SystemOf(renderer->GetGameObject());
        // An entry without a system stays inside the run; RenderBatch counts no particles for it
        // and skips it.
        if (!system)
        {
            ++i;
            continue;
        }
        // Mesh particles never come here: the batch buffer draws them at once.
        size_t b = 0;
        CountRenderedParticles(b, *system, true);
        if (total + b <= size_t(kMaxParticlesPerDraw))
        {
            total += b;
            ++i;
            continue;
        }
        // The run is closed before this renderer, and i is not advanced, so the same entry is
        // looked at again with an empty total. It then either starts the next run or is drawn
        // alone.
        if (total != 0)
        {
            RenderBatch(entries + start, i - start, total, channels);
            start = i;
            total = 0;
            continue;
        }
        // One renderer with more particles than a draw holds: drawn alone, in draws of its own.
        RenderBatch(entries + i, 1, b, channels);
        start = ++i;
    }
    if (count > start && total > 0)
        RenderBatch(entries + start, count - start, total, channels);
}

// Draws one run. A total within the limit is gathered into a single chunk; a larger one makes
// RenderParticles draw for itself in several chunks.
void ParticleSystemRenderer::RenderBatch(const BatchInstanceData* entries, int count, size_t total,
                                         const ChannelAssigns& channels)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || count <= 0)
        return;
    // The custom properties of the first entry are set for the whole run.
    const auto* first = static_cast<const ParticleSystemRenderer*>(entries[0].renderer);
    if (first->m_CustomProperties)
        device->SetMaterialProperties(*first->m_CustomProperties);
    const Matrix4x4f view = device->GetViewMatrix();
    DynamicVBO& vbo = device->GetDynamicVBO();
    uint8_t* chunk = nullptr;
    const bool batched = total <= size_t(kMaxParticlesPerDraw);
    if (batched)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        if (!vbo.AcquireChunk(kParticleQuadChannels, uint32_t(4 * total), 0, kDrawQuads, &vertices, &indices))
            return;
        chunk = static_cast<uint8_t*>(vertices);
    }
    size_t written = 0;
    int drawn = 0;
    for (int i = 0; i < count; ++i)
    {
        auto* renderer = static_cast<ParticleSystemRenderer*>(entries[i].renderer);
        ParticleSystem* system = SystemOf(renderer->GetGameObject());
        size_t n = 0;
        if (system)
            CountRenderedParticles(n, *system, true);
        // The chunk was sized for total, so a renderer whose share would no longer fit is left out
        // instead of being written past the end.
        if (n == 0 || (batched && written + n > total))
            continue;
        if (batched)
            // A draw that stops early (no temporary memory for its arrays) leaves its share as
            // zero-area quads instead of whatever the buffer held.
            std::memset(chunk + written * kParticleQuadSize, 0, n * kParticleQuadSize);
        RenderParticles(*system, *renderer, channels, batched ? chunk + written * kParticleQuadSize : nullptr, n);
        if (batched)
            written += n;
        ++drawn;
    }
    if (!batched)
        return;
    // A share left unwritten (a renderer whose count grew since the run was formed) is zeroed,
    // zero-area quads, instead of drawing whatever the buffer held.
    if (written < total)
        std::memset(chunk + written * kParticleQuadSize, 0, (total - written) * kParticleQuadSize);
    vbo.CommitChunk(uint32_t(4 * total), 0);
    // All shares were written in view space, each with its own system's transform applied, which
    // is what lets different renderers go into one draw.
    const Matrix4x4f identity;
    device->SetViewMatrix(identity);
    device->SetWorldMatrix(identity);
    vbo.DrawChunk(channels);
    // Counted as batching only when at least two renderers contributed. Each quad is two triangles
    // and four vertices, so 100 particles count as 200 and 400.
    if (drawn >= 2)
        device->AddBatchingStats(int(2 * total), int(4 * total), count);
    device->SetViewMatrix(view);
}

// ---------------------------------------------------------------------------------------------
// Registration

namespace
{
// The batch renderer has its own constants for this renderer type and for mesh mode; the build
// stops if they drift apart from the ones here.
static_assert(ParticleSystemRenderer::kRendererType == kParticleBatchRendererType &&
              ParticleSystemRenderer::kMeshInstance == kParticleMeshRenderMode);

int32_t RenderModeOf(const BaseRenderer& renderer)
{
    // The cast is unchecked, so this may only be called with a ParticleSystemRenderer.
    return static_cast<const ParticleSystemRenderer&>(renderer).m_RenderMode;
}

void RegisterParticleSystemRendererClass()
{
    RegisterObjectClass<ParticleSystemRenderer>();
    RegisterObjectTransfers<ParticleSystemRenderer>();
}

void InitializeParticleSystemRendererClass()
{
    RegisterMessageCallback(ClassID_ParticleSystemRenderer, kOnDidModifyMeshDelete, &HandleMeshDelete, ClassID_Mesh);
    SetBatchRenderMultipleFunction(ParticleSystemRenderer::kRendererType, &ParticleSystemRenderer::RenderMultiple);
    SetParticleRenderModeFunction(&RenderModeOf);
}

void CleanupParticleSystemRendererClass()
{
    // Clears the two function pointers set at initialisation, so the batch renderer no longer
    // calls into this class after cleanup.
    SetBatchRenderMultipleFunction(ParticleSystemRenderer::kRendererType, nullptr);
    SetParticleRenderModeFunction(nullptr);
}
} // namespace

void RegisterClass_ParticleSystemRenderer()
{
    RegisterClassCallbacks(ClassID_ParticleSystemRenderer, &RegisterParticleSystemRendererClass,
                           &InitializeParticleSystemRendererClass, nullptr, &CleanupParticleSystemRendererClass);
}
