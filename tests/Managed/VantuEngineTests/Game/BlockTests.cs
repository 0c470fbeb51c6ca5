using System;
using Game;
using VantuEngine;

namespace VantuTests.GameBoard
{
    public class BlockTypeTests
    {
        [Test]
        public void NewAssetsHaveTheirDefaults()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                BlockType type = f.Make<BlockType>("Plain");
                Assert.IsTrue(type.hitPoints == 1 && type.baseScore == 1f && type.timerInterval == 3 && type.delayAfter == 1,
                              "hit points, base score, timer interval and delay after");
                Assert.IsTrue(type.canMove && type.canShuffle && type.canMatch && type.canStartChain, "a type may do all");
                Assert.IsTrue(!type.IsSpecial() && !type.GivesReward(), "a plain type");
                Assert.AreEqual(-1, f.Make<BlockGroup>("Group").spawnCap, "a group has no cap");

                type.blastPattern = new Grid2D<bool>(3, 3);
                Assert.IsTrue(!type.IsSpecial(), "a sized pattern that sets no cell has no cells");
                type.blastPattern.Set(1, 1, true);
                Assert.IsTrue(type.IsSpecial(), "a blast pattern of strength 0 still counts as special");
                type.resourceRewards = new[] { 0, 2 };
                Assert.IsTrue(type.GivesReward(), "a resource reward");
                type.resourceRewards = new[] { 0, 0 };
                type.points = 1;
                Assert.IsTrue(type.GivesReward(), "points");
            }
        }

        [Test]
        public void PaletteSlotsOneToNine()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                ElementType element = f.Element("Fire");
                element.color9 = new Color(0.9f, 0f, 0f);
                element.color1 = new Color(0.1f, 0f, 0f);
                Color fallback = new Color(0f, 0f, 1f);
                // slot, expected red (-1: the fallback)
                float[,] cases = { { 0, -1 }, { 10, -1 }, { -3, -1 }, { 9, 0.9f }, { 1, 0.1f }, { 5, 1f } };
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    Color c = ElementType.GetColor(element, (int)cases[i, 0], fallback);
                    Color expected = cases[i, 1] < 0 ? fallback : (cases[i, 1] == 1f ? Color.white : new Color(cases[i, 1], 0f, 0f));
                    Assert.AreEqual(expected, c, "slot " + cases[i, 0]);
                }
                Assert.AreEqual(Color.white, element.GetColor(0), "the instance form falls back to white");
            }
        }

        [Test]
        public void GroupsPickTheirMembersUniformly()
        {
            using (BoardFixture f = new BoardFixture(7))
            {
                BlockType a = f.Type("A", null), b = f.Type("B", null), c = f.Type("C", null);
                BlockGroup group = f.Group("Three", a, b, c);
                int[] counts = new int[3];
                for (int i = 0; i < 3000; i++)
                    counts[group.members.IndexOf(group.PickRandomType())]++;
                for (int i = 0; i < 3; i++)
                    Assert.IsTrue(counts[i] > 850 && counts[i] < 1150, "member " + i + " picked " + counts[i] + " times");
            }
        }
    }

    public class BlockTests
    {
        [Test]
        public void LinksFollowTheTypesElements()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                ElementType fire = f.Element("Fire"), water = f.Element("Water"), leaf = f.Element("Leaf");
                BlockType red = f.Type("Red", fire);
                BlockType blue = f.Type("Blue", water);
                BlockType wild = f.Type("Wild", leaf);
                wild.linkElements.Add(fire);
                wild.linkElements.Add(water);
                BlockType twoWay = f.Type("TwoWay", leaf);
                twoWay.linkElements.Add(fire);
                twoWay.linksBothWays = true;
                Game.Board board = f.Board(f.Level(4, 1, null, BoardFixture.Entry(f.Group("G", red), 1f, -1)));
                BlockGroup any = f.Group("Any", red);
                Block redBlock = Block.Create(any, red, 0, 0, board);
                Block wildBlock = Block.Create(any, wild, 1, 0, board);
                // block, other type, links
                object[,] cases = {
                    { redBlock, red, true }, { redBlock, blue, false }, { wildBlock, red, true }, { wildBlock, blue, true },
                    { redBlock, wild, false }, { redBlock, twoWay, true }, { wildBlock, null, false },
                };
                for (int i = 0; i < cases.GetLength(0); i++)
                    Assert.AreEqual(cases[i, 2], ((Block)cases[i, 0]).CanLinkWith((BlockType)cases[i, 1]), "case " + i);
                Assert.IsTrue(!redBlock.HasLinkElement(null), "an absent element never matches");
            }
        }

        [Test]
        public void ANewBlockStandsWithItsMoverOffUntilAFlight()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 3, false);
                GameObject prefab = new GameObject("Flying Block");
                prefab.SetActive(false);
                prefab.AddComponent<Block>();
                prefab.AddComponent<WaypointMover>();
                f.made.Add(prefab);
                BlockType type = f.Type("Flyer", f.Element("Air"));
                type.prefab = prefab;
                Block block = Block.Create(f.Group("Flyers", type), type, 1, 1, board);
                WaypointMover mover = block.GetComponent<WaypointMover>();
                Assert.IsTrue(mover != null && !mover.enabled, "the prefab's mover is off once the block is placed");
                block.StartFlight(new Vector3(50f, 50f, 0f), "OnArrived", block.gameObject);
                Assert.IsTrue(mover.enabled, "a flight turns it on again");
            }
        }

        [Test]
        public void HitsWearDownThroughTheDamageSpritesAndDestroyWithRewards()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 3, false);
                BlockType tough = f.Type("Tough", f.Element("Stone"));
                tough.hitPoints = 3;
                tough.points = 20;
                tough.resourceRewards = new[] { 0, 4 };
                tough.damageSprites = new[] { f.Make<SpriteType>("Cracked"), f.Make<SpriteType>("Broken") };
                BlockGroup group = f.Group("Tough", tough);
                Block block = Block.Create(group, null, 1, 1, board);
                PendingHit hit = new PendingHit();
                hit.direct = true;
                hit.tier = new ChainTier();

                Assert.IsTrue(!block.Hit(hit), "the first hit leaves 2");
                Assert.AreEqual("Cracked", block.sheet.name, "2 of 3 left shows damage sprite 0");
                Assert.IsTrue(!block.Hit(hit), "the second hit leaves 1");
                Assert.AreEqual("Broken", block.sheet.name, "1 of 3 left shows damage sprite 1");
                Assert.IsTrue(block.lastTier == hit.tier, "the hit's tier is kept");
                Assert.IsTrue(block.Hit(hit), "the third destroys");
                Assert.AreEqual(null, board.GetTile(1, 1), "the destroyed block leaves its cell");
                Assert.AreEqual(0, Game.Board.CountOnBoard(group), "and its group's count");
                Assert.AreEqual(20, f.counters.score, "its points");
                Assert.AreEqual(4, f.counters.resources[1], "its resource");
            }
        }

        private sealed class PopupHud : ILevelHud
        {
            public readonly System.Collections.Generic.List<string> popups = new System.Collections.Generic.List<string>();
            public void MarkGoalsDirty() {}
            public void ShowFlyingReward(int amount, float x, float y, float z, int kind) { popups.Add(amount + " kind " + kind); }
        }

        // Two levels before the bonus levels; the second balance has room for one drop.
        private sealed class OneDropRoom : IPlayerProgress
        {
            public bool HasPlayerData { get { return true; } }
            public bool EventsDisabled { get { return false; } }
            public int Stage { get { return 0; } }
            public int TierUnlockStage { get { return 0; } }
            public int LevelCount { get { return 2; } }
            public bool CanAddToSecondBalance(int amount) { return amount < 1; }
        }

        // What a destroyed block earns shows as popups of the level's display, and a block that
        // earns nothing past the first levels may drop a bonus while the second balance has room
        // for the drops so far. (points, resource rewards, sweep points, sweep resource, final
        // sweep, level index, popups, drops after)
        [Test]
        public void DestroyedBlocksShowTheirRewardsAndDropBonusesWhileThereIsRoom()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 3, false);
                GameObject flowObject = new GameObject("Flow");
                flowObject.SetActive(false);
                f.made.Add(flowObject);
                GameFlow flow = flowObject.AddComponent<GameFlow>();
                flow.rewardCounts = new int[2];
                PopupHud hud = new PopupHud();
                LevelFlowServices.Hud = hud;
                BoardServices.Flow = flow;
                BoardServices.Progress = new OneDropRoom();
                try
                {
                    object[,] cases = { { 7, new int[0], 0, 0, false, 5, "7 kind 0", 0 },
                                        { 0, new[] { 0, 4 }, 0, 0, false, 5, "4 kind 2", 0 },
                                        { 0, new int[0], 5, 2, true, 5, "2 kind 1, 5 kind 0", 0 },
                                        { 0, new int[0], 0, 0, false, 2, "", 0 },
                                        { 0, new int[0], 0, 0, false, 5, "1 kind 3", 1 },
                                        { 0, new int[0], 0, 0, false, 5, "", 1 } };
                    for (int i = 0; i < cases.GetLength(0); i++)
                    {
                        BlockType type = f.Type("Type" + i, f.Element("Element" + i));
                        type.points = (int)cases[i, 0];
                        type.resourceRewards = (int[])cases[i, 1];
                        type.sweepPoints = (int)cases[i, 2];
                        type.sweepResource = (int)cases[i, 3];
                        flow.goalsComplete = (bool)cases[i, 4];
                        LevelContext.currentLevelIndex = (int)cases[i, 5];
                        Block block = Block.Create(f.Group("Group" + i, type), null, 1, 1, board);
                        PendingHit hit = new PendingHit();
                        hit.tier = new ChainTier();
                        hit.tier.dropChance = 1f;
                        hud.popups.Clear();
                        Assert.IsTrue(block.Hit(hit), "case " + i + ": destroyed");
                        Assert.AreEqual(cases[i, 6], string.Join(", ", hud.popups.ToArray()), "case " + i + ": popups");
                        Assert.AreEqual(cases[i, 7], flow.dropCount, "case " + i + ": drops");
                    }
                    Assert.AreEqual(12, flow.score, "the points and the sweep points");
                }
                finally
                {
                    LevelFlowServices.Reset();
                }
            }
        }

        [Test]
        public void ADestroyedBlockPlaysItsTypesClipOnTheFloatingEffectsLayer()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 3, false);
                BlockType type = f.Type("Clipped", f.Element("Stone"));
                type.destroyClip = new AnimationClip();
                type.destroyClip.name = "Shake";
                type.destroyClip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0f, 0f, 1f, 1f));
                f.made.Add(type.destroyClip);
                BlockGroup group = f.Group("Clipped", type);
                GameObject layerObject = new GameObject("Effects");
                f.made.Add(layerObject);
                FloatingEffects layer = layerObject.AddComponent<FloatingEffects>();
                GameObject rigObject = new GameObject("Rig");
                rigObject.transform.parent = layerObject.transform;
                Animation clips = rigObject.AddComponent<Animation>();
                layer.rig = rigObject.AddComponent<EffectsRig>();
                PendingHit hit = new PendingHit();
                hit.tier = new ChainTier();
                try
                {
                    Assert.IsTrue(Block.Create(group, null, 0, 0, board).Hit(hit), "no layer: destroyed all the same");
                    Assert.IsTrue(clips.GetClip("Shake") == null, "and no clip played");
                    CharacterServices.Effects = layer;
                    Assert.IsTrue(Block.Create(group, null, 1, 1, board).Hit(hit), "destroyed");
                    Assert.IsTrue(clips.GetClip("Shake") != null && clips.IsPlaying("Shake"), "the layer plays the type's clip");
                }
                finally
                {
                    CharacterServices.Reset();
                }
            }
        }

        [Test]
        public void IndestructibleBlocksTakeNoDamage()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 3, false);
                BlockType rock = f.Type("Rock", null);
                rock.hitPoints = 0;
                Block block = Block.Create(f.Group("Rock", rock), null, 0, 0, board);
                PendingHit hit = new PendingHit();
                hit.amount = 5;
                Assert.IsTrue(block.IsIndestructible(), "no hit points");
                Assert.IsTrue(!block.Hit(hit) && block.hitPoints == 0 && board.GetTile(0, 0) == block, "still there");
            }
        }

        private sealed class GuidedHint : NoChain
        {
            public Block hinted;
            public override bool InGuidedPhase() { return true; }
            public override bool HintContains(Block block) { return block == hinted; }
        }

        [Test]
        public void MarksChooseTheSequenceAndGuidanceDimsTheRest()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(2, 1, true);
                Block a = board.GetTile(0, 0), b = board.GetTile(1, 0);
                Assert.AreEqual(board.idleAnimation, a.sequence, "a new block idles");
                a.SetSelected(true);
                Assert.AreEqual(board.activeAnimation, a.sequence, "selected");
                a.SetDimmed(true);
                Assert.AreEqual(board.dimmedAnimation, a.sequence, "dimmed wins over selected");
                a.SetMarks(false, false);
                Assert.AreEqual(board.idleAnimation, a.sequence, "both cleared");

                GuidedHint hint = new GuidedHint();
                hint.hinted = a;
                BoardServices.Chain = hint;
                a.SetMarks(false, false);
                b.SetMarks(false, false);
                Assert.IsTrue(!a.dimmed && b.dimmed, "outside the hint every block is dimmed");
            }
        }
    }
}
