using System;
using System.Threading;
using VantuEngine;
using VantuTests.Fixtures;

namespace VantuTests
{
    // What the engine calls that resolve, notify or make wrappers give a script through the
    // runtime's wrapper: they do so on every path.
    public class CallWrapperTests
    {
        // The pose, component and material calls resolve an unbound wrapper by its ID, tell the
        // components that follow the transform, make a component's wrapper once, and give a
        // renderer its own material once; other threads are refused.
        [Test]
        public void PoseComponentAndMaterialCallsResolveNotifyAndWrap()
        {
            GameObject live = new GameObject("Wrapped");
            Transform twin = Scene.Unbound<Transform>(live.transform.GetInstanceID());
            twin.position = Scene.V(4, 5, 6);
            Assert.AreEqual(Scene.V(4, 5, 6), live.transform.position, "set through an unbound wrapper");
            Assert.AreEqual(Scene.V(4, 5, 6), twin.position, "read through it");

            // The collider moves with the transform only if it was told.
            GameObject box = new GameObject("WrappedBox");
            box.AddComponent(typeof(BoxCollider));
            box.transform.position = Scene.V(30, 0, 0);
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(new Ray(Scene.V(30, 10, 0), Scene.V(0, -1, 0)), out hit, 20.0f, -1) &&
                              hit.transform == box.transform, "the collider was notified");

            // A primitive's components have no wrappers until asked for.
            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            MeshFilter filter = cube.GetComponent<MeshFilter>();
            Assert.IsTrue((object)filter != null, "a wrapper made on the first query");
            Assert.IsTrue(object.ReferenceEquals(filter, cube.GetComponent<MeshFilter>()), "the same one after");
            Assert.IsTrue(object.ReferenceEquals(filter, cube.transform.GetComponent<MeshFilter>()), "from a component");
            Assert.IsTrue((object)cube.GetComponent<Rigidbody>() == null, "none of the type");

            // A renderer's own material is made on the first access and handed out after; a shared
            // material set again takes a new copy on the next access.
            Renderer renderer = cube.GetComponent<Renderer>();
            Material shared = new Material(RenderingAssets.QuadShader("Test/WrappedShared"));
            renderer.sharedMaterial = shared;
            Material own = renderer.material;
            Assert.IsTrue((object)own != null && !object.ReferenceEquals(own, shared), "a copy");
            Assert.IsTrue(object.ReferenceEquals(own, renderer.material), "the same copy after");
            Assert.IsTrue(object.ReferenceEquals(own, Scene.Unbound<Renderer>(renderer.GetInstanceID()).material),
                          "through an unbound wrapper");
            renderer.sharedMaterial = shared;
            Material again = renderer.material;
            Assert.IsTrue(!object.ReferenceEquals(again, own) && !object.ReferenceEquals(again, shared),
                          "a new copy of the shared material");
            Assert.IsTrue(object.ReferenceEquals(again, renderer.material), "kept");

            string offThread = null;
            Thread reader = new Thread(() =>
            {
                foreach (Func<object> call in new Func<object>[] {
                             () => renderer.material, () => cube.transform.position, () => cube.GetComponent<MeshFilter>() })
                {
                    try
                    {
                        offThread += call() == null ? " null" : " answered";
                    }
                    catch (InvalidOperationException)
                    {
                        offThread += " refused";
                    }
                }
            });
            reader.Start();
            reader.Join();
            Assert.AreEqual(" refused refused refused", offThread, "another thread");
            VantuEngine.Object.DestroyImmediate(again);
            VantuEngine.Object.DestroyImmediate(own);
            VantuEngine.Object.DestroyImmediate(shared);
            VantuEngine.Object.DestroyImmediate(cube);
            VantuEngine.Object.DestroyImmediate(box);
            VantuEngine.Object.DestroyImmediate(live);
        }
    }
}
