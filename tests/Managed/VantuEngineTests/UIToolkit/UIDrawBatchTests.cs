using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    public class UIDrawBatchTests
    {
        private static void AddQuads(UIDrawBatch batch, int vertices)
        {
            for (int i = 0; i < vertices; ++i)
            {
                batch.positions.Add(new Vector3(i, 0, 0));
                batch.texCoords.Add(Vector2.zero);
                batch.colors.Add(new Color32(255, 255, 255, 255));
            }
        }

        [Test]
        public void QuadIndicesAreSharedAndTheCacheKeepsElevenArrays()
        {
            Assert.AreEqual("0,1,2,2,3,0", string.Join(",", Array.ConvertAll(UIDrawBatch.GetQuadIndices(4, 6), x => x.ToString())),
                            "one quad");
            Assert.AreEqual("0,1,2,2,3,0,4,5,6,6,7,4",
                            string.Join(",", Array.ConvertAll(UIDrawBatch.GetQuadIndices(8, 12), x => x.ToString())), "two quads");
            int[] shared = UIDrawBatch.GetQuadIndices(4000, 3000);
            Assert.IsTrue(UIDrawBatch.GetQuadIndices(4000, 3000) == shared, "one array per count");
            for (int q = 1; q <= 12; ++q)
                UIDrawBatch.GetQuadIndices(4000 + 4 * q, (2000 + 2 * q) * 3);
            Assert.IsTrue(UIDrawBatch.GetQuadIndices(4000, 3000) != shared, "the oldest array left the cache");
        }

        // The storage arrays go to the mesh uncopied while they agree and are not mostly unused;
        // otherwise trimmed copies go. Bad vertex counts empty the mesh with one error line.
        [Test]
        public void UploadsCopyOnlyWhenTheStorageDisagreesOrIsMostlyUnused()
        {
            UIScene.AssertClean();
            UIScene.LoadShaders();
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UIDrawBatch batch = UIDrawBatch.Create(panel, null, null, Shader.Find(UIDrawBatch.DefaultShaderName));
                batch.panel = panel;
                try
                {
                    object[,] uploads = {
                        // vertices, mesh vertex count, triangles, errors
                        { 20, 32, 10, 0 }, { 4, 4, 2, 0 }, { 24, 32, 12, 0 }, { 6, -1, 0, 1 }, { 0, -1, 0, 1 },
                    };
                    for (int i = 0; i < uploads.GetLength(0); ++i)
                    {
                        int v = (int)uploads[i, 0];
                        AddQuads(batch, v);
                        List<string> log = LogCapture.During(() => batch.UpdateGeometry(1));
                        Assert.AreEqual((int)uploads[i, 3], LogCapture.Count(log, "E:"), "errors for " + v);
                        if ((int)uploads[i, 1] >= 0)
                        {
                            Assert.AreEqual((int)uploads[i, 1], batch.mesh.vertexCount, "mesh vertices for " + v);
                            Assert.AreEqual((int)uploads[i, 2], batch.TriangleCount, "triangles for " + v);
                        }
                        else
                        {
                            Assert.AreEqual(0, batch.mesh.vertexCount, "emptied for " + v);
                        }
                        Assert.AreEqual("0 0 0", batch.positions.count + " " + batch.texCoords.count + " " + batch.colors.count,
                                        "lists emptied after " + v);
                    }
                    // Mismatched list sizes are refused the same way.
                    AddQuads(batch, 8);
                    batch.colors.Pop();
                    Assert.AreEqual(1, LogCapture.Count(LogCapture.During(() => batch.UpdateGeometry(1)), "E:"),
                                    "mismatched sizes");

                    AddQuads(batch, 65000);
                    List<string> limit = LogCapture.During(() => batch.UpdateGeometry(1));
                    Assert.IsTrue(limit.Count == 1 && limit[0].Contains("65000"), "the vertex limit names the count");
                    Assert.AreEqual(0, batch.TriangleCount, "nothing drawn over the limit");
                    AddQuads(batch, 64996);
                    batch.UpdateGeometry(1);
                    Assert.AreEqual(32498, batch.TriangleCount, "just under the limit");
                    Assert.AreEqual(64996, batch.mesh.vertexCount, "copied: the storage is past the limit");

                    // A batch that no panel draws counts as unclipped.
                    batch.panel = null;
                    batch.Shader = Shader.Find("Hidden/" + UIDrawBatch.DefaultShaderName + " 2");
                    AddQuads(batch, 4);
                    batch.UpdateGeometry(1);
                    Assert.AreEqual(UIDrawBatch.DefaultShaderName, batch.DynamicMaterial.shader.name, "no panel, no clipping");
                }
                finally
                {
                    UIDrawBatch.Destroy(batch);
                }
            }
        }

        [Test]
        public void BatchesArePooledWhilePlayingAndDestroyedEntriesAreSkipped()
        {
            UIScene.AssertClean();
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UIDrawBatch first = UIDrawBatch.Create(panel, null, null, null);
                Assert.IsTrue(first.owner == panel && UIDrawBatch.CountForPanel(panel) == 1, "owned");
                UIDrawBatch.Destroy(first);
                Assert.IsTrue(!first.gameObject.activeSelf, "pooled batches are inactive");
                Assert.AreEqual(1, UIDrawBatch.PooledBatches.count, "pooled");
                UIDrawBatch again = UIDrawBatch.Create("named", panel, null, null, null);
                Assert.IsTrue(again == first && again.gameObject.activeSelf && again.name == "named", "reused and active");

                UIDrawBatch.Destroy(again);
                Object.DestroyImmediate(again.gameObject);
                UIDrawBatch fresh = UIDrawBatch.Create(panel, null, null, null);
                Assert.IsTrue(fresh != null && fresh.gameObject.activeSelf, "a destroyed pooled batch is passed over");
                Assert.AreEqual(0, UIDrawBatch.PooledBatches.count, "and dropped");

                UIDrawBatch.DeactivateAll();
                Assert.IsTrue(!fresh.gameObject.activeSelf && UIDrawBatch.PooledBatches.count == 0, "deactivated, not pooled");
                UIDrawBatch.ReleaseAll();
                Object.DestroyImmediate(fresh.gameObject);
            }
        }

        [Test]
        public void ShaderNamesAreCleanedBackToTheirBase()
        {
            string[,] names = {
                { "Hidden/UIKit/Textured Colored 3", "UIKit/Textured Colored" },
                { "UIKit/Textured Colored (SoftClip)", "UIKit/Textured Colored" },
                { "Hidden/UIKit/Textured Colored (TextureClip)", "UIKit/Textured Colored" },
                { "UIKit/Legacy Textured Colored", "UIKit/Textured Colored" },
                { "Some 0", "Some 0" }, { "A 3", "A" }, { " 3", " 3" }, { "Plain", "Plain" },
            };
            for (int i = 0; i < names.GetLength(0); ++i)
                Assert.AreEqual(names[i, 1], UIDrawBatch.CleanShaderName(names[i, 0]), "cleaned " + names[i, 0]);
        }

        // A chain of nested soft-clipping panels, the innermost holding the widget.
        private static UIPanel[] Chain(Scratch scratch, int clipping, UIPanel.ClippingMode mode)
        {
            UIPanel[] panels = new UIPanel[Math.Max(clipping, 1)];
            GameObject parent = null;
            for (int i = 0; i < panels.Length; ++i)
            {
                panels[i] = UIScene.Panel(scratch, "p" + i, parent);
                panels[i].clipping = i < clipping ? mode : UIPanel.ClippingMode.None;
                panels[i].clipRegion = new Vector4(0, 0, 400 - i * 20, 400 - i * 20);
                parent = panels[i].gameObject;
            }
            return panels;
        }

        private static string RunChain(int clips, UIPanel.ClippingMode mode, string shaderName, bool baseMaterial,
                                       out List<string> log)
        {
            string result = "";
            Texture2D white = UIScene.Texture(2, 2, Color.white);
            Material material = baseMaterial ? new Material(Shader.Find(shaderName)) : null;
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    UIPanel[] panels = Chain(scratch, clips, mode);
                    CountingTexture w = UIScene.Picture(scratch, "w", panels[panels.Length - 1].gameObject, white, 0);
                    if (material != null)
                        w.material = material;
                    else
                        w.shader = Shader.Find(shaderName);
                    log = LogCapture.During(() => UIScene.Frame());
                    UIDrawBatch batch = w.drawBatch;
                    Material dynamic = batch != null ? batch.DynamicMaterial : null;
                    result = dynamic != null ? dynamic.shader.name : "none";
                    if (batch != null && batch.usesLegacyClip)
                        result += " legacy";
                }
            }
            finally
            {
                Object.DestroyImmediate(white);
                if (material != null)
                    Object.DestroyImmediate(material);
            }
            return result;
        }

        [Test]
        public void TheVariantFollowsTheClipCountWithFallbacks()
        {
            UIScene.AssertClean();
            UIScene.LoadShaders();
            if (Shader.Find("UITest/Legacy Only") == null)
            {
                UIScene.Register(UIScene.ShaderText("UIKit-Textured").Replace("UIKit/Textured Colored", "UITest/Legacy Only"));
                UIScene.Register(UIScene.ShaderText("UIKit-Textured-SoftClip")
                                     .Replace("UIKit/Textured Colored", "UITest/Legacy Only"));
                UIScene.Register(UIScene.ShaderText("UIKit-Textured").Replace("UIKit/Textured Colored", "UITest/Bare"));
            }
            const string D = UIDrawBatch.DefaultShaderName;
            object[,] cases = {
                // clips, mode, shader, base material, chosen, errors
                { 0, UIPanel.ClippingMode.SoftClip, D, false, D, 0 },
                { 1, UIPanel.ClippingMode.SoftClip, D, false, "Hidden/" + D + " 1", 0 },
                { 2, UIPanel.ClippingMode.SoftClip, D, true, "Hidden/" + D + " 2", 0 },
                { 3, UIPanel.ClippingMode.SoftClip, D, false, "Hidden/" + D + " 3", 0 },
                { 4, UIPanel.ClippingMode.SoftClip, D, false, "Hidden/" + D + " 4", 0 },
                { 5, UIPanel.ClippingMode.SoftClip, D, false, D, 1 },
                { 5, UIPanel.ClippingMode.SoftClip, D, true, D, 1 },
                { 1, UIPanel.ClippingMode.TextureMask, D, false, "Hidden/" + D + " (TextureClip)", 0 },
                { 1, UIPanel.ClippingMode.RegionCull, D, false, D, 0 },
                { 1, UIPanel.ClippingMode.SoftClip, "UITest/Legacy Only", false, "UITest/Legacy Only (SoftClip) legacy", 0 },
                { 2, UIPanel.ClippingMode.SoftClip, "UITest/Legacy Only", false, "UITest/Legacy Only", 1 },
                { 1, UIPanel.ClippingMode.SoftClip, "UITest/Bare", false, "UITest/Bare", 1 },
                { 1, UIPanel.ClippingMode.SoftClip, "UITest/Bare", true, "UITest/Bare", 1 },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                List<string> log;
                string chosen = RunChain((int)cases[i, 0], (UIPanel.ClippingMode)cases[i, 1], (string)cases[i, 2],
                                         (bool)cases[i, 3], out log);
                Assert.AreEqual(cases[i, 4], chosen, "case " + i);
                Assert.AreEqual(cases[i, 5], LogCapture.Count(log, "E:"), "errors of case " + i + ": " + string.Join("/", log.ToArray()));
            }
        }

        private static Vector4 Read(Material m, int id)
        {
            Color c = m.GetColor(id);
            return new Vector4(c.r, c.g, c.b, c.a);
        }

        private static string Near(Vector4 v)
        {
            // Adding 0 turns a negative zero into zero.
            return (v.x + 0f).ToString("0.####") + "," + (v.y + 0f).ToString("0.####") + "," +
                   (v.z + 0f).ToString("0.####") + "," + (v.w + 0f).ToString("0.####");
        }

        // The clip vectors written before a render for the regions of the panel chain.
        [Test]
        public void ClipRegionsAreWrittenForEachClippingPanelBeforeARender()
        {
            UIScene.AssertClean();
            UIScene.LoadShaders();
            Texture2D white = UIScene.Texture(2, 2, Color.white);
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    UIPanel outer = UIScene.Panel(scratch, "outer");
                    outer.clipping = UIPanel.ClippingMode.SoftClip;
                    outer.clipRegion = new Vector4(10, 20, 200, 100);
                    outer.edgeSoftness = new Vector2(0, 4);
                    UIPanel inner = UIScene.Panel(scratch, "inner", outer.gameObject);
                    inner.clipping = UIPanel.ClippingMode.SoftClip;
                    inner.clipRegion = new Vector4(0, 0, 50, 40);
                    inner.edgeSoftness = new Vector2(5, 5);
                    inner.transform.localPosition = new Vector3(30, 0, 0);
                    inner.transform.localRotation = Quaternion.Euler(0, 0, 30);
                    CountingTexture w = UIScene.Picture(scratch, "w", inner.gameObject, white, 0);
                    UIScene.Frame();
                    UIDrawBatch batch = w.drawBatch;
                    List<string> log = LogCapture.During(() => batch.gameObject.SendMessage("OnWillRenderObject"));
                    Assert.AreEqual(0, log.Count, "no warning for a z rotation");
                    Material m = batch.DynamicMaterial;
                    Assert.AreEqual("0,0,0.04,0.05", Near(Read(m, UIDrawBatch.ClipRangeIds[0])), "inner range");
                    Assert.AreEqual("5,4,0,1", Near(Read(m, UIDrawBatch.ClipArgsIds[0])), "inner sharpness");
                    // The outer centre seen from the inner panel's origin: (10 - 30, 20).
                    Assert.AreEqual("0.2,-0.4,0.01,0.02", Near(Read(m, UIDrawBatch.ClipRangeIds[1])), "outer range");
                    Vector4 args = Read(m, UIDrawBatch.ClipArgsIds[1]);
                    Assert.AreEqual("1000,12.5,0.5,0.866", Near(args), "outer sharpness and the turn");

                    inner.transform.localRotation = Quaternion.Euler(20, 0, 30);
                    log = LogCapture.During(() => batch.gameObject.SendMessage("OnWillRenderObject"));
                    Assert.AreEqual(1, LogCapture.Count(log, "W:"), "one warning for a turn about x");
                    Assert.IsTrue(Mathf.Abs(Read(m, UIDrawBatch.ClipArgsIds[1]).z - 0.5f) < 0.01f, "the z turn kept");
                }
            }
            finally
            {
                Object.DestroyImmediate(white);
            }
        }
    }
}
