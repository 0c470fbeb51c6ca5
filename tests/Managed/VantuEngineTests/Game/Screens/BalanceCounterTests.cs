using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameProfile;
using Object = VantuEngine.Object;

namespace VantuTests.GameScreens
{
    public class BalanceCounterTests
    {
        [Test]
        public void TheCoinCounterCountsFastAtFirstAndSlowerNearTheBalance()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                f.Data.coins = 100;
                UITextLabel label = f.Label("Coins");
                SecondCurrencyCounter counter = f.Woken<SecondCurrencyCounter>("Counter", c => c.label = label);
                ScreenFixture.Step(1);
                Assert.IsTrue(counter.shownValue == 100f && label.Text == "100", "the first frame shows the balance at once: " + label.Text);

                f.Data.coins = 150;
                ScreenFixture.Step(1);
                Assert.IsTrue(Mathf.Abs(counter.shownValue - 102f) < 1e-3f, "100 units a second at first: " + counter.shownValue);
                float last = counter.shownValue, lastStep = 2f;
                int frames = 1;
                while (counter.shownValue < 150f && frames < 200)
                {
                    ScreenFixture.Step(1);
                    frames++;
                    float step = counter.shownValue - last;
                    Assert.IsTrue(step <= lastStep + 1e-3f && (step >= 20f * 0.02f - 1e-3f || counter.shownValue == 150f), "slower near the end, never below 20 a second: " + step);
                    last = counter.shownValue;
                    lastStep = step;
                }
                Assert.IsTrue(counter.shownValue == 150f && label.Text == "150" && frames > 10, "reaches the balance exactly: " + frames);

                f.Data.coins = 130;
                counter.Snap();
                counter.SetFrom(30f);
                ScreenFixture.Step(1);
                Assert.IsTrue(counter.shownValue > 100f && counter.shownValue < 102f, "SetFrom(30) counts up from 100: " + counter.shownValue);

                counter.frozen = true;
                f.Data.coins = 500;
                string shown = label.Text;
                ScreenFixture.Step(3);
                Assert.AreEqual(shown, label.Text, "frozen: the text stays");
                counter.frozen = false;
                counter.Snap();
                Assert.AreEqual("500", label.Text, "Snap shows the balance");
                counter.SetFrom(0f);
                Assert.AreEqual(0f, 500f - counter.shownValue, "SetFrom(0) over a shown value counts from the balance");
                counter.shownValue = 0f;
                counter.SetFrom(0f);
                Assert.AreEqual(-1f, counter.shownValue, "SetFrom(0) with nothing above 0 shown: shown at once next");

