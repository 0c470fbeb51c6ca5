/*
 * Turns stored per-cell object counts into patch meshes. A refresh first prepares the prototypes'
 * geometry, packs their textures into one atlas and moves the UVs into the atlas rectangles; it
 * has to run before a patch is built, because prototypes without prepared geometry are skipped.
 * Building then takes two passes over the same cells: one adds up vertices and indices, the other
 * places the objects in arrays of exactly that size. Both passes must use the same layer filter,
 * density and rounding, or the totals and the placed objects drift apart. The atlas can also be
 * packed ahead on the loading thread, in which case the next refresh adopts it.
 */
#include "Runtime/Terrain/DetailDatabase.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/VertexData.h"
#include "Runtime/Rendering/WindZone.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "Runtime/Shaders/Textures/TexturePacker.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainLimits.h"

namespace
{
// Hidden, not saved.
constexpr uint32_t kHideAndDontSave = 13;
constexpr int kWrapClamp = 1;
constexpr int kAtlasMaxSize = 2048;
// Grids beyond these sizes hold more patches or cells than any terrain draws.
constexpr int32_t kMaxPatchCount = 4096;
constexpr int32_t kMaxPatchSamples = 4096;

const uint8_t kDither[8][8] = {
    {1, 49, 13, 61, 4, 52, 16, 64},   {33, 17, 45, 29, 36, 20, 48, 32}, {9, 57, 5, 53, 12, 60, 8, 56},
    {41, 25, 37, 21, 44, 28, 40, 24}, {3, 51, 15, 63, 2, 50, 14, 62},   {35, 19, 47, 31, 34, 18, 46, 30},
    {11, 59, 7, 55, 10, 58, 6, 54},   {43, 27, 39, 23, 42, 26, 38, 22},
};

int32_t OwnerID(const TerrainData* owner)
{
    return owner ? owner->GetInstanceID() : 0;
}

void EmptyGeometry(DetailPrototype& prototype)
{
    prototype.vertices.clear();
    prototype.normals.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

// The generated quad: one unit wide and high, standing on its bottom edge, facing z.
void SetQuad(DetailPrototype& prototype)
{
    prototype.vertices = {{-0.5f, 0, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}, {0.5f, 0, 0}};
    prototype.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // The two bottom corners (first and last) are darker and have zero alpha, the top ones are
    // full white. The corner order matters: a billboard's offsets are assigned by vertex index in
    // the same order.
    prototype.colors = {ColorRGBA(160, 160, 160, 0), ColorRGBA(255, 255, 255, 255),
                        ColorRGBA(255, 255, 255, 255), ColorRGBA(160, 160, 160, 0)};
    prototype.triangles = {0, 1, 2, 2, 3, 0};
}

// Geometry from the prototype's mesh; false (geometry left for emptying) when any part of it is
// missing. The texture is the material's main texture when it is a 2D texture.
bool SetMeshGeometry(DetailPrototype& prototype, Texture2D*& texture)
{
    // The checks all come before the first write, so a rejected mesh leaves the prototype's arrays
    // as they were.
    Vantu::GameObject* go = prototype.prototype;
    Renderer* renderer =
        go ? static_cast<Renderer*>(go->QueryComponentDerivedFrom(ClassID_Renderer)) : nullptr;
    if (!renderer || renderer->GetMaterialCount() != 1 || !renderer->GetMaterial(0))
        return false;
    MeshFilter* filter = static_cast<MeshFilter*>(go->QueryComponentDerivedFrom(ClassID_MeshFilter));
    Mesh* mesh = filter ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
    // The prepared triangles are 16-bit.
    if (!mesh || mesh->GetVertexCount() == 0 || mesh->GetVertexCount() > 65535)
        return false;
    const uint32_t count = mesh->GetVertexCount();
    const uint32_t channels = mesh->GetAvailableChannels();
    if (!(channels & (1u << kVertexChannelTexCoord0)))
        return false;
    dynamic_array<int32_t> triangles(kMemTempAlloc);
    mesh->GetTriangles(triangles);
    if (triangles.empty())
        return false;
    // Indices are checked here because the patch builder only adds a base vertex to them. One
    // beyond the vertex count would reach into the next object's vertices or past the end of the
    // mesh.
    for (int32_t index : triangles)
        if (index < 0 || uint32_t(index) >= count)
            return false;
    prototype.vertices.resize(count);
    mesh->CopyVertices(prototype.vertices.data());
    // White is the neutral colour under ModulateColors32: 255 x (128 + 1) >> 8 is 128, the tint
    // itself. A mesh without vertex colours therefore shows the plain tint.
    prototype.colors.assign(count, ColorRGBA(255, 255, 255, 255));
    if (channels & (1u << kVertexChannelColor))
        mesh->CopyColors32(prototype.colors.data());
    prototype.normals.assign(count, Vector3f(0, 1, 0));
    if (channels & (1u << kVertexChannelNormal))
        mesh->CopyNormals(prototype.normals.data());
    prototype.uvs.resize(count);
    mesh->CopyUVs(0, prototype.uvs.data());
    prototype.triangles.assign(triangles.begin(), triangles.end());
    const FastPropertyName mainTex("_MainTex");
    Vantu::Material* material = renderer->GetMaterial(0);
    Object* main = Object::IDToPointer(material->GetTextureInstanceID(mainTex.index));
    // A main texture of another kind does not reject the mesh. The prototype stays drawable with a
    // null atlas entry, whose zero rectangle moves its UVs to (0, 0).
    texture = main && main->IsDerivedFrom(ClassID_Texture2D) ? static_cast<Texture2D*>(main) : nullptr;
    return true;
}

// The noise of a point. The noise repeats every 256 units of its argument: an argument is
// taken modulo that (exactly, so ordinary ones give the same noise) before it becomes a
// lattice index, and one that is not finite is taken as 0.
float NoiseAt(float x, float z)
{
    // The sign is dropped before the modulo, so 300 and -300 both become 44.
    auto wrap = [](float v) { return std::isfinite(v) ? std::fmod(std::fabs(v), 256.0f) : 0.0f; };
    return PerlinNoise(wrap(x), wrap(z));
}

// A prototype's sizes as they are drawn: a size that is not a number or is negative is 0, a
// huge one is held to the size bound, so that the objects' positions and boxes stay finite.
struct DetailSizes
{
    float minWidth, maxWidth, minHeight, maxHeight;
};

DetailSizes UsableSizes(const DetailPrototype& prototype)
{
    auto size = [](float value) { return HoldToRange(value, 0.0f, kMaxTerrainSize); };
    return {size(prototype.minWidth), size(prototype.maxWidth), size(prototype.minHeight),
            size(prototype.maxHeight)};
}

void RemapUVs(DetailPrototype& prototype, const Rectf& rect)
{
    // Works in place, so it may run once per prepared geometry; a refresh rebuilds the UVs before
    // it gets here. With a rectangle at (0.5, 0) of size 0.5 x 0.5, the UV (1, 1) becomes (1,
    // 0.5).
    for (Vector2f& uv : prototype.uvs)
        uv = Vector2f(rect.x + uv.x * rect.width, rect.y + uv.y * rect.height);
}

int ColorSpaceOf(const std::vector<Texture2D*>& textures)
{
    // The atlas has a single colour space, so one texture with a non-zero setting decides for the
    // whole atlas. Null entries, left by prototypes without a texture, do not count.
    for (Texture2D* texture : textures)
        if (texture && texture->GetStoredColorSpace() != 0)
            return 1;
    return 0;
}
} // namespace

void ModulateColors32(const ColorRGBA* source, ColorRGBA* destination, ColorRGBA tint, size_t first,
                      size_t count)
{
    for (size_t i = first; i < first + count; ++i)
    {
        // Adding 1 to the tint makes 255 an exact identity (c x 256 >> 8 is c), while 0 still
        // gives 0. For example 160 under tint 127 is 160 x 128 >> 8 = 80. Both arrays are indexed
        // from first.
        const ColorRGBA c = source[i];
        destination[i] = ColorRGBA(uint8_t((uint32_t(c.r) * (uint32_t(tint.r) + 1)) >> 8),
                                   uint8_t((uint32_t(c.g) * (uint32_t(tint.g) + 1)) >> 8),
                                   uint8_t((uint32_t(c.b) * (uint32_t(tint.b) + 1)) >> 8),
                                   uint8_t((uint32_t(c.a) * (uint32_t(tint.a) + 1)) >> 8));
    }
}

DetailDatabase::~DetailDatabase()
{
    DestroyAtlas();
}

void DetailDatabase::DestroyAtlas()
{
    // At shutdown every object may be gone before the database: the atlas is looked up by ID.
    if (m_Atlas && Object::IDToPointer(m_AtlasID) == m_Atlas)
        Object::Delete(m_Atlas);
    m_Atlas = nullptr;
    m_AtlasID = 0;
}

Texture2D* DetailDatabase::GetAtlas() const
{
    // The ID lookup compares pointers without dereferencing the stored one, so an atlas that was
    // destroyed elsewhere reads as null here and the next refresh creates a new one.
    return m_Atlas && Object::IDToPointer(m_AtlasID) == m_Atlas ? m_Atlas : nullptr;
}

void DetailDatabase::Seed(uint32_t seed)
{
    // The state is filled by a multiplicative chain, and the + 1 keeps it from being all zero, a
    // state xorshift could not leave. Seed 0, for instance, gives 0, 1, 1812433254 and so on.
    m_Random[0] = seed;
    m_Random[1] = m_Random[0] * 1812433253u + 1;
    m_Random[2] = m_Random[1] * 1812433253u + 1;
    m_Random[3] = m_Random[2] * 1812433253u + 1;
}

uint32_t DetailDatabase::NextRandom()
{
    // The oldest word is mixed before the shift overwrites it. The last assignment still reads the
    // previous newest word, which by then has also been copied to the third place.
    const uint32_t t = m_Random[0] ^ (m_Random[0] << 11);
    m_Random[0] = m_Random[1];
    m_Random[1] = m_Random[2];
    m_Random[2] = m_Random[3];
    m_Random[3] = m_Random[3] ^ (m_Random[3] >> 19) ^ t ^ (t >> 8);
    return m_Random[3];
}

float DetailDatabase::RandomValue()
{
    // The low 23 bits convert to float exactly, and dividing by 2^23 - 1 makes both ends
    // reachable: 0 gives 0 and 8388607 gives 1. An object can therefore land right on the far edge
    // of its cell.
    return float(NextRandom() & 0x7FFFFF) * (1.0f / 8388607.0f);
}

bool DetailDatabase::Validate()
{
    const char* problem = nullptr;
    if (patchCount < 0 || patchCount > kMaxPatchCount)
        problem = "its patch count is out of range";
    else if (patchSamples <= 0 || patchSamples > kMaxPatchSamples)
        problem = "its patch samples are out of range";
    else if (patches.size() != size_t(patchCount) * size_t(patchCount))
        problem = "its patch list does not hold patch count x patch count patches";
    // Decided before the layers are looked at: a bad grid disables the whole database, since
    // patches are indexed by patch count, while a bad layer or count array is dealt with patch by
    // patch when drawing.
    m_Valid = !problem;
    // Within a usable grid, layers naming no prototype are skipped and patches whose counts do
    // not fit their layers are empty; both are reported too.
    if (!problem)
        for (const DetailPatch& patch : patches)
        {
            for (uint8_t layer : patch.layerIndices)
                if (layer >= prototypes.size())
                    problem = "a patch layer names no detail prototype; the layer is not drawn";
            if (!problem && !patch.numberOfObjects.empty() && !HasUsableCounts(patch))
                problem = "a patch's object counts do not match its layers; the patch is not drawn";
            if (problem)
                break;
        }
    // The flag is not cleared here, so later calls update validity without logging again.
    if (problem && !m_FailureReported)
    {
        ErrorStringObject((std::string("The terrain detail patches cannot be used: ") + problem).c_str(),
                          OwnerID(owner));
        m_FailureReported = true;
    }
    return m_Valid;
}

bool DetailDatabase::HasUsableCounts(const DetailPatch& patch) const
{
    // One count per cell and layer: with 8 samples and 3 layers a patch needs 3 x 64 = 192 counts.
    // The lookups rely on this length and do no bounds check of their own.
    const size_t cells = size_t(patchSamples) * size_t(patchSamples);
    return patch.numberOfObjects.size() == patch.layerIndices.size() * cells;
}

bool DetailDatabase::IsPatchEmpty(int32_t x, int32_t y) const
{
    if (!m_Valid || x < 0 || y < 0 || x >= patchCount || y >= patchCount)
        return true;
    // Patches are stored row by row with x running fastest: for a patch count of 4, patch (1, 2)
    // is entry 9.
    const DetailPatch& patch = patches[size_t(x) + size_t(y) * size_t(patchCount)];
    return patch.numberOfObjects.empty() || !HasUsableCounts(patch);
}

void DetailDatabase::RefreshPrototypesIfDirty()
{
    if (m_Dirty)
        RefreshPrototypes();
}

void DetailDatabase::RefreshPrototypeGeometry(std::vector<Texture2D*>& textures)
{
    // Entries stay aligned with the prototypes, null ones included, so that the rectangles that
    // come back from packing can be matched by index.
    textures.assign(prototypes.size(), nullptr);
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        DetailPrototype& prototype = prototypes[i];
        EmptyGeometry(prototype);
        bool drawable = false;
        if (prototype.usePrototypeMesh != 0)
            drawable = static_cast<Vantu::GameObject*>(prototype.prototype) &&
                       SetMeshGeometry(prototype, textures[i]);
        else if (Texture2D* texture = prototype.prototypeTexture)
        {
            SetQuad(prototype);
            textures[i] = texture;
            drawable = true;
        }
        if (!drawable)
        {
            // Empty vertex and triangle lists are the mark of an undrawable prototype, and
            // LayerPrototype tests for them. Without the clearing, a prototype could be placed
            // without a texture of its own.
            EmptyGeometry(prototype);
            textures[i] = nullptr;
        }
        // Every vertex has exactly one normal; the quad's, like a mesh without normals, point up.
        prototype.normals.resize(prototype.vertices.size(), Vector3f(0, 1, 0));
    }
}

