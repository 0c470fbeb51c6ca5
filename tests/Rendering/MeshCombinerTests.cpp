// Mesh combining: vertices concatenated through the sources' matrices with defaults for missing
// channels, triangles offset (and reversed under mirroring matrices), merged or one submesh per
// source, skins joined, the refusals that leave the target alone, and the combined mesh drawn.
#include <vector>

#include "Rendering/RendererTestSupport.h"
#include "Runtime/Rendering/MeshCombiner.h"
#include "Runtime/Rendering/MeshRenderer.h"

namespace
{
// Builds small meshes in code, runs them through CombineMeshes and reads the target back, checking
// numbers that can be worked out by hand. The initialiser below installs the real classes before a
// test can ask the fixture to Make one; its && chain stops at the first registration that returns
// false. Each target except the drawn one starts as a three-vertex triangle, so a refused call can
// be told from one that replaced the contents. Refusals and skipped instances are also checked
// through the captured log. The last test draws a combined mesh and reads pixels, which needs the
// drawing fixture instead.
const bool g_MeshCombinerRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
    UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter);

class MeshCombinerTests : public ObjectFixture
{
  protected:
    // A triangle (0, 0), (1, 0), (0, 1) with uvs equal to its positions; normals when asked.
    Mesh& Triangle(bool withNormals = false, const char* name = "triangle")
    {
        Mesh& mesh = *static_cast<Mesh*>(Make(ClassID_Mesh));
        mesh.SetName(name);
        const Vector3f points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const Vector2f uvs[3] = {{0, 0}, {1, 0}, {0, 1}};
        const uint32_t indices[3] = {0, 1, 2};
        mesh.SetVertices(points, 3);
        mesh.SetUVs(0, uvs, 3);
        // Without this branch the mesh has no normal channel at all, which is what makes the
        // combiner supply its default.
        if (withNormals)
        {
            const Vector3f n[3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
            mesh.SetNormals(n, 3);
        }
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // cannot be used in a function that returns a mesh.
        EXPECT_TRUE(mesh.SetTriangles(indices, 3, 0, kMeshTopologyTriangles, 0));
        return mesh;
    }
    // Starts with three vertices of its own: a refusal leaves 3, while combining two triangles
    // gives 6.
    Mesh& Target() { return Triangle(false, "target"); }
    // The mesh is held by pointer, so a test can pass null. The defaults mean the identity matrix
    // and the first submesh.
    static CombineInstance Instance(Mesh* mesh, const Matrix4x4f& transform = Matrix4x4f(), int subMesh = 0)
    {
        CombineInstance instance;
        instance.mesh = mesh;
        instance.transform = transform;
        instance.subMeshIndex = subMesh;
        return instance;
    }
    // Copied into a std::vector so that a whole index list can be compared in one expectation.
    static std::vector<int32_t> Triangles(const Mesh& mesh, int subMesh)
    {
        dynamic_array<int32_t> out;
        mesh.GetSubMeshTriangles(out, subMesh);
        return std::vector<int32_t>(out.begin(), out.end());
    }
    LogCapture m_Log;
};

TEST_F(MeshCombinerTests, VerticesFollowTheMatricesAndMirroredSourcesAreReversed)
{
    Mesh& a = Triangle(true);
    Mesh& b = Triangle(false);
    Matrix4x4f moved, mirrored;
    moved.SetTranslate(Vector3f(10, 0, 0));
    // One negative axis makes the determinant negative (-2 * 2 * 2 = -8), which turns the
    // triangle's winding over.
    mirrored.SetScale(Vector3f(-2, 2, 2));
    const CombineInstance instances[2] = {Instance(&a, moved), Instance(&b, mirrored)};
    Mesh& target = Target();
    CombineMeshes(instances, 2, target, true, true);
    ASSERT_EQ(target.GetVertexCount(), 6u);
    std::vector<Vector3f> p(6), n(6);
    target.CopyVertices(p.data());
    target.CopyNormals(n.data());
    // Vertex 1 of the first source moves from x = 1 to 1 + 10. Entry 4 is vertex 1 of the second
    // source, behind the first one's three: 1 * -2.
    EXPECT_EQ(p[1], Vector3f(11, 0, 0));
    EXPECT_EQ(p[4], Vector3f(-2, 0, 0));
    // The source without normals gets (0, 1, 0); the other keeps its own under a translation.
    EXPECT_EQ(n[0], Vector3f(0, 0, -1));
    EXPECT_EQ(n[3], Vector3f(0, 1, 0));
    EXPECT_EQ(target.GetSubMeshCount(), 1);
    // The second source's 0, 1, 2 become 3, 4, 5 after the offset, then 5, 4, 3 because its matrix
    // mirrors.
    EXPECT_EQ(Triangles(target, 0), (std::vector<int32_t>{0, 1, 2, 5, 4, 3}));
    // The box is the union of both moved triangles: x 10 to 11 and y 0 to 1 from the first, x -2
    // to 0 and y 0 to 2 from the second.
    EXPECT_EQ(target.GetBounds().GetMin(), Vector3f(-2, 0, 0));
    EXPECT_EQ(target.GetBounds().GetMax(), Vector3f(11, 2, 0));

    // Without matrices the points are copied as they are.
    CombineMeshes(instances, 2, target, true, false);
    // The second combine replaces the first result instead of adding to it, so the six-element
    // buffer still fits.
    target.CopyVertices(p.data());
    EXPECT_EQ(p[4], Vector3f(1, 0, 0));
}

TEST_F(MeshCombinerTests, NormalsOfScaledSourcesFollowTheInverseTranspose)
{
    Mesh& source = *static_cast<Mesh*>(Make(ClassID_Mesh));
    const Vector3f points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The first normal is deliberately not of unit length, so a needless normalisation would show.
    const Vector3f normals[3] = {{1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    const uint32_t indices[3] = {0, 1, 2};
    source.SetVertices(points, 3);
    source.SetNormals(normals, 3);
    source.SetTriangles(indices, 3, 0, kMeshTopologyTriangles, 0);
    Matrix4x4f uniform, stretched;
    uniform.SetScale(Vector3f(3, 3, 3));
    stretched.SetScale(Vector3f(2, 1, 1));
    Mesh& target = Target();
    const CombineInstance u = Instance(&source, uniform);
    CombineMeshes(&u, 1, target, true, true);
    std::vector<Vector3f> n(3);
    target.CopyNormals(n.data());
    // Uniform scale divides out: the normal keeps its length.
    EXPECT_EQ(n[0], Vector3f(1, 1, 0));
    const CombineInstance s = Instance(&source, stretched);
    CombineMeshes(&s, 1, target, true, true);
    target.CopyNormals(n.data());
    // (1, 1, 0) through the inverse transpose is (0.5, 1, 0), normalised.
    EXPECT_NEAR(n[0].x, 0.4472136f, 1e-5f);
    EXPECT_NEAR(n[0].y, 0.8944272f, 1e-5f);
}

TEST_F(MeshCombinerTests, TheLightmapTilingOffsetMakesSecondCoordinatesFromTheFirst)
{
    Mesh& source = Triangle();
    CombineInstance instance = Instance(&source);
    // Tiling comes first, then offset: (1, 0) becomes (1 * 2 + 0.5, 0 * 2 + 0.5) = (2.5, 0.5).
    const float tiling[4] = {2, 2, 0.5f, 0.5f};
    std::copy(tiling, tiling + 4, instance.lightmapTilingOffset);
    Mesh& target = Target();
    CombineMeshes(&instance, 1, target, true, true);
    // The source only has the first coordinates, so this channel can only come from the combine.
    ASSERT_TRUE(target.GetAvailableChannels() & (1u << kVertexChannelTexCoord1));
    std::vector<Vector2f> uv1(3);
    target.CopyUVs(1, uv1.data());
    EXPECT_EQ(uv1[0], Vector2f(0.5f, 0.5f));
    EXPECT_EQ(uv1[1], Vector2f(2.5f, 0.5f));
    EXPECT_EQ(uv1[2], Vector2f(0.5f, 2.5f));
}

TEST_F(MeshCombinerTests, UnmergedSubmeshesKeepOnePerInstanceWithNullAndInvalidOnesEmpty)
{
    Mesh& a = Triangle();
    Mesh& b = Triangle();
    // A valid source, a null mesh, a submesh index beyond the triangle's single submesh, and
    // another valid source.
    const CombineInstance instances[4] = {Instance(&a), Instance(nullptr), Instance(&b, Matrix4x4f(), 3),
                                          Instance(&b)};
    Mesh& target = Target();
    CombineMeshes(instances, 4, target, false, true);
    EXPECT_EQ(target.GetVertexCount(), 6u);
    ASSERT_EQ(target.GetSubMeshCount(), 4);
    EXPECT_EQ(Triangles(target, 0), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(Triangles(target, 1).empty());
    EXPECT_TRUE(Triangles(target, 2).empty());
    // The invalid instance advanced nothing: the last source starts at vertex 3.
    EXPECT_EQ(Triangles(target, 3), (std::vector<int32_t>{3, 4, 5}));
    // Taken once, because both messages are looked for in the same lines; their order does not
    // matter.
    const std::vector<std::string> lines = m_Log.Take();
    bool null = false, invalid = false;
    for (const std::string& line : lines)
    {
        null |= line.find("Combine mesh instance 1 is null.") != std::string::npos;
        invalid |= line.find("Submesh index 3 is invalid for mesh triangle.") != std::string::npos;
    }
    EXPECT_TRUE(null);
    EXPECT_TRUE(invalid);
}

TEST_F(MeshCombinerTests, RefusalsLeaveTheTargetAsItWas)
{
    Mesh& source = Triangle();
    Mesh& target = Target();
    Mesh& locked = Triangle(false, "locked");
    // Locked only after its vertices and triangles have been set.
    locked.SetIsReadable(false);
    struct Case
    {
        CombineInstance instance;
        Mesh* into;
        const char* message;
    };
    const Case cases[] = {
        {Instance(&target), &target,
         "Cannot combine into a mesh that is also in the CombineInstances input: target"},
        {Instance(&locked), &target, "Cannot combine mesh that does not allow access: locked"},
        {Instance(&source), &locked, "Cannot combine into mesh that does not allow access: locked"},
    };
    for (const Case& c : cases)
    {
        m_Log.Take();
        // The instance under test comes second, behind a valid one, so finding a bad source means
        // looking past the first.
        const CombineInstance pair[2] = {Instance(&source), c.instance};
        CombineMeshes(pair, 2, *c.into, true, true);
        // All the meshes here have three vertices; a combine that went through would leave six.
        EXPECT_EQ(c.into->GetVertexCount(), 3u) << c.message;
        bool found = false;
        for (const std::string& line : m_Log.Take())
            found |= line.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << c.message;
    }
}

TEST_F(MeshCombinerTests, MoreVerticesThan16BitIndicesReachAreRefusedNotWrapped)
{
    Mesh& big = *static_cast<Mesh*>(Make(ClassID_Mesh));
    // One source fits 16-bit indices, but two make 80000 vertices, past the highest index of
    // 65535.
    std::vector<Vector3f> points(40000);
    big.SetVertices(points.data(), uint32_t(points.size()));
    // The last vertices, so in the second copy they would become 79997 to 79999; cut to 16 bits
    // these would wrap to 14461 to 14463 and point into the first copy.
    const uint32_t indices[3] = {39997, 39998, 39999};
    big.SetTriangles(indices, 3, 0, kMeshTopologyTriangles, 0);
    const CombineInstance two[2] = {Instance(&big), Instance(&big)};
    Mesh& target = Target();
    m_Log.Take();
    CombineMeshes(two, 2, target, true, true);
    EXPECT_EQ(target.GetVertexCount(), 3u);
    bool refused = false;
    for (const std::string& line : m_Log.Take())
        refused |= line.find("would have 80000 vertices") != std::string::npos;
    EXPECT_TRUE(refused);
}

TEST_F(MeshCombinerTests, SkinsAreJoinedWithBoneIndicesOffsetByEarlierBindPoses)
{
    Mesh& a = Triangle();
    Mesh& b = Triangle();
    BoneInfluence w;
    // Full weight on bone 1 of the mesh's own two, so a missing offset would show in the joined
    // skin.
    w.weight[0] = 1;
    w.boneIndex[0] = 1;
    const BoneInfluence weights[3] = {w, w, w};
    Matrix4x4f poses[2];
    poses[1].SetTranslate(Vector3f(0, 5, 0));
    const uint32_t hashes[2] = {11, 22};
    for (Mesh* mesh : {&a, &b})
    {
        mesh->SetBoneWeights(weights, 3);
        mesh->SetBindposes(poses, 2);
    }
    // Only the first source gets hashes and a root bone, to show what the combiner does for a
    // source without them.
    a.SetBoneNameHashes(hashes, 2);
    a.SetRootBoneNameHash(99);
    const CombineInstance instances[2] = {Instance(&a), Instance(&b)};
    Mesh& target = Target();
    CombineMeshes(instances, 2, target, true, true);
    ASSERT_EQ(target.GetSkin().size(), 6u);
    EXPECT_EQ(target.GetSkin()[0].boneIndex[0], 1);
    // Vertex 3 is the second source's first; its bone 1 moves past the two earlier bind poses to
    // 3.
    EXPECT_EQ(target.GetSkin()[3].boneIndex[0], 3);
    ASSERT_EQ(target.GetBindposes().size(), 4u);
    // Pose 3 is the second source's pose 1; row 1, column 3 holds its y translation.
    EXPECT_EQ(target.GetBindposes()[3].Get(1, 3), 5.0f);
    // The second source has no hashes for its bind poses: zeros in their place.
    EXPECT_EQ(std::vector<uint32_t>(target.GetBoneNameHashes().begin(), target.GetBoneNameHashes().end()),
              (std::vector<uint32_t>{11, 22, 0, 0}));
    EXPECT_EQ(target.GetRootBoneNameHash(), 99u);
}

// Adds nothing to the drawing fixture; it only gives the test a suite of its own.
class MeshCombinerDrawTests : public RendererDrawFixture
{
};

TEST_F(MeshCombinerDrawTests, TheCombinedMeshDrawsEverySourceWhereItsMatrixPutsItInOneCall)
{
    NewCamera();
    // A red quad and one without colours, which the combined mesh makes opaque white.
    const Vector3f points[4] = {
        {-0.25f, -0.25f, 0}, {0.25f, -0.25f, 0}, {0.25f, 0.25f, 0}, {-0.25f, 0.25f, 0}};
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    const ColorRGBA red[4] = {ColorRGBA(255, 0, 0, 255), ColorRGBA(255, 0, 0, 255), ColorRGBA(255, 0, 0, 255),
                              ColorRGBA(255, 0, 0, 255)};
    Mesh& redQuad = *static_cast<Mesh*>(Make(ClassID_Mesh));
    Mesh& plainQuad = *static_cast<Mesh*>(Make(ClassID_Mesh));
    for (Mesh* quad : {&redQuad, &plainQuad})
    {
        quad->SetVertices(points, 4);
        quad->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0);
    }
    redQuad.SetColors32(red, 4);
    CombineInstance instances[2];
    instances[0].mesh = &redQuad;
    instances[1].mesh = &plainQuad;
    instances[0].transform.SetTranslate(Vector3f(-1, 0, 0));
    // Mirrored and doubled, the quad covers 0.5 to 1.5 on both axes.
    instances[1].transform.SetTRS(Vector3f(1, 1, 0), Quaternionf::identity(), Vector3f(-2, 2, 1));
    Mesh& combined = *static_cast<Mesh*>(Make(ClassID_Mesh));
    CombineMeshes(instances, 2, combined, true, true);

    Vantu::GameObject* go = NewGameObject("combined", nullptr, {}, false);
    MeshRenderer* renderer = MakeReset<MeshRenderer>(ClassID_MeshRenderer);
    go->AddComponentInternal(renderer);
    // Mesh and material are set before Activate(), so the renderer is complete when its object
    // becomes active.
    renderer->SetSharedMesh(&combined);
    // The shader outputs the vertex colour, so the pixels show which colours the combine wrote.
    renderer->SetMaterial(NewMaterial("v_Color"), 0);
    go->Activate();
    // Merging left one submesh for the one material, hence a single draw call for both quads.
    EXPECT_EQ(DrawFrame(), 1);
    const uint32_t white = RGBA(255, 255, 255, 255), black = RGBA(0, 0, 0, 255);
    EXPECT_EQ(At(-1, 0), RGBA(255, 0, 0, 255));
    // Inside only if the scale was applied: unscaled, the quad would end at 1.25.
    EXPECT_EQ(At(1.4f, 1.4f), white);
    // Both quads lie over the origin before their matrices move them, so black here shows that
    // neither stayed.
    EXPECT_EQ(At(0, 0), black);
    EXPECT_EQ(At(1.6f, 1.6f), black);
}
} // namespace
