using System;
using System.Collections.Generic;
using Kerno;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests.TextMeshToolkit
{
    public class TextComponentTests
    {
        // A font size or character spacing that is no finite number is refused with one warning:
        // the value stays, nothing is raised, and the laid-out vertices stay finite.
        // (setter, value, the size and spacing after)
        [Test]
        public void NonFiniteSizesAndSpacingsAreRefused()
        {
            TextFixture.WithText(text =>
            {
                object[,] cases = {
                    { "FontSize", float.NaN, 10f, 0f }, { "FontSize", float.PositiveInfinity, 10f, 0f },
                    { "FontSize", float.NegativeInfinity, 10f, 0f }, { "CharacterSpacing", float.NaN, 10f, 0f },
                    { "CharacterSpacing", float.PositiveInfinity, 10f, 0f }, { "FontSize", 20f, 20f, 0f },
                    { "CharacterSpacing", 2f, 10f, 2f },
                };
                for (int row = 0; row < cases.GetLength(0); ++row)
                {
                    text.FontSize = 10;
                    text.CharacterSpacing = 0;
                    TextFixture.Layout(text, "AB");
                    TextFixture.ClearFlags(text);
                    float value = (float)cases[row, 1];
                    List<string> lines = TextFixture.Quiet(() =>
                    {
                        if ((string)cases[row, 0] == "FontSize")
                            text.FontSize = value;
                        else
                            text.CharacterSpacing = value;
                    });
                    bool finite = !float.IsNaN(value) && !float.IsInfinity(value);
                    string what = cases[row, 0] + " = " + value;
                    Assert.IsTrue(text.FontSize == (float)cases[row, 2] && text.CharacterSpacing == (float)cases[row, 3],
                                  what + ": size " + text.FontSize + ", spacing " + text.CharacterSpacing);
                    Assert.AreEqual(finite ? 0 : 1, lines.Count, what + ": warnings");
                    Assert.AreEqual(finite ? "PL" : "", TextFixture.Flags(text), what + ": raised");
                    TextFixture.Quiet(() => text.ForceMeshUpdate());
                    foreach (Vector3 v in TextFixture.Vertices(text))
                        Assert.IsTrue(!float.IsNaN(v.x) && !float.IsInfinity(v.x) && !float.IsNaN(v.y), what + ": a vertex " + v);
                }
            });
        }

        [Test]
        public void EachSetterRaisesItsFlagsAndOnlyOnChange()
        {
            TextFixture.WithText(text =>
            {
                text.Text = "AB";
                text.ForceMeshUpdate();
                // setter, flags raised by a new value, whether the same value raises nothing
                object[][] cases =
                {
                    new object[] { (Action)(() => text.Text = "BA"), "PLI", (Action)(() => text.Text = "BA") },
                    new object[] { (Action)(() => text.FontSize = 20), "PL", (Action)(() => text.FontSize = 20) },
                    new object[] { (Action)(() => text.CharacterSpacing = 1), "PL", (Action)(() => text.CharacterSpacing = 1) },
                    new object[] { (Action)(() => text.LineLength = 50), "PL", (Action)(() => text.LineLength = 50) },
                    new object[] { (Action)(() => text.LineSpacing = 2), "P", (Action)(() => text.LineSpacing = 2) },
                    new object[] { (Action)(() => text.Anchor = KernoAnchor.Center), "P", (Action)(() => text.Anchor = KernoAnchor.Center) },
                    new object[] { (Action)(() => text.Alignment = KernoLineAlignment.Right), "P", (Action)(() => text.Alignment = KernoLineAlignment.Right) },
                    new object[] { (Action)(() => text.EnableKerning = true), "PL", (Action)(() => text.EnableKerning = true) },
                    new object[] { (Action)(() => text.AnchorDampening = true), "P", (Action)(() => text.AnchorDampening = true) },
                    new object[] { (Action)(() => text.OverrideColorTags = true), "P", (Action)(() => text.OverrideColorTags = true) },
                    new object[] { (Action)(() => text.ExtraPadding = true), "PLD", (Action)(() => text.ExtraPadding = true) },
                    new object[] { (Action)(() => text.EnableWordWrapping = true), "PLI", (Action)(() => text.EnableWordWrapping = true) },
                    new object[] { (Action)(() => text.HorizontalMapping = KernoUvMapping.Line), "P", (Action)(() => text.HorizontalMapping = KernoUvMapping.Line) },
                    new object[] { (Action)(() => text.VerticalMapping = KernoUvMapping.Line), "P", (Action)(() => text.VerticalMapping = KernoUvMapping.Line) },
                    new object[] { (Action)(() => text.StoredFlag = false), "P", (Action)(() => text.StoredFlag = false) },
                    new object[] { (Action)(() => text.MaxVisibleCharacters = 3), "P", (Action)(() => text.MaxVisibleCharacters = 3) },
                    new object[] { (Action)(() => text.MaxVisibleLines = 3), "PI", (Action)(() => text.MaxVisibleLines = 3) },
                    new object[] { (Action)(() => text.FontColor = new Color32(1, 2, 3, 4)), "P", (Action)(() => text.FontColor = new Color32(1, 2, 3, 4)) },
                    new object[] { (Action)(() => text.FaceColor = new Color32(1, 2, 3, 4)), "P", (Action)(() => text.FaceColor = new Color32(1, 2, 3, 4)) },
                    new object[] { (Action)(() => text.OutlineColor = new Color32(1, 2, 3, 4)), "P", (Action)(() => text.OutlineColor = new Color32(1, 2, 3, 4)) },
                    new object[] { (Action)(() => text.IsOverlay = true), "P", (Action)(() => text.IsOverlay = true) },
                    new object[] { (Action)(() => text.EnableVertexEffect = true), "P", (Action)(() => text.EnableVertexEffect = true) },
                };
                foreach (object[] c in cases)
                {
                    TextFixture.ClearFlags(text);
                    ((Action)c[0])();
                    Assert.AreEqual(c[1], TextFixture.Flags(text), "case " + c[1] + " raised");
                    TextFixture.ClearFlags(text);
                    ((Action)c[2])();
                    Assert.AreEqual("", TextFixture.Flags(text), "the same value again");
                }
                // These store and raise whatever the value.
                object[][] always =
                {
                    new object[] { (Action)(() => text.OutlineWidth = 0), "PD" },
                    new object[] { (Action)(() => text.Margins = Vector4.zero), "PL" },
                    new object[] { (Action)(() => text.RichText = true), "PLI" },
                    new object[] { (Action)(() => text.OrthographicMode = true), "P" },
                    new object[] { (Action)(() => TextFixture.Quiet(() => text.Font = text.Font)), "PL" },
                    new object[] { (Action)(() => text.MarkInputChanged()), "PI" },
                    new object[] { (Action)(() => text.UpdatePadding()), "P" },
                };
                foreach (object[] c in always)
                {
                    TextFixture.ClearFlags(text);
                    ((Action)c[0])();
                    Assert.AreEqual(c[1], TextFixture.Flags(text), "always " + c[1]);
                }
                TextFixture.ClearFlags(text);
                text.SortingOrder = 5;
                Assert.AreEqual("5 ", text.GetComponent<Renderer>().sortingOrder + " " + TextFixture.Flags(text), "sorting order, no flag");
            });
        }

        private static int Generations(KernoText text)
        {
            return TextFixture.Get<int>(text, "generationSerial");
        }

        [Test]
        public void TheFrameUpdateRebuildsOnceForAllChangesAndForWorldScale()
        {
            TextFixture.WithText(text =>
            {
                GameObject parent = new GameObject("parent");
                try
                {
                    text.transform.parent = parent.transform;
                    text.Text = "AB";
                    TestPlatform.FrameStep(0.02f);
                    int before = Generations(text);
                    text.FontSize = 20;
                    text.CharacterSpacing = 2;
                    text.Text = "ABA";
                    TestPlatform.FrameStep(0.02f);
                    Assert.AreEqual(before + 1, Generations(text), "one rebuild for three setters");
                    Assert.AreEqual(3, text.TextInfo.characterCount, "from the new text");
                    TestPlatform.FrameStep(0.02f);
                    Assert.AreEqual(before + 1, Generations(text), "nothing changed, nothing rebuilt");
                    text.FontSize = 20;
                    TestPlatform.FrameStep(0.02f);
                    Assert.AreEqual(before + 1, Generations(text), "the same size again");

                    parent.transform.position = new Vector3(1, 2, 0);
                    parent.transform.rotation = Quaternion.Euler(0, 0, 30);
                    TestPlatform.FrameStep(0.02f);
                    Assert.AreEqual(before + 1, Generations(text), "moved and turned");
                    parent.transform.localScale = new Vector3(2, 2, 2);
                    TestPlatform.FrameStep(0.02f);
                    Assert.AreEqual(before + 2, Generations(text), "scaled");

                    text.Font.isDirty = true;
                    TestPlatform.FrameStep(0.02f);
                    Assert.AreEqual(before + 3, Generations(text), "a dirty font rebuilds");
                    Assert.IsTrue(!text.Font.isDirty, "and is clean again");

                    // A dirty font without a material reloads at every update and stays dirty;
                    // the component's material list does not grow with it.
                    Material material = text.Font.defaultMaterial;
                    int listed = TextFixture.Get<List<Material>>(text, "materialList").Count;
                    text.Font.defaultMaterial = null;
                    text.Font.isDirty = true;
                    try
                    {
                        TextFixture.Quiet(() =>
                        {
                            for (int k = 0; k < 20; ++k)
                                text.ForceMeshUpdate();
                        });
                        Assert.IsTrue(text.Font.isDirty, "the check repeats");
                        Assert.IsTrue(TextFixture.Get<List<Material>>(text, "materialList").Count <= listed + 1,
                                      "each material listed once");
                    }
                    finally
                    {
                        text.Font.defaultMaterial = material;
                    }
                    TextFixture.Quiet(() => text.ForceMeshUpdate());
                    Assert.IsTrue(!text.Font.isDirty, "clean once the material is back");
                }
                finally
                {
                    text.transform.parent = null;
                    Object.DestroyImmediate(parent);
                }
            });
        }

        [Test]
        public void TheComponentSetsUpItsMeshFontAndMaterial()
        {
            TextFixture.WithText(text =>
            {
                MeshFilter filter = text.GetComponent<MeshFilter>();
                Assert.IsTrue(filter != null, "a mesh filter was added");
                Assert.IsTrue(text.Mesh != null && filter.sharedMesh == text.Mesh, "with the component's mesh");
                Renderer renderer = text.GetComponent<Renderer>();
                Assert.IsTrue(renderer.sharedMaterial == text.Font.defaultMaterial, "the font's material");

                Material other = new Material(RenderingAssets.QuadShader("Test/Other"));
                try
                {
                    renderer.sharedMaterial = other;
                    TextFixture.Quiet(() => text.UpdateFontAsset());
                    Assert.IsTrue(renderer.sharedMaterial == text.Font.defaultMaterial, "a material of another atlas is replaced");

                    Texture2D atlas = new Texture2D(4, 4);
                    text.Font.atlasTexture = atlas;
                    other.mainTexture = atlas;
                    renderer.sharedMaterial = other;
                    TextFixture.Quiet(() => text.UpdateFontAsset());
                    Assert.IsTrue(renderer.sharedMaterial == other, "a material of the font's atlas stays");
                    Object.DestroyImmediate(atlas);
                }
                finally
                {
                    Object.DestroyImmediate(other);
                }
            });

            TextFixture.Frame(() =>
            {
                GameObject holder = new GameObject("fontless");
                try
                {
                    holder.AddComponent<MeshRenderer>();
                    KernoText text = null;
                    List<string> log = TextFixture.Quiet(() => text = holder.AddComponent<KernoText>());
                    Assert.IsTrue(log.Count > 0 && log.TrueForAll(l => l.StartsWith("W:") && l.Contains("fontless")),
                                  "warnings naming the object: " + string.Join("|", log.ToArray()));
                    text.Text = "AB";
                    TestPlatform.FrameStep(0.02f);
                    Assert.AreEqual(0, text.Mesh.vertexCount, "nothing drawn without a font");
                }
                finally
                {
                    Object.DestroyImmediate(holder);
                }
            });
        }

        [Test]
        public void TextInformationMatchesTheMeshLayout()
        {
            TextFixture.WithText(text =>
            {
                text.EnableKerning = true;
                text.LineLength = 30;
                text.EnableWordWrapping = true;
                foreach (string s in new[] { "AB AV", "A\nBB\tA", "<b>AB</b> <i>A</i>", "AB AB ABA BA", "A<pos=2>B" })
                {
                    TextFixture.Layout(text, s);
                    bool bold = TextFixture.Get<bool>(text, "isUsingBold");
                    TextInfo info = text.BuildTextInfo(s + "<b>");
                    Assert.AreEqual(bold, TextFixture.Get<bool>(text, "isUsingBold"), s + ": the component's bold flag kept");
                    TextInfo mesh = text.TextInfo;
                    Assert.AreEqual(mesh.characterCount, info.characterCount, s + ": characters");
                    Assert.AreEqual(mesh.lineCount, info.lineCount, s + ": lines");
                    Assert.AreEqual(mesh.wordCount, info.wordCount, s + ": words");
                    for (int k = 0; k < info.characterCount; ++k)
                    {
                        Kerno_CharacterInfo a = mesh.characterInfo[k], b = info.characterInfo[k];
                        string what = s + " character " + k;
                        Assert.AreEqual(a.character + " " + a.lineNumber + " " + a.index, b.character + " " + b.lineNumber + " " + b.index, what);
                        MathCheck.Near(a.bottomLeft, b.bottomLeft, 1e-4f, what + " bottom left");
                        if (a.isVisible)
                            MathCheck.Near(a.topRight.x, b.topRight.x, 1e-4f, what + " right");
                    }
                    for (int l = 0; l < info.lineCount; ++l)
                        Assert.AreEqual(mesh.lineInfo[l].firstCharacterIndex + ".." + mesh.lineInfo[l].lastCharacterIndex,
                                        info.lineInfo[l].firstCharacterIndex + ".." + info.lineInfo[l].lastCharacterIndex,
                                        s + " line " + l);
                }
                Assert.IsTrue(text.BuildTextInfo("") == null, "nothing to measure");

                // A word wider than the line, at the largest line length too: with a layout
                // change the mesh is laid out again once; the measure is refused either way.
                foreach (bool changed in new[] { true, false })
                {
                    TextFixture.Layout(text, "AB");
                    TextFixture.Set(text, "lineLength", 999f);
                    TextFixture.Set(text, "layoutChanged", changed);
                    int before = Generations(text);
                    TextInfo none = null;
                    List<string> log = TextFixture.Quiet(() => none = text.BuildTextInfo(new string('A', 150)));
                    Assert.IsTrue(none == null && log.Count == 1, changed + ": refused with a line");
                    Assert.AreEqual(changed ? 1 : 0, Generations(text) - before, changed + ": mesh generations");
                    Assert.IsTrue(!TextFixture.Get<bool>(text, "layoutChanged"), changed + ": no layout change left");
                    Assert.AreEqual(999f, text.LineLength, changed + ": the line at its largest length");
                }
            });
        }
    }
}
