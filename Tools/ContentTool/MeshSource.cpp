/*
 * Builds a mesh from a JSON description and puts its serialized geometry into the fields of a mesh
 * object. ExpandMeshSource gets a MeshGeometry either from a named primitive or from
 * ReadSourceGeometry, builds a real Mesh from it, writes that to bytes and reads the bytes back as
 * JSON through the type tree. The compression settings come from the object's own fields and have
 * to be on the mesh before it is written. Every helper reports a problem by returning false or
 * clearing a flag, with the message in error.
 */
#include "Tools/ContentTool/MeshSource.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Tools/ContentTool/ContentObject.h"
#include "Tools/ContentTool/PrimitiveMeshes.h"

namespace
{
struct Topology
{
    const char* name;
    int value;
};
// The names a submesh may use for its topology; the message in ReadSourceGeometry repeats this
// list, so a new entry belongs in both.
const Topology kTopologies[] = {{"triangles", kMeshTopologyTriangles}, {"strip", kMeshTopologyTriangleStrip},
                                {"quads", kMeshTopologyQuads},         {"lines", kMeshTopologyLines},
                                {"lineStrip", kMeshTopologyLineStrip}, {"points", kMeshTopologyPoints}};

// The array must have exactly count entries. A null value is refused too, which is how callers
// catch a member they fetched with a null default. On false, out may be partly written.
bool ReadFloats(const Json& value, float* out, size_t count)
{
    if (!value.is_array() || value.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        if (!value[i].is_number())
            return false;
        out[i] = value[i].get<float>();
    }
    return true;
}

// A per-vertex array of `components` numbers each; empty when the member is absent.
bool ReadVertexArray(const Json& source, const char* name, size_t components, size_t vertexCount,
                     std::vector<float>& out, std::string& error)
{
    const auto member = source.find(name);
    if (member == source.end())
        return true;
    // A vertexCount of size_t(-1) means the count is not known yet: positions are read that way,
    // and their number then binds the other arrays.
    if (!member->is_array() || (vertexCount != size_t(-1) && member->size() != vertexCount))
    {
        error = std::string("\"") + name + "\" must be an array with one entry per position";
        return false;
    }
    // The entries are laid end to end: with 2 components, entry 3 fills out[6] and out[7].
    out.resize(member->size() * components);
    for (size_t v = 0; v < member->size(); ++v)
        if (!ReadFloats((*member)[v], &out[v * components], components))
        {
            error = std::string("\"") + name + "\"[" + std::to_string(v) + "] must be " +
                    std::to_string(components) + " numbers";
            return false;
        }
    return true;
}

// Positions are read first because their count is what the other vertex arrays, the bone weights
// and the submesh indices are checked against. Optional members that are absent leave their part
// of the geometry empty. On false, the geometry may be partly filled.
bool ReadSourceGeometry(const Json& source, MeshGeometry& geometry, std::string& error)
{
    static const char* const kMembers[] = {"positions", "normals",     "tangents",  "colors",   "uv",
                                           "uv2",       "boneWeights", "bindPoses", "subMeshes"};
    // A misspelt name such as "normal" is refused here; otherwise it would look like an absent
    // optional member and the data would be dropped silently.
    for (auto it = source.begin(); it != source.end(); ++it)
        if (std::find_if(std::begin(kMembers), std::end(kMembers),
                         [&](const char* name) { return it.key() == name; }) == std::end(kMembers))
        {
            error = "unknown member \"" + it.key() + "\" of a mesh source";
            return false;
        }
    std::vector<float> positions;
    if (!source.contains("positions"))
    {
        error = "a mesh source needs \"positions\" (or \"primitive\")";
        return false;
    }
    if (!ReadVertexArray(source, "positions", 3, size_t(-1), positions, error))
        return false;
    const size_t n = positions.size() / 3;
    if (n > kMeshMaxVertexCount)
    {
        error = "a mesh has at most 65535 vertices";
        return false;
    }
    std::vector<float> colors;
    if (!ReadVertexArray(source, "normals", 3, n, geometry.normals, error) ||
        !ReadVertexArray(source, "tangents", 4, n, geometry.tangents, error) ||
        !ReadVertexArray(source, "colors", 4, n, colors, error) ||
        !ReadVertexArray(source, "uv", 2, n, geometry.uv, error) ||
        !ReadVertexArray(source, "uv2", 2, n, geometry.uv2, error))
        return false;
    geometry.positions = positions;
    // Checked before the conversion to uint8_t, which would cut 127.5 down to 127 and has no
    // defined result for 300.
    for (size_t i = 0; i < colors.size(); ++i)
    {
        if (colors[i] < 0 || colors[i] > 255 || colors[i] != std::floor(colors[i]))
        {
            error = "\"colors\" hold bytes 0 to 255";
            return false;
        }
    }
    for (size_t v = 0; v < colors.size() / 4; ++v)
        geometry.colors.push_back(ColorRGBA(uint8_t(colors[4 * v]), uint8_t(colors[4 * v + 1]),
                                            uint8_t(colors[4 * v + 2]), uint8_t(colors[4 * v + 3])));
    const auto weights = source.find("boneWeights");
    if (weights != source.end())
    {
        if (!weights->is_array() || weights->size() != n)
        {
            error = "\"boneWeights\" must be an array with one entry per position";
            return false;
        }
        for (const Json& entry : *weights)
        {
            BoneInfluence influence;
            float bones[4];
            // Exactly two members, both of which must read as four numbers, leaves no room for an
            // unknown name. The object test comes first because value() throws on anything else.
            if (!entry.is_object() || entry.size() != 2 ||
                !ReadFloats(entry.value("weights", Json()), influence.weight, 4) ||
                !ReadFloats(entry.value("bones", Json()), bones, 4))
            {
                error = "a bone weight is {\"weights\": [4 numbers], \"bones\": [4 bone indices]}";
                return false;
            }
            // The indices were read as floats, which hold whole numbers up to 65535 exactly, so
            // the range and floor tests lose nothing and the cast below is exact.
            for (int k = 0; k < 4; ++k)
            {
                if (bones[k] < 0 || bones[k] != std::floor(bones[k]) || bones[k] > 65535)
                {
                    error = "bone indices are whole numbers from 0 to 65535";
                    return false;
                }
                influence.boneIndex[k] = int32_t(bones[k]);
            }
            geometry.skin.push_back(influence);
        }
    }
    const auto poses = source.find("bindPoses");
    if (poses != source.end())
    {
        if (!poses->is_array())
        {
            error = "\"bindPoses\" must be an array of matrices";
            return false;
        }
        for (const Json& pose : *poses)
        {
            Matrix4x4f matrix;
            // The 16 numbers go into the matrix storage in the order given, without transposing.
            if (!ReadFloats(pose, matrix.m_Data, 16))
            {
                error = "a bind pose is 16 numbers";
                return false;
            }
            geometry.bindPoses.push_back(matrix);
        }
    }
    const auto subMeshes = source.find("subMeshes");
    if (subMeshes != source.end())
    {
        if (!subMeshes->is_array())
        {
            error = "\"subMeshes\" must be an array";
            return false;
        }
        for (const Json& sub : *subMeshes)
        {
            MeshGeometry::Part part;
            // A missing topology means triangles. An entry that is not an object gives null for
            // both values, so it ends in the same message as an unknown topology or missing
            // indices.
            const Json topology = sub.is_object() ? sub.value("topology", Json("triangles")) : Json();
            const Json indices = sub.is_object() ? sub.value("indices", Json()) : Json();
            const Topology* found = nullptr;
            for (const Topology& t : kTopologies)
                if (topology.is_string() && topology.get<std::string>() == t.name)
                    found = &t;
            if (!found || !indices.is_array())
            {
                error =
                    "a submesh is {\"topology\": \"triangles\" (or strip, quads, lines, lineStrip, points), "
                    "\"indices\": [...]}";
                return false;
            }
            part.topology = found->value;
            for (const Json& index : indices)
            {
                // Only integers written without a sign or fraction count as unsigned, so -1 and
                // 2.0 are refused before the comparison. With 4 vertices the highest index is 3;
                // with none, no index is valid.
                if (!index.is_number_unsigned() || index.get<uint64_t>() >= n)
                {
                    error = "every index must be a vertex number below the vertex count";
                    return false;
                }
                part.indices.push_back(index.get<uint32_t>());
            }
            // The number of parts so far is this submesh's own number, since it is added only
            // after the check.
            if (!CheckSubMeshIndexCount(int(geometry.parts.size()), part.topology, part.indices.size(),
                                        error))
                return false;
            geometry.parts.push_back(std::move(part));
        }
    }
    return true;
}

// An absent setting is 0. The flag ok is cleared on a bad value but never set, so the caller can
// read several settings and test it once.
int SettingFromFields(const Json& fields, const char* name, int highest, std::string& error, bool& ok)
{
    const auto found = fields.find(name);
    if (found == fields.end())
        return 0;
    if (!found->is_number_unsigned() || found->get<uint64_t>() > uint64_t(highest))
    {
        error = std::string("\"") + name + "\" is 0 to " + std::to_string(highest);
        ok = false;
        return 0;
    }
    return found->get<int>();
}
} // namespace

