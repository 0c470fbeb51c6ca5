/*
 * Turns tree prototypes into records that the tree renderers can draw from, and keeps the list of
 * tree instances within usable values. RefreshPrototypes throws the old records away and runs
 * Prepare once per prototype, which copies the prefab's materials and measures its mesh through
 * SetSizes. A prototype that cannot be prepared still gets a record, so instance indices keep
 * their meaning. ValidateTrees checks instances against the prototype list itself, not against the
 * prepared records.
 */
#include "Runtime/Terrain/TreeInstanceStore.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainLimits.h"

namespace
{
// Hidden, not saved.
constexpr uint32_t kHideAndDontSave = 13;

// A tree's scale goes into its transform, its boxes and its collider: one that is not a number
// leaves the tree unscaled, one beyond the size bound either way is held there.
float UsableTreeScale(float scale)
{
    // NaN needs its own test because std::clamp hands it through. Infinity becomes
    // kMaxTerrainSize, and a negative scale stays negative.
    return std::isnan(scale) ? 1.0f : std::clamp(scale, -kMaxTerrainSize, kMaxTerrainSize);
}

void Warn(const std::string& message, int32_t instanceID)
{
    ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeWarning, instanceID, 0);
}
} // namespace

// The record owns its material copies; the mesh and the prefab are just referred to and stay
// alive.
PreparedTreePrototype::~PreparedTreePrototype()
{
    DestroyMaterials();
}

// Entries are null where no copy was made. Emptying the lists lets Prepare and the destructor both
// call this without deleting twice.
void PreparedTreePrototype::DestroyMaterials()
{
    for (Vantu::Material* material : instancedMaterials)
        if (material)
            Object::Delete(material);
    for (Vantu::Material* material : billboardMaterials)
        if (material)
            Object::Delete(material);
    instancedMaterials.clear();
    billboardMaterials.clear();
}

void PreparedTreePrototype::SetSizes(const AABB& meshBounds)
{
    const Vector3f c = meshBounds.m_Center, e = meshBounds.m_Extent;
    bounds = meshBounds;
    height = 2.0f * e.y;
    top = c.y + e.y;
    // The width is measured from the mesh origin, because billboards are centred on the tree's
    // position. With centre x 1 and extent 2 the mesh spans -1 to 3, so the reach is 3 and the
    // width 5.7, if z reaches no further.
    width = 1.9f * std::max(std::max(std::fabs(c.x - e.x), std::fabs(c.x + e.x)),
                            std::max(std::fabs(c.z - e.z), std::fabs(c.z + e.z)));
    // A flat or empty mesh keeps the fresh record's aspect: width / 0 is no aspect.
    if (height > 0 && std::isfinite(width / height))
        aspect = width / height;
}

