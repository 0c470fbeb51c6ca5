// Internal calls of VantuEngine.Mesh and VantuEngine.MeshFilter: scripts build meshes channel by
// channel, read them back as copies and hand them to mesh filters. Every managed element type
// has the native element's layout, so arrays cross as one block; the mesh checks sizes itself.
#include <cstring>
#include <string>

#include "Runtime/Core/Math/TriangleStrips.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/MeshCombiner.h"
#include "Runtime/Rendering/MeshRenderer.h"

namespace
{
Mesh& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<Mesh>(self, ClassID_Mesh, name);
}

MeshFilter& FilterReceiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<MeshFilter>(self, ClassID_MeshFilter, name);
}

// Fetched from the Mono manager at each call; nothing is kept here, so the class pointers are the
// manager's current ones.
const CommonScriptingClasses& Classes()
{
    return GetMonoManager()->GetCommonClasses();
}

// A new array of count elements of the value class; its storage as one block.
MonoArray* NewValueArray(MonoClass* klass, uint32_t count, size_t elementSize, void** storage)
{
    // The array owns the memory; storage only points into it at element 0. With count 0 there is
    // no such element, so storage is set to null, and callers test it or the count before writing.
    MonoArray* array = mono_array_new(mono_domain_get(), klass, count);
    *storage = count ? mono_array_addr_with_size(array, int(elementSize), 0) : nullptr;
    return array;
}

// Copies count native values into a new managed array with one memcpy. This works only while T and
// klass have the same size and layout, so a pair such as Vector3f and Classes().vector3 must be
// changed together. Scripts can write to the result without touching the mesh. With count 0,
// values may be null.
template <class T> MonoArray* NewValueArrayFrom(MonoClass* klass, const T* values, uint32_t count)
{
    void* storage = nullptr;
    MonoArray* array = NewValueArray(klass, count, sizeof(T), &storage);
    if (count)
        std::memcpy(storage, values, sizeof(T) * count);
    return array;
}

// Gives the native side a direct view of the managed array, without a copy. An empty array gives
// null, since element 0 does not exist, so the pointer must travel with the length and not be used
// alone.
template <class T> const T* ArrayData(MonoArray* array)
{
    const uint32_t count = GetScriptingArrayLength(array);
    return count ? static_cast<const T*>(GetScriptingArrayElementAddress(array, 0, sizeof(T))) : nullptr;
}

// Guarded calls log the refusal with the mesh's name and change nothing.
bool Readable(const Mesh& mesh, const char* format)
{
    // Tested first, so a readable mesh costs no string formatting. The format must hold one %s,
    // which receives the mesh name.
    if (mesh.GetIsReadable())
        return true;
    ErrorStringObject(FormatString(format, mesh.GetName()).c_str(), mesh.GetInstanceID());
    return false;
}

// A channel as a new array of its element type: empty when absent or refused.
template <class T, class Copy>
MonoArray* GetChannel(MonoObject* self, const char* name, int channel, MonoClass* klass, const char* refusal,
                      Copy copy)
{
    Mesh& mesh = Receiver(self, name);
    // The order matters: an unreadable mesh is logged and the channel test is skipped, while a
    // readable mesh that lacks the channel gives the empty array without a log. Either way the
    // script receives a zero-length array and not null.
    if (!Readable(mesh, refusal) || !mesh.GetVertexData().HasChannel(channel))
        return NewValueArrayFrom<T>(klass, nullptr, 0);
    void* storage = nullptr;
    // Sized by the vertex count, as copy writes one element per vertex: a mesh with 4 vertices and
    // normals gives a Vector3f array of 4. With no vertices storage is null and copy is not
    // called.
    MonoArray* array = NewValueArray(klass, mesh.GetVertexCount(), sizeof(T), &storage);
    if (storage)
        copy(mesh, static_cast<T*>(storage));
    return array;
}

