using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameScreens
{
    public class SmallScreenComponentTests
    {
        [Test]
        public void AWidthBarShowsItsFractionInWholePixels()
        {
            using (ScreensFixture s = new ScreensFixture())
            {
                ScreenRoot root = s.Root("Panel", 0);
                GameObject go = s.Child("Bar", root);
                UIWidget widget = go.AddComponent<UIWidget>();
                WidthBar bar = go.AddComponent<WidthBar>();
                // Full width, value set; then the width and the value read back.
                object[][] rows =
                {
                    new object[] { 225, 0.5f, 112, 112f / 225f },
                    new object[] { 225, 1f, 225, 1f },
                    new object[] { 100, 0.125f, 12, 0.12f },
                    new object[] { 0, 0.5f, 2, 0f },
                };
                foreach (object[] row in rows)
                {
                    bar.fullWidth = (int)row[0];
                    widget.Width = 50;
                    bar.SetValue((float)row[1]);
                    string what = row[0] + " x " + row[1];
                    Assert.AreEqual(row[2], widget.Width, what + ": width (never below the widget's minimum)");
                    Assert.IsTrue(Math.Abs(bar.GetValue() - (float)row[3]) < 1e-6f, what + ": value " + bar.GetValue());
                }
                bar.fullWidth = 200;
                widget.Width = 40;
                UIWidthTween tween = go.AddComponent<UIWidthTween>();
                tween.enabled = false;
                bar.PlayTo(0.75f, tween);
                Assert.IsTrue(tween.enabled && tween.from == 40 && tween.to == 150 && tween.factor == 0f, "the tween plays from the width now");
            }
        }

        [Test]
        public void ACharacterNameLabelFollowsOnlyItsCharacter()
        {
            using (ScreensFixture s = new ScreensFixture())
            {
                TeamCharacterDefinition fox = ScriptableObject.CreateInstance<TeamCharacterDefinition>();
                TeamCharacterDefinition owl = ScriptableObject.CreateInstance<TeamCharacterDefinition>();
                // Asset names that are not text keys: the label shows the name text, not the asset's name.
                fox.name = "FoxCharacter";
                owl.name = "OwlCharacter";
                fox.nameText = new LocalizedText("character.fox");
                owl.nameText = new LocalizedText("character.owl");
                ItemReward foxItem = ScriptableObject.CreateInstance<ItemReward>(), owlItem = ScriptableObject.CreateInstance<ItemReward>();
                foxItem.target = fox;
                owlItem.target = owl;
                s.f.made.AddRange(new Object[] { fox, owl, foxItem, owlItem });
                s.texts.table["character.fox"] = "Fox";
                s.texts.table["character.owl"] = "Owl";
                CharacterNameLabel label = s.Child("Name", s.Root("Panel", 0)).AddComponent<CharacterNameLabel>();
                label.nameLabel = s.Label("Label", label);
                ItemRecord mine = new ItemRecord { asset = foxItem, level = 1 };
                label.SetEntry(mine);
                Assert.IsTrue(label.nameLabel.text == "Fox" && label.Entry == mine, "its character's name");
                label.OnCharacterChanged(null);
                label.OnCharacterChanged(new ItemRecord { asset = owlItem, level = 2 });
                label.OnCharacterChanged("not a record");
                Assert.IsTrue(label.Entry == mine && label.nameLabel.text == "Fox", "null and other characters are ignored");
                ItemRecord upgraded = new ItemRecord { asset = foxItem, level = 3 };
                label.OnCharacterChanged(upgraded);
                Assert.IsTrue(label.Entry == upgraded, "a change of its character is taken");
                label.Entry = null;
                label.OnCharacterChanged(upgraded);
                Assert.IsTrue(label.Entry == null, "with no character of its own nothing is taken");
            }
        }
    }
}