// The geometry is rebuilt on both paths below, because remapping overwrites the UVs and a second
// remap would shrink them into the rectangle again.
void DetailDatabase::RefreshPrototypes()
{
    std::vector<Texture2D*> textures;
    RefreshPrototypeGeometry(textures);
    if (GetAtlas() && m_AtlasFromLoadingThread)
    {
        // Packed on the loading thread: it keeps its rectangles and is uploaded here.
        m_AtlasFromLoadingThread = false;
        m_Atlas->SetHideFlags(kHideAndDontSave);
        m_Atlas->SetWrapMode(kWrapClamp);
        // Rectangles belong to the preload list and are matched to prototypes by position. If the
        // lists differ in length, the prototypes beyond the shorter one keep their original UVs.
        for (size_t i = 0; i < prototypes.size() && i < m_AtlasRects.size(); ++i)
            RemapUVs(prototypes[i], m_AtlasRects[i]);
        m_Atlas->AwakeAfterLoad(0);
        m_Dirty = false;
        return;
    }
    if (!GetAtlas())
    {
        m_Atlas = CreateTexture2DFromCode(kAwakeAfterAddOrCopy, kMemTexture);
        m_AtlasID = m_Atlas ? m_Atlas->GetInstanceID() : 0;
        if (!m_Atlas)
        {
            // Clearing the flag here as well stops a failed creation from being tried on each call
            // of RefreshPrototypesIfDirty; SetDirty brings the next attempt.
            m_Dirty = false;
            return;
        }
        m_Atlas->SetHideFlags(kHideAndDontSave);
        // A starting size: with no prototypes nothing is packed, and a new atlas stays 2 x 2.
        m_Atlas->InitTexture(2, 2, kTexFormatARGB32, kTextureInitMipmap);
        m_Atlas->SetWrapMode(kWrapClamp);
    }
    // Must come before packing, which uploads the atlas here because apply is set. The preload
    // path packs without an upload and can set the colour space afterwards.
    m_Atlas->SetColorSpaceNoApply(ColorSpaceOf(textures));
    // Sized to the prototypes even when packing is skipped or fails, so the remap loop needs no
    // bounds check.
    std::vector<Rectf> rects(textures.size());
    if (!textures.empty() && !PackTextureAtlas(m_Atlas, kAtlasMaxSize, int(textures.size()), textures.data(),
                                               rects.data(), 0, true, false))
        rects.assign(textures.size(), Rectf());
    for (size_t i = 0; i < prototypes.size(); ++i)
        RemapUVs(prototypes[i], rects[i]);
    m_Dirty = false;
}