// Makes the native mesh behind a managed one. If Produce yields nothing, the managed object stays
// unlinked. Reset comes before the wrapper is attached, and AwakeAfterLoad comes last, so that
// step already sees the link when a managed object was given.
VANTU_BINDING void Mesh_CUSTOM_Internal_Create(MonoObject* managed)
{
    ThrowIfNotMainThread("Internal_Create");
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    if (!mesh)
        return;
    mesh->Reset();
    if (managed)
        AttachScriptingWrapper(managed, mesh);
    mesh->AwakeAfterLoad(4);
}

VANTU_BINDING void Mesh_CUSTOM_Clear(MonoObject* self, MonoBoolean keepVertexLayout)
{
    Receiver(self, "Clear").Clear(BindingBool(keepVertexLayout));
}

VANTU_BINDING MonoBoolean Mesh_Get_Custom_PropIsReadable(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_isReadable").GetIsReadable());
}

// Reports the same flag as get_isReadable, which is also the flag the guarded calls test.
VANTU_BINDING MonoBoolean Mesh_Get_Custom_PropCanAccess(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_canAccess").GetIsReadable());
}

// The read pattern for the vertex channels: GetChannel does the checks and the allocation, and the
// lambda supplies the one step that differs, the copy out of the mesh. The element type, the
// channel constant and the managed class have to agree, as the class decides how the script reads
// the copied bytes.
VANTU_BINDING MonoArray* Mesh_Get_Custom_PropVertices(MonoObject* self)
{
    return GetChannel<Vector3f>(self, "get_vertices", kVertexChannelPosition, Classes().vector3,
                                "Not allowed to access vertices on mesh '%s'",
                                [](const Mesh& m, Vector3f* out) { m.CopyVertices(out); });
}

// The write pattern for the vertex channels. The mesh gets a pointer and a length; this layer
// neither compares the length with the vertex count nor asks whether the channel exists. An empty
// array arrives as null with length 0.
VANTU_BINDING void Mesh_Set_Custom_PropVertices(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = Receiver(self, "set_vertices");
    if (Readable(mesh, "Not allowed to access vertices on mesh '%s'"))
        mesh.SetVertices(ArrayData<Vector3f>(values), GetScriptingArrayLength(values));
}

VANTU_BINDING MonoArray* Mesh_Get_Custom_PropNormals(MonoObject* self)
{
    return GetChannel<Vector3f>(self, "get_normals", kVertexChannelNormal, Classes().vector3,
                                "Not allowed to access normals on mesh '%s'",
                                [](const Mesh& m, Vector3f* out) { m.CopyNormals(out); });
}

VANTU_BINDING void Mesh_Set_Custom_PropNormals(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = Receiver(self, "set_normals");
    if (Readable(mesh, "Not allowed to access normals on mesh '%s'"))
        mesh.SetNormals(ArrayData<Vector3f>(values), GetScriptingArrayLength(values));
}

VANTU_BINDING MonoArray* Mesh_Get_Custom_PropTangents(MonoObject* self)
{
    return GetChannel<Vector4f>(self, "get_tangents", kVertexChannelTangent, Classes().vector4,
                                "Not allowed to access tangents on mesh '%s'",
                                [](const Mesh& m, Vector4f* out) { m.CopyTangents(out); });
}

VANTU_BINDING void Mesh_Set_Custom_PropTangents(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = Receiver(self, "set_tangents");
    if (Readable(mesh, "Not allowed to access tangents on mesh '%s'"))
        mesh.SetTangents(ArrayData<Vector4f>(values), GetScriptingArrayLength(values));
}

// The 0 given to CopyUVs and kVertexChannelTexCoord0 must stand for the same set, as 1 and
// kVertexChannelTexCoord1 do for uv2. Changing one without the other would test one channel and
// copy another.
VANTU_BINDING MonoArray* Mesh_Get_Custom_PropUv(MonoObject* self)
{
    return GetChannel<Vector2f>(self, "get_uv", kVertexChannelTexCoord0, Classes().vector2,
                                "Not allowed to access uv on mesh '%s'",
                                [](const Mesh& m, Vector2f* out) { m.CopyUVs(0, out); });
}

VANTU_BINDING void Mesh_Set_Custom_PropUv(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = Receiver(self, "set_uv");
    if (Readable(mesh, "Not allowed to access uv on mesh '%s'"))
        mesh.SetUVs(0, ArrayData<Vector2f>(values), GetScriptingArrayLength(values));
}