                f.Data.coins = 10;
                counter.shownValue = 40f;
                ScreenFixture.Step(1);
                Assert.IsTrue(Mathf.Abs(counter.shownValue - 38.8f) < 1e-3f, "counts down as up: " + counter.shownValue);
            }
        }

        [Test]
        public void TheItemCountersCountBothKindsAndSetFromOneOfThem()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                f.Data.resourceCounts[0] = 5;
                f.Data.resourceCounts[1] = 7;
                UITextLabel first = f.Label("First"), second = f.Label("Second");
                ItemCounters counters = f.Woken<ItemCounters>("Items", c => { c.firstLabel = first; c.secondLabel = second; });
                ScreenFixture.Step(1);
                Assert.IsTrue(first.Text == "5" && second.Text == "7", "both shown at once: " + first.Text + " " + second.Text);
                counters.SetFrom(4f, 1);
                counters.SetFrom(4f, 2);
                Assert.IsTrue(counters.shownFirst == 5f && counters.shownSecond == 3f, "only the named kind counts again");
                ScreenFixture.Step(1);
                Assert.IsTrue(counters.shownSecond > 3f && counters.shownSecond < 7f && first.Text == "5", "the second counts up: " + counters.shownSecond);
                f.Data.resourceCounts[0] = 9;
                counters.Snap();
                Assert.IsTrue(first.Text == "9" && second.Text == "7", "Snap shows both counts");
            }
        }

        [Test]
        public void WithoutAProfileHolderTheCountersShowNothing()
        {
            using (ScreenFixture f = new ScreenFixture(false))
            {
                UITextLabel coins = f.Label("Coins"), first = f.Label("First"), count = f.Label("Count"), time = f.Label("Time");
                SecondCurrencyCounter coinCounter = f.Woken<SecondCurrencyCounter>("Coin", c => c.label = coins);
                ItemCounters items = f.Woken<ItemCounters>("Items", c => c.firstLabel = first);
                BalanceCounter balance = f.Woken<BalanceCounter>("Balance", c => { c.countLabel = count; c.timeLabel = time; });
                ScreenFixture.Step(2);
                coinCounter.Snap();
                coinCounter.SetFrom(5f);
                items.Snap();
                items.SetFrom(5f, 0);
                Assert.IsTrue(coins.Text == "" && first.Text == "" && count.Text == "" && time.Text == "", "no text without a profile");
                Assert.IsTrue(coinCounter.shownValue == -1f && items.shownFirst == -1f && balance.shownCount == -1, "nothing shown");
            }
        }

        [Test]
        public void TheBalanceCounterShowsTheTimerBelowTheMaximumAndKeepsItWhenFrozen()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                PlayerData data = f.Data;
                data.cappedMaximum = 20;
                data.cappedBalance = 20;
                UITextLabel count = f.Label("Count"), time = f.Label("Time");
                UIClickButton button = f.Button("Button");
                BalanceCounter counter = f.Woken<BalanceCounter>("Balance", c => { c.countLabel = count; c.timeLabel = time; c.button = button; });
                ScreenFixture.Step(1);
                Assert.IsTrue(counter.shownCount == 20 && counter.shownMaximum == 20 && count.Text != "", "the balance and its maximum shown");
                Assert.AreEqual("", time.Text, "no refill time at the maximum");

                data.AddToCappedBalance(-5);
                f.profile.now = f.profile.now.AddSeconds(100);
                ScreenFixture.Step(1);
                Assert.IsTrue(counter.shownCount == 15 && time.Text != "" && counter.shownSeconds > 0, "below the maximum: the time to the next unit");

                counter.frozen = true;
                data.AddToCappedBalance(-5);
                int seconds = counter.shownSeconds;
                f.profile.now = f.profile.now.AddSeconds(7);
                ScreenFixture.Step(1);
                Assert.IsTrue(counter.shownCount == 15 && counter.shownSeconds == seconds - 7, "frozen: the count stays, the timer goes on: " + counter.shownSeconds);
                counter.frozen = false;
                data.cappedMaximum = 25;
                ScreenFixture.Step(1);
                Assert.IsTrue(counter.shownCount == 10 && counter.shownMaximum == 25, "a new maximum is shown too");

                counter.DisableButton();
                Assert.IsTrue(!button.IsEnabled, "DisableButton");
                counter.EnableButton();
                Assert.IsTrue(button.IsEnabled, "EnableButton");
                ShopScenes.opened.Clear();
                counter.OnClicked(count.gameObject);
                Assert.AreEqual(0, ShopScenes.opened.Count, "a click elsewhere opens nothing");
                UIEventForwarder.Get(button.gameObject).onClick(button.gameObject);
                Assert.AreEqual(1, ShopScenes.opened.Count, "a tap on the button opens the refill scene");
            }
        }

        [Test]
        public void TheCoinCounterTapOpensTheShopWithNothingMissing()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                UIClickButton button = f.Button("Button");
                f.Woken<SecondCurrencyCounter>("Coin", c => { c.label = f.Label("Coins"); c.button = button; });
                ScreenFixture.Step(1);
                CurrencyShopPopup.missingAmount = 40;
                ShopScenes.opened.Clear();
                UIEventForwarder.Get(button.gameObject).onClick(button.gameObject);
                Assert.IsTrue(CurrencyShopPopup.missingAmount == 0 && ShopScenes.opened.Count == 1, "the shop opens for the balance");
            }
        }
    }

    public class FillBarTests
    {
        private static UISpriteAtlas Atlas(ScreenFixture f)
        {
            UISpriteAtlas atlas = f.profile.Object("Atlas").AddComponent<UISpriteAtlas>();
            atlas.sprites.Add(new UISpriteData { name = "left", width = 10, height = 20 });
            atlas.sprites.Add(new UISpriteData { name = "mid", width = 4, height = 20 });
            atlas.sprites.Add(new UISpriteData { name = "right", width = 20, height = 20 });
            atlas.sprites.Add(new UISpriteData { name = "flat", width = 10, height = 0 });
            return atlas;
        }

        private static FillBar Bar(ScreenFixture f, UISpriteAtlas atlas, int width, string left, string right)
        {
            return f.Woken<FillBar>("Bar", b =>
            {
                UIWidget widget = b.gameObject.AddComponent<UIWidget>();
                widget.width = width;
                widget.height = 40;
                widget.depth = 3;
                b.leftCap = new IconRef { atlas = atlas, spriteName = left };
                b.middle = new IconRef { atlas = atlas, spriteName = "mid" };
                b.rightCap = new IconRef { atlas = atlas, spriteName = right };
            });
        }

        [Test]
        public void ThePartsAreMadeAtTheBarsHeightWithTheCapsInProportion()
        {
            using (ScreenFixture f = new ScreenFixture(false))
            {
                FillBar bar = Bar(f, Atlas(f), 200, "left", "right");
                ScreenFixture.Step(1);
                UISprite left = bar.parts[0], mid = bar.parts[1], right = bar.parts[2];
                Assert.IsTrue(left != null && mid != null && right != null && left.transform.parent == bar.transform, "three parts under the bar");
                Assert.IsTrue(left.width == 20 && right.width == 40 && left.height == 40 && mid.height == 40, "caps keep their proportions: " + left.width + " " + right.width);
                Assert.IsTrue(left.depth == 4 && mid.depth == 5 && right.depth == 4, "depths above the bar's");
                Assert.IsTrue(left.spriteType == UISpriteType.Filled && mid.spriteType == UISpriteType.Sliced && left.SpriteName == "left", "kinds and sprites");
            }
        }

        [Test]
        public void TheFillIsShownByTheCapsAndTheMiddle()
        {
            using (ScreenFixture f = new ScreenFixture(false))
            {
                FillBar bar = Bar(f, Atlas(f), 200, "left", "right");
                ScreenFixture.Step(1);
                UISprite left = bar.parts[0], mid = bar.parts[1], right = bar.parts[2];
                // W 200, left cap 20 (l = 0.1), right cap 40 (r = 0.2).
                var cases = new[] {
                    new { fill = 0f, stored = 0f, leftFill = 0f, midOn = false, rightOn = false, rightFill = 1f, midWidth = -1 },
                    new { fill = 0.01f, stored = 0.01f, leftFill = 0.4f, midOn = false, rightOn = false, rightFill = 1f, midWidth = -1 },
                    new { fill = 0.5f, stored = 0.5f, leftFill = 1f, midOn = true, rightOn = false, rightFill = 1f, midWidth = 80 },
                    new { fill = 0.7f, stored = 0.7f, leftFill = 1f, midOn = true, rightOn = false, rightFill = 1f, midWidth = 120 },
                    new { fill = 0.9f, stored = 0.9f, leftFill = 1f, midOn = true, rightOn = true, rightFill = 0.5f, midWidth = 140 },
                    new { fill = 1f, stored = 1f, leftFill = 1f, midOn = true, rightOn = true, rightFill = 1f, midWidth = 140 },
                    new { fill = 3f, stored = 1f, leftFill = 1f, midOn = true, rightOn = true, rightFill = 1f, midWidth = 140 },
                    new { fill = -2f, stored = 0f, leftFill = 0f, midOn = false, rightOn = false, rightFill = 1f, midWidth = -1 },
                };
                foreach (var c in cases)
                {
                    bar.fill = c.fill;
                    ScreenFixture.Step(1);
                    string what = "fill " + c.fill;
                    Assert.AreEqual(c.stored, bar.fill, what + ": stored clamped");
                    Assert.IsTrue(Mathf.Abs(left.FillAmount - c.leftFill) < 1e-4f, what + ": left cap " + left.FillAmount);
                    Assert.IsTrue(mid.enabled == c.midOn && right.enabled == c.rightOn, what + ": parts on " + mid.enabled + " " + right.enabled);
                    if (c.rightOn)
                        Assert.IsTrue(Mathf.Abs(right.FillAmount - c.rightFill) < 1e-4f && right.transform.localPosition.x == 198f, what + ": right cap " + right.FillAmount);
                    if (c.midWidth >= 0)
                        Assert.AreEqual(c.midWidth, mid.width, what + ": middle width");
                }
            }
        }

        [Test]
        public void ABarWithoutWidthOrWithMissingSpritesKeepsItsParts()
        {
            using (ScreenFixture f = new ScreenFixture(false))
            {
                UISpriteAtlas atlas = Atlas(f);
                FillBar odd = null;
                List<string> lines = ProfileFixture.Logged(() =>
                {
                    odd = Bar(f, atlas, 200, "flat", "nothing");
                    ScreenFixture.Step(1);
                });
                Assert.AreEqual(1, ProfileFixture.Count(lines, "not in its atlas"), "a missing sprite is reported");
                UISprite left = odd.parts[0], right = odd.parts[2];
                Assert.IsTrue(right.Atlas == null && string.IsNullOrEmpty(right.SpriteName), "a missing sprite leaves its part empty");
                Assert.IsTrue(left.width == 100 && right.width == 100, "caps without a usable height keep their size: " + left.width);
                odd.fill = 0.3f;
                ScreenFixture.Step(1);
                Assert.IsTrue(!right.enabled && Mathf.Abs(left.FillAmount - 0.6f) < 1e-4f, "the shares use the sizes kept: " + left.FillAmount);

                FillBar flat = Bar(f, atlas, 0, "left", "right");
                ScreenFixture.Step(1);
                int midWidth = flat.parts[1].width;
                flat.fill = 0.5f;
                ScreenFixture.Step(1);
                Assert.IsTrue(flat.parts[1].width == midWidth && flat.fill == 0.5f, "a bar of width 0 changes no part");
            }
        }
    }
}
