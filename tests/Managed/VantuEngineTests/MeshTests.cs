using System;
using System.Collections.Generic;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests
{
    public class MeshTests
    {
        private static List<string> Logged(Action action)
        {
            List<string> lines = new List<string>();
            Application.RegisterLogCallback((condition, stackTrace, type) => lines.Add(condition));
            try
            {
                action();
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            return lines;
        }

        private static Vector3[] Quad()
        {
            return new Vector3[] { Scene.V(-1, -1, 0), Scene.V(1, -1, 0), Scene.V(1, 1, 0), Scene.V(-1, 1, 0) };
        }

        [Test]
        public void ChannelsAreCopiedInAndOut()
        {
            Mesh mesh = new Mesh();
            Assert.IsTrue(mesh.isReadable && mesh.canAccess, "a new mesh is readable");
            Assert.AreEqual(0, mesh.vertices.Length, "no positions yet, no message");
            mesh.vertices = Quad();
            mesh.uv1 = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
            mesh.colors32 = new Color32[] { new Color32(255, 0, 0, 255), new Color32(0, 255, 0, 255),
                                            new Color32(0, 0, 255, 255), new Color32(10, 20, 30, 40) };
            mesh.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
            Assert.AreEqual(4, mesh.vertexCount, "vertex count");
            Vector3[] back = mesh.vertices;
            Assert.IsTrue(Scene.Near(Scene.V(1, 1, 0), back[2]), "position 2");
            back[2] = Scene.V(5, 5, 5);
            Assert.IsTrue(Scene.Near(Scene.V(1, 1, 0), mesh.vertices[2]), "a returned array is a copy");
            Assert.AreEqual(1f, mesh.uv2[2].y, "uv1 is the second coordinate set");
            Assert.AreEqual(0, mesh.uv.Length, "the first set stays absent");
            Assert.AreEqual((byte)30, mesh.colors32[3].b, "colours as stored");
            Assert.IsTrue(Math.Abs(mesh.colors[3].a - 40f / 255f) < 1e-6f, "colours as floats");
            Assert.AreEqual("0,2,1,0,3,2", string.Join(",", mesh.triangles), "triangles");
            Assert.AreEqual(MeshTopology.Triangles, mesh.GetTopology(0), "topology");

            Bounds bounds = mesh.bounds;
            Assert.IsTrue(Scene.Near(Scene.V(1, 1, 0), bounds.extents), "bounds from the positions");
            bounds.center = Scene.V(9, 9, 9);
            Assert.IsTrue(Scene.Near(Vector3.zero, mesh.bounds.center), "bounds are a copy");
            mesh.bounds = bounds;
            Assert.IsTrue(Scene.Near(Scene.V(9, 9, 9), mesh.bounds.center), "until assigned back");

            mesh.Clear();
            Assert.AreEqual(0, mesh.vertexCount, "cleared");
            Assert.AreEqual(0, mesh.triangles.Length, "no triangles");
        }

        [Test]
        public void TrianglesLeaveOneSubmeshAndSubmeshesKeepTheirIndices()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = Quad();
            mesh.subMeshCount = 3;
            mesh.SetTriangles(new int[] { 0, 1, 2 }, 1);
            mesh.SetIndices(new int[] { 0, 1, 2, 3 }, MeshTopology.Quads, 2);
            Assert.AreEqual("0,1,2", string.Join(",", mesh.GetTriangles(1)), "submesh 1");
            Assert.AreEqual(MeshTopology.Quads, mesh.GetTopology(2), "submesh 2's topology");
            Assert.AreEqual("0,1,2,3", string.Join(",", mesh.GetIndices(2)), "indices as given");
            mesh.triangles = new int[] { 0, 2, 3 };
            Assert.AreEqual(1, mesh.subMeshCount, "one submesh");
            Assert.AreEqual("0,2,3", string.Join(",", mesh.GetTriangles(0)), "holding exactly the list");

            // A list the mesh refuses still leaves one submesh.
            mesh.subMeshCount = 3;
            Logged(() => mesh.triangles = new int[] { 0, 1 });
            Assert.AreEqual(1, mesh.subMeshCount, "one submesh after a refusal");

            List<string> lines = Logged(() =>
            {
                Assert.AreEqual(MeshTopology.Triangles, mesh.GetTopology(-1), "out of range gives 0");
                mesh.subMeshCount = -1;
            });
            Assert.IsTrue(lines.Contains("Failed getting topology. Submesh index is out of bounds."), "topology error");
            Assert.IsTrue(lines.Contains("subMeshCount can't be set to negative value"), "count error");
            Assert.AreEqual(1, mesh.subMeshCount, "negative count changes nothing");
            lines = Logged(() => mesh.subMeshCount = int.MaxValue);
            Assert.IsTrue(lines.Contains("Failed setting the submesh count. The index buffer cannot address " +
                                         int.MaxValue + " submeshes."), "huge count error");
            Assert.AreEqual(1, mesh.subMeshCount, "a huge count changes nothing");
            mesh.subMeshCount = 0;
            Assert.AreEqual(0, mesh.subMeshCount, "0 removes them all");
        }

        [Test]
        public void StripsAreUnrolledAndRebuilt()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = Quad();
            mesh.SetTriangleStrip(new int[] { 0, 1, 3, 2 }, 0);
            Assert.AreEqual("0,1,3,3,1,2", string.Join(",", mesh.GetTriangles(0)), "unrolled, winding kept");
            int[] strip = mesh.GetTriangleStrip(0);
            Assert.AreEqual(4, strip.Length, "one strip of four");
            mesh.SetTriangleStrip(new int[] { 0, 1 }, 0);
            Assert.AreEqual(0, mesh.GetTriangles(0).Length, "fewer than three indices: no triangles");
        }

        [Test]
        public void TooManyVerticesAreRefusedAndTheOldOnesKept()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = Quad();
            List<string> lines = Logged(() => mesh.vertices = new Vector3[65536]);
            Assert.AreEqual(4, mesh.vertexCount, "old vertices kept");
            Assert.IsTrue(lines.Count > 0, "refusal logged");
            lines = Logged(() => mesh.normals = new Vector3[3]);
            Assert.AreEqual(0, mesh.normals.Length, "a normal list of the wrong length is refused");
            Assert.IsTrue(lines.Count > 0, "length refusal logged");
        }

        [Test]
        public void AMeshThatIsNoLongerReadableRefusesItsData()
        {
            Mesh mesh = new Mesh();
            mesh.name = "sealed";
            mesh.vertices = Quad();
            mesh.triangles = new int[] { 0, 1, 2 };
            mesh.UploadMeshData(true);
            Assert.IsTrue(!mesh.isReadable, "not readable");
            List<string> lines = Logged(() =>
            {
                Assert.AreEqual(0, mesh.vertices.Length, "vertices");
                Assert.AreEqual(0, mesh.colors.Length, "colours");
                Assert.AreEqual(0, mesh.colors32.Length, "colours 32");
                mesh.vertices = new Vector3[1];
                mesh.RecalculateBounds();
                mesh.MarkDynamic();
                mesh.UploadMeshData(false);
            });
            Assert.AreEqual("Not allowed to access vertices on mesh 'sealed'|Not allowed to access colors on mesh 'sealed'|" +
                                "Not allowed to access colors on mesh 'sealed'|Not allowed to access vertices on mesh 'sealed'|" +
                                "Not allowed to call RecalculateBounds() on mesh 'sealed'",
                            string.Join("|", lines.ToArray()), "messages, none for the silent calls");
            Assert.AreEqual(4, mesh.vertexCount, "nothing changed");
            // A long name is not cut short.
            mesh.name = new string('n', 600) + "END";
            lines = Logged(() => { Vector3[] none = mesh.vertices; });
            Assert.AreEqual("Not allowed to access vertices on mesh '" + mesh.name + "'", string.Join("|", lines.ToArray()),
                            "long name");
            // Strips are not guarded.
            Assert.AreEqual(3, mesh.GetTriangleStrip(0).Length, "strip of a sealed mesh");
        }

        [Test]
        public void SkinAndBlendShapes()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = Quad();
            Assert.AreEqual(0, mesh.boneWeights.Length, "no skin, no weights");
            BoneWeight weight = new BoneWeight();
            weight.weight0 = 1;
            mesh.boneWeights = new BoneWeight[] { weight, weight, weight, weight };
            Assert.AreEqual(4, mesh.boneWeights.Length, "one a vertex");
            Assert.AreEqual(1f, mesh.boneWeights[3].weight0, "weight");
            mesh.bindposes = new Matrix4x4[] { Matrix4x4.identity, Matrix4x4.identity };
            Assert.AreEqual(2, mesh.bindposes.Length, "bind poses");
            Assert.AreEqual(0, mesh.blendShapeCount, "no shapes");
            Assert.AreEqual(-1, mesh.GetBlendShapeIndex("smile"), "absent name");
            Assert.AreEqual("System.ArgumentException:Blend shape data index out of range.",
                            Scene.Throws(() => mesh.GetBlendShapeName(-1)), "out of range");
        }

        [Test]
        public void FiltersShareOrCopyTheirMesh()
        {
            GameObject go = new GameObject("filter");
            MeshFilter filter = go.AddComponent<MeshFilter>();
            Mesh mesh = new Mesh();
            mesh.name = "asset";
            mesh.vertices = Quad();
            filter.sharedMesh = mesh;
            Assert.IsTrue(filter.sharedMesh == mesh, "shared as given");
            Mesh own = filter.mesh;
            Assert.IsTrue(own != null && own == filter.mesh, "the filter's own mesh, made once");
            Assert.IsTrue(filter.sharedMesh == own, "it becomes the shared mesh");
            // A mesh with vertices is copied even before it was ever drawn: the asset stays as it was.
            Assert.IsTrue(own != mesh, "the own mesh is another object");
            Assert.AreEqual(4, own.vertexCount, "the copy keeps the vertices");
            Assert.AreEqual("asset Instance", own.name, "the copy's name");
            Assert.AreEqual("asset", mesh.name, "the asset keeps its name");
            Assert.AreEqual(4, mesh.vertexCount, "the asset keeps its vertices");
            Object.DestroyImmediate(own);

            Mesh gone = new Mesh();
            Object.DestroyImmediate(gone);
            filter.mesh = gone;
            Assert.IsTrue(filter.sharedMesh == null, "a destroyed mesh clears the filter");
            Assert.AreEqual("System.NullReferenceException:", Scene.Throws(() => { int n = gone.vertexCount; }),
                            "a destroyed mesh raises");
            Object.DestroyImmediate(go);
        }

        [Test]
        public void CombinedMeshesJoinVerticesAndSubmeshes()
        {
            Mesh a = new Mesh(), b = new Mesh();
            a.vertices = Quad();
            a.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            b.vertices = Quad();
            b.triangles = new int[] { 0, 1, 2 };
            CombineInstance first = new CombineInstance(), second = new CombineInstance();
            first.mesh = a;
            first.transform = Matrix4x4.identity;
            second.mesh = b;
            second.transform = Matrix4x4.TRS(Scene.V(10, 0, 0), Quaternion.identity, Vector3.one);

            Mesh joined = new Mesh();
            joined.CombineMeshes(new CombineInstance[] { first, second });
            Assert.AreEqual(8, joined.vertexCount, "all vertices");
            Assert.AreEqual(1, joined.subMeshCount, "merged into one submesh");
            Assert.AreEqual("0,1,2,0,2,3,4,5,6", string.Join(",", joined.triangles), "indices moved on");
            Assert.IsTrue(Scene.Near(Scene.V(9, -1, 0), joined.vertices[4]), "moved by its transform");

            joined.CombineMeshes(new CombineInstance[] { first, second }, false, false);
            Assert.AreEqual(2, joined.subMeshCount, "one submesh each");
            Assert.AreEqual("4,5,6", string.Join(",", joined.GetTriangles(1)), "the second input's");
            Assert.IsTrue(Scene.Near(Scene.V(-1, -1, 0), joined.vertices[4]), "not moved");

            CombineInstance self = new CombineInstance();
            self.mesh = joined;
            self.transform = Matrix4x4.identity;
            CombineInstance missing = new CombineInstance();
            List<string> lines = Logged(() => joined.CombineMeshes(new CombineInstance[] { first, self }));
            Assert.AreEqual(8, joined.vertexCount, "a target among the inputs is refused");
            Assert.IsTrue(lines.Exists(l => l.StartsWith("Cannot combine into a mesh that is also in the CombineInstances input")),
                          "refusal");
            lines = Logged(() => joined.CombineMeshes(new CombineInstance[] { missing, first }));
            Assert.IsTrue(lines.Contains("Combine mesh instance 0 is null."), "a null input is reported");
            Assert.AreEqual(4, joined.vertexCount, "and left out");
        }
    }
}
