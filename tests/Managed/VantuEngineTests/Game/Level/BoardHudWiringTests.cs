using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameBoard;

namespace VantuTests.GameLevel
{
    // The board's calls into the level's display: the guide of a guided move as the blocks' world
    // positions, the hold flag that stops a chain, the tier and praise texts of a drawn and a
    // committed chain.
    public class BoardHudWiringTests
    {
        [Test]
        public void TheBoardsGuideHoldAndChainTextsGoThroughTheDisplay()
        {
            using (HudFixture h = new HudFixture(20))
            using (PlayFixture p = new PlayFixture(3, "RGB", "RGR", "GRG", "RRB"))
            {
                LevelHud hud = h.hud;
                h.level.guidedMoves = 2;
                p.board.level.guidedMoves = 2;
                ChainTier tier = p.board.tiers[0];
                tier.textKeys = new[] { "ChainGood" };
                tier.topColor = Color.red;
                p.Settle();

                UIPositionTween pointer = hud.hintPointer;
                List<int> hint = new List<int>(p.input.hintFinder.GetResult());
                Assert.IsTrue(hint.Count >= 3, "a guide was found");
                Vector3 first = p.board.GetTileAt(hint[0]).transform.position;
                Assert.IsTrue(pointer.gameObject.activeSelf &&
                                  pointer.from == new Vector3(first.x * hud.hudScale, first.y * hud.hudScale, 0f),
                              "the guide starts at its first block's world position");

                hud.holdingInput = true;
                p.Touch(0, 0, true);
                Assert.AreEqual("", p.Chain(), "a held display lets no chain start");
                hud.holdingInput = false;

                // A guided move follows its guide.
                for (int i = 0; i < hint.Count; i++)
                    p.Touch(hint[i] % 3, hint[i] / 3, i == 0);
                Assert.IsTrue(hud.multiplierLabel.gameObject.activeSelf || string.IsNullOrEmpty(tier.labelKey),
                              "reaching the tier shows its multiplier text when it has a key");
                p.Lift();
                Assert.AreEqual(Localization.Get("ChainGood").ToUpperInvariant(), hud.messageLabel.Text,
                                "the committed chain's praise");
                Assert.IsTrue(hud.messageLabel.GradientTop == Color.red, "in its tier's colours");
            }
        }

        [Test]
        public void ABlockAnImmuneOpponentSendsAwayStartsTheAttentionTween()
        {
            using (HudFixture h = new HudFixture(20))
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", "RGR", "GRG", "RRB"))
            {
                GameObject cue = h.scene.Object("attention");
                UIScaleTween attention = cue.AddComponent<UIScaleTween>();
                attention.useRealTime = false;
                attention.enabled = false;
                h.hud.attentionTween = attention;
                ElementType red = p.groups['R'].members[0].element;
                OpponentDefinition d = c.Opponent("Target", 10);
                d.opponentLevels[0].multipliers[1].element = red;
                OpponentCharacter o = OpponentCharacter.Create(d, 1, c.manager.GetSlotAnchor(0), c.manager);
                o.ResetAttackTimer();
                c.made.Add(o.gameObject);
                p.Settle();
                p.Touch(0, 0, true);
                p.Touch(1, 0, false);
                p.Touch(1, 1, false);
                p.Lift();
                bool started = false;
                for (int i = 0; i < 300 && (p.machine.current == p.resolve || p.board.IsBusy()); i++)
                {
                    p.Step();
                    started |= attention.enabled;
                }
                Assert.IsTrue(started && o.health == 10f, "the cue starts and the opponent takes nothing");
            }
        }

        [Test]
        public void TheEnemyHealthTextFollowsTheChainBeingDrawn()
        {
            using (HudFixture h = new HudFixture(20))
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", "RGR", "GRG", "RRB"))
            {
                LevelHud hud = h.hud;
                // Kept under the display's panel: a widget without one would make a root of its own.
                GameObject look = h.scene.Object("tier label");
                look.transform.parent = hud.transform;
                UITextLabel prefab = look.AddComponent<UITextLabel>();
                UIScaleTween punch = look.AddComponent<UIScaleTween>();
                punch.useRealTime = false;
                punch.enabled = false;
                p.board.tiers[0].labelPrefab = prefab;
                OpponentCharacter o = OpponentCharacter.Create(c.Opponent("Target", 10), 1, c.manager.GetSlotAnchor(0), c.manager);
                o.ResetAttackTimer();
                c.made.Add(o.gameObject);
                p.Settle();
                p.Touch(0, 0, true);
                p.Touch(1, 0, false);
                Assert.IsTrue(hud.enemyHealthLabel != null && o.predictedHealth >= 0f && o.predictedHealth < 10f,
                              "a chain being drawn shows the tier's label with a preview");
                Assert.AreEqual(string.Format(LevelHud.HealthFormat, (int)o.predictedHealth, 10f), hud.enemyHealthLabel.Text,
                                "the health left after the chain");
                p.Lift();
                Assert.AreEqual("", hud.enemyHealthLabel.Text, "a chain let go too short: no text");
                p.Settle();
                p.Touch(0, 0, true);
                p.Touch(1, 0, false);
                p.Touch(1, 1, false);
                float left = o.predictedHealth;
                p.Lift();
                Assert.IsTrue(hud.enemyHealthLabel.Text == string.Format(LevelHud.HealthFormat, (int)left, 10f) &&
                              hud.enemyHealthLabel.GetComponent<UIScaleTween>().enabled, "a committed chain punches the text: " +
                              hud.enemyHealthLabel.Text);
                string punched = hud.enemyHealthLabel.Text;
                p.Settle();
                Assert.AreEqual(punched, hud.enemyHealthLabel.Text, "the resolve taking the blocks keeps the text");
            }
        }
    }
}