// All or nothing: unless every listed texture is found and the packing succeeds, the function
// returns with the current atlas and its rectangles unchanged, and the flag is not set.
void DetailDatabase::SetupPreloadedAtlas()
{
    if (preloadTextureAtlasData.empty())
        return;
    std::vector<Texture2D*> textures;
    for (const PPtr<Texture2D>& reference : preloadTextureAtlasData)
    {
        // Goes through the thread-safe lookup by instance ID instead of dereferencing the
        // reference, since this runs off the main thread.
        Object* object = InstanceIDToObjectThreadSafe(reference.GetInstanceID());
        Texture2D* texture =
            object && object->IsDerivedFrom(ClassID_Texture2D) ? static_cast<Texture2D*>(object) : nullptr;
        // The main thread packs what the loading thread could not find.
        if (!texture)
            return;
        textures.push_back(texture);
    }
    // Registered under the object registry's lock; nothing touches the graphics device here.
    Object* object = Object::Produce(ClassID_Texture2D, 0, kMemTexture, kCreateObjectDefault);
    Texture2D* atlas = dynamic_cast<Texture2D*>(object);
    if (!atlas)
    {
        if (object)
            Object::Delete(object);
        return;
    }
    atlas->Reset();
    atlas->AwakeAfterThreadedLoad();
    std::vector<Rectf> rects(textures.size());
    if (!PackTextureAtlas(atlas, kAtlasMaxSize, int(textures.size()), textures.data(), rects.data(), 0, false,
                          false))
    {
        Object::Delete(atlas);
        return;
    }
    atlas->SetColorSpaceNoApply(ColorSpaceOf(textures));
    // The previous atlas is given up only now that its replacement is complete; from here on the
    // database owns the new texture and deletes it in DestroyAtlas.
    DestroyAtlas();
    m_Atlas = atlas;
    m_AtlasID = atlas->GetInstanceID();
    m_AtlasRects = rects;
    m_AtlasFromLoadingThread = true;
}

