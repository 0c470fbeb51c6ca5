using System;
using System.Collections.Generic;
using System.Reflection;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // The translation tables and the language preference as a test found them, put back at its
    // end.
    public sealed class LanguageState : IDisposable
    {
        private readonly FieldInfo[] fields =
            typeof(Localization).GetFields(BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public);
        private readonly object[] saved;
        private readonly bool hadPreference = PlayerPrefs.HasKey(Localization.languagePrefKey);
        private readonly string preference = PlayerPrefs.GetString(Localization.languagePrefKey, "");

        public LanguageState()
        {
            saved = new object[fields.Length];
            for (int i = 0; i < fields.Length; ++i)
                if (!fields[i].IsLiteral)
                    saved[i] = fields[i].GetValue(null);
        }

        public static void Use(string language, params string[] pairs)
        {
            Dictionary<string, string> table = new Dictionary<string, string>();
            for (int i = 0; i + 1 < pairs.Length; i += 2)
                table[pairs[i]] = pairs[i + 1];
            Localization.Set(language, table);
        }

        public void Dispose()
        {
            for (int i = 0; i < fields.Length; ++i)
                if (!fields[i].IsLiteral && !fields[i].IsInitOnly)
                    fields[i].SetValue(null, saved[i]);
            if (hadPreference)
                PlayerPrefs.SetString(Localization.languagePrefKey, preference);
            else
                PlayerPrefs.DeleteKey(Localization.languagePrefKey);
        }
    }

    // The localized value, the tooltip and the scrolling text list.
    public class UITextComponentTests
    {
        [Test]
        public void LocalizedValuesFollowTheLanguage()
        {
            UIAtlases.InContext(() =>
            {
                Texture2D texture = UIScene.Texture(64, 64, Color.white);
                using (new LayoutSettings())
                using (LanguageState languages = new LanguageState())
                using (Scratch scratch = new Scratch())
                {
                    UICamera.ControlScheme oldScheme = UICamera.currentScheme;
                    try
                    {
                        LanguageState.Use("English", "TITLE", "Title", "NAME", "Your name", "FLAG", "flag_en");
                        GameObject root = scratch.Make("root");
                        root.AddComponent<UIRoot>();
                        GameObject panel = UIScene.Panel(scratch, "panel", root).gameObject;
                        UIBitmapFont font = UILabels.TenFont(scratch);

                        UITextLabel title = UILabels.Make<UITextLabel>(scratch, panel, "title", font, 100, 20);
                        title.Text = "TITLE";
                        title.gameObject.AddComponent<UILocalizedValue>();
                        UITextLabel keyed = UILabels.Make<UITextLabel>(scratch, panel, "keyed", font, 100, 20);
                        keyed.gameObject.AddComponent<UILocalizedValue>().key = "TITLE";

                        UITextLabel nameLabel = UILabels.Make<UITextLabel>(scratch, panel, "name", font, 100, 20);
                        UITextInput input = nameLabel.gameObject.AddComponent<UITextInput>();
                        input.label = nameLabel;
                        nameLabel.gameObject.AddComponent<UILocalizedValue>().key = "NAME";

                        UISpriteAtlas atlas = UIAtlases.Make(scratch, "atlas", texture, UIAtlases.Record("flag_en", 0, 0, 8, 4),
                                                             UIAtlases.Record("flag_fr", 8, 0, 6, 4),
                                                             UIAtlases.Record("flag_over", 16, 0, 6, 4));
                        UISprite flag = UIScene.Widget<UISprite>(scratch, "flag", panel, 0);
                        flag.Atlas = atlas;
                        flag.gameObject.AddComponent<BoxCollider>();
                        UIClickButton button = flag.gameObject.AddComponent<UIClickButton>();
                        button.EffectTarget = flag.gameObject;
                        button.HoverSprite = "flag_over";
                        flag.gameObject.AddComponent<UILocalizedValue>().key = "FLAG";

                        LanguageState.Use("English", "TITLE", "Title", "NAME", "Your name", "FLAG", "flag_en");
                        Assert.AreEqual("TITLE", title.Text, "a change before the start is ignored");
                        UIScene.Frame();
                        Assert.AreEqual("Title Title", title.Text + " " + keyed.Text, "the label's text as the key");
                        Assert.AreEqual("Your name Your name", input.DefaultText + " " + nameLabel.Text,
                                        "an input's label: the input's default text");
                        Assert.AreEqual("flag_en flag_en 8x4", flag.SpriteName + " " + button.NormalSprite + " " +
                                                                    flag.width + "x" + flag.height,
                                        "a sprite and its button, pixel-perfect");

                        input.Value = "Ann";
                        LanguageState.Use("French", "TITLE", "Titre", "NAME", "Votre nom", "FLAG", "flag_fr");
                        Assert.AreEqual("Titre Votre nom Ann", keyed.Text + " " + input.DefaultText + " " + nameLabel.Text,
                                        "looked up again; the input shows its value");
                        Assert.AreEqual("Titre", title.Text, "the label's first text stays its key");
                        Assert.AreEqual("flag_fr flag_fr 6x4", flag.SpriteName + " " + button.NormalSprite + " " +
                                                                    flag.width + "x" + flag.height, "the sprite follows");

                        UICamera.currentScheme = UICamera.ControlScheme.Mouse;
                        flag.gameObject.SendMessage("OnHover", true);
                        Assert.AreEqual("flag_over", flag.SpriteName, "the button shows its hover sprite");
                        LanguageState.Use("English", "FLAG", "flag_en");
                        flag.gameObject.SendMessage("OnHover", false);
                        Assert.AreEqual("flag_en flag_en", flag.SpriteName + " " + button.NormalSprite,
                                        "changed while hovered: the button returns to the new language's sprite");
                        flag.gameObject.SendMessage("OnHover", true);
                        flag.gameObject.SendMessage("OnHover", false);
                        Assert.AreEqual("flag_en", flag.SpriteName, "and keeps it");
                        LanguageState.Use("French", "FLAG", "flag_fr");
                        button.EffectTarget = null;
                        LanguageState.Use("English", "FLAG", "flag_en");
                        Assert.AreEqual("flag_en flag_fr", flag.SpriteName + " " + button.NormalSprite,
                                        "a button that shows another object keeps its sprite");
                    }
                    finally
                    {
                        UICamera.currentScheme = oldScheme;
                        Object.DestroyImmediate(texture);
                    }
                }
            });
        }

        private static UITooltip MakeTooltip(Scratch scratch, out UITextLabel label)
        {
            GameObject go = scratch.Make("tooltip");
            go.AddComponent<UIPanel>();
            label = UILabels.Make<UITextLabel>(scratch, go, "text", UILabels.TenFont(scratch), 100, 20);
            label.overflow = UITextLabel.OverflowRule.GrowBoth;
            UITooltip tooltip = go.AddComponent<UITooltip>();
            tooltip.textLabel = label;
            return tooltip;
        }

        [Test]
        public void TheTooltipFadesInSquaredAndOutWhenThePointerLeaves()
        {
            using (new LayoutSettings())
            using (Scratch scratch = new Scratch())
            {
                UITooltip.Show("nobody");
                Assert.IsTrue(!UITooltip.IsVisible, "no tooltip: nothing");
                GameObject a = scratch.Make("a"), b = scratch.Make("b");
                UITextLabel label;
                UITooltip tooltip = MakeTooltip(scratch, out label);
                tooltip.scaleTransition = false;
                UIScene.Frame();
                try
                {
                    UICamera.hoveredObject = a;
                    UITooltip.Show("abc");
                    Assert.IsTrue(UITooltip.IsVisible && label.Text == "abc", "shown");
                    TestPlatform.FrameStep(0.05f);
                    float alpha = tooltip.CurrentAlpha;
                    Assert.IsTrue(alpha > 0f && alpha < 1f, "fading in: " + alpha);
                    Assert.IsTrue(Mathf.Abs(label.color.a - alpha * alpha) < 0.0001f, "the widgets get its square");
                    UICamera.hoveredObject = b;
                    UIScene.Frame();
                    Assert.IsTrue(!UITooltip.IsVisible && tooltip.CurrentAlpha < alpha, "another object: fading out");
                    UICamera.hoveredObject = a;
                    UITooltip.Show("");
                    Assert.IsTrue(!UITooltip.IsVisible, "an empty text hides");
                    UITooltip.Show("abc");
                    UITooltip.Hide();
                    Assert.IsTrue(!UITooltip.IsVisible, "hidden");
                    // Other scripts set the text and the alpha of the tooltip itself.
                    tooltip.SetText("def");
                    Assert.IsTrue(UITooltip.IsVisible && label.Text == "def", "the text set on the tooltip");
                    tooltip.SetAlpha(0.5f);
                    Assert.IsTrue(Mathf.Abs(label.color.a - 0.5f) < 0.0001f, "the alpha set on the tooltip");
                }
                finally
                {
                    UICamera.hoveredObject = null;
                }
                Object.DestroyImmediate(tooltip.gameObject);
                Assert.IsTrue(UITooltip.current == null, "the instance is forgotten");
            }
        }

        [Test]
        public void TheTooltipStaysOnTheScreen()
        {
            using (new LayoutSettings())
            using (UIInputScene scene = new UIInputScene())
            {
                UITextLabel label;
                UITooltip tooltip = MakeTooltip(scene.scratch, out label);
                tooltip.scaleTransition = false;
                UIScene.Frame();
                try
                {
                    TestPlatform.SetMousePosition(120f, 100f);
                    UIScene.Frame();
                    UITooltip.Show("abc");
                    Vector3 p = tooltip.transform.localPosition;
                    // 30 wide: pulled left to 128 - 30 pixels of the screen, 34 from the centre.
                    Assert.AreEqual("34,36", p.x + "," + p.y, "near the right edge, with a camera");
                    scene.camera.orthographicSize = 0f;
                    UITooltip.Show("abc");
                    p = tooltip.transform.localPosition;
                    Assert.AreEqual("34,36", p.x + "," + p.y, "no size: not clamped, and left where it was");
                    tooltip.uiCamera = null;
                    UITooltip.Show("abc");
                    p = tooltip.transform.localPosition;
                    Assert.IsTrue(!float.IsNaN(p.x), "the position is kept without a camera");
                }
                finally
                {
                    TestPlatform.SetMousePosition(0f, 0f);
                    UIScene.Frame();
                }
            }
        }

        private static UIScrollingTextList MakeList(Scratch scratch, GameObject panel, int height)
        {
            GameObject go = scratch.Make("list", panel);
            UILabels.Make<UITextLabel>(scratch, go, "lines", UILabels.TenFont(scratch), 40, height);
            return go.AddComponent<UIScrollingTextList>();
        }

        [Test]
        public void TheListKeepsItsHistoryAndScrollsByLines()
        {
            using (new LayoutSettings())
            using (Scratch scratch = new Scratch())
            {
                GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                UIScrollingTextList list = MakeList(scratch, panel, 50);
                UIScene.Frame();
                for (int i = 0; i < 4; ++i)
                    list.Add("abcd efgh " + "abcdefghij"[i] + "ij");
                // 12 lines of which 5 show.
                Assert.AreEqual("12 7 abcd|efgh|aij|abcd|efgh", list.TotalLines + " " + list.ScrollHeight + " " +
                                                                     UILabels.Shown(list.label.Text), "at the top");
                list.ScrollValue = 0.3f;
                Assert.AreEqual("aij|abcd|efgh|bij|abcd", UILabels.Shown(list.label.Text), "0.3 of 7 skips 2 lines");
                list.OnScroll(0.7f);
                Assert.AreEqual(0f, list.ScrollValue, "the wheel: a row a notch, held at 0");
                list.OnDrag(new Vector2(0f, 20f));
                Assert.AreEqual(2f / 7, list.ScrollValue, "dragging up by two rows");
                list.ScrollValue = 5f;
                Assert.AreEqual("1 dij", list.ScrollValue + " " + list.label.Text.Substring(list.label.Text.Length - 3),
                                "the end");

                list.paragraphHistory = 3;
                UIScrollingTextList.Paragraph oldest = list.Paragraphs.items[0];
                list.Add("x");
                Assert.AreEqual("4 x", list.Paragraphs.count + " " + list.Paragraphs.items[3].text,
                                "one over the history: the oldest goes");
                Assert.IsTrue(list.Paragraphs.items[3] == oldest, "and is reused");
                list.paragraphHistory = 0;
                list.Clear();
                list.Add("a");
                list.Add("b");
                Assert.AreEqual("1 b", list.Paragraphs.count + " " + list.label.Text, "no history keeps the newest");

                list.label.width = 100;
                list.Add("abcd efgh");
                UIScene.Frame();
                Assert.AreEqual(1, list.TotalLines, "wrapped again at the new width");
                list.label.fontSize = 0;
                Assert.AreEqual(1f, list.RowHeight, "a row is at least one unit high");
                list.OnScroll(1f);
                list.OnDrag(new Vector2(0f, 1f));
                Assert.IsTrue(!float.IsNaN(list.ScrollValue), "scrolling divides by no zero");
            }
        }

        [Test]
        public void TheListFollowsItsBarAndStartsAtTheEndInTheChatStyle()
        {
            using (new LayoutSettings())
            using (Scratch scratch = new Scratch())
            {
                GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                UIScrollingTextList list = MakeList(scratch, panel, 20);
                UIScrollTrack track = scratch.Make("track", panel).AddComponent<UIScrollTrack>();
                list.scrollBar = track;
                UIScene.Frame();
                list.Add("abcd efgh ijab");
                Assert.IsTrue(Mathf.Abs(track.BarSize - 2f / 3) < 0.0001f, "the bar's section: two of three lines");
                list.ScrollValue = 0.75f;
                Assert.AreEqual("0.75 efgh|ijab", list.ScrollValue + " " + UILabels.Shown(list.label.Text),
                                "the bar moved and the list followed");

                UIScrollingTextList chat = MakeList(scratch, panel, 20);
                chat.style = UIScrollingTextList.Style.Chat;
                UIScene.Frame();
                chat.Add("abcd efgh ijab");
                Assert.AreEqual("1 efgh|ijab BottomLeft", chat.ScrollValue + " " + UILabels.Shown(chat.label.Text) + " " +
                                                               chat.label.pivot, "the newest lines");

                GameObject bare = scratch.Make("bare", panel);
                UIScrollingTextList empty = bare.AddComponent<UIScrollingTextList>();
                UIScene.Frame();
                empty.Add("text");
                Assert.AreEqual("1 False", empty.Paragraphs.count + " " + empty.IsValid, "no label: the list only");
            }
        }
    }
}