VANTU_BINDING MonoArray* Mesh_Get_Custom_PropUv2(MonoObject* self)
{
    return GetChannel<Vector2f>(self, "get_uv2", kVertexChannelTexCoord1, Classes().vector2,
                                "Not allowed to access uv2 on mesh '%s'",
                                [](const Mesh& m, Vector2f* out) { m.CopyUVs(1, out); });
}

VANTU_BINDING void Mesh_Set_Custom_PropUv2(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = Receiver(self, "set_uv2");
    if (Readable(mesh, "Not allowed to access uv2 on mesh '%s'"))
        mesh.SetUVs(1, ArrayData<Vector2f>(values), GetScriptingArrayLength(values));
}

// Bounds cross through a pointer to the caller's struct, which is filled here and read in the
// setter. Neither direction depends on the readable flag.
VANTU_BINDING void Mesh_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    *value = Receiver(self, "INTERNAL_get_bounds").GetBounds();
}

VANTU_BINDING void Mesh_CUSTOM_INTERNAL_set_bounds(MonoObject* self, const AABB* value)
{
    Receiver(self, "INTERNAL_set_bounds").SetBounds(*value);
}

// get_colors and get_colors32 test the same vertex channel and give the same refusal message. They
// differ in element type and in the copy used: ColorRGBAf through CopyColors, ColorRGBA through
// CopyColors32.
VANTU_BINDING MonoArray* Mesh_Get_Custom_PropColors(MonoObject* self)
{
    return GetChannel<ColorRGBAf>(self, "get_colors", kVertexChannelColor, Classes().color,
                                  "Not allowed to access colors on mesh '%s'",
                                  [](const Mesh& m, ColorRGBAf* out) { m.CopyColors(out); });
}

VANTU_BINDING void Mesh_Set_Custom_PropColors(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = Receiver(self, "set_colors");
    if (Readable(mesh, "Not allowed to access colors on mesh '%s'"))
        mesh.SetColors(ArrayData<ColorRGBAf>(values), GetScriptingArrayLength(values));
}

VANTU_BINDING MonoArray* Mesh_Get_Custom_PropColors32(MonoObject* self)
{
    return GetChannel<ColorRGBA>(self, "get_colors32", kVertexChannelColor, Classes().color32,
                                 "Not allowed to access colors on mesh '%s'",
                                 [](const Mesh& m, ColorRGBA* out) { m.CopyColors32(out); });
}

VANTU_BINDING void Mesh_Set_Custom_PropColors32(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = Receiver(self, "set_colors32");
    if (Readable(mesh, "Not allowed to access colors on mesh '%s'"))
        mesh.SetColors32(ArrayData<ColorRGBA>(values), GetScriptingArrayLength(values));
}

