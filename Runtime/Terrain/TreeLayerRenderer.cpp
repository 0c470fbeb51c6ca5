/*
 * Decides for each camera which trees are drawn as meshes and which as billboards, and prepares
 * both. Load builds a tree of clusters over the instances and one intermediate renderer per
 * instance and submesh. Render then culls the clusters: far leaves become batched billboard
 * meshes, trees past the mesh limit in nearer leaves share one cross-fade mesh, and the rest go to
 * the mesh list. DrawMeshTree gives those their wind, fade and colour, and CollectRenderers hands
 * them on, so it must follow Render. Instances are addressed by number throughout, so a change to
 * their list needs a Reload.
 */
#include "Runtime/Terrain/TreeLayerRenderer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Rendering/GeometryHelpers.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/WindZone.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Terrain/SplatMaterialSet.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeImposterRenderer.h"

namespace
{
Vector3f MinOf(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f MaxOf(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// Squared distance on the ground to the nearest point of the box, 0 above, below or inside it. For
// a box from 0 to 10 in x and z, a camera at x 13, z 14 gives 3 * 3 + 4 * 4 = 25 at whatever
// height.
float SqrHorizontalDistance(const AABB& box, const Vector3f& p)
{
    const Vector3f lo = box.GetMin(), hi = box.GetMax();
    const float dx = p.x < lo.x ? lo.x - p.x : p.x > hi.x ? p.x - hi.x : 0.0f;
    const float dz = p.z < lo.z ? lo.z - p.z : p.z > hi.z ? p.z - hi.z : 0.0f;
    return dx * dx + dz * dz;
}

// The centre is scaled along with the extent, so the box grows from the tree's foot at position
// and not from the middle of the mesh.
AABB ScaledPrototypeBox(const AABB& prototype, const Vector3f& position, float w, float h)
{
    const Vector3f c = prototype.m_Center, e = prototype.m_Extent;
    return AABB(position + Vector3f(c.x * w, c.y * h, c.z * w), Vector3f(e.x * w, e.y * h, e.z * w));
}

// Works on corners and converts back, since AABB stores a centre and a half size.
void Encapsulate(AABB& box, const AABB& other)
{
    const Vector3f lo = MinOf(box.GetMin(), other.GetMin()), hi = MaxOf(box.GetMax(), other.GetMax());
    box = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

// The sRGB curve turned back to linear: 0.5 becomes about 0.214. Light colours times intensity can
// pass 1, where a plain power goes on from the same value 1.
float TreeGammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

// Null for an index without a prepared record. Callers test for this, since instances can carry an
// index that is out of range.
const PreparedTreePrototype* PrototypeOf(const TreeInstanceStore& store, int32_t index)
{
    return store.IsValidIndex(index) ? store.prepared[size_t(index)].get() : nullptr;
}

// Hidden, not saved; the meshes made per frame are only hidden.
constexpr uint32_t kHideAndDontSave = 13;
constexpr uint32_t kHideInHierarchy = 4;

// The directions the quads of a leaf are sorted along, per view order: away from the camera.
const Vector3f kViewDirections[9] = {{-1, 0, 1}, {0, 0, 1},   {1, 0, 1},  {-1, 0, 0}, {0, 0, 0},
                                     {1, 0, 0},  {-1, 0, -1}, {0, 0, -1}, {1, 0, -1}};

// The caller owns the mesh and must keep its ID beside the pointer for LiveMesh. Returns null when
// no mesh could be produced.
Mesh* NewBillboardMesh(const char* name)
{
    Object* object = Object::Produce(ClassID_Mesh, 0, kMemGeometry, kCreateObjectDefault);
    Mesh* mesh = dynamic_cast<Mesh*>(object);
    if (!mesh)
    {
        if (object)
            Object::Delete(object);
        return nullptr;
    }
    mesh->Reset();
    mesh->AwakeAfterLoad(4);
    mesh->SetHideFlags(kHideInHierarchy);
    if (name)
        mesh->SetName(name);
    return mesh;
}

// The pointer is compared but not followed, so it may point to a mesh that is already destroyed.
// The mesh counts as alive only while its ID still leads to that same address.
Mesh* LiveMesh(Mesh* mesh, int32_t id)
{
    return mesh && Object::IDToPointer(id) == mesh ? mesh : nullptr;
}

// Deletes the mesh if it still exists and clears pointer and ID in either case, so a second call
// does nothing.
void DestroyMesh(Mesh*& mesh, int32_t& id)
{
    if (Mesh* live = LiveMesh(mesh, id))
        Object::Delete(live);
    mesh = nullptr;
    id = 0;
}

void DestroyBatchMeshes(TreeClusterNode* node)
{
    if (!node)
        return;
    node->DestroyBatchMesh();
    DestroyBatchMeshes(node->left.get());
    DestroyBatchMeshes(node->right.get());
}

Shader* FindTerrainShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    return mapper ? mapper->FindShader(name) : nullptr;
}
} // namespace

// Numbers the nine cells around the box as seen from above, 4 being the box itself. A camera
// beyond high x and below low z gets 2 + 3 * 2 = 8, whose entry in kViewDirections is (1, 0, -1),
// pointing from the box to the camera.
int32_t ComputeTreeViewOrder(const AABB& box, const Vector3f& camera)
{
    const Vector3f lo = box.GetMin(), hi = box.GetMax();
    const int32_t xb = camera.x > hi.x ? 2 : camera.x > lo.x ? 1 : 0;
    const int32_t zb = camera.z > hi.z ? 0 : camera.z > lo.z ? 1 : 2;
    return xb + 3 * zb;
}

TreeClusterNode::~TreeClusterNode()
{
    DestroyBatchMesh();
}

Mesh* TreeClusterNode::GetBatchMesh() const
{
    return LiveMesh(batchMesh, batchMeshID);
}

void TreeClusterNode::DestroyBatchMesh()
{
    DestroyMesh(batchMesh, batchMeshID);
}

// With billboards, B = 50, T = 2000 and F = 5 give meshes up to 50 and a fade over the next 5. T =
// 52 cuts the fade to 2, and T below B leaves no fade. Without billboards nothing takes over from
// the meshes, so trees end at B.
TreeDistances ComputeTreeDistances(float B, float T, float F, bool billboards)
{
    TreeDistances d;
    if (billboards)
    {
        d.tree = T;
        d.start = std::min(B, T);
        d.crossFade = F < 0 ? 0.0f : std::min(F, T - d.start);
    }
    else
    {
        d.tree = B;
        d.start = B;
        d.crossFade = 0;
    }
    return d;
}

// 1 while the tree is a full mesh, 0 at the mesh limit, with a smoothstep between. For a limit of
// 55 and a fade of 5, distance 50 gives 1, 52.5 gives 0.5 and 55 gives 0.
float ComputeTreeFade(float sqrDistance, float meshLimit, float crossFade)
{
    // Without a fade length the division below would be by zero, so the tree keeps its full shape
    // up to the limit.
    if (std::fabs(crossFade) < 1e-6f)
        return 1.0f;
    const float u = std::clamp((meshLimit - std::sqrt(sqrDistance)) / crossFade, 0.0f, 1.0f);
    return 3 * u * u - 2 * u * u * u;
}

// Expects store and trees to be set. Computes the bounds and the prototypes used, then splits the
// trees between two children until a node holds at most limit trees or cannot be split.
void TreeClusterNode::Build(const Vector3f& terrainPosition, const Vector3f& terrainSize, int32_t limit)
{
    if (!this->store)
        return;
    const TreeInstanceStore& store = *this->store;
    std::set<int32_t> used;
    bool first = true;
    for (int32_t tree : trees)
    {
        const TreeInstance& instance = store.instances[size_t(tree)];
        const Vector3f p = terrainPosition + Scale(instance.position, terrainSize);
        const PreparedTreePrototype* prototype = PrototypeOf(store, instance.index);
        const AABB box =
            prototype ? ScaledPrototypeBox(prototype->bounds, p, instance.widthScale, instance.heightScale)
                      : AABB(p, Vector3f(0, 0, 0));
        // Starts from the first tree's position, so that the default box does not pull the bounds
        // towards the world origin.
        if (first)
            bounds = AABB(p, Vector3f(0, 0, 0));
        first = false;
        Encapsulate(bounds, box);
        used.insert(instance.index);
    }
    prototypes.assign(used.begin(), used.end());
    if (int32_t(trees.size()) <= limit)
        return;
    // The split uses the trees' positions, not their boxes, so one wide crown cannot shift the
    // dividing plane away from the trunks.
    Vector3f lo(0, 0, 0), hi(0, 0, 0);
    for (size_t i = 0; i < trees.size(); ++i)
    {
        const Vector3f p = terrainPosition + Scale(store.instances[size_t(trees[i])].position, terrainSize);
        lo = i == 0 ? p : MinOf(lo, p);
        hi = i == 0 ? p : MaxOf(hi, p);
    }
    const Vector3f centre = (lo + hi) * 0.5f, extent = (hi - lo) * 0.5f;
    // Trees standing on one spot cannot be parted by a vertical plane. The node stays a leaf, even
    // with more than limit trees.
    if (extent.x < 1e-6f && extent.z < 1e-6f)
        return;
    // Cuts across the longer side at its middle. For centre x 30 the plane has d = -30: a tree at
    // x 40 gives 10 and goes right, one at x 30 gives 0 and goes left.
    normal = extent.x > extent.z ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
    d = -Dot(normal, centre);
    auto l = std::make_unique<TreeClusterNode>(), r = std::make_unique<TreeClusterNode>();
    for (int32_t tree : trees)
    {
        const Vector3f p = terrainPosition + Scale(store.instances[size_t(tree)].position, terrainSize);
        (Dot(normal, p) + d > 0 ? r : l)->trees.push_back(tree);
    }
    // Rounding can put all trees on one side. Stopping here keeps them in this node and prevents
    // endless recursion.
    if (l->trees.empty() || r->trees.empty())
        return;
    // Only now, with both children filled, does the node give up its own list. The children need
    // the store before Build, which returns at once without it.
    trees.clear();
    l->store = r->store = this->store;
    left = std::move(l);
    right = std::move(r);
    left->Build(terrainPosition, terrainSize, limit);
    right->Build(terrainPosition, terrainSize, limit);
}

TreeLayerRenderer::TreeLayerRenderer(TreeInstanceStore& store, const Vector3f& position,
                                     int32_t lightmapIndex)
    : m_Position(position), m_LightmapIndex(lightmapIndex), m_TerrainData(store.owner)
{
    Load(&store);
}

TreeLayerRenderer::~TreeLayerRenderer()
{
    // The batch meshes go before the nodes that hold them. DestroyBatchMesh clears the pointers,
    // so the node destructors find nothing left to delete.
    DestroyBatchMeshes(m_Root.get());
    DestroyMesh(m_CrossFadeMesh, m_CrossFadeMeshID);
    if (Vantu::Material* material = GetBillboardMaterial())
        Object::Delete(material);
    m_BillboardMaterial = nullptr;
    ClearRenderers();
    m_Imposter.reset();
    m_Root.reset();
    m_BillboardProperties.Clear();
}

Mesh* TreeLayerRenderer::GetCrossFadeMesh() const
{
    return LiveMesh(m_CrossFadeMesh, m_CrossFadeMeshID);
}

// The same test as LiveMesh: the pointer is used only while its ID still leads to the same object.
Vantu::Material* TreeLayerRenderer::GetBillboardMaterial() const
{
    return m_BillboardMaterial && Object::IDToPointer(m_BillboardMaterialID) == m_BillboardMaterial
               ? m_BillboardMaterial
               : nullptr;
}

bool TreeLayerRenderer::BillboardsAvailable() const
{
    return m_Imposter && m_Imposter->IsEnabled() && GetBillboardMaterial();
}

void TreeLayerRenderer::CreateImposter()
{
    // The old imposter is released first, so two strips do not exist side by side.
    m_Imposter.reset();
    // Remembered so that Render can notice when render-texture support changes and call this
    // again.
    m_ImposterSupported = GetGraphicsCaps().hasRenderToTexture;
    m_Imposter = std::make_unique<TreeImposterRenderer>(GetStore());
    Vantu::Material* material = GetBillboardMaterial();
    const FastPropertyName mainTex("_MainTex");
    if (material && material->HasProperty(mainTex.index))
    {
        // Without a strip the material gets texture ID 0, so it does not keep referring to the
        // texture of the imposter released above.
        RenderTexture* texture = m_Imposter->GetTexture();
        material->SetTexture(mainTex.index, texture ? texture->GetInstanceID() : 0);
    }
}

TreeInstanceStore* TreeLayerRenderer::GetStore() const
{
    // A store of a terrain data that is gone is gone with it.
    if (!m_Store || (!m_TerrainData.IsNull() && !static_cast<TerrainData*>(m_TerrainData)))
        return nullptr;
    return m_Store;
}

// Positions are stored as fractions of the terrain: (0.5, 0.1, 0.25) on a terrain of 1000 by 600
// by 1000 is (500, 60, 250) from the terrain position. GetStore must not be null here, nor tree
// out of range.
Vector3f TreeLayerRenderer::TreePosition(int32_t tree) const
{
    return m_Position + Scale(GetStore()->instances[size_t(tree)].position, m_TerrainSize);
}

// A tree without a prepared prototype gets a box of no size at its position.
AABB TreeLayerRenderer::TreeBounds(int32_t tree) const
{
    const TreeInstance& instance = GetStore()->instances[size_t(tree)];
    const PreparedTreePrototype* prototype = PrototypeOf(*GetStore(), instance.index);
    return prototype ? ScaledPrototypeBox(prototype->bounds, TreePosition(tree), instance.widthScale,
                                          instance.heightScale)
                     : AABB(TreePosition(tree), Vector3f(0, 0, 0));
}

void TreeLayerRenderer::ClearRenderers()
{
    // The list holds plain pointers into the cluster tree, so it must be emptied before m_Root is
    // reset, as Load and the destructor do.
    m_LeafList.clear();
    m_CrossFadeList.clear();
    DestroyMesh(m_CrossFadeMesh, m_CrossFadeMeshID);
    // The renderers were built inside pool blocks, so their destructors are called by hand, and
    // before ReleaseAll takes the memory away.
    for (TreeMeshIntermediateRenderer* renderer : m_Renderers)
        renderer->~TreeMeshIntermediateRenderer();
    m_Renderers.clear();
    m_RendererCount = 0;
    m_RendererPool.ReleaseAll();
    m_RendererBounds.clear();
    m_InstanceTable.clear();
    m_MeshList.clear();
}

void TreeLayerRenderer::Reload()
{
    TreeInstanceStore* store = GetStore();
    // An inert renderer of a terrain data looks at the data's store again: trees a terrain
    // gets after its camera record was made would otherwise never be drawn from that camera.
    if (!store)
        if (TerrainData* data = m_TerrainData)
            store = &data->GetTreeDatabase();
    Load(store);
}

void TreeLayerRenderer::Load(TreeInstanceStore* store)
{
    // Drops what depends on the old store before looking at the new one. A return further down
    // therefore leaves an empty renderer, not one that mixes old and new data.
    ClearRenderers();
    m_Root.reset();
    m_Imposter.reset();
    // Set again only when the store proves usable. While it is null, GetStore returns null and
    // Render draws nothing.
    m_Store = nullptr;
    if (!store)
        return;
    // Inert without one prepared prototype that has an instanced material.
    bool usable = false;
    for (const auto& prepared : store->prepared)
        usable = usable || (prepared && !prepared->instancedMaterials.empty());
    if (!usable)
        return;
    m_Store = store;
    // A store without an owner has no heightmap: its trees stand at the terrain position.
    TerrainData* data = store->owner;
    m_TerrainSize = data ? data->GetHeightmap().GetWorldSize() : Vector3f(0, 0, 0);
    // The material does not depend on the prototypes, so it is kept over reloads and made anew
    // only when it is gone.
    if (!GetBillboardMaterial())
    {
        Shader* shader = FindTerrainShader("Hidden/TerrainEngine/BillboardTree");
        if (!shader)
        {
            ErrorString(kMissingTerrainShadersMessage);
            shader = FindTerrainShader("Diffuse");
        }
        // Without even "Diffuse" the material is still made, on the error shader.
        if (!shader)
            shader = Shader::GetDefault();
        m_BillboardMaterial = shader ? Vantu::Material::CreateMaterial(*shader, kHideAndDontSave) : nullptr;
        m_BillboardMaterialID = m_BillboardMaterial ? m_BillboardMaterial->GetInstanceID() : 0;
    }
    // The strip has a rectangle per prepared prototype: it follows the prototypes on each reload.
    CreateImposter();
    // Without a root Render returns early, so an empty store needs no tables.
    if (store->instances.empty())
        return;
    m_Root = std::make_unique<TreeClusterNode>();
    m_Root->store = store;
    for (size_t i = 0; i < store->instances.size(); ++i)
        m_Root->trees.push_back(int32_t(i));
    m_Root->Build(m_Position, m_TerrainSize, kLeafLimit);

    for (size_t i = 0; i < store->instances.size(); ++i)
    {
        // Each instance gets an entry, with -1 and 0 meaning no renderers. The table thus matches
        // the instance list in length, which Render checks before it trusts the numbers.
        m_InstanceTable.emplace_back(-1, 0);
        const TreeInstance& instance = store->instances[i];
        const PreparedTreePrototype* prototype = PrototypeOf(*store, instance.index);
        Mesh* mesh = prototype ? static_cast<Mesh*>(prototype->mesh) : nullptr;
        if (!mesh)
            continue;
        // The matrix only moves the tree. Its scale reaches the shader as _Scale from
        // DrawMeshTree, so the box has to be scaled separately below.
        Matrix4x4f matrix;
        matrix.SetTranslate(TreePosition(int32_t(i)));
        AABB box = mesh->GetBounds();
        // Scales the height while the bottom stays in place: centre 5 and extent 5 at scale 2
        // become 10 and 10, so 0 to 10 turns into 0 to 20.
        box.m_Center.y += box.m_Extent.y * (instance.heightScale - 1);
        box.m_Extent = Vector3f(box.m_Extent.x * instance.widthScale, box.m_Extent.y * instance.heightScale,
                                box.m_Extent.z * instance.widthScale);
        // A submesh without a material, or a material without a submesh, gets no renderer.
        const int32_t count =
            std::min(int32_t(mesh->GetSubMeshCount()), int32_t(prototype->instancedMaterials.size()));
        // A tree's renderers lie next to each other in m_Renderers: the pair is the first one's
        // number and how many follow from it.
        m_InstanceTable.back() = {m_RendererCount, count};
        for (int32_t k = 0; k < count; ++k)
        {
            void* block = m_RendererPool.Allocate();
            // Out of memory: the tree keeps the renderers made so far.
            if (!block)
            {
                m_InstanceTable.back().second = k;
                break;
            }
            TreeMeshIntermediateRenderer* renderer = ::new (block) TreeMeshIntermediateRenderer();
            m_Renderers.push_back(renderer);
            ++m_RendererCount;
            // The layer and shadow settings here are placeholders that DrawMeshTree replaces for
            // each drawn tree.
            InitializeMeshIntermediateRenderer(*renderer, matrix, mesh, box,
                                               prototype->instancedMaterials[size_t(k)], 0, false, false, k);
            // Kept in step with m_Renderers, so CollectRenderers can use the same number for both.
            AABB world;
            renderer->GetWorldAABB(world);
            m_RendererBounds.push_back(world);
        }
    }
}

void TreeLayerRenderer::CullNode(TreeClusterNode& node, const Plane* planes, std::vector<int32_t>& crossFade,
                                 const Vector3f& camera)
{
    // Measured to the nearest point of the box, so a node beyond the tree distance can be dropped
    // with everything below it.
    const float d2 = SqrHorizontalDistance(node.bounds, camera);
    if (d2 > m_SqrTreeDistance)
        return;
    if (!node.IsLeaf())
    {
        // The child on the camera's side is visited first, so the lists fill roughly from near to
        // far.
        const bool right = Dot(node.normal, camera) + node.d > 0;
        CullNode(right ? *node.right : *node.left, planes, crossFade, camera);
        CullNode(right ? *node.left : *node.right, planes, crossFade, camera);
        return;
    }
    TreeInstanceStore& store = *GetStore();
    if (d2 > m_SqrMeshLimit)
    {
        // A whole leaf of billboards: one batch, its quads re-sorted when the camera moved to
        // another side of it.
        if (!IntersectAABBFrustum(node.bounds, planes))
            return;
        // View order is stored for the leaf before its batch is fetched; a new batch has
        // previousOrder -1, which differs from any order and forces its first index list.
        node.order = ComputeTreeViewOrder(node.bounds, camera);
        UseLeafBatch(node);
        Mesh* mesh = node.GetBatchMesh();
        if (node.order != node.previousOrder && mesh)
        {
            node.previousOrder = node.order;
            std::vector<int32_t> quads;
            // The same cap as in FillBillboardMesh, so that no index refers to a quad the mesh
            // does not have.
            const size_t count = std::min(node.trees.size(), size_t(kMaxBillboards));
            for (size_t k = 0; k < count; ++k)
                if (PrototypeOf(store, store.instances[size_t(node.trees[k])].index))
                    quads.push_back(int32_t(k));
            // Order 4 has a zero direction, which gives nothing to sort along, so the quads stay
            // in list order.
            if (node.order != 4)
            {
                const Vector3f direction = kViewDirections[node.order];
                // The direction points towards the camera, so the smallest product is the farthest
                // tree. It comes first, and nearer trees blend over it.
                std::sort(quads.begin(), quads.end(),
                          [&](int32_t a, int32_t b)
                          {
                              return Dot(direction, store.instances[size_t(node.trees[size_t(a)])].position) <
                                     Dot(direction, store.instances[size_t(node.trees[size_t(b)])].position);
                          });
            }
            SetBillboardIndices(*mesh, quads);
        }
        return;
    }
    for (int32_t tree : node.trees)
    {
        TreeInstance& instance = store.instances[size_t(tree)];
        const Vector3f p = TreePosition(tree);
        // Height is left out, as in SqrHorizontalDistance, so the tree and leaf tests agree.
        const float D2 = (p.x - camera.x) * (p.x - camera.x) + (p.z - camera.z) * (p.z - camera.z);
        // Stored in the shared instance and overwritten by the next camera. The sorting, filtering
        // and fading later in this same Render call read it.
        instance.sqrDistance = D2;
        if (D2 >= m_SqrTreeDistance)
            continue;
        // Trees inside the fade band are still meshes, since the limit is start plus fade length.
        // They are flattened little by little, and the billboard takes over from the limit on.
        if (D2 < m_SqrMeshLimit)
            m_MeshList.push_back(tree);
        // A tree of a bad prototype index has no billboard: it stays a (rendererless) mesh tree.
        else if (IntersectAABBFrustum(TreeBounds(tree), planes) && PrototypeOf(store, instance.index))
            crossFade.push_back(tree);
        else
            m_MeshList.push_back(tree);
    }
}

void TreeLayerRenderer::UseLeafBatch(TreeClusterNode& leaf)
{
    // The leaf's use is 0 without a batch, 1 when used in this pass and -1 when used in the last
    // pass but not yet reached in this one. A leaf at -1 keeps its mesh, which saves refilling it.
    if (leaf.use == 0)
    {
        leaf.DestroyBatchMesh();
        if (Mesh* mesh = NewBillboardMesh("tree billboard"))
        {
            leaf.batchMesh = mesh;
            leaf.batchMeshID = mesh->GetInstanceID();
            // Filled without indices, because CullNode writes them in sorted order right
            // afterwards.
            FillBillboardMesh(*mesh, leaf.trees, false);
        }
        leaf.previousOrder = -1;
    }
    leaf.use = 1;
    m_LeafList.push_back(&leaf);
}

// Writes four vertices per tree in world space, in the order low left, low right, high left, high
// right. Trees beyond kMaxBillboards are left out.
void TreeLayerRenderer::FillBillboardMesh(Mesh& mesh, const std::vector<int32_t>& trees, bool withIndices)
{
    const TreeInstanceStore& store = *GetStore();
    const std::vector<Rectf>& rectangles = m_Imposter ? m_Imposter->m_Rectangles : std::vector<Rectf>();
    const size_t count = std::min(trees.size(), size_t(kMaxBillboards));
    std::vector<Vector3f> positions(count * 4);
    std::vector<ColorRGBA> colors(count * 4);
    std::vector<Vector2f> uv0(count * 4), uv1(count * 4);
    bool first = true;
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    for (size_t k = 0; k < count; ++k)
    {
        const TreeInstance& instance = store.instances[size_t(trees[k])];
        const Vector3f p = TreePosition(trees[k]);
        const PreparedTreePrototype* prototype = PrototypeOf(store, instance.index);
        // The four corners share the tree's position, and their offsets travel in the texture
        // coordinates for the shader to apply. That way the quads can turn with the view without a
        // new mesh.
        for (size_t j = 0; j < 4; ++j)
        {
            positions[4 * k + j] = p;
            colors[4 * k + j] = ColorRGBA(0, 0, 0, 0);
        }
        if (!prototype || size_t(instance.index) >= rectangles.size())
            continue; // an empty quad at the tree's foot
        const Rectf& r = rectangles[size_t(instance.index)];
        const float w = instance.widthScale, h = instance.heightScale;
        const float height = prototype->height, top = prototype->top, width = prototype->width;
        // Repeats the framing of RenderPrototype. For height 8, top 8 and width 12 at scale 1,
        // size is 12 and the quad runs from -2 to 10, which are the margins the picture has too.
        const float size = std::max(height, width), bottom = top - height;
        const float low = h * (bottom - 0.5f * (size - height)), high = h * (top + 0.5f * (size - height));
        // Pairs the left or right edge of the tree's strip rectangle with a sideways offset of
        // half the frame size.
        uv0[4 * k + 0] = Vector2f(r.x, -0.5f * w * size);
        uv0[4 * k + 1] = Vector2f(r.x + r.width, -0.5f * w * size);
        uv0[4 * k + 2] = Vector2f(r.x, 0.5f * w * size);
        uv0[4 * k + 3] = Vector2f(r.x + r.width, 0.5f * w * size);
        // Pairs a sideways offset by the tree's real width with the low or high edge of the quad.
        uv1[4 * k + 0] = Vector2f(-0.5f * w * width, low);
        uv1[4 * k + 1] = Vector2f(0.5f * w * width, low);
        uv1[4 * k + 2] = Vector2f(-0.5f * w * width, high);
        uv1[4 * k + 3] = Vector2f(0.5f * w * width, high);
        // Multiplies tint and lightmap colour as fractions: 128 and 128 give 0.252, stored as 64.
        // Rounding keeps 255 times 255 at 255.
        auto channel = [](uint8_t a, uint8_t b)
        { return uint8_t(std::lround(std::clamp(float(a) / 255 * float(b) / 255, 0.0f, 1.0f) * 255)); };
        const ColorRGBA c(channel(instance.color.r, instance.lightmapColor.r),
                          channel(instance.color.g, instance.lightmapColor.g),
                          channel(instance.color.b, instance.lightmapColor.b),
                          channel(instance.color.a, instance.lightmapColor.a));
        for (size_t j = 0; j < 4; ++j)
            colors[4 * k + j] = c;
        // The vertices alone span no tree sizes, as each quad's corners coincide, so the bounds
        // are built from the tree boxes and set by hand.
        const AABB box(Vector3f(p.x, p.y + h * (top - 0.5f * height), p.z),
                       Vector3f(0.5f * w * width, 0.5f * h * height, 0.5f * w * width));
        if (first)
            bounds = box;
        else
            Encapsulate(bounds, box);
        first = false;
    }
    // Old contents go first, as the cross-fade mesh is refilled on later renders with another
    // number of trees.
    mesh.Clear(false);
    const uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) |
                              (1u << kVertexChannelTexCoord0) | (1u << kVertexChannelTexCoord1);
    const uint32_t vertices = uint32_t(count * 4);
    mesh.ResizeVerticesDefault(vertices, channels);
    mesh.SetVertices(positions.data(), vertices);
    mesh.SetColors32(colors.data(), vertices);
    mesh.SetUVs(0, uv0.data(), vertices);
    mesh.SetUVs(1, uv1.data(), vertices);
    mesh.SetBounds(bounds);
    mesh.SetChannelsDirty(channels, false);
    // The cross-fade list arrives already sorted, so its quads are drawn in list order.
    if (withIndices)
    {
        std::vector<int32_t> quads(count);
        for (size_t k = 0; k < count; ++k)
            quads[k] = int32_t(k);
        SetBillboardIndices(mesh, quads);
    }
}

// The order of quads is the drawing order, so a leaf can be re-sorted here without touching its
// vertices.
void TreeLayerRenderer::SetBillboardIndices(Mesh& mesh, const std::vector<int32_t>& quads)
{
    std::vector<uint16_t> indices;
    indices.reserve(quads.size() * 6);
    // Two triangles share the diagonal from corner 1 to corner 2: quad 2 becomes 8, 9, 10 and 10,
    // 9, 11. Indices have 16 bits, so k may be at most 16383 (4 * 16383 + 3 = 65535).
    for (int32_t k : quads)
        for (int32_t offset : {0, 1, 2, 2, 1, 3})
            indices.push_back(uint16_t(4 * k + offset));
    if (mesh.GetSubMeshCount() != 1)
        mesh.SetSubMeshCount(1);
    mesh.SetTriangles(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles,
                      kSetTrianglesIndices16 | kSetTrianglesDontComputeRange);
}

// Must run after UpdateImposters, because it reads the imposter camera's rotation and the fade of
// the strip as last drawn.
void TreeLayerRenderer::SetBillboardCameraProperties(Camera& camera)
{
    // Cleared before the test, so no values of an earlier camera remain when billboards are off.
    m_BillboardProperties.Clear();
    if (!BillboardsAvailable())
        return;
    Camera* imposterCamera = m_Imposter->GetCamera();
    Transform* transform = imposterCamera && imposterCamera->GetGameObject()
                               ? imposterCamera->GetGameObject()->GetTransform()
                               : nullptr;
    if (!transform)
        return;
    // The axes come from the imposter camera, not the main one. The quads then face the way the
    // pictures were taken, even while a turn is too small to redraw the strip.
    const Vector3f right = transform->TransformDirection(Vector3f(1, 0, 0));
    const Vector3f up = transform->TransformDirection(Vector3f(0, 1, 0));
    const Vector3f front = transform->TransformDirection(Vector3f(0, 0, 1));
    const Vector3f position = camera.GetPosition();
    // The two fade values have no vectors of their own: they ride in the fourth components of the
    // position and up vectors.
    const auto [first, second] = m_Imposter->GetBillboardFade();
    const float rightValues[4] = {right.x, right.y, right.z, 0};
    const float upValues[4] = {up.x, up.y, up.z, second};
    const float frontValues[4] = {front.x, front.y, front.z, 0};
    const float positionValues[4] = {position.x, position.y, position.z, first};
    const float distances[4] = {m_SqrTreeDistance, 0, 0, 0};
    m_BillboardProperties.AddPropertyVector(FastPropertyName("_TreeBillboardCameraRight").index, rightValues);
    m_BillboardProperties.AddPropertyVector(FastPropertyName("_TreeBillboardCameraUp").index, upValues);
    m_BillboardProperties.AddPropertyVector(FastPropertyName("_TreeBillboardCameraFront").index, frontValues);
    m_BillboardProperties.AddPropertyVector(FastPropertyName("_TreeBillboardCameraPos").index,
                                            positionValues);
    m_BillboardProperties.AddPropertyVector(FastPropertyName("_TreeBillboardDistances").index, distances);
}

void TreeLayerRenderer::QueueBillboardMesh(Mesh& mesh, Camera& camera, int32_t layer)
{
    // The matrix is the identity because the vertices are already in world space.
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
        Matrix4x4f(), &mesh, GetBillboardMaterial(), layer, true, true, 0, &camera);
    if (renderer)
    {
        // Copied per renderer, so a later camera can refill m_BillboardProperties. The hash must
        // be updated after the copy, or it would still describe the old values.
        renderer->GetOrCreateCustomProperties() = m_BillboardProperties;
        renderer->UpdateCustomPropertiesHash();
    }
}

