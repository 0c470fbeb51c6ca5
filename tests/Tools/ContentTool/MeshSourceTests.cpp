// Mesh sources: every channel of a text source built into a content file and read back by the
// player's reader with its values intact; compressed sources within their quantisation steps;
// the built-in shapes; sources that disagree with themselves are errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ContentToolTestSupport.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/ReferenceTable.h"

namespace
{
// Four vertices with a value in every channel, and rows that mostly differ so that a shifted or
// swapped entry shows. The submeshes have 6 and 4 indices, which the offsets and totals in the
// tests below rely on.
const char* kEveryChannel = R"("mesh": {
    "positions": [[0, 0, 0], [1, 0, 0], [1, 1, 0.5], [0, 1, -2.25]],
    "normals": [[0, 0, 1], [0, 0, -1], [0.6, 0.8, 0], [1, 0, 0]],
    "tangents": [[1, 0, 0, 1], [0, 1, 0, -1], [0, 0, 1, 1], [0.6, 0, 0.8, -1]],
    "colors": [[255, 0, 0, 255], [0, 255, 0, 128], [0, 0, 255, 0], [1, 2, 3, 4]],
    "uv": [[0, 0], [1, 0], [1, 1], [0.25, 0.75]],
    "uv2": [[0.5, 0.5], [0.125, 0], [0, 1], [3, -1]],
    "boneWeights": [{"weights": [1, 0, 0, 0], "bones": [0, 0, 0, 0]},
                    {"weights": [0.5, 0.5, 0, 0], "bones": [0, 1, 0, 0]},
                    {"weights": [0.25, 0.25, 0.25, 0.25], "bones": [1, 0, 1, 0]},
                    {"weights": [0.9, 0.1, 0, 0], "bones": [1, 0, 0, 0]}],
    "bindPoses": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], [2,0,0,0, 0,2,0,0, 0,0,2,0, 1,2,3,1]],
    "subMeshes": [{"topology": "triangles", "indices": [0, 1, 2, 0, 2, 3]},
                  {"topology": "lines", "indices": [3, 1, 2, 0]}]})";

// Wraps a mesh source into a file with one object, pathID 1. The mesh text is a whole member, key
// included, while the fields text goes inside the braces of "fields".
std::string MeshSource(const std::string& mesh, const std::string& fields = R"("m_Name": "Every")")
{
    return R"({"objects": [{"pathID": 1, "class": "Mesh", "fields": {)" + fields + "}, " + mesh + "}]}";
}

// Build writes to the output path and Load reads it back, so Build or another build into that path
// has to come first. Loaded objects belong to the fixture and live until TearDown, also across
// further loads.
struct MeshSourceTest : ContentToolFixture
{
    std::vector<std::string> Build(const std::string& text)
    {
        std::vector<std::string> errors;
        // The result is not needed: an empty error list is what the tests take as success.
        BuildSerializedFile(WriteSource("mesh.json", text), output, errors);
        return errors;
    }
    // The player's reader on what was built.
    Mesh* Load(int64_t pathID = 1)
    {
        file = std::make_unique<SerializedFile>();
        if (!file->OpenFromDisk(output, nullptr, 4096, 2, 0, 0))
            return nullptr;
        Object* object = nullptr;
        file->ReadObject(pathID, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
        Mesh* mesh = dynamic_cast<Mesh*>(object);
        // Reading fills in the serialized fields; the awake step then has to run before the tests
        // use the mesh, as it does after a load in the player.
        if (mesh)
            mesh->AwakeAfterLoad(0);
        // Stores the object and not the cast result, so that one of another class is deleted as
        // well.
        loaded.push_back(object);
        return mesh;
    }
    void TearDown() override
    {
        // The reader is still open here, since it is a member and is destroyed with the fixture
        // after TearDown.
        for (Object* object : loaded)
            if (object)
                Object::Delete(object);
    }
    std::string output = folder / "meshes";
    std::unique_ptr<SerializedFile> file;
    ScopedReferenceTable references;
    std::vector<Object*> loaded;
};

// The mesh's copy functions write through a bare pointer, so the buffer is sized to the vertex
// count first. The element type follows from the function passed in: CopyNormals gives a vector of
// Vector3f.
template <class T> std::vector<T> Read(const Mesh& mesh, void (Mesh::*copy)(T*) const)
{
    std::vector<T> out(mesh.GetVertexCount());
    (mesh.*copy)(out.data());
    return out;
}
} // namespace

