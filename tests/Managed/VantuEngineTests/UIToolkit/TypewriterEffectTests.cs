using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class TypewriterEffectTests
    {
        // Frames a little longer than a tenth of a second: at 10 characters per second each reveals
        // one character, without the clock's rounding deciding.
        private const float Tenth = 0.105f;

        private sealed class Typed : IDisposable
        {
            public readonly LayoutSettings settings = new LayoutSettings();
            public readonly Scratch scratch = new Scratch();
            public readonly UITextLabel label;
            public readonly TypewriterEffect effect;
            public int finished;

            public Typed(string text, int rate, float pause = 0f, float fade = 0f)
            {
                UIScene.AssertClean();
                GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                label = UILabels.Make<UITextLabel>(scratch, panel, "label", UILabels.TenFont(scratch), 400, 200);
                label.Text = text;
                label.gameObject.SetActive(false);
                effect = label.gameObject.AddComponent<TypewriterEffect>();
                effect.CharactersPerSecond = rate;
                effect.PunctuationPause = pause;
                effect.LineBreakPause = pause;
                effect.FadeDuration = fade;
                UIEventCallback.Add(effect.FinishedHandlers, () =>
                {
                    Assert.IsTrue(TypewriterEffect.Current == effect, "current while the handlers run");
                    ++finished;
                });
                // The clock of the frame after a test's set-up can hold back; start on a steady one.
                TestPlatform.FrameStep(Tenth);
                label.gameObject.SetActive(true);
            }

            // The label's text after each frame of the given lengths.
            public string Frames(params float[] seconds)
            {
                List<string> shown = new List<string>();
                foreach (float s in seconds)
                {
                    TestPlatform.FrameStep(s);
                    shown.Add(label.Text + (finished > 0 ? "!" : ""));
                }
                return string.Join("|", shown.ToArray());
            }

            public void Dispose()
            {
                scratch.Dispose();
                settings.Dispose();
            }
        }

        [Test]
        public void CharactersComeAtTheRateWithPausesAtSentenceEnds()
        {
            string[] table = {
                // text, frames of a tenth, shown after each ("!" once finished)
                "Hello.", "H|He|Hel|Hell|Hello|Hello.!",
                "A.B", "A|A.|A.B!",
                "A. B", "A|A.|A.|A.",
                "A.\nB", "A|A.|A.|A.",
                "[ff0000]AB", "[ff0000]A|[ff0000]AB!",
                "[ff0000]", "[ff0000]!",
            };
            for (int i = 0; i < table.Length; i += 2)
            {
                using (Typed t = new Typed(table[i], 10, 1f))
                {
                    int frames = table[i + 1].Split('|').Length;
                    float[] steps = new float[frames];
                    for (int k = 0; k < frames; ++k)
                        steps[k] = Tenth;
                    Assert.AreEqual(table[i + 1], t.Frames(steps), "'" + table[i] + "'");
                    Assert.IsTrue(t.finished <= 1, "finished at most once");
                    if (t.finished == 1)
                        Assert.IsTrue(!t.effect.IsActive, "inactive once finished");
                }
            }
        }

        [Test]
        public void ALongFrameCatchesUp()
        {
            using (Typed t = new Typed("A. BC", 10, 1f))
            {
                Assert.AreEqual("A|A.|A.", t.Frames(Tenth, Tenth, Tenth), "waiting after the sentence");
                Assert.AreEqual("A. BC!", t.Frames(1.5f), "one long frame reveals the rest");
            }
            using (Typed t = new Typed("ABC", 0))
            {
                Assert.AreEqual("A", t.Frames(0.5f), "0 per second: one per second");
                Assert.AreEqual(1, t.effect.CharactersPerSecond, "stored as 1");
                Assert.AreEqual("A|AB", t.Frames(0.3f, 0.75f), "the next a second later");
            }
        }

        [Test]
        public void FadesUseAlphaCodesUntilOpaque()
        {
            using (Typed t = new Typed("AB", 10, 0f, 0.5f))
            {
                t.Frames(Tenth);
                string first = t.label.Text;
                Assert.IsTrue(first.StartsWith("[") && first.EndsWith("]A") && !first.StartsWith("[00]") &&
                                  !first.StartsWith("[ff]"),
                              "a piece at its current alpha: " + first);
                t.Frames(Tenth);
                string two = t.label.Text;
                Assert.IsTrue(two.StartsWith("[") && two.IndexOf("]B") > 0 && two.Split('[').Length == 3,
                              "two pieces, each with its code: " + two);
                string later = t.Frames(0.2f, 0.2f, 0.2f, 0.2f);
                Assert.IsTrue(later.Contains("|AB|AB!") && !later.StartsWith("AB!") && t.finished == 1,
                              "opaque: plain text, finished in the frame after: " + later);
            }
            using (Typed t = new Typed("AB", 10, 0f, -1f))
            {
                Assert.AreEqual("A|AB!", t.Frames(Tenth, Tenth), "a negative fade: no fading");
            }
        }

        [Test]
        public void RestartFinishesTheRunningRevealFirst()
        {
            using (Typed t = new Typed("Hello", 10))
            {
                t.Frames(Tenth, Tenth);
                t.effect.Restart();
                Assert.IsTrue(t.label.Text == "Hello" && t.finished == 1 && t.effect.IsActive,
                              "the full text and the handlers once, then active again");
                t.finished = 0;
                Assert.AreEqual("H|He", t.Frames(Tenth, Tenth), "started over from the first character");
                t.effect.Finish();
                Assert.IsTrue(t.label.Text == "Hello" && t.finished == 1 && !t.effect.IsActive, "finished at once");
                t.effect.Finish();
                Assert.AreEqual(1, t.finished, "finishing an idle effect does nothing");
            }
            using (Scratch scratch = new Scratch())
            {
                GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                TypewriterEffect bare = scratch.Make("bare", panel).AddComponent<TypewriterEffect>();
                int finished = 0;
                UIEventCallback.Add(bare.FinishedHandlers, () => ++finished);
                UIScene.Frame();
                Assert.IsTrue(!bare.IsActive && finished == 0, "no label: idle, nothing announced");
            }
        }
    }
}
