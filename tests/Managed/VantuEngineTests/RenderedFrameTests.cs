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

    public class RenderObjectCounter : MonoBehaviour
    {
        public int calls;

        void OnRenderObject() { calls++; }
    }

    // Each destroys its target at once from one callback of the frame, once.
    public class DestroyOnBecameVisible : MonoBehaviour
    {
        void OnBecameVisible() { Object.DestroyImmediate(gameObject); }
    }

    public class DestroyOnBecameInvisible : MonoBehaviour
    {
        void OnBecameInvisible() { Object.DestroyImmediate(gameObject); }
    }

    public class DestroyOnWillRenderObject : MonoBehaviour
    {
        public Object target;

        void OnWillRenderObject()
        {
            if (target != null)
                Object.DestroyImmediate(target);
            target = null;
        }
    }

    public class DestroyOnPreRender : MonoBehaviour
    {
        public Object target;

        void OnPreRender()
        {
            if (target != null)
                Object.DestroyImmediate(target);
            target = null;
        }
    }

    // Leaves its camera unable to draw from OnPreRender, and notes the two messages it hears.
    public class CollapseOnPreRender : MonoBehaviour
    {
        public static string heard = "";

        void OnPreRender()
        {
            heard += "pre,";
            GetComponent<Camera>().rect = new Rect(0, 0, 0, 0);
        }

        void OnPostRender()
        {
            heard += "post";
        }
    }

    public class DestroyOnPostRender : MonoBehaviour
    {
        public Object target;

        void OnPostRender()
        {
            if (target != null)
                Object.DestroyImmediate(target);
            target = null;
        }
    }

    public class DestroyOnRenderImage : MonoBehaviour
    {
        public Object target;

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (target != null)
                Object.DestroyImmediate(target);
            target = null;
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

        [Test]
        public void OnRenderObjectIsSentAfterEachCameraRenders()
        {
            WithFrame(camera =>
                      {
                          GameObject holder = new GameObject("render object");
                          RenderObjectCounter counter = holder.AddComponent<RenderObjectCounter>();
                          GameObject second = null;
                          try
                          {
                              TestPlatform.RenderFrame();
                              Assert.AreEqual(1, counter.calls, "once for the one camera");
                              second = new GameObject("second eye");
                              second.AddComponent<Camera>().clearFlags = CameraClearFlags.Nothing;
                              TestPlatform.RenderFrame();
                              Assert.AreEqual(3, counter.calls, "once for each of two cameras");
                              counter.enabled = false;
                              TestPlatform.RenderFrame();
                              Assert.AreEqual(3, counter.calls, "a disabled behaviour is not called");
                              counter.enabled = true;
                              Object.DestroyImmediate(second);
                              second = null;
                              TestPlatform.RenderFrame();
                              Assert.AreEqual(4, counter.calls, "enabled again");
                          }
                          finally
                          {
                              if (second != null)
                                  Object.DestroyImmediate(second);
                              Object.DestroyImmediate(holder);
                          }
                      });
        }

        // A red quad on the left that keeps drawing and one on the right that a script destroys
        // during the frame: the frames complete, and the sanitizer of the test build sees no
        // freed memory read.
        private static void WithVictim(Action<Camera, MeshRenderer, MeshRenderer> run)
        {
            WithFrame(camera =>
                      {
                          Material red = TestPlatform.NewColorMaterial(1, 0, 0);
                          MeshRenderer keeper = NewQuad("keeper", red);
                          keeper.transform.position = Scene.V(-1, 0, 0);
                          MeshRenderer victim = NewQuad("victim", red);
                          victim.transform.position = Scene.V(1, 0, 0);
                          try
                          {
                              run(camera, keeper, victim);
                          }
                          finally
                          {
                              if (victim != null)
                                  Object.DestroyImmediate(victim.gameObject);
                              Object.DestroyImmediate(keeper.gameObject);
                          }
                      });
        }

        // A camera like the first one that renders after it.
        private static GameObject SecondCamera()
        {
            GameObject other = new GameObject("other eye");
            other.transform.position = Scene.V(0, 0, -5);
            Camera second = other.AddComponent<Camera>();
            second.depth = 1;
            second.orthographic = true;
            second.orthographicSize = 2;
            second.clearFlags = CameraClearFlags.SolidColor;
            second.backgroundColor = new Color(0, 0, 0, 1);
            return other;
        }

        [Test]
        public void ARendererDestroyedWhenItBecomesVisibleIsNotDrawn()
        {
            WithVictim((camera, keeper, victim) =>
                       {
                           victim.gameObject.AddComponent<DestroyOnBecameVisible>();
                           TestPlatform.RenderFrame();
                           Assert.IsTrue(victim == null, "destroyed in the cull");
                           Assert.AreEqual(Red, TestPlatform.ReadPixel(8, 16), "the other quad draws");
                           Assert.AreEqual(Black, TestPlatform.ReadPixel(24, 16),
                                           "the destroyed one does not");
                           TestPlatform.RenderFrame();
                           Assert.AreEqual(Red, TestPlatform.ReadPixel(8, 16), "and in the next frame");
                       });
        }

        [Test]
        public void ARendererDestroyedWhenItBecomesInvisibleLeavesTheNextFramesWhole()
        {
            WithVictim((camera, keeper, victim) =>
                       {
                           // Registered after it: the registry moves it into the victim's place.
                           MeshRenderer last = NewQuad("last", TestPlatform.NewColorMaterial(0, 1, 0));
                           last.transform.position = Scene.V(1, 0, 1);
                           victim.gameObject.AddComponent<DestroyOnBecameInvisible>();
                           try
                           {
                               TestPlatform.RenderFrame();
                               victim.transform.position = Scene.V(100, 0, 0);
                               TestPlatform.RenderFrame();
                               Assert.IsTrue(victim == null,
                                             "destroyed at the end of the frame it went off screen");
                               TestPlatform.RenderFrame();
                               Assert.AreEqual(Red, TestPlatform.ReadPixel(8, 16), "the other quad draws");
                               Assert.AreEqual(0xFF00FF00, TestPlatform.ReadPixel(24, 16),
                                               "the one behind it shows");
                               last.transform.position = Scene.V(100, 0, 1);
                               TestPlatform.RenderFrame();
                               TestPlatform.RenderFrame();
                           }
                           finally
                           {
                               Object.DestroyImmediate(last.gameObject);
                           }
                       });
        }

        [Test]
        public void ACameraDestroyedFromOnWillRenderObjectEndsItsFrameQuietly()
        {
            WithVictim((camera, keeper, victim) =>
                       {
                           victim.gameObject.AddComponent<DestroyOnWillRenderObject>().target = camera;
                           GameObject other = SecondCamera();
                           try
                           {
                               TestPlatform.RenderFrame();
                               Assert.IsTrue(camera == null, "the camera is gone");
                               Assert.AreEqual(Red, TestPlatform.ReadPixel(8, 16),
                                               "the other camera drew the scene");
                               Assert.AreEqual(Red, TestPlatform.ReadPixel(24, 16),
                                               "with the renderer that asked");
                               TestPlatform.RenderFrame();
                           }
                           finally
                           {
                               Object.DestroyImmediate(other);
                           }
                       });
        }

        [Test]
        public void ARendererDestroyedFromOnPreRenderIsNotDrawn()
        {
            WithVictim((camera, keeper, victim) =>
                       {
                           camera.gameObject.AddComponent<DestroyOnPreRender>().target = victim.gameObject;
                           TestPlatform.RenderFrame();
                           Assert.IsTrue(victim == null, "destroyed before the draws");
                           Assert.AreEqual(Red, TestPlatform.ReadPixel(8, 16), "the other quad draws");
                           Assert.AreEqual(Black, TestPlatform.ReadPixel(24, 16),
                                           "the destroyed one does not");
                       });
        }

        [Test]
        public void ACameraLeftUnableToDrawByOnPreRenderSkipsItsDrawsButStillHearsOnPostRender()
        {
            WithVictim((camera, keeper, victim) =>
                       {
                           CollapseOnPreRender.heard = "";
                           CollapseOnPreRender script = camera.gameObject.AddComponent<CollapseOnPreRender>();
                           try
                           {
                               TestPlatform.RenderFrame();
                               Assert.AreEqual("pre,post", CollapseOnPreRender.heard, "the loop skipped, the post-render message heard");
                           }
                           finally
                           {
                               Object.DestroyImmediate(script);
                               camera.rect = new Rect(0, 0, 1, 1);
                           }
                       });
        }

        [Test]
        public void ACameraDestroyedFromOnRenderImageEndsItsFilterChain()
        {
            WithVictim((camera, keeper, victim) =>
                       {
                           camera.gameObject.AddComponent<DestroyOnRenderImage>().target = camera;
                           GameObject other = SecondCamera();
                           try
                           {
                               TestPlatform.RenderFrame();
                               Assert.IsTrue(camera == null, "the camera is gone");
                               Assert.AreEqual(Red, TestPlatform.ReadPixel(8, 16),
                                               "the other camera drew the scene");
                               TestPlatform.RenderFrame();
                           }
                           finally
                           {
                               Object.DestroyImmediate(other);
                           }
                       });
        }

        [Test]
        public void ARemovalDeferredInTheCullAndAnotherAfterTheDrawsKeepTheRegistryWhole()
        {
            WithVictim((camera, keeper, victim) =>
                       {
                           // Registered before the renderer that destroys itself in the cull: removing it
                           // after the draws moves that one's entry.
                           MeshRenderer middle = NewQuad("middle", TestPlatform.NewColorMaterial(0, 1, 0));
                           middle.transform.position = Scene.V(1, 0, 1);
                           MeshRenderer self = NewQuad("self", TestPlatform.NewColorMaterial(1, 0, 0));
                           self.transform.position = Scene.V(1, 0, 0);
                           self.gameObject.AddComponent<DestroyOnWillRenderObject>().target = self.gameObject;
                           camera.gameObject.AddComponent<DestroyOnPostRender>().target = middle.gameObject;
                           victim.transform.position = Scene.V(100, 0, 0);
                           MeshRenderer after = null;
                           try
                           {
                               TestPlatform.RenderFrame();
                               Assert.IsTrue(self == null && middle == null, "both gone");
                               // A renderer registered now takes a valid place and draws.
                               after = NewQuad("after", TestPlatform.NewColorMaterial(0, 0, 1));
                               after.transform.position = Scene.V(1, 0, 0);
                               TestPlatform.RenderFrame();
                               Assert.AreEqual(Red, TestPlatform.ReadPixel(8, 16), "the first quad draws");
                               Assert.AreEqual(0xFFFF0000, TestPlatform.ReadPixel(24, 16),
                                               "the new renderer draws");
                               TestPlatform.RenderFrame();
                           }
                           finally
                           {
                               if (after != null)
                                   Object.DestroyImmediate(after.gameObject);
                               if (middle != null)
                                   Object.DestroyImmediate(middle.gameObject);
                               if (self != null)
                                   Object.DestroyImmediate(self.gameObject);
                           }
                       });
        }
    }
}