TEST_F(MeshSourceTest, EveryChannelRoundTripsThroughTheContentFormat)
{
    // Comparing with an empty list, rather than testing for emptiness, prints the errors when the
    // build fails.
    ASSERT_EQ(Build(MeshSource(kEveryChannel)), std::vector<std::string>());
    Mesh* mesh = Load();
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "Every");
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    EXPECT_EQ(Read(*mesh, &Mesh::CopyVertices)[3], Vector3f(0, 1, -2.25f));
    EXPECT_EQ(Read(*mesh, &Mesh::CopyNormals)[2], Vector3f(0.6f, 0.8f, 0));
    EXPECT_EQ(Read(*mesh, &Mesh::CopyTangents)[3], Vector4f(0.6f, 0, 0.8f, -1));
    EXPECT_EQ(Read(*mesh, &Mesh::CopyColors32)[1], ColorRGBA(0, 255, 0, 128));
    EXPECT_EQ(Read(*mesh, &Mesh::CopyColors32)[3], ColorRGBA(1, 2, 3, 4));
    // CopyUVs takes a channel number as well, so it does not fit the helper above; the buffers are
    // sized for the four vertices by hand.
    std::vector<Vector2f> uv0(4), uv1(4);
    mesh->CopyUVs(0, uv0.data());
    mesh->CopyUVs(1, uv1.data());
    EXPECT_EQ(uv0[3], Vector2f(0.25f, 0.75f));
    EXPECT_EQ(uv1[3], Vector2f(3, -1));
    ASSERT_EQ(mesh->GetSkin().size(), 4u);
    EXPECT_EQ(mesh->GetSkin()[2].weight[3], 0.25f);
    EXPECT_EQ(mesh->GetSkin()[3].boneIndex[0], 1);
    ASSERT_EQ(mesh->GetBindposes().size(), 2u);
    // Matrices are listed column by column: row 2, column 3 is element 2 + 3 * 4 = 14 of the
    // source's second bind pose, which is 3.
    EXPECT_EQ(mesh->GetBindposes()[1].Get(2, 3), 3.0f);
    ASSERT_EQ(mesh->GetSubMeshCount(), 2);
    EXPECT_EQ(mesh->GetSubMesh(1).topology, int(kMeshTopologyLines));
    // Indices take 2 bytes each, so the second submesh starts after the first one's 6 * 2 = 12
    // bytes.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    dynamic_array<int32_t> indices;
    mesh->GetIndices(indices, 1);
    EXPECT_EQ(std::vector<int32_t>(indices.begin(), indices.end()), (std::vector<int32_t>{3, 1, 2, 0}));
    // The centre is derived from the positions: z runs from -2.25 to 0.5, and (-2.25 + 0.5) / 2 is
    // -0.875.
    EXPECT_EQ(mesh->GetBounds().m_Center, Vector3f(0.5f, 0.5f, -0.875f));
    // Bone weights put the channels into two streams.
    EXPECT_EQ(mesh->GetVertexData().GetStream(1).channelMask, 0x1Cu);
}

// Uses the same mesh as the round trip above, so the differences allowed here come from the
// compression alone.
TEST_F(MeshSourceTest, CompressedSourcesReadBackWithinTheirSteps)
{
    ASSERT_EQ(Build(MeshSource(kEveryChannel, R"("m_Name": "Packed", "m_MeshCompression": 1)")),
              std::vector<std::string>());
    Mesh* mesh = Load();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->m_MeshCompression, 1);
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    const std::vector<Vector3f> positions = Read(*mesh, &Mesh::CopyVertices);
    // 20 bits over a range of 2.75 on z.
    EXPECT_NEAR(positions[2].z, 0.5f, 2.75f / 1048575.0f);
    // The tolerance is one step of 8 bits over the range from -1 to 1, that is 2 / 255.
    EXPECT_NEAR(Read(*mesh, &Mesh::CopyNormals)[2].y, 0.8f, 2.0f / 255.0f);
    EXPECT_EQ(Read(*mesh, &Mesh::CopyColors32)[3], ColorRGBA(1, 2, 3, 4));
    // Weights come back as 31sts: 0.5 would be 15.5 of them and is read as 16, so about 0.516
    // instead of 0.5.
    EXPECT_FLOAT_EQ(mesh->GetSkin()[1].weight[1], 16.0f / 31.0f);
    // The 6 triangle and 4 line indices must all survive, as an index has no tolerance.
    EXPECT_EQ(mesh->GetIndexCount(), 10u);
}

