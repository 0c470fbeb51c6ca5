using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameBoard;
using Object = VantuEngine.Object;

namespace VantuTests.GameLevel
{
    // A theme with a layout prefab (kept inactive), a bootstrap stand-in for the interface scale,
    // and every layout, board and object made put back at the end.
    public sealed class LayoutFixture : IDisposable
    {
        public readonly List<Object> made = new List<Object>();
        public readonly LevelTheme theme;
        public readonly AppBootstrap bootstrap;
        private readonly AppBootstrap m_Bootstrap = AppBootstrap.Instance;

        public LayoutFixture(float uiScale)
        {
            // The layout's quads are built-in quad primitives.
            TestPlatform.UseBuiltinQuad(true);
            GameObject holder = new GameObject("Bootstrap stand-in");
            holder.SetActive(false);
            made.Add(holder);
            bootstrap = holder.AddComponent<AppBootstrap>();
            bootstrap.UiScale = uiScale;
            AppBootstrap.Instance = bootstrap;
            theme = ScriptableObject.CreateInstance<LevelTheme>();
            made.Add(theme);
            GameObject prefab = new GameObject("Layout prefab");
            prefab.SetActive(false);
            made.Add(prefab);
            theme.layoutPrefab = prefab.AddComponent<ScreenLayout>();
            theme.referenceRect = new Rect(0f, 0f, 315f, 315f);
        }

        public ScreenLayout Layout(Vector2 boardSize)
        {
            ScreenLayout layout = ScreenLayout.Instantiate(theme);
            made.Add(layout.gameObject);
            layout.boardSize = boardSize;
            return layout;
        }

        public static void Step(int frames)
        {
            for (int i = 0; i < frames; i++)
                TestPlatform.FrameStep(0.02f);
        }

        public static BackdropLayer Layer(float extraHeight)
        {
            BackdropLayer layer = new BackdropLayer();
            layer.extraHeight = extraHeight;
            return layer;
        }

        public void Dispose()
        {
            for (int i = made.Count - 1; i >= 0; i--)
                if (made[i] != null)
                    Object.DestroyImmediate(made[i]);
            AppBootstrap.Instance = m_Bootstrap;
            TestPlatform.UseBuiltinQuad(false);
            Assert.IsTrue(ScreenLayout.Instance == null, "no layout outlives the test");
        }
    }

    public class ScreenLayoutTests
    {
        [Test]
        public void ScaleAndRectFollowTheBoardTheReferenceAndTheInterfaceScale()
        {
            // interface scale, reference width and height; expected scale and rectangle.
            object[,] cases = {
                { 2f, 315f, 315f, new Vector2(4f, 4f), new Rect(0f, 0f, 1260f, 1260f) },
                { 2f, 0f, 315f, new Vector2(0f, 4f), new Rect(0f, 0f, 0f, 1260f) },
                // An unusable scale of 0 counts as 1.
                { 0f, 315f, 630f, new Vector2(2f, 1f), new Rect(0f, 0f, 630f, 630f) },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                using (LayoutFixture f = new LayoutFixture((float)cases[i, 0]))
                {
                    f.theme.referenceRect = new Rect(0f, 0f, (float)cases[i, 1], (float)cases[i, 2]);
                    ScreenLayout layout = f.Layout(new Vector2(630f, 630f));
                    Assert.AreEqual(cases[i, 3], layout.GetScale(), "scale, case " + i);
                    Assert.AreEqual(cases[i, 4], layout.GetRect(), "rectangle, case " + i);
                    Assert.IsTrue(layout.Theme == f.theme && ScreenLayout.Instance == layout, "the clone has the theme, case " + i);
                }
            }
            using (LayoutFixture f = new LayoutFixture(2f))
            {
                AppBootstrap.Instance = null;
                ScreenLayout layout = f.Layout(new Vector2(630f, 630f));
                Assert.AreEqual(new Vector2(2f, 2f), layout.GetScale(), "no bootstrap: a scale of 1");
            }
        }