// Fills the lists for one camera in a fixed order: cull, set the lights, update the strip, queue
// the billboards, then prepare the mesh trees.
void TreeLayerRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance,
                               float treeDistance, float crossFadeLength, int32_t layer)
{
    // Cleared before the early returns, so that CollectRenderers gives nothing when this call
    // draws nothing.
    m_MeshList.clear();
    m_CrossFadeList.clear();
    TreeInstanceStore* store = GetStore();
    if (!store || !m_Root)
        return;
    // The instances changed size under the renderer (a reload is on its way): draw nothing.
    if (m_InstanceTable.size() != store->instances.size())
        return;
    // Render textures came or went since the imposter was made: a new one, and its texture.
    if (GetGraphicsCaps().hasRenderToTexture != m_ImposterSupported)
        CreateImposter();
    const bool billboards = BillboardsAvailable();
    const TreeDistances distances =
        ComputeTreeDistances(billboardDistance, treeDistance, crossFadeLength, billboards);
    // Meshes reach to the end of the fade, not to its start: 50 plus 5 gives a limit of 55. The
    // squares are kept so that culling needs no square roots.
    const float meshLimit = distances.start + distances.crossFade;
    m_SqrTreeDistance = distances.tree * distances.tree;
    m_CrossFadeLength = distances.crossFade;
    m_SqrMeshLimit = meshLimit * meshLimit;
    const Vector3f cameraPosition = camera.GetPosition();
    Vector3f forward(0, 0, 1);
    if (Transform* transform = camera.GetGameObject() ? camera.GetGameObject()->GetTransform() : nullptr)
        forward = transform->TransformDirection(Vector3f(0, 0, 1));
    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);

    // Leaves in use last frame that this frame does not reach lose their batch mesh.
    const std::vector<TreeClusterNode*> previousLeaves = m_LeafList;
    for (TreeClusterNode* leaf : previousLeaves)
        if (leaf->use == 1)
            leaf->use = -1;
    m_LeafList.clear();
    CullNode(*m_Root, planes, m_CrossFadeList, cameraPosition);
    for (TreeClusterNode* leaf : previousLeaves)
        if (leaf->use == -1)
        {
            // Still at -1 means that culling did not use the leaf. Setting use to 0 makes
            // UseLeafBatch build a new mesh when the leaf comes back.
            leaf->DestroyBatchMesh();
            leaf->use = 0;
        }
    // Farthest first for blending. The stable sort keeps trees at equal distance in the same
    // order, so they do not swap from frame to frame.
    std::stable_sort(
        m_CrossFadeList.begin(), m_CrossFadeList.end(),
        [&](int32_t a, int32_t b)
        { return store->instances[size_t(a)].sqrDistance > store->instances[size_t(b)].sqrDistance; });

    // The lights: up to four directions and colours; the colours of the others are zero.
    if (Prismel::PropertySheet* globals = Prismel::GetGlobalProperties())
    {
        const FastPropertyName directions[4] = {FastPropertyName("_TerrainTreeLightDirections0"),
                                                FastPropertyName("_TerrainTreeLightDirections1"),
                                                FastPropertyName("_TerrainTreeLightDirections2"),
                                                FastPropertyName("_TerrainTreeLightDirections3")};
        const FastPropertyName colors[4] = {
            FastPropertyName("_TerrainTreeLightColors0"), FastPropertyName("_TerrainTreeLightColors1"),
            FastPropertyName("_TerrainTreeLightColors2"), FastPropertyName("_TerrainTreeLightColors3")};
        const size_t n = std::min<size_t>(lights.size(), 4);
        const bool linear = GetActiveColorSpace() == 1;
        for (size_t j = 0; j < 4; ++j)
        {
            float color[4] = {0, 0, 0, 0};
            // A missing light leaves its direction untouched, which does no harm because its
            // colour is set to zero.
            if (j < n && lights[j])
            {
                Light& light = *lights[j];
                // The direction points towards the light, against its forward axis. The start
                // value is the same for a light without rotation.
                Vector3f direction(0, 0, -1);
                if (Transform* transform =
                        light.GetGameObject() ? light.GetGameObject()->GetTransform() : nullptr)
                    direction = -transform->TransformDirection(Vector3f(0, 0, 1));
                const float values[4] = {direction.x, direction.y, direction.z, 0};
                globals->SetVector(directions[j].index, values);
                const ColorRGBAf& c = light.GetColor();
                const float intensity = light.GetIntensity();
                color[0] = c.r * intensity;
                color[1] = c.g * intensity;
                color[2] = c.b * intensity;
                color[3] = c.a * intensity;
                // Converted after multiplying by the intensity, so the intensity passes through
                // the curve as well. Alpha is left as it is.
                if (linear)
                    for (int channel = 0; channel < 3; ++channel)
                        color[channel] = TreeGammaToLinear(color[channel]);
            }
            globals->SetVector(colors[j].index, color);
        }
    }
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient();

    // The strip is brought up to date before the billboards are queued. When it was made anew, the
    // material must switch to the new texture, as the old one is destroyed.
    if (billboards && m_Imposter->UpdateImposters(camera))
    {
        const FastPropertyName mainTex("_MainTex");
        Vantu::Material* material = GetBillboardMaterial();
        RenderTexture* texture = m_Imposter->GetTexture();
        if (material && texture && material->HasProperty(mainTex.index))
            material->SetTexture(mainTex.index, texture->GetInstanceID());
    }
    SetBillboardCameraProperties(camera);
    if (billboards)
    {
        for (TreeClusterNode* leaf : m_LeafList)
            if (Mesh* mesh = leaf->GetBatchMesh())
                QueueBillboardMesh(*mesh, camera, layer);
        if (!m_CrossFadeList.empty())
        {
            // One mesh serves all such trees and is refilled on each render. It is made again if
            // it was destroyed in the meantime.
            if (!GetCrossFadeMesh())
            {
                m_CrossFadeMesh = NewBillboardMesh(nullptr);
                m_CrossFadeMeshID = m_CrossFadeMesh ? m_CrossFadeMesh->GetInstanceID() : 0;
            }
            if (Mesh* mesh = GetCrossFadeMesh())
            {
                // At most one mesh's worth: the nearest, still farthest first.
                if (m_CrossFadeList.size() > size_t(kMaxBillboards))
                    m_CrossFadeList.erase(m_CrossFadeList.begin(), m_CrossFadeList.end() - kMaxBillboards);
                FillBillboardMesh(*mesh, m_CrossFadeList, true);
                QueueBillboardMesh(*mesh, camera, layer);
            }
        }
    }
    // Without billboards there is no strip and no pitch to read, so the squash offset keeps its
    // full size.
    const float squashFade = billboards ? m_Imposter->GetBillboardFade().second : 1.0f;

    TimeManager* timeManager = GetTimeManager();
    const float time = timeManager ? float(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    // Culling also put trees here that lie past the mesh limit but are out of view or have no
    // prototype. They are not to be drawn as meshes, so they go now.
    m_MeshList.erase(std::remove_if(m_MeshList.begin(), m_MeshList.end(),
                                    [&](int32_t tree) {
                                        return !(store->instances[size_t(tree)].sqrDistance < m_SqrMeshLimit);
                                    }),
                     m_MeshList.end());
    for (int32_t tree : m_MeshList)
        DrawMeshTree(tree, forward, time, layer, squashFade, meshLimit);
}

