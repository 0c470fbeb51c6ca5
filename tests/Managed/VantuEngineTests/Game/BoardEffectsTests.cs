using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameBoard
{
    public class ChainMarkerTests
    {
        private static Grid2D<bool> Pattern(int width, int height)
        {
            Grid2D<bool> p = new Grid2D<bool>(width, height);
            for (int i = 0; i < p.Count(); i++)
                p.SetAt(i, true);
            return p;
        }

        // A special of the red element in cell (x, y), its blast pattern a column of height cells.
        private static Block LineSpecial(PlayFixture p, int x, int y, int height, string orientation)
        {
            Block b = p.board.GetTile(x, y);
            BlockType special = ScriptableObject.CreateInstance<BlockType>();
            p.f.made.Add(special);
            special.name = "S";
            special.element = b.type.element;
            special.linkElements = new List<ElementType> { b.type.element };
            special.specialStrength = 1;
            special.blastPattern = Pattern(1, height);
            special.overlaySequence = orientation;
            b.type = special;
            b.overlaySequence = orientation;
            return b;
        }

        private static string Cells(List<Vector2> cells)
        {
            List<string> s = new List<string>();
            foreach (Vector2 c in cells)
                s.Add((int)c.x + "," + (int)c.y);
            return string.Join(" ", s.ToArray());
        }

        private static readonly string[] Seven = { "RGBRGBR", "GBRGBRG", "BRGBRGB", "RGBRGBR", "GBRGBRG", "BRGBRGB",
                                                    "RGBRGBR" };

        [Test]
        public void PatternBlastsLayTheirCellsAroundTheSpecialAndTurnOnALineAlreadyCleared()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", Seven))
            {
                p.Settle();
                ChainMarker marker = p.board.chainMarker;
                Block s = LineSpecial(p, 3, 3, 5, ChainMarker.FirstOrientation);
                Assert.AreEqual("3,1 3,2 3,3 3,4 3,5", Cells(marker.ApplySpecial(s, false)), "the preview: its column");
                marker.ClearBlastRecords();
                Assert.AreEqual("3,1 3,2 3,3 3,4 3,5", Cells(marker.ApplySpecial(s, true)), "going off: the same cells");
                // Hits two rows away wait 3 steps, the next ones 1.5, the centre the one-step least.
                string delays = "";
                foreach (PendingHit h in p.resolve.pendingHits)
                    delays += Math.Round(h.delay / p.board.stepDelay, 2) + " ";
                Assert.AreEqual("3 1.5 1 1.5 3 ", delays, "delays grow with the distance");
                Assert.IsTrue(p.resolve.pendingHits[0].IsFromPatternSpecial() && !p.resolve.pendingHits[0].direct,
                              "the special's hits, not the chain's");

                // A second first-orientation special in the same column fires along its row.
                Block other = LineSpecial(p, 3, 0, 5, ChainMarker.FirstOrientation);
                p.resolve.Cleanup();
                Assert.AreEqual("1,0 2,0 3,0 4,0 5,0", Cells(marker.ApplySpecial(other, true)), "turned onto the row");
                Assert.AreEqual(ChainMarker.SecondOrientation, other.overlaySequence, "and shown in that orientation");

                // A block a hit is already on its way to takes the blast's hit too.
                marker.ClearBlastRecords();
                p.resolve.Cleanup();
                Block pending = p.board.GetTile(3, 5);
                p.resolve.EnqueueHit(pending, Vector2.zero, 4f, false, 1, null, false);
                Assert.AreEqual("3,1 3,2 3,3 3,4 3,5", Cells(marker.ApplySpecial(s, true)), "the pending block's cell too");
                Assert.AreEqual(2, p.resolve.pendingHits.FindAll(h => h.block == pending).Count,
                                "its own hit and the blast's");

                s.type.blastPattern = Pattern(2, 5);
                Assert.AreEqual("", Cells(marker.ApplySpecial(s, true)), "an even pattern has no effect");
            }
        }

        [Test]
        public void AnElementBurstHitsEveryBlockOfItsElementButItselfAndThePending()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", "RGR", "GRG", "BRB"))
            {
                p.Settle();
                Block s = LineSpecial(p, 1, 1, 1, "");
                s.type.burstAllOfElement = true;
                p.resolve.EnqueueHit(p.board.GetTile(0, 2), Vector2.zero, 4f, false, 1, null, false);
                Assert.AreEqual("1,0 2,2", Cells(p.board.chainMarker.ApplySpecial(s, true)),
                                "the other red blocks, not the special nor the one already pending");
                s.type.specialStrength = 0;
                Assert.IsTrue(p.board.chainMarker.ApplySpecial(s, true) == null, "no strength: no effect");
            }
        }

        // Red transformers X and Y (not displaceable themselves) turn their 3 x 3 surroundings blue.
        private static PlayFixture Transformers()
        {
            PlayFixture p = new PlayFixture(3, "RGBXY", "GGGGG", "RRXYG", "GGGGG");
            ElementType red = p.groups['R'].members[0].element;
            foreach (char c in "RG")
                p.groups[c].members[0].displaceable = true;
            foreach (char c in "XY")
            {
                BlockType t = p.groups[c].members[0];
                t.element = red;
                t.linkElements = new List<ElementType> { red };
                t.transformPattern = Pattern(3, 3);
                t.transformTarget = p.groups['B'].members[0];
            }
            return p;
        }

        [Test]
        public void TransformersConvertTheirSurroundingsAsTheChainPassesAndStepBackUndoesEachOnesOwn()
        {
            using (PlayFixture p = Transformers())
            {
                p.Settle();
                p.Touch(0, 1, true);
                p.Touch(1, 1, false);
                Assert.AreEqual("GGGGG/RRXYG/GGGGG", p.Letters(), "plain blocks convert nothing");
                p.Touch(2, 1, false);
                Assert.AreEqual("GBBBG/RRXYG/GBBBG", p.Letters(), "X turns its neighbours blue, not the chain's R");
                p.Touch(3, 1, false);
                Assert.AreEqual("GBBBB/RRXYB/GBBBB", p.Letters(), "Y the ones X left");
                Assert.AreEqual("0,1 1,1 2,1 3,1", p.Chain(), "the transformers join the chain");
                p.Touch(2, 1, false);
                Assert.AreEqual("GBBBG/RRXYG/GBBBG", p.Letters(), "back onto X: only Y's blocks come back");
                p.Touch(1, 1, false);
                Assert.AreEqual("GGGGG/RRXYG/GGGGG", p.Letters(), "back onto R: X's too");
                int green = 0;
                foreach (Block b in p.board.blockCells.Keys)
                    if (b.Group() == p.groups['G'])
                        green++;
                Assert.AreEqual(11, green, "the restored blocks are of their former group");

                p.Touch(2, 1, false);
                p.Lift();
                Assert.AreEqual(0, p.board.chainMarker.transformer.steps.Count, "a release ends the chain's record");
            }
        }

        [Test]
        public void AResolvedChainSetsOffItsSpecialOnTheColumn()
        {
            using (PlayFixture p = new PlayFixture(11, "RGB", "GBG", "BRG", "RGB", "RBG"))
            {
                p.Settle();
                Block s = LineSpecial(p, 1, 2, 3, ChainMarker.FirstOrientation);
                Block above = p.board.GetTile(1, 3), below = p.board.GetTile(1, 1);
                GameObject markerPrefab = new GameObject("marker prefab");
                try
                {
                    GameServices.BoardSpriteTests.Pools pools = new GameServices.BoardSpriteTests.Pools(markerPrefab);
                    BoardServices.Pools = pools;
                    Assert.IsTrue(p.resolve.ComputeChainScore(new List<Block> { p.board.GetTile(0, 0), s }) == 4,
                                  "the preview counts the blocks the special reaches");
                    Assert.IsTrue(p.board.markers.Get(1, 3) != null && p.board.markers.Get(1, 1) != null &&
                                      p.board.markers.Get(0, 0) == null,
                                  "the cells the special reaches are marked, the chain's own are not");
                    int marked = pools.taken;
                    Assert.IsTrue(p.resolve.ComputeChainScore(new List<Block>()) == 0 && pools.returned.Count == marked &&
                                      p.board.markers.Get(1, 3) == null,
                                  "the next preview returns every marker first");
                }
                finally
                {
                    p.board.ReturnAllMarkers();
                    BoardServices.Pools = new NoObjectPools();
                    VantuEngine.Object.DestroyImmediate(markerPrefab);
                }
                p.Touch(0, 0, true);
                p.Touch(0, 1, false);
                p.Touch(1, 2, false);
                p.Lift();
                Assert.IsTrue(p.machine.current == p.resolve, "the chain resolves");
                for (int i = 0; i < 500 && p.machine.current == p.resolve; i++)
                    p.Step();
                Assert.IsTrue(above.GetCell() == Game.Board.NoCell && below.GetCell() == Game.Board.NoCell,
                              "the blocks above and below the special are destroyed");
                p.Settle();
                Assert.AreEqual("GGG/GBG/GRB/BBG", p.Letters(), "the board refills with the seed's blocks");
            }
        }
    }

    public class BlockEffectTests
    {
        [Test]
        public void EffectsTakeTheirDepthOrTheirPrefabsOwn()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", "RGB"))
            {
                GameObject prefab = new GameObject("Spark");
                p.f.made.Add(prefab);
                prefab.transform.position = new Vector3(0f, 0f, 7.6f);
                // depth, local point; the local position expected.
                var cases = new[] {
                    new { depth = Block.PrefabDepth, point = Game.Board.NoPosition, local = new Vector3(3f, 4f, 7f) },
                    new { depth = (int)Game.Board.DepthEffect, point = new Vector3(10f, 20f, 0f),
                          local = new Vector3(10f, 20f, -70f) },
                };
                foreach (var k in cases)
                {
                    GameObject e = Block.SpawnEffect(prefab, k.depth, p.board.transform.position + new Vector3(3f, 4f, 0f),
                                                     k.point);
                    p.f.made.Add(e);
                    Assert.IsTrue(e.transform.parent == p.board.transform, "the effect is the board's");
                    Assert.AreEqual(k.local, e.transform.localPosition, "depth " + k.depth);
                    Assert.AreEqual(p.board.spriteScale, e.transform.localScale, "at the sprites' scale");
                }
                Assert.IsTrue(Block.SpawnEffectAt(null, 0, Vector3.zero) == null, "no prefab: no effect");
            }
        }
    }

    public class BlockFlightTests
    {
        private static readonly string[] Rows = { "RGR", "GRG", "RRB" };

        private static void Chain(PlayFixture p)
        {
            p.Settle();
            p.Touch(0, 0, true);
            p.Touch(1, 0, false);
            p.Touch(1, 1, false);
            p.Lift();
        }

        [Test]
        public void OnTheEffectsLayerBlocksFlyToTheCurrentItemsScreenPoint()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
            {
                OpponentCharacter o = c.Front("Target", 10);
                o.ResetAttackTimer();
                FloatingEffects effects = CharacterEffectsTests.Layer(c);
                c.counters.defeated = 1;
                // Without a camera the layer's screen points are its world points.
                effects.GetOrCreateItem(1).position = new Vector3(30f, 40f, 0f);
                Chain(p);
                Block flying = null;
                for (int frame = 0; frame < 100 && flying == null; frame++)
                {
                    p.Step();
                    if (Block.transit.Count > 0)
                        flying = Block.transit[0];
                }
                Assert.IsTrue(flying != null && flying.path != null, "a block flies to the opponent");
                Transform path = flying.path.transform;
                Vector3 end = path.GetChild(path.childCount - 1).position;
                Assert.IsTrue(end.x == 30f - Screen.width * 0.5f && end.y == 40f - Screen.height * 0.5f,
                              "to the item of the defeats so far, about the screen's centre: " + end);
            }
        }

        [Test]
        public void DestroyedBlocksFlyToTheirCharacterAndOnToTheOpponentOverFrames()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
            {
                ElementType red = p.groups['R'].members[0].element;
                TeamCharacter t = TeamCharacter.Create(c.Team("Red", red), 1, c.manager.elementSlots[0].anchor, c.manager);
                t.transform.position = new Vector3(-200f, 300f, 0f);
                OpponentCharacter o = c.Front("Target", 10);
                o.transform.position = new Vector3(200f, 300f, 0f);
                o.ResetAttackTimer();
                Chain(p);
                int started = -1, charged = -1, damaged = -1;
                Block flying = null;
                for (int frame = 0; frame < 300 && (damaged < 0 || p.board.IsBusy()); frame++)
                {
                    p.Step();
                    if (started < 0 && Block.transit.Count > 0)
                    {
                        flying = Block.transit[0];
                        started = frame;
                    }
                    if (charged < 0 && t.charge > 0)
                        charged = frame;
                    if (damaged < 0 && o.health < 10f)
                        damaged = frame;
                }
                Assert.IsTrue(started >= 0 && flying == null, "the first block flew and is gone at the end of its way");
                // 0.4 s to the character, 0.625 s there, 0.4 s to the opponent, at 0.02 s a frame.
                Assert.IsTrue(charged - started >= 19 && charged - started <= 22,
                              "charged after the flight to the character, " + (charged - started) + " frames in");
                Assert.IsTrue(damaged - charged >= 50 && damaged - charged <= 56,
                              "damage after the pause and the second flight, " + (damaged - charged) + " frames later");
                Assert.IsTrue(t.charge == 3 && o.health == 5.5f, "every block arrived: charge 3, damage 4.5");
                Assert.AreEqual(3, p.f.counters.collected, "each block is counted as collected");
                Assert.IsTrue(p.f.pathPool.IdleCount >= 2, "the paths go back to their pool");
            }
        }

        [Test]
        public void BlocksThatDoNotFlyAreCreditedAtOnceAndImmuneOpponentsSendThemAway()
        {
            // case, goal reached, base score, the opponent immune to red; the health left.
            var cases = new[] {
                new { name = "goal reached", goal = true, score = 1f, immune = false, health = 10f },
                new { name = "no score", goal = false, score = 0f, immune = false, health = 10f },
                new { name = "immune", goal = false, score = 1f, immune = true, health = 10f },
                // The block flies to the front opponent and deals the default power's damage.
                new { name = "no team character", goal = false, score = 1f, immune = false, health = 8.5f },
            };
            foreach (var k in cases)
                using (CharacterFixture c = new CharacterFixture())
                using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
                {
                    ElementType red = p.groups['R'].members[0].element;
                    p.groups['R'].members[0].baseScore = k.score;
                    OpponentDefinition d = c.Opponent("Target", 10);
                    if (k.immune)
                        d.opponentLevels[0].multipliers[1].element = red;
                    OpponentCharacter o = OpponentCharacter.Create(d, 1, c.manager.GetSlotAnchor(0), c.manager);
                    o.ResetAttackTimer();
                    c.made.Add(o.gameObject);
                    p.Settle();
                    p.Touch(0, 0, true);
                    p.Touch(1, 0, false);
                    p.Touch(1, 1, false);
                    p.f.counters.goalReached = k.goal;
                    p.Lift();
                    bool flew = false;
                    for (int i = 0; i < 300 && (p.machine.current == p.resolve || p.board.IsBusy()); i++)
                    {
                        p.Step();
                        flew |= Block.transit.Count > 0;
                    }
                    Assert.AreEqual(k.health, o.health, k.name + ": the opponent's health");
                    Assert.AreEqual(k.immune || k.name == "no team character", flew, k.name + ": a flight");
                    Assert.AreEqual(3, p.f.counters.collected, k.name + ": every block is counted as collected");
                }
        }

        // At an immune opponent the display's attention tween starts as the block leaves for it,
        // and the target marker plays again when the block arrives and is sent away.
        [Test]
        public void AnImmuneOpponentDrawsTheEyeAsTheBlockLeavesAndReplaysTheMarkerOnArrival()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
            {
                OpponentDefinition d = c.Opponent("Target", 10);
                d.opponentLevels[0].multipliers[1].element = p.groups['R'].members[0].element;
                OpponentCharacter o = OpponentCharacter.Create(d, 1, c.manager.GetSlotAnchor(0), c.manager);
                o.ResetAttackTimer();
                c.made.Add(o.gameObject);
                GameObject hudObject = new GameObject("hud");
                c.made.Add(hudObject);
                hudObject.SetActive(false);
                LevelHud hud = hudObject.AddComponent<LevelHud>();
                hud.attentionTween = new GameObject("attention").AddComponent<UIScaleTween>();
                hud.targetMarkerTween = new GameObject("marker").AddComponent<UIScaleTween>();
                c.made.Add(hud.attentionTween.gameObject);
                c.made.Add(hud.targetMarkerTween.gameObject);
                hud.attentionTween.enabled = false;
                hud.targetMarkerTween.enabled = false;
                hudObject.SetActive(true);
                Chain(p);
                // The chain's own marker has played.
                hud.targetMarkerTween.enabled = false;
                int attentionAt = -1, markerAt = -1;
                for (int i = 0; i < 300 && (p.machine.current == p.resolve || p.board.IsBusy()); i++)
                {
                    p.Step();
                    if (attentionAt < 0 && hud.attentionTween.enabled)
                        attentionAt = i;
                    if (markerAt < 0 && hud.targetMarkerTween.enabled)
                        markerAt = i;
                }
                Assert.IsTrue(attentionAt >= 0 && markerAt >= 0, "both play: " + attentionAt + ", " + markerAt);
                Assert.IsTrue(markerAt - attentionAt >= 10,
                              "the tween starts as the block leaves, the marker when it arrives: " + attentionAt +
                                  ", " + markerAt);
            }
        }

        // Each block joining the chain, and the block the chain steps back onto, is marked when the
        // front opponent is immune to its element.
        [Test]
        public void BlocksTheFrontOpponentIsImmuneToAreMarkedAsTheChainGrowsAndStepsBack()
        {
            foreach (bool immune in new[] { true, false })
                using (CharacterFixture c = new CharacterFixture())
                using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
                {
                    OpponentDefinition d = c.Opponent("Target", 10);
                    if (immune)
                        d.opponentLevels[0].multipliers[1].element = p.groups['R'].members[0].element;
                    OpponentCharacter o = OpponentCharacter.Create(d, 1, c.manager.GetSlotAnchor(0), c.manager);
                    o.ResetAttackTimer();
                    c.made.Add(o.gameObject);
                    GameObject hudObject = new GameObject("hud");
                    c.made.Add(hudObject);
                    hudObject.SetActive(false);
                    LevelHud hud = hudObject.AddComponent<LevelHud>();
                    hud.targetMarkerTween = new GameObject("marker").AddComponent<UIScaleTween>();
                    c.made.Add(hud.targetMarkerTween.gameObject);
                    hudObject.SetActive(true);
                    p.Settle();
                    string marked = "";
                    foreach (int x in new[] { 0, 1, 0 })
                    {
                        hud.targetMarkerTween.enabled = false;
                        p.Touch(x, 0, x == 0 && marked.Length == 0);
                        marked += hud.targetMarkerTween.enabled ? "M" : "-";
                    }
                    Assert.AreEqual(1, p.input.ChainCount(), "stepped back to the first block");
                    Assert.AreEqual(immune ? "MMM" : "---", marked, "first, added, stepped back onto; immune " + immune);
                    p.Lift();
                }
        }

        // The tier of the committed chain shows its hit effect once while the opponent stands and
        // its defeat effect when it falls, under the character manager.
        [Test]
        public void AnOpponentShowsTheEffectsOfTheCommittedChainsTier()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
            {
                OpponentCharacter o = c.Front("Target", 10);
                o.ResetAttackTimer();
                ChainTier tier = p.board.tiers[0];
                tier.opponentHitEffect = new GameObject("hit fx");
                tier.opponentDefeatEffect = new GameObject("defeat fx");
                c.made.Add(tier.opponentHitEffect);
                c.made.Add(tier.opponentDefeatEffect);
                System.Func<string, int> count = prefix =>
                {
                    int n = 0;
                    foreach (Transform t in c.manager.transform)
                        if (t.name.StartsWith(prefix))
                            n++;
                    return n;
                };
                p.resolve.committedCount = tier.threshold - 1;
                o.TakeDamage(1f, null);
                Assert.AreEqual(0, count("hit fx"), "a chain below every tier shows nothing");
                o.SetHit(false);
                p.resolve.committedCount = tier.threshold;
                o.TakeDamage(1f, null);
                o.TakeDamage(1f, null);
                Assert.AreEqual(1, count("hit fx"), "one hit effect while the opponent shows its hit");
                Assert.IsTrue(o.TakeDamage(100f, null), "defeated");
                Assert.AreEqual(1, count("defeat fx"), "the defeat effect");
            }
        }

        [Test]
        public void ATimedBlockJumpsOntoATargetInTheTurnEffectsAndTakesItsCell()
        {
            using (PlayFixture p = new PlayFixture(11, "RGBT", "GGB", "RTG", "RRB"))
            {
                foreach (char k in "RGB")
                    p.groups[k].members[0].displaceable = true;
                BlockType timed = p.groups['T'].members[0];
                timed.hasMoveTimer = true;
                timed.timerInterval = 1;
                timed.canMatch = false;
                p.Settle();
                Block jumper = p.board.GetTile(1, 1);
                p.Touch(0, 1, true);
                p.Touch(0, 0, false);
                p.Touch(1, 0, false);
                p.Lift();
                for (int i = 0; i < 500 && Block.transit.Count == 0; i++)
                    p.Step();
                // The flight is set up at the end of the frame the jump is decided in.
                p.Step();
                Assert.IsTrue(Block.IsInTransit(jumper), "the timed block jumps in the turn effects");
                Block target = jumper.jumpTarget;
                Vector2 cell = target.GetCell();
                Vector3 start = jumper.transform.position;
                Assert.AreEqual(Game.Board.DepthJumpStart, start.z, "from its own place at the jump's depth");
                int frames = 0;
                while (Block.IsInTransit(jumper) && frames < 100)
                {
                    p.Step();
                    frames++;
                }
                Assert.IsTrue(frames >= 23 && frames <= 26, "the jump takes half a second, not " + frames + " frames");
                Assert.IsTrue(target.GetCell() == Game.Board.NoCell, "the target is eaten");
                Assert.IsTrue(jumper.GetCell() == cell, "the jumper stands in the target's cell");
                Assert.AreEqual(1, jumper.lastActionMove, "its timer restarted with the move");
                p.Settle();
            }
        }

        [Test]
        public void APowersModifierTravelsToItsBlock()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
            {
                p.Settle();
                CharacterAbility ability = new CharacterAbility();
                ability.modifier = c.Make<BlockModifierDef>("Frost");
                ability.repeatCount = 1;
                TeamCharacter t = TeamCharacter.Create(c.Team("Red", p.groups['R'].members[0].element,
                                                              CharacterFixture.Tier(1, 1, ability)),
                                                       1, c.manager.elementSlots[0].anchor, c.manager);
                t.transform.position = new Vector3(-300f, 0f, 0f);
                Block b = p.board.GetTile(2, 2);
                p.turnEffects.freshBlocks = new List<Block> { b };
                t.charge = 1;
                t.OnAnimationEvent(CharacterFixture.Tag(BoardCharacter.FireTag));
                Assert.IsTrue(b.HasModifiers() && Block.IsInTransit(b), "the modifier is on and on its way");
                Transform carrier = b.TopModifier().transform;
                p.Step();
                p.Step();
                Assert.IsTrue(carrier.position.x < b.transform.position.x - 100f, "it starts at the character");
                for (int i = 0; i < 40 && Block.IsInTransit(b); i++)
                    p.Step();
                Assert.IsTrue(!Block.IsInTransit(b) && Mathf.Abs(carrier.position.x - b.transform.position.x) < 0.01f,
                              "it arrives in its place on the block");
            }
        }
    }
}
