using System;
using System.Collections.Generic;
using System.IO;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // A texture widget that counts its fills.
    public class CountingTexture : UITextureWidget
    {
        public int fills;

        public override void OnFill(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
        {
            ++fills;
            base.OnFill(verts, uvs, cols);
        }
    }

    // A plain rectangle whose material a test chooses; it fills one quad over its rectangle.
    public class MaterialWidget : UIWidget
    {
        public Material testMaterial;
        public Shader testShader;

        public override Material Material
        {
            get { return testMaterial; }
        }

        public override Shader Shader
        {
            get { return testMaterial != null ? testMaterial.shader : testShader; }
        }

        public override void OnFill(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
        {
            Vector4 v = DrawingDimensions;
            UISpriteBase.AddQuad(verts, uvs, cols, v.x, v.z, v.y, v.w, 0f, 1f, 0f, 1f, color);
        }
    }

    // Disables a panel from a widget's change callback.
    public class PanelSwitch
    {
        public UIPanel target;

        public void Off()
        {
            if (target != null)
                target.enabled = false;
        }
    }

    // The kit's shaders from the content sources, found by name once loaded; a texture, and
    // scenes of panels and widgets stepped frame by frame as the player runs them.
    public static class UIScene
    {
        private static readonly List<Material> holders = new List<Material>();
        private static readonly List<Material> kit = new List<Material>();

        public static readonly string[] ShaderFiles = {
            "UIKit-Textured", "UIKit-Textured-Clip1", "UIKit-Textured-Clip2", "UIKit-Textured-Clip3",
            "UIKit-Textured-Clip4", "UIKit-Textured-TextureClip", "UIKit-Textured-SoftClip", "UIKit-Premultiplied",
            "UIKit-Premultiplied-Clip1", "UIKit-Premultiplied-Clip2", "UIKit-Premultiplied-Clip3",
            "UIKit-Premultiplied-Clip4", "UIKit-Premultiplied-TextureClip", "UIKit-Premultiplied-SoftClip",
        };

        public static string ShaderText(string file)
        {
            string root = Environment.GetEnvironmentVariable("VANTU_CONTENT_SOURCES");
            Assert.IsTrue(!string.IsNullOrEmpty(root), "the content sources are given");
            return File.ReadAllText(Path.Combine(Path.Combine(root, "Shaders"), file + ".shader"));
        }

        // A shader made from text, found by its own name from now on.
        public static Shader Register(string text)
        {
            Material holder = new Material(text);
            holders.Add(holder);
            TestPlatform.NameShader(holder.shader, holder.shader.name);
            return holder.shader;
        }

        public static void LoadShaders()
        {
            if (kit.Count > 0)
                return;
            foreach (string file in ShaderFiles)
            {
                Material holder = new Material(ShaderText(file));
                TestPlatform.NameShader(holder.shader, holder.shader.name);
                kit.Add(holder);
            }
        }

        // Shaders made before a rendering context exists have no passes that draw: a drawing
        // test replaces them by copies made inside its context.
        public static void LoadShadersForDrawing()
        {
            foreach (Material holder in kit)
            {
                Object.DestroyImmediate(holder.shader);
                Object.DestroyImmediate(holder);
            }
            kit.Clear();
            LoadShaders();
            // Starting a context forgets the property names: the ids the batches looked up
            // when they were first used are looked up again.
            for (int i = 0; i < UIDrawBatch.ClipRangeIds.Length; ++i)
            {
                UIDrawBatch.ClipRangeIds[i] = Shader.PropertyToID("_ClipRange" + i);
                UIDrawBatch.ClipArgsIds[i] = Shader.PropertyToID("_ClipArgs" + i);
            }
        }

        public static Texture2D Texture(int width, int height, Color color)
        {
            Texture2D texture = new Texture2D(width, height, TextureFormat.ARGB32, false);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    texture.SetPixel(x, y, color);
            texture.Apply();
            return texture;
        }

        public static void Frame()
        {
            TestPlatform.FrameStep(0.02f);
        }

        public static void Frames(int n)
        {
            for (int i = 0; i < n; ++i)
                Frame();
        }

        public static UIPanel Panel(Scratch scratch, string name, GameObject parent = null)
        {
            GameObject go = scratch.Make(name, parent);
            return go.AddComponent<UIPanel>();
        }

        public static T Widget<T>(Scratch scratch, string name, GameObject parent, int depth) where T : UIWidget
        {
            GameObject go = scratch.Make(name, parent);
            T widget = go.AddComponent<T>();
            widget.depth = depth;
            return widget;
        }

        public static CountingTexture Picture(Scratch scratch, string name, GameObject parent, Texture texture,
                                              int depth)
        {
            CountingTexture widget = Widget<CountingTexture>(scratch, name, parent, depth);
            widget.texture = texture;
            return widget;
        }

        // The panels and batches made by earlier tests are gone before a test begins.
        public static void AssertClean()
        {
            Assert.AreEqual(0, UIPanel.ActivePanels.count, "no panel left enabled by an earlier test");
        }
    }
}