const DetailPrototype* DetailDatabase::LayerPrototype(const DetailPatch& patch, size_t layer,
                                                      int32_t renderMode) const
{
    // Counting and filling both choose their layers through this function, which keeps their
    // totals equal. A non-null result has at least one vertex, so the callers can divide by the
    // vertex count.
    const uint8_t index = patch.layerIndices[layer];
    if (index >= prototypes.size())
        return nullptr;
    const DetailPrototype& prototype = prototypes[index];
    if (prototype.renderMode != renderMode || prototype.vertices.empty() || prototype.triangles.empty())
        return nullptr;
    // A billboard has a corner for each of four vertices only.
    if (renderMode == kDetailBillboard && prototype.vertices.size() > 4)
        return nullptr;
    return &prototype;
}

// A dry run of FillPatchMesh: it walks layers and cells in the same order and applies the same
// limits without placing anything. A change to the count formula here has to be made there too.
// Unusable counts give totals of 0.
void DetailDatabase::CountPatchGeometry(const DetailPatch& patch, int32_t renderMode, float density,
                                        int32_t& vertexTotal, int32_t& indexTotal) const
{
    vertexTotal = indexTotal = 0;
    if (!HasUsableCounts(patch))
        return;
    density = UsableDensity(density);
    const int32_t S = patchSamples;
    for (size_t i = 0; i < patch.layerIndices.size(); ++i)
    {
        const DetailPrototype* prototype = LayerPrototype(patch, i, renderMode);
        if (!prototype)
            continue;
        const int32_t vc = int32_t(prototype->vertices.size()), tc = int32_t(prototype->triangles.size());
        for (int32_t cy = 0; cy < S; ++cy)
            for (int32_t cx = 0; cx < S; ++cx)
            {
                const int32_t n =
                    patch.numberOfObjects[i * size_t(S) * size_t(S) + size_t(cy) * size_t(S) + size_t(cx)];
                if (n == 0)
                    continue;
                // Whole objects that still fit under the vertex limit: a quad with 4 vertices
                // starts with 50000 / 4 = 12500. For a mesh above 50000 vertices this is 0, so it
                // is not placed.
                const int32_t room = (kMaxPatchVertices - vertexTotal) / vc;
                // Density is dithered across cells rather than rounded alike in each. With one
                // object at density 0.5, a cell whose table entry is 33 gets 0.5 + 32.5 / 64 =
                // 1.008, so one object; an entry of 1 gives 0.508, so none. The added part stays
                // below 1, which means full density gives exactly the stored count and the result
                // cannot exceed the room.
                const int32_t k = int32_t(float(std::min(n, room)) * density +
                                          (float(kDither[cx % 8][cy % 8]) - 0.5f) / 64.0f);
                if (k < 1)
                    continue;
                vertexTotal += k * vc;
                indexTotal += k * tc;
            }
    }
}