bool CheckSubMeshIndexCount(int submesh, int topology, uint64_t indexCount, std::string& error)
{
    // Strips and points take any count; the others are drawn in whole primitives, and the indices
    // left over would be read past their end or dropped.
    const char* name = nullptr;
    // Stays 1 for strips and points, whose name stays null. For triangles, 7 indices leave 7 % 3 =
    // 1 and are refused, while 6 pass, as does an empty list.
    uint64_t multiple = 1;
    if (topology == kMeshTopologyTriangles)
        name = "triangles", multiple = 3;
    else if (topology == kMeshTopologyQuads)
        name = "quads", multiple = 4;
    else if (topology == kMeshTopologyLines)
        name = "lines", multiple = 2;
    if (!name || indexCount % multiple == 0)
        return true;
    error = "submesh " + std::to_string(submesh) + ": a " + name + " submesh has a multiple of " +
            std::to_string(multiple) + " indices, not " + std::to_string(indexCount);
    return false;
}

bool ExpandMeshSource(const Json& source, Json& fields, std::string& error)
{
    if (!source.is_object())
    {
        error = "expected {\"positions\": ...} or {\"primitive\": ...}";
        return false;
    }
    MeshGeometry geometry;
    const auto primitive = source.find("primitive");
    if (primitive != source.end())
    {
        // The size test keeps a primitive from being mixed with other members, and the string test
        // has to precede get<std::string>(), which throws on other types.
        if (source.size() != 1 || !primitive->is_string() ||
            !GeneratePrimitiveMesh(primitive->get<std::string>(), geometry))
        {
            error = "\"primitive\" is one of quad, cube, sphere, cylinder, capsule, plane, alone";
            return false;
        }
    }
    else if (!ReadSourceGeometry(source, geometry, error))
        return false;

    bool ok = true;
    // Both settings are read before the mesh is created, so a bad value ends the work early. If
    // both are bad, the message is about m_StreamCompression.
    const int meshCompression = SettingFromFields(fields, "m_MeshCompression", 3, error, ok);
    const int streamCompression = SettingFromFields(fields, "m_StreamCompression", 2, error, ok);
    if (!ok)
        return false;

    ContentObject holder(ClassID_Mesh);
    Mesh* mesh = static_cast<Mesh*>(holder.Get());
    if (!mesh)
    {
        error = holder.GetError();
        return false;
    }
    if (!BuildMeshFromGeometry(geometry, *mesh))
    {
        error = "the mesh could not be built from its source";
        return false;
    }
    mesh->m_MeshCompression = uint8_t(meshCompression);
    mesh->m_StreamCompression = uint8_t(streamCompression);

    // The packed form is lossy: the data is taken once it reads back as it was written.
    dynamic_array<uint8_t> bytes(kMemTempAlloc), again(kMemTempAlloc);
    WriteObjectToBuffer(*mesh, bytes, kReadWriteFromSerializedFile);
    // Each round reads the bytes into the mesh and writes them again, until two writes agree.
    // Without mesh compression the loop does not run and the first write is used. At most four
    // rounds are made, after which the last write is taken even if it still differed.
    for (int round = 0; round < 4 && meshCompression != 0; ++round)
    {
        ReadObjectFromBuffer(*mesh, bytes, kReadWriteFromSerializedFile);
        WriteObjectToBuffer(*mesh, again, kReadWriteFromSerializedFile);
        // The sizes are compared first because this form of std::equal takes its length from again
        // alone and would run past a shorter bytes.
        const bool stable =
            again.size() == bytes.size() && std::equal(again.begin(), again.end(), bytes.begin());
        bytes = again;
        if (stable)
            break;
    }
    Json meshFields;
    FieldErrors errors;
    // The bytes are decoded with the type tree of the same holder that made the mesh, so the JSON
    // has the layout the mesh was written in. Only the first field error is reported.
    if (!ReadFieldsAsJson(holder.GetTypeTree(), bytes.data(), bytes.size(), meshFields, "mesh", errors))
    {
        error =
            errors.messages.empty() ? "the mesh's fields do not follow its type tree" : errors.messages[0];
        return false;
    }
    // The geometry comes from the mesh; the source's other fields (name, settings) stay.
    static const char* const kGeometryFields[] = {"m_SubMeshes",      "m_Shapes",   "m_BindPose",
                                                  "m_IndexBuffer",    "m_Skin",     "m_VertexData",
                                                  "m_CompressedMesh", "m_LocalAABB"};
    // A geometry field already present is refused, not overwritten, so the data has one origin.
    // Fields are checked and set one by one: when a later name is refused, the earlier ones are
    // already in fields, so after false the object is not to be used.
    for (const char* name : kGeometryFields)
    {
        if (fields.contains(name))
        {
            error = std::string("\"") + name + "\" comes from the mesh source and cannot be given beside it";
            return false;
        }
        fields[name] = meshFields[name];
    }
    return true;
}
