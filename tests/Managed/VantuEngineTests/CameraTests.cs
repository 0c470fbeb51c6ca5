using System;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests
{
    // Cameras on a 32 x 32 target: at (0, 0, -5) looking down +z, 60 degrees of view unless a
    // test says otherwise.
    public class CameraTests
    {
        private const int Size = 32;
        private static readonly float HalfHeight = 5f * (float)Math.Tan(Math.PI / 6);

        private static void WithCamera(Action<Camera> use)
        {
            Assert.IsTrue(TestPlatform.StartRendering(Size), "a rendering context");
            GameObject eye = new GameObject("eye");
            try
            {
                eye.transform.position = Scene.V(0, 0, -5);
                use(eye.AddComponent<Camera>());
            }
            finally
            {
                Object.DestroyImmediate(eye);
                TestPlatform.StopRendering();
            }
        }

        private static bool Near(Vector3 expected, Vector3 actual)
        {
            return Math.Abs(expected.x - actual.x) < 1e-3f && Math.Abs(expected.y - actual.y) < 1e-3f &&
                   Math.Abs(expected.z - actual.z) < 1e-3f;
        }

        private static void AssertNear(Vector3 expected, Vector3 actual, string what)
        {
            Assert.IsTrue(Near(expected, actual), what + ": expected " + expected + " but was " + actual);
        }

        [Test]
        public void PointsConvertBetweenWorldViewportAndScreen()
        {
            WithCamera(camera =>
            {
                camera.nearClipPlane = 0.5f;
                AssertNear(Scene.V(16, 16, 5), camera.WorldToScreenPoint(Vector3.zero), "the origin in the middle");
                float x = 16 + 16 * (1f / HalfHeight);
                AssertNear(Scene.V(x, 16, 5), camera.WorldToScreenPoint(Scene.V(1, 0, 0)), "a unit to the right");
                AssertNear(Scene.V(x / 32, 0.5f, 5), camera.WorldToViewportPoint(Scene.V(1, 0, 0)), "in the viewport");
                AssertNear(Scene.V(HalfHeight, HalfHeight, 0), camera.ViewportToWorldPoint(Scene.V(1, 1, 5)),
                           "the viewport's corner at 5 units");
                AssertNear(Scene.V(1, 0, 0), camera.ScreenToWorldPoint(Scene.V(x, 16, 5)), "back to the world");
                AssertNear(Scene.V(0.25f, 0.75f, 2), camera.ScreenToViewportPoint(Scene.V(8, 24, 2)), "screen to viewport");

                Ray middle = camera.ScreenPointToRay(Scene.V(16, 16, 123));
                AssertNear(Scene.V(0, 0, -4.5f), middle.origin, "the ray starts on the near plane");
                AssertNear(Vector3.forward, middle.direction, "straight ahead");
                Ray edge = camera.ScreenPointToRay(Scene.V(32, 16, 0));
                AssertNear(Scene.V(HalfHeight, 0, 5).normalized, edge.direction, "through the right edge");

                camera.orthographic = true;
                camera.orthographicSize = 2;
                AssertNear(Scene.V(-2, -2, 0), camera.ViewportToWorldPoint(Scene.V(0, 0, 5)), "orthographic corner");
                AssertNear(Scene.V(24, 16, 5), camera.WorldToScreenPoint(Scene.V(1, 0, 0)), "8 pixels a unit");
                Ray straight = camera.ScreenPointToRay(Scene.V(24, 16, 0));
                AssertNear(Scene.V(1, 0, -4.5f), straight.origin, "an orthographic ray starts above the point");
            });
        }

        [Test]
        public void SettingsAreStoredAndReadBack()
        {
            WithCamera(camera =>
            {
                camera.fieldOfView = 200;
                camera.farClipPlane = -3;
                Assert.AreEqual(200f, camera.fieldOfView, "stored unchecked");
                Assert.AreEqual(-3f, camera.farClipPlane, "far");
                camera.orthographic = true;
                Assert.IsTrue(camera.isOrthographic && camera.orthographic, "the second name");
                camera.transparencySortMode = TransparencySortMode.Orthographic;
                Assert.AreEqual(TransparencySortMode.Orthographic, camera.transparencySortMode, "sort mode");
                camera.cullingMask = 1 << 8;
                camera.eventMask = -1;
                Assert.AreEqual(256, camera.cullingMask, "culling mask");
                Assert.AreEqual(-1, camera.eventMask, "event mask");
                camera.clearFlags = CameraClearFlags.SolidColor;
                Assert.AreEqual(CameraClearFlags.Color, camera.clearFlags, "clear flags");
                camera.backgroundColor = new Color(1, 0, 0, 1);
                camera.depth = 3;
                Assert.AreEqual(3f, camera.depth, "depth");
                camera.rect = new Rect(0.5f, 0, 0.5f, 1);
                Assert.AreEqual(0.5f, camera.rect.x, "normalized rectangle");
                Rect pixels = camera.pixelRect;
                Assert.AreEqual("16 0 16 32", pixels.x + " " + pixels.y + " " + pixels.width + " " + pixels.height,
                                "the rectangle in pixels");
                Assert.IsTrue(camera.targetTexture == null, "no target texture");
                // The world-to-camera matrix looks down -z.
                AssertNear(Scene.V(0, 0, -5), camera.worldToCameraMatrix.MultiplyPoint3x4(Vector3.zero), "world to camera");
            });
        }

        [Test]
        public void TheFrustumPlanesOfACamera()
        {
            WithCamera(camera =>
            {
                camera.orthographic = true;
                camera.orthographicSize = 2;
                camera.nearClipPlane = 1;
                camera.farClipPlane = 11;
                Plane[] planes = GeometryUtility.CalculateFrustumPlanes(camera);
                Assert.AreEqual(6, planes.Length, "six planes");
                string[] names = { "left", "right", "bottom", "top", "near", "far" };
                Vector3[] normals = { Vector3.right, Vector3.left, Vector3.up, Vector3.down, Vector3.forward, Vector3.back };
                float[] distances = { 2, 2, 2, 2, 4, 6 };
                for (int i = 0; i < 6; ++i)
                {
                    AssertNear(normals[i], planes[i].normal, names[i] + " normal");
                    Assert.IsTrue(Math.Abs(distances[i] - planes[i].distance) < 1e-3f, names[i] + " distance " + planes[i].distance);
                }
            });
        }

        [Test]
        public void TheMainCameraAndTheCameraList()
        {
            WithCamera(first =>
            {
                GameObject second = new GameObject("second");
                GameObject third = new GameObject("third");
                try
                {
                    Camera b = second.AddComponent<Camera>();
                    Camera c = third.AddComponent<Camera>();
                    Assert.IsTrue(Camera.main == null, "nothing tagged");
                    TestPlatform.SetTag(second, 5);
                    TestPlatform.SetTag(third, 5);
                    Assert.IsTrue(Camera.main == b, "the first in the tagged list");
                    b.enabled = false;
                    Assert.IsTrue(Camera.main == c, "a disabled camera is skipped");
                    Assert.AreEqual(2, Camera.allCamerasCount, "a disabled camera leaves the list");
                    b.depth = 7;
                    Assert.AreEqual(7f, b.depth, "its depth is stored");
                    Assert.AreEqual(2, Camera.allCamerasCount, "without joining the list again");
                    b.enabled = true;

                    Assert.AreEqual(3, Camera.allCamerasCount, "three cameras");
                    Camera[] exact = new Camera[3];
                    Assert.AreEqual(3, Camera.GetAllCameras(exact), "filled");
                    Assert.IsTrue(Array.IndexOf(exact, first) >= 0 && Array.IndexOf(exact, b) >= 0 &&
                                  Array.IndexOf(exact, c) >= 0, "every camera");
                    Camera[] longer = new Camera[] { null, null, null, first };
                    Assert.AreEqual(3, Camera.GetAllCameras(longer), "the count");
                    Assert.IsTrue(longer[3] == first, "the element after the count is left as it was");
                    Assert.AreEqual("System.ArgumentException:Passed in array to fill with cameras is to small to hold " +
                                        "the number of cameras. Use Camera.allCamerasCount to get the needed size.",
                                    Scene.Throws(() => Camera.GetAllCameras(new Camera[2])), "too short");
                    MathCheck.Throws<NullReferenceException>(() => Camera.GetAllCameras(null), "null array");
                }
                finally
                {
                    Object.DestroyImmediate(second);
                    Object.DestroyImmediate(third);
                }
            });
        }
    }
}
