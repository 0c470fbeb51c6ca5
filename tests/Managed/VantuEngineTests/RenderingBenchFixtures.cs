using System;
using VantuEngine;

namespace VantuTests.Fixtures
{
    // Loops the rendering binding benchmarks time, each against a managed baseline of the same
    // shape: 10000 mesh positions set and read against copies of a managed array of that size,
    // and every renderer's own material of 1000 renderers fetched once a frame against reading
    // 1000 references from a managed array.
    public static class RenderingBench
    {
        private const int VertexCount = 10000, RendererCount = 1000;

        private static Mesh s_Mesh;
        private static Vector3[] s_Vertices, s_Copy;
        private static Renderer[] s_Renderers;
        private static object[] s_Objects;

        public static void Setup()
        {
            s_Mesh = new Mesh();
            s_Vertices = new Vector3[VertexCount];
            for (int i = 0; i < VertexCount; i++)
                s_Vertices[i] = new Vector3(i, -i, 0.5f * i);
            s_Copy = new Vector3[VertexCount];
            s_Mesh.vertices = s_Vertices;
            s_Renderers = new Renderer[RendererCount];
            s_Objects = new object[RendererCount];
            for (int i = 0; i < RendererCount; i++)
            {
                GameObject go = new GameObject("Bench");
                go.AddComponent<MeshFilter>();
                s_Renderers[i] = go.AddComponent<MeshRenderer>();
                s_Objects[i] = new object();
            }
        }

        // Every renderer shares the material until it asks for its own.
        public static void UseMaterial(Material material)
        {
            foreach (Renderer renderer in s_Renderers)
                renderer.sharedMaterial = material;
        }

        public static void SetVertices(int count)
        {
            for (int i = 0; i < count; i++)
                s_Mesh.vertices = s_Vertices;
        }

        public static void CopyIntoManagedArray(int count)
        {
            for (int i = 0; i < count; i++)
                Array.Copy(s_Vertices, s_Copy, VertexCount);
        }

        public static int GetVertices(int count)
        {
            int n = 0;
            for (int i = 0; i < count; i++)
                n += s_Mesh.vertices.Length;
            return n;
        }

        public static int CloneManagedArray(int count)
        {
            int n = 0;
            for (int i = 0; i < count; i++)
                n += ((Vector3[])s_Vertices.Clone()).Length;
            return n;
        }

        // count frames over all renderers.
        public static int OwnMaterialPerFrame(int count)
        {
            int n = 0;
            for (int f = 0; f < count; f++)
                foreach (Renderer renderer in s_Renderers)
                    if ((object)renderer.material != null)
                        ++n;
            return n;
        }

        public static int ManagedReferencesPerFrame(int count)
        {
            int n = 0;
            for (int f = 0; f < count; f++)
                foreach (object o in s_Objects)
                    if (o != null)
                        ++n;
            return n;
        }
    }
}