// An early return leaves the material lists of a fresh record empty and its sizes at their
// defaults. TreeLayerRenderer then makes no mesh renderers for it and RenderPrototype draws no
// picture.
void PreparedTreePrototype::Prepare(const TreePrototype& prototype, TerrainData* terrainData)
{
    prefab = prototype.prefab.GetInstanceID();
    Vantu::GameObject* go = prototype.prefab;
    if (!go)
    {
        ErrorStringObject(
            FormatString("A tree couldn't be loaded because the prefab is missing.\nPlease select any "
                         "instance of the %s asset in a scene and make it reference only tree "
                         "prefabs that exist.",
                         terrainData ? terrainData->GetName() : "")
                .c_str(),
            terrainData ? terrainData->GetInstanceID() : 0);
        return;
    }
    const std::string name = go->GetName();
    MeshFilter* filter = static_cast<MeshFilter*>(go->QueryComponentDerivedFrom(ClassID_MeshFilter));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(go->QueryComponentDerivedFrom(ClassID_MeshRenderer));
    Mesh* sharedMesh = filter ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
    if (!filter || !sharedMesh || !renderer)
    {
        Warn("The tree " + name + " couldn't be instanced because the prefab contains no valid mesh renderer",
             go->GetInstanceID());
        return;
    }
    mesh = sharedMesh;
    // The materials are checked before the first copy is made, so one missing material cannot
    // leave a half-filled set.
    const int count = renderer->GetMaterialCount();
    for (int k = 0; k < count; ++k)
        if (!renderer->GetMaterial(k))
        {
            Warn("The tree " + name + " couldn't be instanced because one of the materials is missing",
                 go->GetInstanceID());
            return;
        }
    DestroyMaterials();
    // The four lists run in step, one entry per material slot. White and 1 remain where a material
    // has no _Color or _Cutoff.
    inverseCutoffs.assign(size_t(count), 1.0f);
    colours.assign(size_t(count), ColorRGBAf{1, 1, 1, 1});
    instancedMaterials.assign(size_t(count), nullptr);
    billboardMaterials.assign(size_t(count), nullptr);
    const FastPropertyName color("_Color"), cutoff("_Cutoff");
    for (int k = 0; k < count; ++k)
    {
        Vantu::Material& material = *renderer->GetMaterial(k);
        if (material.HasProperty(color.index))
        {
            const MaterialColor c = material.GetColor(color.index);
            colours[size_t(k)] = ColorRGBAf{c.r, c.g, c.b, c.a};
        }
        // A cutoff of 0.4 is stored as 0.5 / 0.4 = 1.25, and DrawMeshTree gets 0.4 back as 0.5 /
        // 1.25.
        if (material.HasProperty(cutoff.index))
            // A cutoff of 0 gives an infinite inverse; the tree renderer's one half over it is 0
            // again, the material's own cutoff.
            inverseCutoffs[size_t(k)] = 0.5f / material.GetFloat(cutoff.index);
        instancedMaterials[size_t(k)] = Vantu::Material::CreateMaterialCopy(material, kHideAndDontSave);
        billboardMaterials[size_t(k)] = Vantu::Material::CreateMaterialCopy(material, kHideAndDontSave);
        // Without a billboard shader the copy keeps the tree's own shader: the tree is still
        // pictured, after the warning.
        Shader* shader = material.GetShader();
        Shader* billboard = shader ? shader->GetDependency("BillboardShader") : nullptr;
        if (billboard && billboardMaterials[size_t(k)])
            billboardMaterials[size_t(k)]->SetShader(billboard);
        else if (!billboard)
            Warn("The tree " + name +
                     " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not "
                     "work "
                     "correctly.",
                 go->GetInstanceID());
    }
    SetSizes(sharedMesh->GetBounds());
    // The bend multiplies the wind in the shader: one that is not a number bends nothing.
    bendFactor = std::isfinite(prototype.bendFactor)
                     ? std::clamp(prototype.bendFactor, -kMaxTerrainSize, kMaxTerrainSize)
                     : 0.0f;
}

void TreeInstanceStore::RefreshPrototypes()
{
    // This deletes the material copies that existing tree renderers were built with, so those
    // renderers have to be reloaded before they draw again.
    prepared.clear();
    for (const TreePrototype& prototype : prototypes)
    {
        prepared.push_back(std::make_unique<PreparedTreePrototype>());
        prepared.back()->Prepare(prototype, owner);
    }
    // Users are told last, when the records are complete and can be read.
    if (owner)
        owner->NotifyUsers(kTerrainChangedFlushEverythingImmediately);
}

void TreeInstanceStore::ValidateTrees()
{
    // A set, so that several trees with the same bad index give one message: indices 0, 7, 7, 1
    // with two prototypes remove two trees and report 7 once.
    std::set<int32_t> invalid;
    const int32_t count = int32_t(prototypes.size());
    for (size_t i = 0; i < instances.size();)
    {
        TreeInstance& tree = instances[i];
        // Written so that a coordinate that is not a number falls to 0 (a clamp lets it through
        // into the tree's transform and its collider).
        tree.position.x = HoldToRange(tree.position.x, 0.0f, 1.0f);
        tree.position.y = HoldToRange(tree.position.y, 0.0f, 1.0f);
        tree.position.z = HoldToRange(tree.position.z, 0.0f, 1.0f);
        tree.widthScale = UsableTreeScale(tree.widthScale);
        tree.heightScale = UsableTreeScale(tree.heightScale);
        if (tree.index < 0 || tree.index >= count)
        {
            invalid.insert(tree.index);
            // The next tree moves into slot i, so i must not advance here. Later trees change
            // their numbers, which makes tables built by instance number out of date.
            instances.erase(instances.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
    }
    for (int32_t index : invalid)
        ErrorStringObject(FormatString("Tree removed: invalid prototype index %d", int(index)).c_str(),
                          owner ? owner->GetInstanceID() : 0);
}