// On an unreadable mesh the refusal is logged and the old bounds stay in force; a script can still
// set them through INTERNAL_set_bounds.
VANTU_BINDING void Mesh_CUSTOM_RecalculateBounds(MonoObject* self)
{
    Mesh& mesh = Receiver(self, "RecalculateBounds");
    if (Readable(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh.RecalculateBounds();
}

VANTU_BINDING void Mesh_CUSTOM_RecalculateNormals(MonoObject* self)
{
    Mesh& mesh = Receiver(self, "RecalculateNormals");
    if (Readable(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh.RecalculateNormals();
}

// The receiver check is the whole effect: a self that does not resolve raises, and a mesh that
// does is left as it is.
VANTU_BINDING void Mesh_CUSTOM_Optimize(MonoObject* self)
{
    Receiver(self, "Optimize");
}

// Copies a scratch index list into a managed int array. The result shares no memory with the list,
// which can therefore be freed when the caller returns.
MonoArray* IndexArray(const dynamic_array<int32_t>& indices)
{
    return NewValueArrayFrom<int32_t>(Classes().int32, indices.data(), uint32_t(indices.size()));
}

// Lets the index getters answer a refusal with a zero-length array instead of null.
MonoArray* EmptyIndexArray()
{
    return NewValueArrayFrom<int32_t>(Classes().int32, nullptr, 0);
}

VANTU_BINDING MonoArray* Mesh_Get_Custom_PropTriangles(MonoObject* self)
{
    Mesh& mesh = Receiver(self, "get_triangles");
    if (!Readable(mesh, "Not allowed to access triangles on mesh '%s'"))
        return EmptyIndexArray();
    dynamic_array<int32_t> indices(kMemTempAlloc);
    mesh.GetTriangles(indices);
    return IndexArray(indices);
}

// The whole index data is replaced: one submesh is left even when the mesh then refuses the list.
VANTU_BINDING void Mesh_Set_Custom_PropTriangles(MonoObject* self, MonoArray* triangles)
{
    Mesh& mesh = Receiver(self, "set_triangles");
    if (!Readable(mesh, "Not allowed to access triangles on mesh '%s'"))
        return;
    // The count is set first so that submesh 0 exists when the list is assigned to it, and so that
    // no further submesh keeps its old indices.
    mesh.SetSubMeshCount(1);
    mesh.SetTrianglesFromScript(ArrayData<int32_t>(triangles), GetScriptingArrayLength(triangles), 0,
                                kMeshTopologyTriangles);
}

VANTU_BINDING MonoArray* Mesh_CUSTOM_GetTriangles(MonoObject* self, int32_t submesh)
{
    Mesh& mesh = Receiver(self, "GetTriangles");
    if (!Readable(mesh, "Not allowed to call GetTriangles() on mesh '%s'"))
        return EmptyIndexArray();
    dynamic_array<int32_t> indices(kMemTempAlloc);
    mesh.GetSubMeshTriangles(indices, submesh);
    return IndexArray(indices);
}

// Assigns the list to one submesh and leaves the submesh count alone, unlike set_triangles. The
// submesh index goes to the mesh as given, with no range test here.
VANTU_BINDING void Mesh_CUSTOM_SetTriangles(MonoObject* self, MonoArray* triangles, int32_t submesh)
{
    Mesh& mesh = Receiver(self, "SetTriangles");
    if (Readable(mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        mesh.SetTrianglesFromScript(ArrayData<int32_t>(triangles), GetScriptingArrayLength(triangles),
                                    submesh, kMeshTopologyTriangles);
}

// Follows the same path as GetTriangles but through the mesh's GetIndices. How the list is to be
// read depends on the submesh's topology, which GetTopology reports.
VANTU_BINDING MonoArray* Mesh_CUSTOM_GetIndices(MonoObject* self, int32_t submesh)
{
    Mesh& mesh = Receiver(self, "GetIndices");
    if (!Readable(mesh, "Not allowed to call GetIndices() on mesh '%s'"))
        return EmptyIndexArray();
    dynamic_array<int32_t> indices(kMemTempAlloc);
    mesh.GetIndices(indices, submesh);
    return IndexArray(indices);
}

// Shares SetTrianglesFromScript with the triangle setters, which fix the topology to
// kMeshTopologyTriangles; here the script's value goes through as given. The script passes
// topology before submesh, while the native call takes them the other way round.
VANTU_BINDING void Mesh_CUSTOM_SetIndices(MonoObject* self, MonoArray* indices, int32_t topology,
                                          int32_t submesh)
{
    Mesh& mesh = Receiver(self, "SetIndices");
    if (Readable(mesh, "Not allowed to call SetIndices() on mesh '%s'"))
        mesh.SetTrianglesFromScript(ArrayData<int32_t>(indices), GetScriptingArrayLength(indices), submesh,
                                    topology);
}

VANTU_BINDING int32_t Mesh_CUSTOM_GetTopology(MonoObject* self, int32_t submesh)
{
    Mesh& mesh = Receiver(self, "GetTopology");
    // The casts fold two tests into one. With 2 submeshes, 0 and 1 pass; 2 fails, and -1 becomes
    // 4294967295 and fails as well. A mesh with no submeshes refuses every index.
    if (uint32_t(submesh) >= uint32_t(mesh.GetSubMeshCount()))
    {
        ErrorString("Failed getting topology. Submesh index is out of bounds.");
        return 0;
    }
    return mesh.GetSubMesh(submesh).topology;
}

VANTU_BINDING int32_t Mesh_Get_Custom_PropVertexCount(MonoObject* self)
{
    return int32_t(Receiver(self, "get_vertexCount").GetVertexCount());
}

VANTU_BINDING int32_t Mesh_Get_Custom_PropSubMeshCount(MonoObject* self)
{
    return Receiver(self, "get_subMeshCount").GetSubMeshCount();
}

VANTU_BINDING void Mesh_Set_Custom_PropSubMeshCount(MonoObject* self, int32_t count)
{
    Mesh& mesh = Receiver(self, "set_subMeshCount");
    // A negative count has to be stopped before the cast, where -1 would become 4294967295
    // submeshes. Zero is allowed through.
    if (count < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    mesh.SetSubMeshCount(uint32_t(count));
}

// Not guarded: a strip is unrolled into a triangle list (fewer than three indices give none).
VANTU_BINDING void Mesh_CUSTOM_SetTriangleStrip(MonoObject* self, MonoArray* strip, int32_t submesh)
{
    Mesh& mesh = Receiver(self, "SetTriangleStrip");
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    const uint32_t count = GetScriptingArrayLength(strip);
    // A strip of four indices describes two triangles, so 0, 1, 2, 3 becomes a list of six
    // indices. The cast to unsigned only changes how the same 32 bits are read, so no copy is
    // needed.
    if (count)
        AppendStripAsTriangles32(reinterpret_cast<const uint32_t*>(ArrayData<int32_t>(strip)), count,
                                 triangles);
    // Runs even when the list is empty, so an empty strip still reaches the mesh as a list of
    // length 0.
    mesh.SetTrianglesFromScript(reinterpret_cast<const int32_t*>(triangles.data()),
                                uint32_t(triangles.size()), submesh, kMeshTopologyTriangles);
}

// The strip is computed anew from the submesh's triangle list, so it need not equal one given
// earlier to SetTriangleStrip. A submesh without triangles gives a zero-length array.
VANTU_BINDING MonoArray* Mesh_CUSTOM_GetTriangleStrip(MonoObject* self, int32_t submesh)
{
    Mesh& mesh = Receiver(self, "GetTriangleStrip");
    dynamic_array<int32_t> triangles(kMemTempAlloc);
    mesh.GetSubMeshTriangles(triangles, submesh);
    dynamic_array<uint32_t> strip(kMemTempAlloc);
    if (!triangles.empty())
        StripifyTriangles(reinterpret_cast<const uint32_t*>(triangles.data()), triangles.size(), strip);
    return NewValueArrayFrom<int32_t>(Classes().int32, reinterpret_cast<const int32_t*>(strip.data()),
                                      uint32_t(strip.size()));
}

// The managed CombineInstance: the mesh by instance ID, its submesh and its transform.
struct ScriptCombineInstance
{
    // Field order, types and size must mirror the managed struct, because CombineInto reads the
    // array elements in place through this type. A field added on one side only would shift every
    // element after the first.
    int32_t meshInstanceID;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};

// Ids that name no object become null records, which the combine reports. An id that names an
// object of another class also becomes null, so the combine never reads a non-mesh as a mesh.
void CombineInto(Mesh& mesh, MonoArray* combine, bool mergeSubMeshes, bool useMatrices)
{
    dynamic_array<CombineInstance> records(kMemTempAlloc);
    const uint32_t count = GetScriptingArrayLength(combine);
    for (uint32_t i = 0; i < count; ++i)
    {
        // A view into the managed array, stepped by sizeof(ScriptCombineInstance). Its fields are
        // copied into a native record, which holds a mesh pointer where the script struct holds an
        // ID.
        const ScriptCombineInstance& element = *static_cast<const ScriptCombineInstance*>(
            GetScriptingArrayElementAddress(combine, i, sizeof(ScriptCombineInstance)));
        CombineInstance record;
        Object* source = ResolveInstanceID(element.meshInstanceID);
        // The && is evaluated before the conditional, so IsDerivedFrom is not called on a null
        // source. With a texture's ID the class test fails, and the record still goes in with a
        // null mesh, which keeps record i in step with element i.
        record.mesh = source && source->IsDerivedFrom(ClassID_Mesh) ? static_cast<Mesh*>(source) : nullptr;
        record.subMeshIndex = element.subMeshIndex;
        record.transform = element.transform;
        records.push_back(record);
    }
    CombineMeshes(records.data(), records.size(), mesh, mergeSubMeshes, useMatrices);
}

VANTU_BINDING void Mesh_CUSTOM_CombineMeshes(MonoObject* self, MonoArray* combine, MonoBoolean mergeSubMeshes,
                                             MonoBoolean useMatrices)
{
    CombineInto(Receiver(self, "CombineMeshes"), combine, BindingBool(mergeSubMeshes),
                BindingBool(useMatrices));
}

VANTU_BINDING MonoArray* Mesh_Get_Custom_PropBoneWeights(MonoObject* self)
{
    Mesh& mesh = Receiver(self, "get_boneWeights");
    const dynamic_array<BoneInfluence>& skin = mesh.GetSkin();
    // The skin and the vertex count can differ, and the smaller wins: 10 influences on 8 vertices
    // give 8 elements, 5 on 8 give 5. This keeps the copy inside the skin array.
    const uint32_t count =
        skin.empty() ? 0 : std::min<uint32_t>(mesh.GetVertexCount(), uint32_t(skin.size()));
    return NewValueArrayFrom<BoneInfluence>(Classes().boneWeight, skin.data(), count);
}

VANTU_BINDING void Mesh_Set_Custom_PropBoneWeights(MonoObject* self, MonoArray* weights)
{
    Receiver(self, "set_boneWeights")
        .SetBoneWeights(ArrayData<BoneInfluence>(weights), GetScriptingArrayLength(weights));
}

// The length follows the stored pose list, not the vertex count. The matrices are copied, so a
// script has to assign the array back through set_bindposes for its edits to take effect.
VANTU_BINDING MonoArray* Mesh_Get_Custom_PropBindposes(MonoObject* self)
{
    const dynamic_array<Matrix4x4f>& poses = Receiver(self, "get_bindposes").GetBindposes();
    return NewValueArrayFrom<Matrix4x4f>(Classes().matrix4x4, poses.data(), uint32_t(poses.size()));
}

VANTU_BINDING void Mesh_Set_Custom_PropBindposes(MonoObject* self, MonoArray* poses)
{
    Receiver(self, "set_bindposes")
        .SetBindposes(ArrayData<Matrix4x4f>(poses), GetScriptingArrayLength(poses));
}

// Refused silently when the mesh is not readable.
VANTU_BINDING void Mesh_CUSTOM_MarkDynamic(MonoObject* self)
{
    Mesh& mesh = Receiver(self, "MarkDynamic");
    if (mesh.GetIsReadable())
        mesh.MarkDynamic();
}

// Skips an unreadable mesh without a log, as MarkDynamic does, so a script can tell only by asking
// isReadable.
VANTU_BINDING void Mesh_CUSTOM_UploadMeshData(MonoObject* self, MonoBoolean markNoLongerReadable)
{
    Mesh& mesh = Receiver(self, "UploadMeshData");
    if (mesh.GetIsReadable())
        mesh.UploadMeshData(BindingBool(markNoLongerReadable));
}

VANTU_BINDING int32_t Mesh_Get_Custom_PropBlendShapeCount(MonoObject* self)
{
    return int32_t(Receiver(self, "get_blendShapeCount").m_Shapes.channels.size());
}

// Signals an index out of range by null and leaves the reaction to the caller, which raises an
// argument exception. With 3 channels, 0 to 2 give a name. The sign is tested before the cast to
// size_t, so a negative index is never used for access.
MonoString* BlendShapeName(const Mesh& mesh, int32_t index)
{
    if (index < 0 || size_t(index) >= mesh.m_Shapes.channels.size())
        return nullptr;
    return NewScriptingString(mesh.m_Shapes.channels[size_t(index)].name);
}

VANTU_BINDING MonoString* Mesh_CUSTOM_GetBlendShapeName(MonoObject* self, int32_t index)
{
    MonoString* name = BlendShapeName(Receiver(self, "GetBlendShapeName"), index);
    if (!name)
        RaiseArgumentException("Blend shape data index out of range.");
    return name;
}

// A linear search over the channels by exact, case-sensitive comparison. If two channels share a
// name, the lower index is returned. No match gives -1 and raises nothing, unlike a bad index in
// GetBlendShapeName.
int32_t BlendShapeIndex(const Mesh& mesh, MonoString* name)
{
    // A null name is searched for as an empty string and is not handed to the converter.
    const std::string text = name ? ScriptingStringToUTF8(name) : std::string();
    for (size_t i = 0; i < mesh.m_Shapes.channels.size(); ++i)
        if (mesh.m_Shapes.channels[i].name == text)
            return int32_t(i);
    return -1;
}

VANTU_BINDING int32_t Mesh_CUSTOM_GetBlendShapeIndex(MonoObject* self, MonoString* name)
{
    return BlendShapeIndex(Receiver(self, "GetBlendShapeIndex"), name);
}

// Goes through GetInstantiatedMesh while get_sharedMesh uses GetSharedMesh, so the two properties
// should not be swapped for one another.
VANTU_BINDING MonoObject* MeshFilter_Get_Custom_PropMesh(MonoObject* self)
{
    return GetScriptingWrapper(FilterReceiver(self, "get_mesh").GetInstantiatedMesh());
}

// A destroyed or non-mesh object clears the filter's mesh.
VANTU_BINDING void MeshFilter_Set_Custom_PropMesh(MonoObject* self, MonoObject* mesh)
{
    MeshFilter& filter = FilterReceiver(self, "set_mesh");
    filter.SetSharedMesh(static_cast<Mesh*>(TryGetNativeObjectFromScriptingWrapper(mesh, ClassID_Mesh)));
}

VANTU_BINDING MonoObject* MeshFilter_Get_Custom_PropSharedMesh(MonoObject* self)
{
    Mesh* mesh = FilterReceiver(self, "get_sharedMesh").GetSharedMesh();
    return GetScriptingWrapper(mesh);
}

// The wrapper's instance ID as it is, neither resolved nor checked.
VANTU_BINDING void MeshFilter_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* mesh)
{
    MeshFilter& filter = FilterReceiver(self, "set_sharedMesh");
    PPtr<Mesh> reference;
    // A null argument gives ID 0, which refers to no mesh. The reference goes to SetSharedMesh as
    // a PPtr, while set_mesh passes a resolved pointer.
    reference.SetInstanceID(mesh ? GetInstanceIDFromScriptingWrapper(mesh) : 0);
    filter.SetSharedMesh(reference);
}
} // namespace

// One token yields both the C++ identifier and the name Mono looks up: get_uv2 becomes
// VantuEngine_Mesh_get_uv2 and "VantuEngine.Mesh::get_uv2". MeshFilter has its own macro because
// the class name is part of both.
#define MESH_CALL(name, function)                                                                            \
    VANTU_INTERNAL_CALL(VantuEngine_Mesh_##name, "VantuEngine.Mesh::" #name, function)
// Each property accessor needs its own entry, so a property that scripts can read and write
// appears twice, as get_ and set_. Read-only ones such as canAccess and vertexCount have only the
// getter.
MESH_CALL(Internal_Create, Mesh_CUSTOM_Internal_Create)
MESH_CALL(Clear, Mesh_CUSTOM_Clear)
MESH_CALL(get_isReadable, Mesh_Get_Custom_PropIsReadable)
MESH_CALL(get_canAccess, Mesh_Get_Custom_PropCanAccess)
MESH_CALL(get_vertices, Mesh_Get_Custom_PropVertices)
MESH_CALL(set_vertices, Mesh_Set_Custom_PropVertices)
MESH_CALL(get_normals, Mesh_Get_Custom_PropNormals)
MESH_CALL(set_normals, Mesh_Set_Custom_PropNormals)
MESH_CALL(get_tangents, Mesh_Get_Custom_PropTangents)
MESH_CALL(set_tangents, Mesh_Set_Custom_PropTangents)
MESH_CALL(get_uv, Mesh_Get_Custom_PropUv)
MESH_CALL(set_uv, Mesh_Set_Custom_PropUv)
MESH_CALL(get_uv2, Mesh_Get_Custom_PropUv2)
MESH_CALL(set_uv2, Mesh_Set_Custom_PropUv2)
MESH_CALL(INTERNAL_get_bounds, Mesh_CUSTOM_INTERNAL_get_bounds)
MESH_CALL(INTERNAL_set_bounds, Mesh_CUSTOM_INTERNAL_set_bounds)
MESH_CALL(get_colors, Mesh_Get_Custom_PropColors)
MESH_CALL(set_colors, Mesh_Set_Custom_PropColors)
MESH_CALL(get_colors32, Mesh_Get_Custom_PropColors32)
MESH_CALL(set_colors32, Mesh_Set_Custom_PropColors32)
MESH_CALL(RecalculateBounds, Mesh_CUSTOM_RecalculateBounds)
MESH_CALL(RecalculateNormals, Mesh_CUSTOM_RecalculateNormals)
MESH_CALL(Optimize, Mesh_CUSTOM_Optimize)
MESH_CALL(get_triangles, Mesh_Get_Custom_PropTriangles)
MESH_CALL(set_triangles, Mesh_Set_Custom_PropTriangles)
MESH_CALL(GetTriangles, Mesh_CUSTOM_GetTriangles)
MESH_CALL(SetTriangles, Mesh_CUSTOM_SetTriangles)
MESH_CALL(GetIndices, Mesh_CUSTOM_GetIndices)
MESH_CALL(SetIndices, Mesh_CUSTOM_SetIndices)
MESH_CALL(GetTopology, Mesh_CUSTOM_GetTopology)
MESH_CALL(get_vertexCount, Mesh_Get_Custom_PropVertexCount)
MESH_CALL(get_subMeshCount, Mesh_Get_Custom_PropSubMeshCount)
MESH_CALL(set_subMeshCount, Mesh_Set_Custom_PropSubMeshCount)
MESH_CALL(SetTriangleStrip, Mesh_CUSTOM_SetTriangleStrip)
MESH_CALL(GetTriangleStrip, Mesh_CUSTOM_GetTriangleStrip)
MESH_CALL(CombineMeshes, Mesh_CUSTOM_CombineMeshes)
MESH_CALL(get_boneWeights, Mesh_Get_Custom_PropBoneWeights)
MESH_CALL(set_boneWeights, Mesh_Set_Custom_PropBoneWeights)
MESH_CALL(get_bindposes, Mesh_Get_Custom_PropBindposes)
MESH_CALL(set_bindposes, Mesh_Set_Custom_PropBindposes)
MESH_CALL(MarkDynamic, Mesh_CUSTOM_MarkDynamic)
MESH_CALL(UploadMeshData, Mesh_CUSTOM_UploadMeshData)
MESH_CALL(get_blendShapeCount, Mesh_Get_Custom_PropBlendShapeCount)
MESH_CALL(GetBlendShapeName, Mesh_CUSTOM_GetBlendShapeName)
MESH_CALL(GetBlendShapeIndex, Mesh_CUSTOM_GetBlendShapeIndex)

#define MESH_FILTER_CALL(name, function)                                                                     \
    VANTU_INTERNAL_CALL(VantuEngine_MeshFilter_##name, "VantuEngine.MeshFilter::" #name, function)
MESH_FILTER_CALL(get_mesh, MeshFilter_Get_Custom_PropMesh)
MESH_FILTER_CALL(set_mesh, MeshFilter_Set_Custom_PropMesh)
MESH_FILTER_CALL(get_sharedMesh, MeshFilter_Get_Custom_PropSharedMesh)
MESH_FILTER_CALL(set_sharedMesh, MeshFilter_Set_Custom_PropSharedMesh)