// Draws nothing by itself: it fills the property blocks of the tree's renderers, which
// CollectRenderers then hands on.
void TreeLayerRenderer::DrawMeshTree(int32_t tree, const Vector3f& forward, float time, int32_t layer,
                                     float squashFade, float meshLimit)
{
    const TreeInstance& instance = GetStore()->instances[size_t(tree)];
    const auto [first, count] = m_InstanceTable[size_t(tree)];
    const PreparedTreePrototype* prototype = PrototypeOf(*GetStore(), instance.index);
    // Skips trees for which Load made no renderers and those whose prototype record is missing.
    if (first < 0 || count <= 0 || !prototype)
        return;
    Mesh* mesh = prototype->mesh;
    if (!mesh)
        return;
    const float fade = ComputeTreeFade(instance.sqrDistance, meshLimit, m_CrossFadeLength);
    const Vector3f p = TreePosition(tree);
    // The box in which wind is gathered is centred on the tree's foot and has the tree's scaled
    // half sizes.
    const AABB windBox(p, Vector3f(prototype->bounds.m_Extent.x * instance.widthScale,
                                   prototype->bounds.m_Extent.y * instance.heightScale,
                                   prototype->bounds.m_Extent.z * instance.widthScale));
    const Vector4Wind wind = ComputeTotalWind(GetWindSourceList(), windBox);
    // The fade also scales the wind's effect, so that a tree is upright and still at the mesh
    // limit, like its picture in the strip.
    const float k = fade * prototype->bendFactor;

    // The bend about the horizontal axis across the wind, and the sway from the noise.
    Quaternionf bend(0, 0, 0, 1);
    const float hz = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    // Without horizontal wind there is no axis, and the division below would be by zero; the bend
    // stays the identity.
    if (hz > 1e-5f)
    {
        // Wind along +x gives the axis (0, 0, -1), so the tree leans to +x. With strength 1 and k
        // = 1 the angle is 7 degrees.
        const Vector3f axis(wind.z / hz, 0, -wind.x / hz);
        const float angle = 7.0f * k * hz * 3.14159265f / 180.0f;
        const float s = std::sin(angle / 2);
        bend = Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2));
    }
    // The tree's position enters the noise, so neighbouring trees sway out of step while time
    // moves the pattern.
    const float noiseX = PerlinNoise(0.22f * p.x - 4.7f * time, p.x);
    const float noiseZ = PerlinNoise(0.22f * p.z - 4.3f * time, p.z);
    // Shifts and scales the noise so that -0.69 becomes 0 and 0.793 becomes 1. The sway then
    // reaches about 0.7 degrees in x and 0.5 in z, times k and wind.w.
    const Vector3f swayDegrees(0.7f * (noiseX + 0.69f) / 1.483f * k * wind.w, 0,
                               0.5f * (noiseZ + 0.69f) / 1.483f * k * wind.w);
    const Quaternionf sway = EulerToQuaternion(swayDegrees * (3.14159265f / 180.0f));
    Matrix4x4f bendMatrix;
    QuaternionToMatrix(bend * sway, bendMatrix);

    const ColorRGBA c = instance.color, l = instance.lightmapColor;
    // Adding 1 before the shift keeps full white exact: (255 * 256) >> 8 is 255. For 128 and 128
    // the result is 64, as in the billboard colours.
    const float factor[4] = {
        float((int(c.r) * (int(l.r) + 1)) >> 8) / 255.0f, float((int(c.g) * (int(l.g) + 1)) >> 8) / 255.0f,
        float((int(c.b) * (int(l.b) + 1)) >> 8) / 255.0f, float((int(c.a) * (int(l.a) + 1)) >> 8) / 255.0f};
    const FastPropertyName bendTree("_TerrainEngineBendTree"), colorName("_Color"), cutoff("_Cutoff"),
        scale("_Scale"), squashNormal("_SquashPlaneNormal"), squashAmount("_SquashAmount"), windName("_Wind");
    // The mesh or the prototype's material list may have shrunk since Load, so the smallest count
    // is used and no index goes past the lists read below.
    const int32_t renderers =
        std::min({int32_t(mesh->GetSubMeshCount()), int32_t(prototype->instancedMaterials.size()), count});
    for (int32_t r = 0; r < renderers; ++r)
    {
        TreeMeshIntermediateRenderer& renderer = *m_Renderers[size_t(first + r)];
        CustomPropertyBlock& block = renderer.GetOrCreateCustomProperties();
        // The renderers live on from frame to frame, so last frame's values are removed before new
        // ones are added.
        block.Clear();
        block.AddPropertyMatrix(bendTree.index, bendMatrix.GetPtr());
        const ColorRGBAf& original = prototype->colours[size_t(r)];
        const float color[4] = {original.r * factor[0], original.g * factor[1], original.b * factor[2],
                                original.a * factor[3]};
        block.AddPropertyColor(colorName.index, color);
        // Undoes the inverse stored by Prepare. A material without _Cutoff has 1 stored and so
        // gets 0.5 here.
        block.AddPropertyFloat(cutoff.index, 0.5f / prototype->inverseCutoffs[size_t(r)]);
        const float scaleValues[4] = {instance.widthScale, instance.heightScale, instance.widthScale, 1};
        block.AddPropertyVector(scale.index, scaleValues);
        // The plane faces along the camera's view. Its offset is half the scaled tree width,
        // reduced by the pitch fade when billboards are in use.
        const float plane[4] = {forward.x, forward.y, forward.z,
                                0.5f * prototype->width * instance.widthScale * squashFade};
        block.AddPropertyVector(squashNormal.index, plane);
        // Flattens the tree along the view as it fades: 1 is the full shape, fade 0.5 gives 0.52
        // and fade 0 gives 0.04, nearly as flat as the billboard that follows.
        block.AddPropertyFloat(squashAmount.index, fade + (1 - fade) * 0.04f);
        const float windValues[4] = {wind.x, wind.y, wind.z, wind.w};
        block.AddPropertyVector(windName.index, windValues);
        renderer.SetLayer(layer);
        // Shadows stop as soon as the fade begins, because the squashed shape would no longer
        // match them.
        renderer.SetCastShadows(fade >= 1);
        renderer.SetReceiveShadows(fade >= 1);
        renderer.SetLightmapIndexInt(m_LightmapIndex != -1 ? 254 : -1);
        // Trees of one prototype share its materials: the render loops tell this tree's values
        // from the last one's by the hash alone.
        renderer.UpdateCustomPropertiesHash();
    }
}

// Appends the renderers and world boxes of the trees from the last Render, keeping the two lists
// in step. Existing entries in both stay.
void TreeLayerRenderer::CollectRenderers(std::vector<SceneEntry>& renderers, std::vector<AABB>& bounds) const
{
    for (int32_t tree : m_MeshList)
    {
        // The mesh list holds instance numbers, so one that the table does not cover is skipped.
        if (size_t(tree) >= m_InstanceTable.size())
            continue;
        const auto [first, count] = m_InstanceTable[size_t(tree)];
        // A tree whose first is -1 has no renderers, and the condition ends the loop before any
        // index is used.
        for (int32_t r = 0; first >= 0 && r < count; ++r)
        {
            SceneEntry entry;
            entry.renderer = m_Renderers[size_t(first + r)];
            entry.layer = m_Renderers[size_t(first + r)]->GetLayer();
            renderers.push_back(entry);
            // The box was computed in Load with the tree's scale, so wind and squash do not change
            // it.
            bounds.push_back(m_RendererBounds[size_t(first + r)]);
        }
    }
}