// Every asset the engine looks up by name is in the built-in resources under the local ID and
// the class its entry gives (except the script assets of classes the engine interface does not
// have), the default GUI skin and its textures included; the primitive shapes are generated whole.
TEST_F(MeshSourceTest, TheBuiltinResourcesHoldEveryEntryAndTheGeneratedShapes)
{
    const std::string failure = BuildBuiltinResources(output);
    ASSERT_TRUE(failure.empty()) << failure;
    {
        // The block closes this reader before Load opens the same file below.
        SerializedFile built;
        ASSERT_TRUE(built.OpenFromDisk(output, nullptr, 4096, 2, 0, 0));
        BuiltinResourceManager& builtins = GetBuiltinResourceManager();
        // The manager is shared by the whole process. It has to be empty at the start, so that the
        // entries counted are those registered by the next line.
        ASSERT_TRUE(builtins.GetEntries().empty());
        InitializeBuiltinResources();
        int checked = 0;
        for (const BuiltinResourceEntry& entry : builtins.GetEntries())
        {
            if (entry.classID == ClassID_MonoScript && std::strcmp(entry.name, "GUISkin") != 0)
                continue;
            // An expectation and not an assertion: leaving the test here would skip the Clear
            // below and leave the shared manager filled for later tests.
            EXPECT_EQ(built.GetClassID(entry.localFileID), entry.classID)
                << entry.name << " " << entry.localFileID;
            ++checked;
        }
        builtins.Clear();
        // The exact count shows that the loop ran and skipped no more than intended. Adding or
        // removing an entry that is checked means changing this number.
        EXPECT_EQ(checked, 67);
    }
    for (int64_t pathID : {10200, 10202, 10203, 10204, 10205, 10206, 10207, 10208, 10209, 10210})
    {
        Mesh* mesh = Load(pathID);
        ASSERT_NE(mesh, nullptr) << pathID;
        EXPECT_GT(mesh->GetVertexCount(), 3u) << pathID;
        // A whole number of triangles.
        EXPECT_EQ(mesh->GetIndexCount() % 3, 0u) << pathID;
        EXPECT_NE(mesh->GetAvailableChannels() & (1u << kVertexChannelNormal), 0u) << pathID;
        const AABB& box = mesh->GetBounds();
        EXPECT_GT(box.m_Extent.x, 0.4f) << pathID;
    }
    EXPECT_STREQ(Load(10202)->GetName(), "Cube");
}

TEST_F(MeshSourceTest, SourcesThatDisagreeWithThemselvesAreErrors)
{
    // Each message is looked for in all the errors, because one source can break several rules:
    // the lone index 1 is past the single vertex and is no multiple of 3 either. Where no topology
    // is given the mesh counts as triangles. The quads case has a sound first submesh, so the
    // error must name submesh 1; its 6 indices leave 2 over after one quad.
    struct Case
    {
        std::string mesh, message;
    } cases[] = {
        {R"("mesh": {"positions": [[0, 0, 0]], "normals": [[0, 0, 1], [0, 1, 0]]})",
         "one entry per position"},
        {R"("mesh": {"positions": [[0, 0, 0]], "subMeshes": [{"indices": [1]}]})", "below the vertex count"},
        {R"("mesh": {"positions": [[0, 0, 0]], "subMeshes": [{"indices": [0, 0]}]})", "multiple of 3"},
        {R"("mesh": {"positions": [[0, 0, 0]], "subMeshes": [{"indices": [0, 0, 0]},
                                                      {"topology": "quads", "indices": [0, 0, 0, 0, 0, 0]}]})",
         "submesh 1: a quads submesh has a multiple of 4 indices, not 6"},
        {R"("mesh": {"positions": [[0, 0, 0]], "subMeshes": [{"topology": "lines", "indices": [0, 0, 0]}]})",
         "submesh 0: a lines submesh has a multiple of 2 indices, not 3"},
        {R"("mesh": {"positions": [[0, 0]]})", "must be 3 numbers"},
        {R"("mesh": {"primitive": "torus"})", "\"primitive\" is one of"},
        {R"("mesh": {"positions": [], "texcoords": []})", "unknown member"},
    };
    for (const Case& c : cases)
    {
        const std::vector<std::string> errors = Build(MeshSource(c.mesh));
        EXPECT_TRUE(AnyContains(errors, c.message)) << c.mesh << ": " << (errors.empty() ? "" : errors[0]);
    }
    // The class decides, not the shape: "cube" is a valid primitive, but a text asset cannot take
    // it.
    const std::vector<std::string> errors =
        Build(R"({"objects": [{"pathID": 1, "class": "TextAsset", "mesh": {"primitive": "cube"}}]})");
    EXPECT_TRUE(AnyContains(errors, "only meshes take a mesh source"));
    // A mesh given by its fields is held to the same counts.
    const std::vector<std::string> raw = Build(R"({"objects": [{"pathID": 1, "class": "Mesh", "fields": {
        "m_SubMeshes": [{"firstByte": 0, "indexCount": 6, "topology": 2, "firstVertex": 0, "vertexCount": 1,
                         "localAABB": {"m_Center": {"x": 0, "y": 0, "z": 0}, "m_Extent": {"x": 0, "y": 0, "z": 0}}}],
        "m_IndexBuffer": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}}]})");
    EXPECT_TRUE(AnyContains(raw, "submesh 0: a quads submesh has a multiple of 4 indices, not 6"))
        << (raw.empty() ? "" : raw[0]);
}
