using System;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests.Fixtures
{
    public class PictureFilter : MonoBehaviour
    {
        public int calls;
        public bool hadSource, toScreen;

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            calls++;
            hadSource = source != null;
            toScreen = destination == null;
        }
    }
}

namespace VantuTests
{
    // Scripts build what a camera draws; the frame is drawn on Mesa and its pixels read back.
    public class RenderedFrameTests
    {
        private const int Size = 32;
        private const uint Red = 0xFF0000FF, Black = 0xFF000000;

        private static void WithFrame(Action<Camera> draw)
        {
            Assert.IsTrue(TestPlatform.StartRendering(Size), "a rendering context");
            GameObject eye = new GameObject("eye");
            try
            {
                eye.transform.position = Scene.V(0, 0, -5);
                Camera camera = eye.AddComponent<Camera>();
                camera.orthographic = true;
                camera.orthographicSize = 2;
                camera.clearFlags = CameraClearFlags.SolidColor;
                camera.backgroundColor = new Color(0, 0, 0, 1);
                draw(camera);
            }
            finally
            {
                Object.DestroyImmediate(eye);
                TestPlatform.StopRendering();
            }
        }

        // A 2 x 2 quad around the origin facing the camera.
        private static MeshRenderer NewQuad(string name, Material material)
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { Scene.V(-1, -1, 0), Scene.V(1, -1, 0), Scene.V(1, 1, 0), Scene.V(-1, 1, 0) };
            mesh.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
            GameObject go = new GameObject(name);
            // The filter hands its mesh to the renderer added after it.
            go.AddComponent<MeshFilter>().sharedMesh = mesh;
            MeshRenderer renderer = go.AddComponent<MeshRenderer>();
            renderer.sharedMaterial = material;
            return renderer;
        }

        [Test]
        public void AQuadMeshBuiltByAScriptIsDrawn()
        {
            WithFrame(camera =>
            {
                MeshRenderer quad = NewQuad("quad", TestPlatform.NewColorMaterial(1, 0, 0));
                try
                {
                    Assert.AreEqual(1, TestPlatform.RenderFrame(), "one draw");
                    // 4 units across 32 pixels: the quad covers the middle 16.
                    Assert.AreEqual(Red, TestPlatform.ReadPixel(Size / 2, Size / 2), "the quad in the middle");
                    Assert.AreEqual(Red, TestPlatform.ReadPixel(9, 22), "inside its corner");
                    Assert.AreEqual(Black, TestPlatform.ReadPixel(6, 16), "the background left of it");
                    Assert.AreEqual(Black, TestPlatform.ReadPixel(16, 26), "and above it");

                    quad.enabled = false;
                    TestPlatform.RenderFrame();
                    Assert.IsTrue(TestPlatform.ReadPixel(Size / 2, Size / 2) != Red, "a disabled renderer draws nothing");
                }
                finally
                {
                    Object.DestroyImmediate(quad.gameObject);
                }
            });
        }

        [Test]
        public void AScriptsOnRenderImageFiltersItsCamerasPicture()
        {
            WithFrame(camera =>
            {
                PictureFilter filter = camera.gameObject.AddComponent<PictureFilter>();
                GameObject elsewhere = new GameObject("no camera");
                PictureFilter unused = elsewhere.AddComponent<PictureFilter>();
                try
                {
                    TestPlatform.RenderFrame();
                    Assert.AreEqual(1, filter.calls, "called once a frame");
                    Assert.IsTrue(filter.hadSource, "the camera's picture as the source");
                    Assert.IsTrue(filter.toScreen, "the screen as the destination");
                    Assert.AreEqual(0, unused.calls, "not without a camera");
                    filter.enabled = false;
                    TestPlatform.RenderFrame();
                    Assert.AreEqual(1, filter.calls, "a disabled filter is not called");
                    filter.enabled = true;
                    TestPlatform.RenderFrame();
                    Assert.AreEqual(2, filter.calls, "enabled again");
                }
                finally
                {
                    Object.DestroyImmediate(elsewhere);
                }
            });
        }
    }
}
