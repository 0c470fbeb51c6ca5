using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.Fixtures;
using VantuTests.GameBoard;
using Object = VantuEngine.Object;

namespace VantuTests.GameServices
{
    // A rendering context (materials take their textures from their shaders' properties), the
    // content tool's quad as the built-in one, objects made by a test and destroyed at the end;
    // the log lines of an action; frames stepped with the scripts' passes.
    public sealed class SceneHelperFixture : IDisposable
    {
        public const float Frame = 0.02f;
        public readonly List<Object> made = new List<Object>();

        private readonly bool rendering;

        public SceneHelperFixture() : this(true)
        {
        }

        // Without rendering the cameras see the test platform's screen, not a small target.
        public SceneHelperFixture(bool rendering)
        {
            this.rendering = rendering;
            BoardRandom.Source = new SeededRandom(3);
            TestPlatform.UseBuiltinQuad(true);
            if (rendering)
                Assert.IsTrue(TestPlatform.StartRendering(RenderingAssets.Size), "a rendering context");
            // The first frame after a start takes a frame time of its own: the tests' frames come after.
            Step();
        }

        public GameObject Object(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        public T Asset<T>(string name) where T : ScriptableObject
        {
            T asset = ScriptableObject.CreateInstance<T>();
            asset.name = name;
            made.Add(asset);
            return asset;
        }

        // A plain material whose main texture is width x height.
        public Material Textured(int width, int height)
        {
            Material material = new Material(RenderingAssets.QuadShader("Test/Sheet"));
            Texture2D texture = new Texture2D(width, height);
            material.mainTexture = texture;
            made.Add(material);
            made.Add(texture);
            return material;
        }

        public static void Step(int frames, float seconds)
        {
            for (int i = 0; i < frames; i++)
                TestPlatform.FrameStep(seconds);
        }

        public static void Step()
        {
            TestPlatform.FrameStep(Frame);
        }

        public static List<string> Logged(Action action)
        {
            List<string> lines = new List<string>();
            Application.RegisterLogCallback((condition, stackTrace, type) => lines.Add(condition));
            try
            {
                action();
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            return lines;
        }

        public static bool Near(float a, float b)
        {
            return Math.Abs(a - b) < 1e-4f;
        }

        public static bool Near(Vector2 a, Vector2 b)
        {
            return Near(a.x, b.x) && Near(a.y, b.y);
        }

        public static bool Near(Vector3 a, Vector3 b)
        {
            return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
        }

        public static bool Near(Rect a, Rect b)
        {
            return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.width, b.width) && Near(a.height, b.height);
        }

        public void Dispose()
        {
            BoardRandom.Source = BoardRandom.Engine;
            TestPlatform.UseBuiltinQuad(false);
            for (int i = made.Count - 1; i >= 0; i--)
                if (made[i] != null)
                    VantuEngine.Object.DestroyImmediate(made[i]);
            made.Clear();
            if (rendering)
                TestPlatform.StopRendering();
        }
    }
}
