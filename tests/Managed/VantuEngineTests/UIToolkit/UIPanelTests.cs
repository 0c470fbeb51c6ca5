using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    public class UIPanelTests
    {
        private static Material MaterialOf(string shaderName)
        {
            return new Material(Shader.Find(shaderName));
        }

        private static string Batches(UIPanel panel)
        {
            List<string> parts = new List<string>();
            for (int i = 0; i < panel.drawBatches.count; ++i)
            {
                UIDrawBatch b = panel.drawBatches.items[i];
                string members = "";
                for (int j = 0; j < panel.widgets.count; ++j)
                    if (panel.widgets.items[j].drawBatch == b)
                        members += panel.widgets.items[j].name;
                parts.Add(members + " " + b.firstDepth + ".." + b.lastDepth);
            }
            return string.Join(" | ", parts.ToArray());
        }

        // Depth, material, texture, visibility and vertices of widget lists against the batches.
        [Test]
        public void BatchesAreRunsOfWidgetsSharingMaterialTextureAndShader()
        {
            UIScene.AssertClean();
            UIScene.LoadShaders();
            Material m = MaterialOf(UIDrawBatch.DefaultShaderName), n = MaterialOf(UIDrawBatch.DefaultShaderName);
            Texture2D red = UIScene.Texture(2, 2, Color.red), blue = UIScene.Texture(2, 2, Color.blue);
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    UIPanel panel = UIScene.Panel(scratch, "panel");
                    MaterialWidget a = UIScene.Widget<MaterialWidget>(scratch, "A", panel.gameObject, 1);
                    MaterialWidget b = UIScene.Widget<MaterialWidget>(scratch, "B", panel.gameObject, 2);
                    MaterialWidget c = UIScene.Widget<MaterialWidget>(scratch, "C", panel.gameObject, 3);
                    MaterialWidget d = UIScene.Widget<MaterialWidget>(scratch, "D", panel.gameObject, 4);
                    a.testMaterial = b.testMaterial = d.testMaterial = m;
                    c.testMaterial = n;
                    UIScene.Frame();
                    Assert.AreEqual("AB 1..2 | C 3..3 | D 4..4", Batches(panel), "material runs");

                    // An invisible widget and one without geometry between two of one material
                    // do not split their run.
                    c.testMaterial = m;
                    c.Alpha = 0f;
                    MaterialWidget empty = UIScene.Widget<MaterialWidget>(scratch, "E", panel.gameObject, 3);
                    empty.testMaterial = n;
                    empty.width = 0;
                    empty.fillGeometry = false;
                    panel.MarkForRebuild();
                    UIScene.Frame();
                    Assert.AreEqual("ABD 1..4", Batches(panel), "one run over the hidden ones");

                    // Textures split runs too.
                    UIScene.Picture(scratch, "T", panel.gameObject, red, 10);
                    UIScene.Picture(scratch, "U", panel.gameObject, blue, 11);
                    UIScene.Picture(scratch, "V", panel.gameObject, blue, 12);
                    UIScene.Frame();
                    Assert.AreEqual("ABD 1..4 | T 10..10 | UV 11..12", Batches(panel), "texture runs");
                    Assert.AreEqual(3, UIDrawBatch.CountForPanel(panel), "the panel's batches");

                    // A widget that reports vertices but writes none (its geometry not carried
                    // into the panel) between two runs leaves no batch alive behind the rebuild.
                    c.Alpha = 1f;
                    c.testMaterial = n;
                    UIScene.Frame();
                    c.geometry.rtpVerts.Clear();
                    c.onRender = material => { };
                    panel.MarkForRebuild();
                    UIScene.Frame();
                    Assert.AreEqual("AB 1..2 | D 4..4 | T 10..10 | UV 11..12", Batches(panel), "the empty run makes no batch");
                    Assert.AreEqual(4, UIDrawBatch.CountForPanel(panel), "and none is left alive");
                    Assert.IsTrue(c.drawBatch == null, "its widget holds no batch");
                    Assert.IsTrue(d.drawBatch.onRender == null, "its render callback goes to no later batch");
                }
            }
            finally
            {
                Object.DestroyImmediate(m);
                Object.DestroyImmediate(n);
                Object.DestroyImmediate(red);
                Object.DestroyImmediate(blue);
            }
        }

        // Which changes cost a refill of one widget, of its batch or a full rebuild; a frame
        // with unchanged widgets uploads nothing.
        [Test]
        public void ChangesRebuildOnlyWhatTheyMust()
        {
            UIScene.AssertClean();
            UIScene.LoadShaders();
            Texture2D white = UIScene.Texture(4, 4, Color.white), other = UIScene.Texture(4, 4, Color.gray);
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    UIPanel panel = UIScene.Panel(scratch, "panel");
                    int geometryPasses = 0;
                    panel.onGeometryChanged = () => ++geometryPasses;
                    CountingTexture a = UIScene.Picture(scratch, "a", panel.gameObject, white, 1);
                    CountingTexture child = UIScene.Picture(scratch, "child", a.gameObject, white, 2);
                    CountingTexture b = UIScene.Picture(scratch, "b", panel.gameObject, other, 3);
                    UIScene.Frame();
                    Assert.AreEqual("1 1 1", a.fills + " " + child.fills + " " + b.fills, "first fills");
                    geometryPasses = 0;
                    UIScene.Frames(2);
                    Assert.AreEqual("1 1 1 0", a.fills + " " + child.fills + " " + b.fills + " " + geometryPasses,
                                    "unchanged frames fill and upload nothing");

                    object[,] steps = {
                        // change, fills of a, child and b afterwards
                        { "rgb", "2 1 1" }, { "same rgb", "2 1 1" }, { "alpha", "3 2 1" }, { "move", "3 2 1" },
                        { "depth", "3 2 1" },
                    };
                    for (int i = 0; i < steps.GetLength(0); ++i)
                    {
                        string change = (string)steps[i, 0];
                        if (change == "rgb" || change == "same rgb")
                            a.Color = new Color(0.5f, 1f, 1f, 1f);
                        else if (change == "alpha")
                            a.Alpha = 0.5f;
                        else if (change == "move")
                            a.transform.localPosition = new Vector3(30, 0, 0);
                        else
                            b.Depth = 0;
                        Vector3 before = a.geometry.rtpVerts.items[0];
                        UIScene.Frame();
                        Assert.AreEqual(steps[i, 1], a.fills + " " + child.fills + " " + b.fills, change + " fills");
                        if (change == "move")
                            Assert.AreEqual(before.x + 30, a.geometry.rtpVerts.items[0].x, "moved geometry re-carried");
                    }
                    Assert.AreEqual("b a child", panel.widgets.items[0].name + " " + panel.widgets.items[1].name + " " +
                                    panel.widgets.items[2].name, "a new depth re-inserts the widget while playing");

                    // Batches [b 0..0 other] and [a child 3..4 white]: the depth windows meet
                    // in the gap, which belongs to the earlier batch.
                    a.Depth = 3;
                    child.Depth = 4;
                    UIScene.Frame();
                    Assert.AreEqual(2, panel.drawBatches.count, "two batches");
                    object[,] probes = { { 2, "other", 0 }, { 2, "white", -1 }, { 7, "white", 1 }, { -5, "white", -1 } };
                    for (int i = 0; i < probes.GetLength(0); ++i)
                    {
                        CountingTexture probe = UIScene.Picture(scratch, "probe", null, (string)probes[i, 1] == "white" ? white : other,
                                                                (int)probes[i, 0]);
                        panel.rebuildPending = false;
                        UIDrawBatch found = panel.FindBatch(probe);
                        int index = (int)probes[i, 2];
                        Assert.IsTrue(found == (index < 0 ? null : panel.drawBatches.items[index]), "probe " + i + " batch");
                        Assert.AreEqual(index < 0, panel.rebuildPending, "probe " + i + " asks for a rebuild");
                        Object.DestroyImmediate(probe.gameObject);
                    }
                    panel.rebuildPending = false;
                }
            }
            finally
            {
                Object.DestroyImmediate(white);
                Object.DestroyImmediate(other);
            }
        }

        [Test]
        public void AlphaMultipliesDownThroughPanelsAndWidgets()
        {
            UIScene.AssertClean();
            UIScene.LoadShaders();
            Texture2D white = UIScene.Texture(4, 4, Color.white);
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    UIPanel panel = UIScene.Panel(scratch, "panel");
                    panel.Alpha = 1.5f;
                    Assert.AreEqual(1f, panel.alpha, "panel alpha clamped");
                    panel.Alpha = 0.5f;
                    CountingTexture w = UIScene.Picture(scratch, "w", panel.gameObject, white, 0);
                    w.Alpha = 0.5f;
                    CountingTexture c = UIScene.Picture(scratch, "c", w.gameObject, white, 1);
                    // 0.5 x 0.5 x 0.003: below the threshold, not visible.
                    c.Alpha = 0.003f;
                    UIScene.Frame();
                    Assert.AreEqual(0.25f, w.finalAlpha, "widget under the panel");
                    Assert.IsTrue(w.IsVisible && w.HasVertices, "widget drawn");
                    Assert.IsTrue(!c.IsVisible && !c.HasVertices, "child below the threshold hidden");
                    c.Alpha = 0.008f;
                    UIScene.Frame();
                    Assert.IsTrue(c.IsVisible && c.HasVertices, "child above the threshold drawn");
                    Assert.AreEqual(0.25f * 0.008f, c.finalAlpha, "child's final alpha");
                    Assert.AreEqual((byte)(0.25f * 255), w.geometry.cols.items[0].a, "alpha in the vertex colours");
                    c.Alpha = 0f;
                    UIScene.Frame();
                    Assert.IsTrue(!c.HasVertices && c.drawBatch == null, "geometry cleared when hidden");
                }
            }
            finally
            {
                Object.DestroyImmediate(white);
            }
        }

        private static UIPanel QueuePanel(Scratch scratch, string name, int depth, UIPanel.RenderQueueMode mode,
                                          int first, int batches, Texture2D[] textures)
        {
            UIPanel panel = UIScene.Panel(scratch, name);
            panel.sortingDepth = depth;
            panel.renderQueueMode = mode;
            panel.firstRenderQueue = first;
            for (int i = 0; i < batches; ++i)
                UIScene.Picture(scratch, name + i, panel.gameObject, textures[i], i);
            return panel;
        }

        private static string Queues(UIPanel panel)
        {
            string s = panel.firstRenderQueue + ":";
            for (int i = 0; i < panel.drawBatches.count; ++i)
                s += (i == 0 ? "" : ",") + panel.drawBatches.items[i].RenderQueue;
            return s;
        }

        [Test]
        public void RenderQueuesRunOnFromThreeThousandInPanelOrder()
        {
            UIScene.AssertClean();
            UIScene.LoadShaders();
            Texture2D[] textures = new Texture2D[3];
            for (int i = 0; i < 3; ++i)
                textures[i] = UIScene.Texture(2, 2, new Color(i / 3f, 1, 1, 1));
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    UIPanel a = QueuePanel(scratch, "a", 0, UIPanel.RenderQueueMode.Automatic, 0, 2, textures);
                    UIPanel b = QueuePanel(scratch, "b", 1, UIPanel.RenderQueueMode.Automatic, 0, 0, textures);
                    UIPanel c = QueuePanel(scratch, "c", 2, UIPanel.RenderQueueMode.Automatic, 0, 3, textures);
                    UIScene.Frame();
                    Assert.AreEqual("3000:3000,3001 3002: 3002:3002,3003,3004", Queues(a) + " " + Queues(b) + " " + Queues(c),
                                    "automatic panels");
                    Assert.AreEqual(3, UIPanel.NextFreeDepth(), "next free depth");

                    b.renderQueueMode = UIPanel.RenderQueueMode.StartAt;
                    b.firstRenderQueue = 4000;
                    UIScene.Picture(scratch, "b0", b.gameObject, textures[0], 0);
                    UIScene.Picture(scratch, "b1", b.gameObject, textures[1], 1);
                    UIScene.Frame();
                    Assert.AreEqual("4000:4000,4001 4002:4002,4003,4004", Queues(b) + " " + Queues(c), "a fixed start");

                    b.renderQueueMode = UIPanel.RenderQueueMode.Explicit;
                    b.firstRenderQueue = 3500;
                    UIScene.Frame();
                    Assert.AreEqual("3500:3500,3500 3501:3501,3502,3503", Queues(b) + " " + Queues(c), "an explicit queue");
                }
                Assert.AreEqual(0, UIDrawBatch.PooledBatches.count, "the last panel released the pool");
                Assert.AreEqual(0, UIDrawBatch.ActiveBatches.count, "no active batch left");
            }
            finally
            {
                foreach (Texture2D t in textures)
                    Object.DestroyImmediate(t);
            }
        }

        // The pass over the panels and over a panel's widgets reads the current counts:
        // callbacks that disable panels and widgets neither crash it nor make it skip others.
        [Test]
        public void CallbacksThatDisablePanelsAndWidgetsDuringThePass()
        {
            UIScene.AssertClean();
            UIScene.LoadShaders();
            Texture2D white = UIScene.Texture(2, 2, Color.white);
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    UIPanel p0 = UIScene.Panel(scratch, "p0");
                    UIPanel p1 = UIScene.Panel(scratch, "p1");
                    UIPanel p2 = UIScene.Panel(scratch, "p2");
                    p0.sortingDepth = 0;
                    p1.sortingDepth = 1;
                    p2.sortingDepth = 2;
                    CountingTexture w0 = UIScene.Picture(scratch, "w0", p0.gameObject, white, 0);
                    CountingTexture w1 = UIScene.Picture(scratch, "w1", p0.gameObject, white, 1);
                    CountingTexture w2 = UIScene.Picture(scratch, "w2", p0.gameObject, white, 2);
                    UIScene.Picture(scratch, "x", p1.gameObject, white, 0);
                    UIScene.Picture(scratch, "y", p2.gameObject, white, 0);
                    UIScene.Frame();
                    // w0's change disables itself and w1; p0's geometry callback disables p0's
                    // successor p1.
                    w0.onChange = () =>
                    {
                        w0.enabled = false;
                        w1.enabled = false;
                        w0.onChange = null;
                    };
                    p0.onGeometryChanged = () => { p1.enabled = false; };
                    w0.transform.localPosition = new Vector3(5, 0, 0);
                    w2.Color = Color.red;
                    UIScene.Frame();
                    Assert.AreEqual("w2", Batches(p0).Split(' ')[0], "the widget after the removed ones refilled");
                    Assert.AreEqual(2, w2.fills, "visited once");
                    Assert.AreEqual(2, UIPanel.ActivePanels.count, "p1 left the list");
                    Assert.AreEqual(1, p2.drawBatches.count, "the panel after it still updated");
                    Assert.AreEqual(3001, p2.drawBatches.items[0].RenderQueue, "and got the next queue");
                }
            }
            finally
            {
                Object.DestroyImmediate(white);
            }
        }

        // Disabling the last panel releases the pool and resets the frame guard, so a panel
        // enabled in the same frame updates at once.
        [Test]
        public void APanelEnabledAsTheLastOneLeavesUpdatesInTheSameFrame()
        {
            UIScene.AssertClean();
            UIScene.LoadShaders();
            Texture2D white = UIScene.Texture(2, 2, Color.white);
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    UIPanel first = UIScene.Panel(scratch, "first");
                    UIScene.Picture(scratch, "w", first.gameObject, white, 0);
                    UIScene.Frame();
                    UIPanel second = UIScene.Panel(scratch, "second");
                    UIScene.Picture(scratch, "v", second.gameObject, white, 0);
                    second.gameObject.SetActive(false);
                    UIScene.Frame();
                    first.enabled = false;
                    Assert.AreEqual(-1, UIPanel.LastUpdateFrame, "frame guard reset");
                    Assert.AreEqual(0, UIDrawBatch.PooledBatches.count, "pool released");
                    second.gameObject.SetActive(true);
                    UIScene.Frame();
                    Assert.AreEqual(1, second.drawBatches.count, "the new panel drew in its first frame");
                }
            }
            finally
            {
                Object.DestroyImmediate(white);
            }
        }
    }
}
