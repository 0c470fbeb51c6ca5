using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameStartup
{
    public class SmallEffectTests
    {
        [Test]
        public void TheWidgetTakesTheBootstrapsColour()
        {
            AppBootstrap saved = AppBootstrap.Instance;
            using (StartupFixture f = new StartupFixture())
            {
                GameObject holder = f.Prefab("Bootstrap stand-in");
                AppBootstrap boot = holder.AddComponent<AppBootstrap>();
                boot.WidgetColor = new Color(0f, 1f, 0f, 1f);
                try
                {
                    GameObject panel = f.Object("Panel");
                    panel.AddComponent<UIPanel>();
                    GameObject tinted = f.Object("Tinted");
                    tinted.transform.parent = panel.transform;
                    UITextureWidget widget = tinted.AddComponent<UITextureWidget>();
                    AppBootstrap.Instance = boot;
                    tinted.AddComponent<WidgetColorSetter>();
                    StartupFixture.Step(1);
                    Assert.IsTrue(widget.Color == new Color(0f, 1f, 0f, 1f), "the bootstrap's colour: " + widget.Color);

                    AppBootstrap.Instance = null;
                    GameObject bare = f.Object("Bare");
                    bare.transform.parent = panel.transform;
                    bare.AddComponent<UITextureWidget>();
                    GameObject lone = f.Object("Lone");
                    List<string> lines = StartupFixture.Logged(() =>
                    {
                        bare.AddComponent<WidgetColorSetter>();
                        lone.AddComponent<WidgetColorSetter>();
                        lone.AddComponent<RenderQueueSetter>();
                        lone.AddComponent<RandomSpawner>();
                        StartupFixture.Step(1);
                    });
                    Assert.AreEqual(1, StartupFixture.Count(lines, "Error: Bare: no bootstrap"), "no bootstrap: one error");
                    Assert.AreEqual(1, StartupFixture.Count(lines, "Error: Lone: no widget"), "no widget: one error");
                    Assert.AreEqual(1, StartupFixture.Count(lines, "Error: Lone: no renderer"), "no renderer: one error");
                    Assert.AreEqual(1, StartupFixture.Count(lines, "Error: Lone: no prefab"), "no prefab: one error");
                }
                finally
                {
                    AppBootstrap.Instance = saved;
                }
            }
        }

        [Test]
        public void TheRollKeepsTheObjectUpright()
        {
            using (StartupFixture f = new StartupFixture())
            {
                for (int i = 0; i < 5; i++)
                {
                    GameObject tilted = f.Object("Tilted");
                    tilted.transform.eulerAngles = new Vector3(30f, 40f, 50f);
                    tilted.AddComponent<RandomRotation>();
                    StartupFixture.Step(1);
                    Vector3 e = tilted.transform.eulerAngles;
                    Assert.IsTrue(Mathf.Abs(Mathf.DeltaAngle(e.x, 0f)) < 1e-3f && Mathf.Abs(Mathf.DeltaAngle(e.y, 0f)) < 1e-3f &&
                                  e.z >= 0f && e.z < 360.01f, "turned about z only: " + e);
                }
            }
        }

        [Test]
        public void TheRenderQueueIsSetOnceOnTheSharedOrAnOwnMaterial()
        {
            using (StartupFixture f = new StartupFixture())
            {
                Material shared = TestPlatform.NewMaterial("shared");
                f.made.Add(shared);
                int before = shared.renderQueue;
                GameObject a = GameObject.CreatePrimitive(PrimitiveType.Quad);
                GameObject b = GameObject.CreatePrimitive(PrimitiveType.Quad);
                f.made.Add(a);
                f.made.Add(b);
                a.renderer.sharedMaterial = shared;
                b.renderer.sharedMaterial = shared;

                RenderQueueSetter own = b.AddComponent<RenderQueueSetter>();
                own.UseSharedMaterial = false;
                own.Queue = 2500;
                StartupFixture.Step(1);
                Assert.IsTrue(b.renderer.material.renderQueue == 2500 && shared.renderQueue == before, "an own copy; the shared one untouched");
                Assert.IsTrue(b.GetComponent<RenderQueueSetter>() == null, "the setter is gone after its start");

                a.AddComponent<RenderQueueSetter>();
                StartupFixture.Step(1);
                Assert.IsTrue(shared.renderQueue == 3000 && a.GetComponent<RenderQueueSetter>() == null, "the shared material set, the setter gone");
            }
        }

        [Test]
        public void TheSpawnerMakesItsCountOfCopies()
        {
            foreach (int count in new[] { 3, 0, -2 })
                using (StartupFixture f = new StartupFixture())
                {
                    GameObject prefab = f.Object("Star");
                    prefab.transform.rotation = Quaternion.Euler(0f, 0f, 90f);
                    GameObject host = f.Object("Spawner");
                    host.SetActive(false);
                    RandomSpawner spawner = host.AddComponent<RandomSpawner>();
                    spawner.Prefab = prefab.transform;
                    spawner.Count = count;
                    host.SetActive(true);
                    StartupFixture.Step(1);
                    List<GameObject> copies = new List<GameObject>();
                    foreach (Object found in Object.FindObjectsOfType(typeof(Transform)))
                    {
                        Transform t = (Transform)found;
                        if (t.name == "Star(Clone)")
                            copies.Add(t.gameObject);
                    }
                    foreach (GameObject copy in copies)
                    {
                        f.made.Add(copy);
                        Vector3 p = copy.transform.position;
                        Assert.IsTrue(copy.transform.parent == null && p.z == 7f && Mathf.Abs(p.x) <= 0.65f && Mathf.Abs(p.y) <= 1.5f,
                                      "placed in front: " + p);
                    }
                    Assert.AreEqual(count > 0 ? count : 0, copies.Count, count + ": copies");
                }
        }
    }
}