Mesh* DetailDatabase::BuildPatchMesh(int32_t px, int32_t py, const Vector3f& terrainSize, int32_t,
                                     int32_t renderMode, float density)
{
    if (!m_Valid || px < 0 || py < 0 || px >= patchCount || py >= patchCount)
        return nullptr;
    const DetailPatch& patch = patches[size_t(px) + size_t(py) * size_t(patchCount)];
    int32_t vertices = 0, indices = 0;
    CountPatchGeometry(patch, renderMode, density, vertices, indices);
    // An empty patch ends here, before a mesh object is created.
    if (vertices == 0 || indices == 0)
        return nullptr;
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
    mesh->SetHideFlags(kHideAndDontSave);
    // The totals must come from CountPatchGeometry with the same patch, mode and density, as they
    // size the arrays. The database keeps no pointer to the mesh it returns.
    FillPatchMesh(*mesh, px, py, terrainSize, renderMode, density, vertices, indices);
    return mesh;
}

void DetailDatabase::FillPatchMesh(Mesh& mesh, int32_t px, int32_t py, const Vector3f& terrainSize,
                                   int32_t renderMode, float density, int32_t vertexTotal, int32_t indexTotal)
{
    const DetailPatch& patch = patches[size_t(px) + size_t(py) * size_t(patchCount)];
    const Heightmap* heightmap = owner ? &owner->GetHeightmap() : nullptr;
    density = UsableDensity(density);
    const int32_t PC = patchCount, S = patchSamples;
    const bool billboard = renderMode == kDetailBillboard;
    const size_t vertexCount = static_cast<size_t>(vertexTotal), indexCount = static_cast<size_t>(indexTotal);
    std::vector<Vector3f> positions(vertexCount), normals(vertexCount);
    std::vector<ColorRGBA> colors(vertexCount);
    std::vector<Vector2f> uv0(vertexCount), uv1(vertexCount);
    std::vector<Vector4f> tangents(billboard ? vertexCount : 0);
    std::vector<uint16_t> triangles(indexCount);
    int32_t V = 0, I = 0;
    float largestHeight = 0, largestHalfWidth = 0;
    // Width of one cell as a fraction of the terrain: 16 patches of 8 samples give 1 / 128.
    const float cell = 1.0f / float(PC * S);
    for (size_t i = 0; i < patch.layerIndices.size() && HasUsableCounts(patch); ++i)
    {
        const DetailPrototype* prototype = LayerPrototype(patch, i, renderMode);
        if (!prototype)
            continue;
        const int32_t vc = int32_t(prototype->vertices.size()), tc = int32_t(prototype->triangles.size());
        const DetailSizes sizes = UsableSizes(*prototype);
        for (int32_t cy = 0; cy < S; ++cy)
            for (int32_t cx = 0; cx < S; ++cx)
            {
                const size_t countIndex = i * size_t(S) * size_t(S) + size_t(cy) * size_t(S) + size_t(cx);
                const int32_t n = patch.numberOfObjects[countIndex];
                if (n == 0)
                    continue;
                // Reseeding per cell makes a cell's objects independent of what was placed before
                // it: a lower density drops the last objects of a cell and leaves the others where
                // they were. With patch count 16, patch (2, 3) and count index 85 the seed is 35 x
                // 1013 + 85 = 35540. Another formula would move the objects of existing terrains.
                Seed((uint32_t(PC) * uint32_t(px) + uint32_t(py)) * 1013u + uint32_t(countIndex));
                const int32_t room = (kMaxPatchVertices - V) / vc;
                const int32_t k = int32_t(float(std::min(n, room)) * density +
                                          (float(kDither[cx % 8][cy % 8]) - 0.5f) / 64.0f);
                // The two total checks keep the writes below inside the arrays.
                for (int32_t instance = 0; instance < k && V + vc <= vertexTotal && I + tc <= indexTotal;
                     ++instance)
                {
                    // The order of draws is part of the placement: two for the position, then for
                    // meshes a third for the rotation. An extra draw in between would shift the
                    // objects that follow in the cell.
                    const float r1 = RandomValue(), r2 = RandomValue();
                    // With 16 patches of 8 samples, patch 2, cell 5 and a draw of 0.5 this is
                    // 0.125 + 5 / 128 + 0.5 / 128 = 0.168, or about 168 units along a terrain 1000
                    // wide.
                    const float u = float(px) / float(PC) + float(cx) * cell + r1 * cell;
                    const float v = float(py) / float(PC) + float(cy) * cell + r2 * cell;
                    const float height = heightmap ? heightmap->SampleHeight(u, v) : 0.0f;
                    const Vector3f p(terrainSize.x * u, height, terrainSize.z * v);
                    // One value drives both looks and size: 0 means the dry colour and the
                    // smallest size, 1 the healthy colour and the largest. Noise of 0 gives 0.465.
                    // The value itself is not clamped, so the colour channels are held to range
                    // separately.
                    const float t =
                        (NoiseAt(p.x * prototype->noiseSpread, p.z * prototype->noiseSpread) + 0.69f) /
                        1.483f;
                    // A colour channel that is not a number is taken as 0.
                    auto channel = [t](float dry, float healthy)
                    { return uint8_t(HoldToRange(dry * (1 - t) + healthy * t, 0.0f, 1.0f) * 255.0f); };
                    const ColorRGBA tint(channel(prototype->dryColor.r, prototype->healthyColor.r),
                                         channel(prototype->dryColor.g, prototype->healthyColor.g),
                                         channel(prototype->dryColor.b, prototype->healthyColor.b),
                                         channel(prototype->dryColor.a, prototype->healthyColor.a));
                    ModulateColors32(prototype->colors.data(), colors.data() + V, tint, 0, size_t(vc));
                    const Vector3f groundNormal =
                        heightmap ? heightmap->SampleNormal(u, v) : Vector3f(0, 1, 0);
                    for (int32_t j = 0; j < vc; ++j)
                    {
                        uv0[size_t(V + j)] = prototype->uvs[size_t(j)];
                        // The second UV set holds the object's position on the terrain in 0..1
                        // units, the same for all its vertices.
                        uv1[size_t(V + j)] = Vector2f(u, v);
                    }
                    if (billboard)
                    {
                        const float h = sizes.minHeight + (sizes.maxHeight - sizes.minHeight) * t;
                        // Half the width, since the corners lie on both sides of the base point:
                        // sizes 1 to 2 at t = 0.5 give 0.75, a quad 1.5 wide.
                        const float w = 0.5f * sizes.minWidth + 0.5f * (sizes.maxWidth - sizes.minWidth) * t;
                        const float corners[4][2] = {{-w, 0}, {-w, h}, {w, h}, {w, 0}};
                        for (int32_t j = 0; j < vc; ++j)
                        {
                            positions[size_t(V + j)] = p;
                            normals[size_t(V + j)] = groundNormal;
                            // The corner offset travels in the tangent because the position is the
                            // shared base point; without it the quad would have no extent.
                            tangents[size_t(V + j)] = Vector4f(corners[j][0], corners[j][1], 0, 0);
                        }
                        largestHeight = std::max(largestHeight, h);
                        largestHalfWidth = std::max(largestHalfWidth, w);
                    }
                    else
                    {
                        const float a = RandomValue() * 6.283185f;
                        // A turn about the vertical axis; a quaternion takes half the angle.
                        const Quaternionf q(0, std::sin(a / 2), 0, std::cos(a / 2));
                        const float width = sizes.minWidth * (1 - t) + sizes.maxWidth * t;
                        const float height2 = sizes.minHeight * (1 - t) + sizes.maxHeight * t;
                        Matrix4x4f m;
                        // Width scales x and z alike, so the footprint keeps its proportions, and
                        // height scales y alone.
                        m.SetTRS(p, q, Vector3f(width, height2, width));
                        for (int32_t j = 0; j < vc; ++j)
                        {
                            positions[size_t(V + j)] = m.MultiplyPoint3(prototype->vertices[size_t(j)]);
                            // Waving grass takes the ground's normal for the whole object, while
                            // lit meshes keep their own normals, turned with the object but not
                            // scaled.
                            normals[size_t(V + j)] =
                                renderMode == kDetailMeshGrass
                                    ? groundNormal
                                    : RotateVectorByQuat(q, prototype->normals[size_t(j)]);
                        }
                    }
                    // Indices move from the prototype's numbering to the mesh's. The sum stays
                    // below the 50000 vertex limit and so fits in 16 bits.
                    for (int32_t j = 0; j < tc; ++j)
                        triangles[size_t(I + j)] = uint16_t(prototype->triangles[size_t(j)] + V);
                    V += vc;
                    I += tc;
                }
            }
    }
    mesh.Clear(true);
    uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                        (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0) |
                        (1u << kVertexChannelTexCoord1);
    if (billboard)
        channels |= 1u << kVertexChannelTangent;
    // The channel set has to be laid out before the data is copied in; tangents are included for
    // billboards alone, matching the array filled above.
    mesh.ResizeVerticesDefault(uint32_t(V), channels);
    mesh.SetVertices(positions.data(), uint32_t(V));
    mesh.SetNormals(normals.data(), uint32_t(V));
    mesh.SetColors32(colors.data(), uint32_t(V));
    mesh.SetUVs(0, uv0.data(), uint32_t(V));
    mesh.SetUVs(1, uv1.data(), uint32_t(V));
    if (billboard)
        mesh.SetTangents(tangents.data(), uint32_t(V));
    mesh.SetSubMeshCount(1);
    mesh.SetTriangles(triangles.data(), uint32_t(I), 0, kMeshTopologyTriangles, kSetTrianglesIndices16);
    mesh.RecalculateBounds();
    if (billboard)
    {
        // Every billboard vertex sits at its base point: the box must hold the drawn quads.
        AABB bounds = mesh.GetBounds();
        // Raising the centre and the vertical extent by the same half height leaves the bottom of
        // the box in place and lifts the top: a tallest quad of 2 adds 1 to both. Sideways the box
        // grows by the larger of height and half width, here at least 2. This follows
        // RecalculateBounds, which sees only the base points.
        bounds.m_Center.y += largestHeight * 0.5f;
        const float grow = std::max(largestHalfWidth, largestHeight);
        bounds.m_Extent.x += grow;
        bounds.m_Extent.y += largestHeight * 0.5f;
        bounds.m_Extent.z += grow;
        mesh.SetBounds(bounds);
    }
}