        [Test]
        public void LayersStackAboveTheBoardAtTheirDepths()
        {
            using (LayoutFixture f = new LayoutFixture(2f))
            {
                f.theme.backdropLayers = new[] { LayoutFixture.Layer(0f), LayoutFixture.Layer(0.5f), LayoutFixture.Layer(0f) };
                f.theme.backdropLayers[2].scrollSpeed = new Vector2(0.5f, 0f);
                ScreenLayout layout = f.Layout(new Vector2(100f, 50f));
                LayoutFixture.Step(1);
                // No board art: the board's top is the scaled board height.
                float boardTop = layout.GetScale().y * 50f;
                Vector2 area = new Vector2(Screen.width, Screen.height - boardTop);
                Assert.AreEqual(area, layout.BackdropArea, "the area above the board");
                Assert.IsTrue(layout.LayerCount == 3 && layout.boardQuad == null && layout.decorations.Count == 0,
                              "three layers, no board art, no decorations");
                for (int i = 0; i < 3; i++)
                {
                    Transform t = layout.GetLayerQuad(i).transform;
                    Assert.IsTrue(t.parent == layout.transform && t.localPosition.z == -i, "layer " + i + " at depth " + -i);
                }
                Transform tall = layout.GetLayerQuad(1).transform;
                Assert.IsTrue(Mathf.Abs(tall.localScale.y - 1.5f * area.y) < 0.01f, "half the area higher: " + tall.localScale.y);
                float top = tall.position.y + tall.localScale.y * 0.5f;
                Assert.IsTrue(Mathf.Abs(top - (Screen.height * 0.5f + 0.5f * area.y)) < 0.01f, "its top half the area above the screen's");
                float plainTop = layout.GetLayerQuad(0).transform.position.y + area.y * 0.5f;
                Assert.IsTrue(Mathf.Abs(plainTop - Screen.height * 0.5f) < 0.01f, "a plain layer's top at the screen's top");
                Assert.IsTrue(layout.GetLayerQuad(2).GetComponent<MaterialUvScroller>() != null &&
                              layout.GetLayerQuad(0).GetComponent<MaterialUvScroller>() == null, "only the moving layer scrolls");
                layout.PlayOnAll(true);
            }
        }

        [Test]
        public void BoardArtAndDecorationsNeedTheirBoard()
        {
            using (LayoutFixture f = new LayoutFixture(0f))
            {
                SpriteArt art = ScriptableObject.CreateInstance<SpriteArt>();
                f.made.Add(art);
                f.theme.boardArt = art;
                GameObject decoration = new GameObject("Decoration");
                decoration.SetActive(false);
                f.made.Add(decoration);
                decoration.AddComponent<Sprite2D>();
                f.theme.decorationPrefabs = new[] { decoration };
                // No board: the art is built, nothing is strewn, and a scale of 0 moves nothing to
                // infinity.
                ScreenLayout layout = f.Layout(new Vector2(315f, 315f));
                LayoutFixture.Step(1);
                Assert.IsTrue(layout.boardQuad != null && layout.decorations.Count == 0, "board art, no decorations");
                Vector3 p = layout.boardQuad.transform.localPosition;
                Assert.IsTrue(!float.IsInfinity(p.y) && !float.IsNaN(p.y) && p.x == 157.5f, "the art's place: " + p);
            }
            using (LayoutFixture f = new LayoutFixture(1f))
            using (BoardFixture b = new BoardFixture(1))
            {
                b.Plain(7, 7, false);
                SpriteArt art = ScriptableObject.CreateInstance<SpriteArt>();
                f.made.Add(art);
                f.theme.boardArt = art;
                GameObject decoration = new GameObject("Decoration");
                decoration.SetActive(false);
                f.made.Add(decoration);
                decoration.AddComponent<Sprite2D>();
                f.theme.decorationPrefabs = new[] { decoration };
                ScreenLayout layout = f.Layout(new Vector2(315f, 315f));
                layout.boardArtParent = b.board.transform;
                LayoutFixture.Step(1);
                // Two columns of eight on each side and the row of seven below.
                Assert.AreEqual(39, layout.decorations.Count, "decorations around the board");
                Assert.IsTrue(layout.boardQuad.transform.parent == b.board.transform, "the art under the board");
                foreach (Sprite2D d in layout.decorations)
                    f.made.Add(d.gameObject);
            }
        }

        [Test]
        public void ALayoutReplacedWithinAFrameTakesThePlaceAndASecondLiveOneIsRefused()
        {
            using (LayoutFixture f = new LayoutFixture(1f))
            {
                ScreenLayout first = f.Layout(Vector2.zero);
                LayoutFixture.Step(1);
                bool refused = false;
                Application.RegisterLogCallback((c, s, t) => refused |= c.Contains(ScreenLayout.SecondLayoutMessage));
                try
                {
                    f.Layout(Vector2.zero);
                }
                catch (Exception e)
                {
                    refused |= e.ToString().Contains(ScreenLayout.SecondLayoutMessage);
                }
                finally
                {
                    Application.RegisterLogCallback(null);
                }
                Assert.IsTrue(refused && ScreenLayout.Instance == first, "a second live layout is refused");
                Object.DestroyImmediate(f.made[f.made.Count - 1]);

                Object.Destroy(first.gameObject);
                ScreenLayout next = f.Layout(Vector2.zero);
                Assert.IsTrue(ScreenLayout.Instance == next, "the replacement takes the place at once");
                LayoutFixture.Step(1);
                Assert.IsTrue(first == null && ScreenLayout.Instance == next, "and keeps it once the old one is gone");
            }
        }
    }
}
