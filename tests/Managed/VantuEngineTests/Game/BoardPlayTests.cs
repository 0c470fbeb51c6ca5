using System;
using System.Collections.Generic;
using Game;
using VantuEngine;

namespace VantuTests.GameBoard
{
    // The pointer as a test holds it.
    public sealed class ScriptedPointer : IBoardPointer
    {
        public bool held;
        public bool wentDown;
        public Vector3 point;

        public bool Held { get { return held; } }
        public bool WentDown { get { return wentDown; } }
        public Vector3 WorldPoint { get { return point; } }
    }

    // A level in play on a board of letters (top row first, '.' empty): the three play states on
    // one machine, the level flow's transitions, a scripted pointer and frames of a fixed length.
    public sealed class PlayFixture : IDisposable
    {
        public readonly BoardFixture f;
        public readonly ScriptedPointer pointer = new ScriptedPointer();
        public readonly Dictionary<char, BlockGroup> groups = new Dictionary<char, BlockGroup>();
        public PlayStateMachine machine;
        public BoardInputController input;
        public ChainResolveState resolve;
        public BoardMoveState movement;
        public TurnEffectsState turnEffects;
        public Game.Board board;
        public const float Frame = 0.02f;

        public PlayFixture(int seed, string colours, params string[] rows)
        {
            f = new BoardFixture(seed);
            BoardInputController.Pointer = pointer;
            HintFinder.noChainPossible = false;
            List<SpawnEntry> table = new List<SpawnEntry>();
            foreach (char c in colours)
            {
                groups[c] = f.Group(c.ToString(), f.Type(c.ToString(), f.Element(c.ToString())));
                table.Add(BoardFixture.Entry(groups[c], 1f, -1));
            }
            LevelDefinition level = f.Level(rows[0].Length, rows.Length, null, table.ToArray());
            level.moveLimit = 5;
            for (int r = 0; r < rows.Length; r++)
                for (int x = 0; x < rows[r].Length; x++)
                    if (rows[r][x] != '.')
                        level.blockLayout.Set(x, rows.Length - 1 - r, groups[rows[r][x]]);
            f.counters.moveLimit = level.moveLimit;
            movement = new BoardMoveState();
            BoardServices.Movement = movement;
            board = f.Board(level);
            ChainTier tier = new ChainTier();
            tier.threshold = 3;
            board.tiers = new List<ChainTier> { tier };
            input = new BoardInputController();
            resolve = new ChainResolveState();
            board.inputState = input;
            board.resolveState = resolve;
            board.movementState = movement;
            turnEffects = new TurnEffectsState();
            board.turnEffectsState = turnEffects;
            BoardServices.Chain = new PlayChainQueries(board);
            machine = new PlayStateMachine();
            machine.AddState(input);
            machine.AddState(resolve);
            machine.AddState(movement);
            machine.AddState(turnEffects);
            machine.ChangeState(BoardMoveState.StateName);
        }

        public void Step()
        {
            TestPlatform.NextFrame(Frame);
            // The host runs no behaviour updates: the flights' spline drivers advance here.
            StepSplineDrivers();
            GameFlow.AdvanceBoardPhase(machine, f.counters);
        }

        private static readonly System.Reflection.MethodInfo s_DriverUpdate =
            typeof(SplineDriver).GetMethod("Update", System.Reflection.BindingFlags.Instance |
                                                     System.Reflection.BindingFlags.NonPublic);

        public static void StepSplineDrivers()
        {
            foreach (VantuEngine.Object found in VantuEngine.Object.FindObjectsOfType(typeof(SplineDriver)))
                if (found != null)
                    s_DriverUpdate.Invoke(found, null);
        }

        // Frames until the input state is current and the hint finder has searched.
        public void Settle()
        {
            for (int i = 0; i < 500 && (machine.current != input || input.hintFinder.IsRecomputeRequested()); i++)
                Step();
            Assert.IsTrue(machine.current == input && !input.hintFinder.IsRecomputeRequested(), "the board settles");
        }

        // The pointer held over the centre of cell (x, y) for one frame.
        public void Touch(int x, int y, bool down)
        {
            pointer.held = true;
            pointer.wentDown = down;
            pointer.point = board.transform.position + board.CellToWorld(x, y, true);
            Step();
            pointer.wentDown = false;
        }

        public void Lift()
        {
            pointer.held = false;
            Step();
        }

        // The chain as cells "x,y x,y".
        public string Chain()
        {
            List<string> cells = new List<string>();
            foreach (Block b in input.chain)
                cells.Add((int)b.GetCell().x + "," + (int)b.GetCell().y);
            return string.Join(" ", cells.ToArray());
        }

        // The visible board in letters, top row first, rows split by '/'.
        public string Letters()
        {
            List<string> rows = new List<string>();
            for (int y = board.VisibleHeight() - 1; y >= 0; y--)
            {
                string row = "";
                for (int x = 0; x < board.Width(); x++)
                {
                    Block b = board.GetTile(x, y);
                    row += b == null ? "." : b.type.name;
                }
                rows.Add(row);
            }
            return string.Join("/", rows.ToArray());
        }

        public void Dispose()
        {
            machine.ShutdownAll();
            BoardInputController.Pointer = new MousePointer();
            HintFinder.noChainPossible = false;
            f.Dispose();
        }
    }

    public class PlayStateMachineTests
    {
        private sealed class Named : PlayState
        {
            public readonly string name;
            public readonly List<string> calls = new List<string>();
            public int result;

            public Named(string name) { this.name = name; }
            public override string GetName() { return name; }
            public override void Enter(PlayState previous) { calls.Add("enter from " + (previous == null ? "none" : previous.GetName())); }
            public override void Exit(PlayState next) { calls.Add("exit to " + next.GetName()); }
            public override int Update() { return result; }
        }

        [Test]
        public void StatesChangeByNameAndByClass()
        {
            PlayStateMachine machine = new PlayStateMachine();
            Assert.AreEqual(0, machine.Update(), "no state: 0");
            Named a = new Named("a"), b = new Named("b");
            machine.AddState(a);
            machine.AddState(b);
            Assert.IsTrue(a.owner == machine, "initialized with its machine");
            machine.ChangeState("a");
            machine.ChangeState("b");
            machine.ChangeState("b");
            Assert.AreEqual("enter from none,exit to b", string.Join(",", a.calls.ToArray()), "a's calls");
            Assert.AreEqual("enter from a,exit to b,enter from b", string.Join(",", b.calls.ToArray()), "b again");
            b.result = 7;
            Assert.AreEqual(7, machine.Update(), "the current state's result");
            Assert.AreEqual("a", machine.FindStateName(typeof(Named)), "the first of the class");
            Assert.IsTrue(machine.FindStateName(typeof(BoardMoveState)) == null, "no state of the class");
            MathCheck.Throws<KeyNotFoundException>(() => machine.ChangeState("nope"), "a name no state has");
            MathCheck.Throws<ArgumentNullException>(() => machine.ChangeState<BoardMoveState>(), "no state of the class");
            Assert.IsTrue(machine.current == b && b.calls.Count == 3, "a missing state changes nothing");
            machine.ShutdownAll();
            Assert.IsTrue(a.owner == null && b.owner == null && machine.current == b, "shut down, still current");
        }
    }

    public class ChainInputTests
    {
        private static readonly string[] Rows = { "RGR", "GRG", "RRB" };

        [Test]
        public void ChainsGrowOverLinkingNeighboursAndStepBack()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", Rows))
            {
                p.Settle();
                // cell touched, a new touch, the chain after it
                object[,] steps = {
                    { 0, 0, true, "0,0" },          // a red block starts
                    { 1, 1, false, "0,0 1,1" },     // a diagonal neighbour of its element
                    { 1, 1, false, "0,0 1,1" },     // holding still changes nothing
                    { 1, 2, false, "0,0 1,1" },     // another element is refused
                    { 2, 2, false, "0,0 1,1 2,2" }, // diagonal again
                    { 1, 1, false, "0,0 1,1" },     // back onto the block before the last
                    { 0, 0, false, "0,0" },         // and again
                    { 2, 2, false, "0,0" },         // two cells away is no neighbour
                    { 0, 0, true, "0,0" },          // the same block in a new touch: no change
                    { 1, 0, false, "0,0 1,0" },
                    { 2, 0, false, "0,0 1,0" },     // blue does not link with red
                    { 0, 0, false, "0,0" },         // stepping back to the first
                };
                for (int i = 0; i < steps.GetLength(0); i++)
                {
                    p.Touch((int)steps[i, 0], (int)steps[i, 1], (bool)steps[i, 2]);
                    Assert.AreEqual((string)steps[i, 3], p.Chain(), "step " + i);
                }
            }
        }

        [Test]
        public void ThePointerIsReadInWholeWorldUnitsAndCellsBelowOneUnitTakeNoTouch()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", Rows))
            {
                p.Settle();
                // A cell of 45 x 1.5 = 67.5 units is 67 whole units wide: a point 134.2 units right
                // of the board's corner is column 134 div 67 = 2, too far from that block's centre
                // (168.75) to take it, though it lies within half a cell of column 1's.
                p.board.transform.localScale = new Vector3(1.5f, 1.5f, 1f);
                Vector3 corner = p.board.transform.position;
                p.pointer.held = true;
                p.pointer.wentDown = true;
                p.pointer.point = corner + new Vector3(134.2f, 33.75f, 0f);
                p.Step();
                Assert.AreEqual("", p.Chain(), "134 whole units: column 2, and the distance test refuses it");
                p.pointer.point = corner + new Vector3(101.25f, 33.75f, 0f);
                p.Step();
                Assert.AreEqual("1,0", p.Chain(), "column 1's centre takes it");
                p.Lift();
                p.board.transform.localScale = new Vector3(0.01f, 0.01f, 1f);
                p.Touch(0, 0, true);
                Assert.AreEqual("", p.Chain(), "a cell under one world unit truncates to 0: no touch, no error");
                p.Lift();
            }
        }

        // A link joins each block to the one before it, halfway between them, in the material of
        // the chain's tier; it goes when its block leaves the chain.
        [Test]
        public void LinksFollowTheChainInTheMaterialOfItsTier()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", Rows))
            {
                Material two = new Material(VantuTests.Fixtures.RenderingAssets.SpriteShader("Test/Link 2"));
                Material three = new Material(VantuTests.Fixtures.RenderingAssets.SpriteShader("Test/Link 3"));
                GameObject prefab = new GameObject("link");
                prefab.AddComponent<MeshRenderer>();
                try
                {
                    ChainTier t2 = new ChainTier(), t3 = new ChainTier();
                    t2.threshold = 2;
                    t2.linkMaterial = two;
                    t3.threshold = 3;
                    t3.linkMaterial = three;
                    p.board.tiers = new List<ChainTier> { t2, t3 };
                    p.board.linkPrefab = prefab;
                    p.Settle();
                    p.Touch(0, 0, true);
                    Assert.AreEqual(0, p.input.links.Count, "one block: no link");
                    p.Touch(1, 1, false);
                    Block second = p.input.chain[1];
                    GameObject link = p.input.links[second];
                    Vector3 middle = (p.input.chain[0].transform.position + second.transform.position) * 0.5f;
                    Assert.IsTrue(Mathf.Abs(link.transform.position.x - middle.x) < 0.01f &&
                                  Mathf.Abs(link.transform.position.y - middle.y) < 0.01f, "halfway");
                    Assert.IsTrue(link.GetComponent<Renderer>().sharedMaterial == two, "the two-block tier's material");
                    p.Touch(2, 2, false);
                    Assert.AreEqual(2, p.input.links.Count, "a link per joined block");
                    foreach (GameObject l in p.input.links.Values)
                        Assert.IsTrue(l.GetComponent<Renderer>().sharedMaterial == three, "every link takes the new tier");
                    p.Touch(1, 1, false);
                    Assert.IsTrue(p.input.links.Count == 1 && p.input.links.ContainsKey(second), "the last block's link goes");
                    p.Lift();
                    Assert.AreEqual(0, p.input.links.Count, "an unwound chain leaves no link");
                }
                finally
                {
                    VantuEngine.Object.DestroyImmediate(prefab);
                    VantuEngine.Object.DestroyImmediate(two);
                    VantuEngine.Object.DestroyImmediate(three);
                }
            }
        }

        [Test]
        public void ACommittedChainShowsTheOverlayUntilTheBoardMoves()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", Rows))
            {
                p.Settle();
                p.Touch(0, 0, true);
                p.Touch(1, 0, false);
                p.Touch(1, 1, false);
                p.Lift();
                Assert.IsTrue(p.board.overlayShown, "a committed chain shows the overlay");
                for (int i = 0; i < 500 && p.machine.current != p.movement; i++)
                    p.Step();
                Assert.IsTrue(p.machine.current == p.movement && !p.board.overlayShown, "the board moving hides it");
                p.Settle();
                p.board.SetOverlayShown(true);
                p.Touch(0, 0, true);
                p.Lift();
                Assert.IsTrue(!p.board.overlayShown, "a chain let go too short hides it");
            }
        }

        // Each step of a drawn chain and its end, and the sounds they give: the feedback over the
        // chain's voice at a pitch of base + length x step (0.75 + n x 0.25), the tier's sound
        // when the chain reaches a new tier, its commit sound, and the sound of a release too short.
        [Test]
        public void TheChainIsHeardAsItGrowsStepsBackAndEnds()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", Rows))
            {
                ChainTier second = new ChainTier();
                second.threshold = 4;
                p.board.tiers.Add(second);
                p.board.tiers[0].tierSound = p.f.Make<SoundEffect>("tier3");
                p.board.tiers[0].commitSound = p.f.Make<SoundEffect>("commit3");
                second.tierSound = p.f.Make<SoundEffect>("tier4");
                second.commitSound = p.f.Make<SoundEffect>("commit4");
                p.board.firstBlockSound = p.f.Make<SoundEffect>("first");
                p.board.addBlockSound = p.f.Make<SoundEffect>("add");
                p.board.stepBackSound = p.f.Make<SoundEffect>("back");
                p.board.invalidReleaseSound = p.f.Make<SoundEffect>("invalid");
                SoundRecorder sounds = new SoundRecorder();
                IGameAudio audio = CharacterServices.Audio;
                CharacterServices.Audio = sounds;
                try
                {
                    p.Settle();
                    GameObject voice = new GameObject("voice");
                    p.f.made.Add(voice);
                    p.input.chainAudio = voice.AddComponent<AudioSource>();
                    // cell touched (none: the finger lifts), a new touch, the sounds of the step
                    object[,] steps = {
                        { 0, 0, true, "first@1.00" },
                        { 1, 1, false, "add@1.25" },
                        { 2, 2, false, "add@1.50 tier3" },
                        { 1, 1, false, "back@1.25" },        // back below the tier: no tier sound
                        { 2, 2, false, "add@1.50 tier3" },
                        { -1, 0, false, "commit3" },
                        { 0, 0, true, "first@1.00" },
                        { -1, 0, false, "invalid" },         // too short: only its own sound
                    };
                    for (int i = 0; i < steps.GetLength(0); i++)
                    {
                        sounds.played.Clear();
                        if ((int)steps[i, 0] < 0)
                        {
                            p.Lift();
                            for (int n = 0; n < 500 && p.machine.current != p.input; n++)
                                p.Step();
                            p.Settle();
                        }
                        else
                            p.Touch((int)steps[i, 0], (int)steps[i, 1], (bool)steps[i, 2]);
                        Assert.AreEqual((string)steps[i, 3], string.Join(" ", sounds.played.ToArray()), "step " + i);
                    }
                }
                finally
                {
                    CharacterServices.Audio = audio;
                }
            }
        }

        [Test]
        public void ReleaseBelowTheThresholdUsesNoMove()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", Rows))
            {
                p.Settle();
                p.Touch(0, 0, true);
                p.Touch(1, 0, false);
                p.Lift();
                Assert.AreEqual("", p.Chain(), "the chain unwinds");
                Assert.AreEqual(0, p.f.counters.moves, "no move used");
                Assert.IsTrue(p.machine.current == p.input && !p.resolve.HasPending(), "still drawing, nothing resolves");
                p.Touch(10, 0, true);
                p.Touch(0, -3, true);
                Assert.AreEqual("", p.Chain(), "points off the board touch nothing");
            }
        }

        [Test]
        public void ALockedInputHoldsTheChainUntilItIsUnlocked()
        {
            InputBlocker saved = InputBlocker.Instance;
            GameObject blockerObject = new GameObject("Blocker");
            try
            {
                InputBlocker.Instance = null;
                blockerObject.AddComponent<InputBlocker>();
                using (PlayFixture p = new PlayFixture(3, "RGB", Rows))
                {
                    p.Settle();
                    p.Touch(0, 0, true);
                    InputBlocker.Lock(false);
                    p.Touch(1, 1, false);
                    Assert.AreEqual("0,0", p.Chain(), "not extended while locked");
                    p.Lift();
                    Assert.IsTrue(p.Chain() == "0,0" && p.f.counters.moves == 0, "nor released");
                    InputBlocker.Unlock(false);
                    p.Touch(1, 1, false);
                    Assert.AreEqual("0,0 1,1", p.Chain(), "taken again once unlocked");
                }
            }
            finally
            {
                VantuEngine.Object.DestroyImmediate(blockerObject);
                InputBlocker.Instance = saved;
            }
        }

        [Test]
        public void PointsJustLeftOfTheBoardMapToTheFirstColumnAndTheDistanceDecides()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", Rows))
            {
                p.Settle();
                Vector3 origin = p.board.transform.position;
                p.pointer.held = true;
                p.pointer.wentDown = true;
                p.pointer.point = origin + new Vector3(-p.board.cellWidth * 0.5f, p.board.cellHeight * 0.5f, 0f);
                p.Step();
                Assert.AreEqual("", p.Chain(), "half a cell left of the board: column 0, but a cell from its centre");
                p.pointer.point = origin + new Vector3(p.board.cellWidth * 0.05f, p.board.cellHeight * 0.5f, 0f);
                p.Step();
                Assert.AreEqual("0,0", p.Chain(), "near the left edge, within the radius");
            }
        }
    }

    public class SpecialSwapTests
    {
        // A pattern special P of red's element on the left of a displaceable red block.
        private static PlayFixture Board()
        {
            PlayFixture p = new PlayFixture(4, "RGP", "GGG", "PRG", "GGG");
            BlockType special = p.groups['P'].members[0];
            special.element = p.groups['R'].members[0].element;
            special.linkElements.Clear();
            special.linkElements.Add(special.element);
            special.specialStrength = 1;
            special.blastPattern = new Grid2D<bool>(1, 1);
            special.blastPattern.Set(0, 0, true);
            p.groups['R'].members[0].displaceable = true;
            return p;
        }

        [Test]
        public void ASpecialCarriedOntoADisplaceableBlockSwapsAndSwapsBack()
        {
            using (PlayFixture p = Board())
            {
                p.Settle();
                Block special = p.board.GetTile(0, 1), red = p.board.GetTile(1, 1);
                p.Touch(0, 1, true);
                p.Touch(1, 1, false);
                Assert.IsTrue(p.board.GetTile(1, 1) == special && p.board.GetTile(0, 1) == red, "the two changed cells");
                Assert.AreEqual("0,1 1,1", p.Chain(), "the displaced block stays behind, the special leads");
                Assert.IsTrue(p.board.GetTile(1, 4) == null && p.board.GetTile(0, 4) == null, "the parking cell is free again");
                p.Touch(0, 1, false);
                Assert.IsTrue(p.board.GetTile(0, 1) == special && p.board.GetTile(1, 1) == red, "stepping back undoes it");
                Assert.AreEqual("0,1", p.Chain(), "the special alone");
                Assert.IsTrue(!red.swappedFlag, "the swap is forgotten");
            }
        }

        [Test]
        public void ASwapWhoseParkingCellIsTakenIsRefusedAndNoBlockIsLost()
        {
            using (PlayFixture p = Board())
            {
                p.Settle();
                Block special = p.board.GetTile(0, 1), red = p.board.GetTile(1, 1);
                Block parked = Block.Create(p.groups['G'], null, 1, 4, p.board);
                p.Touch(0, 1, true);
                p.Touch(1, 1, false);
                Assert.IsTrue(p.board.GetTile(0, 1) == special && p.board.GetTile(1, 1) == red, "nothing moved");
                Assert.IsTrue(p.board.GetTile(1, 4) == parked && parked.GetCell() == new Vector2(1, 4),
                              "the block in the parking cell is still in the grid");
                Assert.AreEqual("0,1", p.Chain(), "the chain keeps the special");
                Assert.AreEqual(10, p.board.blockCells.Count, "every block has its cell");
            }
        }
    }

    public class ChainResolveTests
    {
        [Test]
        public void ACommittedChainIsHitStepByStepAndTheBoardRefills()
        {
            using (PlayFixture p = new PlayFixture(11, "RGB", "RGR", "GRG", "RRB"))
            {
                p.Settle();
                p.Touch(0, 0, true);
                p.Touch(1, 0, false);
                p.Touch(1, 1, false);
                p.Lift();
                Assert.AreEqual(1, p.f.counters.moves, "one move used");
                Assert.IsTrue(p.machine.current == p.resolve, "the chain resolves");
                List<PendingHit> hits = p.resolve.pendingHits;
                Assert.AreEqual(3, hits.Count, "a hit per block");
                for (int k = 0; k < 3; k++)
                    Assert.IsTrue(Math.Abs(hits[k].delay - (k + 1) * p.board.stepDelay) < 1e-5f,
                                  "block " + k + " is hit after " + (k + 1) + " steps, not " + hits[k].delay);
                p.Settle();
                Assert.AreEqual(9, p.board.blockCells.Count, "the board is full again");
                Assert.AreEqual(Expected, p.Letters(), "the refilled board for the seed");
                Assert.AreEqual(0, p.movement.FallingCount(), "nothing moves");
            }
        }

        // The blocks above the chain fell (green onto the first cell, red onto the green); the seed
        // gives the three new ones.
        private const string Expected = "BGR/RGG/GGB";

        [Test]
        public void AHitOnABlockDestroyedMeanwhileIsDroppedAndAHitOnNoCellStillUsesItsMove()
        {
            using (PlayFixture p = new PlayFixture(11, "RGB", "RGR", "GRG", "RRB"))
            {
                p.Settle();
                p.machine.ChangeState(ChainResolveState.StateName);
                Block gone = p.board.GetTile(2, 2);
                p.resolve.EnqueueHit(gone, Vector2.zero, 1f, true, 1, null, false);
                p.resolve.EnqueueHit(null, Game.Board.NoCell, 1f, false, 1, null, true);
                VantuEngine.Object.DestroyImmediate(gone.gameObject);
                for (int i = 0; i < 10; i++)
                    p.Step();
                Assert.IsTrue(!p.resolve.HasPending(), "both hits applied or dropped");
                Assert.AreEqual(1, p.f.counters.moves, "the hit on no cell still used its move");
            }
        }

        [Test]
        public void ASplashHitsReactingNeighboursOnceAShortWhileLater()
        {
            using (PlayFixture p = new PlayFixture(11, "RGB", "RGR", "GRG", "RRB"))
            {
                p.Settle();
                Block blue = p.board.GetTile(2, 0);
                blue.reactsFlag = true;
                p.resolve.committedCount = 1;
                p.resolve.EnqueueHit(p.board.GetTile(1, 0), Vector2.zero, 1f, true, 1, null, false);
                p.resolve.EnqueueHit(p.board.GetTile(2, 1), Vector2.zero, 2f, true, 1, null, false);
                List<PendingHit> hits = p.resolve.pendingHits;
                Assert.AreEqual(3, hits.Count, "two direct hits and one splash, never a second on a pending block");
                Assert.IsTrue(hits[1].block == blue && !hits[1].direct, "the splash on the reacting neighbour");
                Assert.IsTrue(Math.Abs(hits[1].delay - hits[0].delay - ChainResolveState.SplashDelay) < 1e-5f,
                              "0.05 s after its direct hit");
                p.resolve.Cleanup();
            }
        }
        [Test]
        public void TheSweepSpendsTheMovesLeftWhenASpecialSurvivesEveryHit()
        {
            // How the special survives: no hit points, or a modifier that no hit wears.
            string[] cases = { "no hit points", "a modifier without hits", "hit points enough for two hits" };
            foreach (string k in cases)
                using (PlayFixture p = new PlayFixture(5, "RGS", "RGR", "GSG", "RGR"))
                {
                    foreach (char c in "RG")
                        p.groups[c].members[0].displaceable = true;
                    BlockType special = p.groups['S'].members[0];
                    special.specialStrength = 1;
                    p.Settle();
                    Block s = p.board.GetTile(1, 1);
                    s.createdAtMove = -1;
                    if (k == "no hit points")
                    {
                        special.hitPoints = 0;
                        s.hitPoints = 0;
                    }
                    else if (k == "a modifier without hits")
                    {
                        BlockModifierDef steel = p.f.Make<AnchorModifierDef>("Steel");
                        steel.hitCount = 0;
                        s.AddModifier(steel);
                    }
                    else
                    {
                        special.hitPoints = 20;
                        s.hitPoints = 20;
                    }
                    p.f.counters.goalReached = true;
                    p.machine.ChangeState(ChainResolveState.StateName);
                    for (int i = 0; i < 3000 && p.f.counters.moves < 5; i++)
                        p.Step();
                    Assert.AreEqual(5, p.f.counters.moves, k + ": every move left is spent");
                    Assert.AreEqual(k == "hit points enough for two hits", s == null || s.GetCell() == Game.Board.NoCell, k + ": the special goes only when hits wear it");
                }
        }

        [Test]
        public void TheFirstSweepWaitsForTheHudsSecondTweenAndFliesTheMoveCounterToItsBlock()
        {
            using (PlayFixture p = new PlayFixture(5, "RG", "RGR", "GRG", "RGR"))
            {
                foreach (char c in "RG")
                    p.groups[c].members[0].displaceable = true;
                GameObject hudObject = new GameObject("HUD");
                GameObject second = new GameObject("Second"), projectile = new GameObject("Projectile");
                try
                {
                    LevelHud hud = hudObject.AddComponent<LevelHud>();
                    second.SetActive(false);
                    hud.secondTween = second.AddComponent<UIScaleTween>();
                    hud.secondTween.startDelay = 0.25f;
                    hud.secondTween.duration = 0.5f;
                    projectile.SetActive(false);
                    hud.positionTween = projectile.AddComponent<UIPositionTween>();
                    p.Settle();
                    p.f.counters.goalReached = true;
                    p.machine.ChangeState(ChainResolveState.StateName);
                    List<PendingHit> hits = p.resolve.pendingHits;
                    Assert.IsTrue(hits.Count == 1 && Math.Abs(hits[0].delay - 0.75f) < 1e-4f,
                                  "one hit, when the second tween ends: " + (hits.Count > 0 ? hits[0].delay : -1f));
                    Assert.IsTrue(second.activeSelf, "the second tween's object shows");
                    UIPositionTween flight = hud.positionTween;
                    Assert.IsTrue(projectile.activeSelf && Math.Abs(flight.startDelay - 0.6f) < 1e-4f &&
                                      Math.Abs(flight.duration - 0.15f) < 1e-4f,
                                  "the projectile flies from 0.8 t to t: " + flight.startDelay + " + " + flight.duration);
                    // The moves are spent one by one; with no move left the projectile goes.
                    for (int i = 0; i < 3000 && p.f.counters.moves < 5; i++)
                        p.Step();
                    p.Step();
                    Assert.IsTrue(p.f.counters.moves == 5 && !projectile.activeSelf, "every move spent, the projectile hidden");
                }
                finally
                {
                    VantuEngine.Object.DestroyImmediate(hudObject);
                    VantuEngine.Object.DestroyImmediate(second);
                    VantuEngine.Object.DestroyImmediate(projectile);
                    LevelFlowServices.Reset();
                }
            }
        }
    }

    public class BoardMovementTests
    {
        [Test]
        public void BlocksFallIntoEmptyCellsAndTheLevelBlocksDropIn()
        {
            using (PlayFixture p = new PlayFixture(5, "RG", "R.", "..", "GR"))
            {
                Assert.IsTrue(p.movement.FallingCount() == 3, "the level's blocks drop in: " + p.movement.FallingCount());
                Block top = p.board.GetTile(0, 2);
                Assert.IsTrue(Math.Abs(top.transform.localPosition.y - p.board.CellToWorld(0, 3, true).y) < 1e-3f,
                              "a dropping block starts a cell above");
                p.Settle();
                Assert.IsTrue(p.board.GetTile(0, 1) == top, "the block over the gap fell onto the one below");
                Assert.AreEqual(6, p.board.blockCells.Count, "the empty cells were refilled");
                Assert.IsTrue(Math.Abs(top.transform.localPosition.y - p.board.CellToWorld(0, 1, true).y) < 1e-3f,
                              "drawn in its cell");
            }
        }

        [Test]
        public void ABlockNeverRestsInACellTheGridHasNotGivenIt()
        {
            // X and Y stay put. A falls two cells from under X; B, held up by Y, slides into A's
            // cell at once and arrives there before A has left it.
            using (PlayFixture p = new PlayFixture(5, "ABXY", "XB", "AY", "..", ".."))
            {
                p.f.level.spawnTable = new[] { BoardFixture.Entry(p.groups['A'], 1f, -1) };
                p.f.level.ClearSpawnCache();
                foreach (Block still in new[] { p.board.GetTile(0, 3), p.board.GetTile(1, 2) })
                {
                    p.movement.StopFalling(still);
                    still.movableFlag = false;
                    Vector2 cell = still.GetCell();
                    still.transform.localPosition = p.board.CellToWorld((int)cell.x, (int)cell.y, true);
                }
                Block b = p.board.GetTile(1, 3);
                bool slid = false;
                for (int frame = 0; frame < 120; frame++)
                {
                    p.Step();
                    slid |= b.GetCell().x == 0f;
                    foreach (Block block in new List<Block>(p.board.blockCells.Keys))
                    {
                        if (p.movement.IsFalling(block, false))
                            continue;
                        Vector2 cell = block.GetCell();
                        Vector3 drawn = block.transform.localPosition, own = p.board.CellToWorld((int)cell.x, (int)cell.y, true);
                        Assert.IsTrue(Math.Abs(drawn.x - own.x) < 1e-3f && Math.Abs(drawn.y - own.y) < 1e-3f,
                                      "frame " + frame + ": " + block.type.name + " at rest in (" + cell.x + ", " + cell.y +
                                          ") is drawn there, not at " + drawn);
                    }
                }
                Assert.IsTrue(slid, "B slid into column 0");
                Assert.IsTrue(!p.movement.IsFalling(b, false) && b.GetCell().y < 2f, "and came to rest below: " + b.GetCell());
            }
        }
    }

    public sealed class SoundRecorder : IGameAudio
    {
        public readonly List<string> played = new List<string>();
        public void Play(SoundEffect sound)
        {
            if (sound != null)
                played.Add(sound.name);
        }

        // A sound played over a source, with the pitch the source holds: "add@1.50"; a pitch
        // passed with it that differs is added: "add@1.50 passed 1.25".
        public void PlayOnce(AudioSource source, SoundEffect sound, float pitch)
        {
            if (sound == null || source == null)
                return;
            float held = TestPlatform.SourcePitch(source);
            string entry = sound.name + "@" + Format(held);
            if (pitch != held)
                entry += " passed " + Format(pitch);
            played.Add(entry);
        }

        private static string Format(float pitch)
        {
            return pitch.ToString("0.00", System.Globalization.CultureInfo.InvariantCulture);
        }
    }

    public class HintFinderTests
    {
        [Test]
        public void NoHintWhileTheHudHoldsInputAndNoSearchOutOfPlay()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", "RGR", "GRG", "RRB"))
            {
                GameObject hudObject = new GameObject("HUD");
                try
                {
                    LevelHud hud = hudObject.AddComponent<LevelHud>();
                    p.Settle();
                    HintFinder finder = p.input.hintFinder;
                    hud.holdingInput = true;
                    for (int i = 0; i < 200; i++)
                        p.Step();
                    Assert.AreEqual(0, finder.hintsShown, "4 s idle, but the HUD holds input");
                    hud.holdingInput = false;
                    p.Step();
                    Assert.AreEqual(1, finder.hintsShown, "the hint once the hold is released");
                    // Restart and pause: the level is not in play.
                    foreach (int state in new[] { 6, 7 })
                    {
                        p.f.counters.state = state;
                        finder.RequestRecompute();
                        Assert.AreEqual(HintFinder.StatusNotNow, finder.Update(), "state " + state + ": no search now");
                    }
                    p.f.counters.state = 0;
                    Assert.AreEqual(HintFinder.StatusNewHint, finder.Update(), "back in play: it searches");
                }
                finally
                {
                    VantuEngine.Object.DestroyImmediate(hudObject);
                    LevelFlowServices.Reset();
                }
            }
        }

        [Test]
        public void TheFirstHintComesHalfAnIntervalAfterTheBoardSettlesThenEveryInterval()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", "RGR", "GRG", "RRB"))
            {
                p.Settle();
                HintFinder finder = p.input.hintFinder;
                Assert.AreEqual(3, finder.HintLength(), "after the guided moves the search stops at the minimum");
                float waited = 0f;
                while (finder.hintsShown == 0 && waited < 10f)
                {
                    p.Step();
                    waited += PlayFixture.Frame;
                }
                Assert.IsTrue(Math.Abs(waited - 2.5f) < 0.05f, "the first hint after 2.5 s, not " + waited);
                waited = 0f;
                while (finder.hintsShown == 1 && waited < 20f)
                {
                    p.Step();
                    waited += PlayFixture.Frame;
                }
                Assert.IsTrue(Math.Abs(waited - 6f) < 0.05f, "the next after 5 s and half a second per extra block, not " + waited);
                p.Touch(0, 0, true);
                waited = 0f;
                while (finder.hintsShown == 2 && waited < 12f)
                {
                    p.Step();
                    p.pointer.held = true;
                    waited += PlayFixture.Frame;
                }
                Assert.AreEqual(2, finder.hintsShown, "no hint while a chain is drawn");
            }
        }

        [Test]
        public void AHintsBlocksPlayTheHintClipHalfASecondApart()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", "RGR", "GRG", "RRB"))
            {
                AnimationClip hint = new AnimationClip();
                hint.name = "hint";
                hint.SetCurve("", typeof(Transform), "localScale.x", AnimationCurve.Linear(0f, 1f, 2f, 1.5f));
                p.board.hintClip = hint;
                try
                {
                    p.Settle();
                    List<Block> blocks = new List<Block>();
                    foreach (int cell in p.input.hintFinder.GetResult())
                        blocks.Add(p.board.GetTileAt(cell));
                    foreach (Block b in p.board.blockCells.Keys)
                        b.gameObject.AddComponent<Animation>().playAutomatically = false;
                    p.input.hintFinder.ShowHint();
                    // hint block, seconds from the hint, whether it plays by then
                    object[,] cases = { { 0, 0.02f, true }, { 1, 0.4f, false }, { 1, 0.52f, true }, { 2, 0.98f, false }, { 2, 1.02f, true } };
                    float t = 0f;
                    for (int i = 0; i < cases.GetLength(0); i++)
                    {
                        while (t < (float)cases[i, 1] - 1e-4f)
                        {
                            TestPlatform.NextFrame(0.02f);
                            t += 0.02f;
                        }
                        Animation animation = blocks[(int)cases[i, 0]].GetComponent<Animation>();
                        Assert.AreEqual(cases[i, 2], animation.IsPlaying("hint"), "case " + i);
                    }
                }
                finally
                {
                    VantuEngine.Object.DestroyImmediate(hint);
                }
            }
        }

        [Test]
        public void ABoardWithoutAChainIsReshuffledUntilOneCanBeDrawn()
        {
            using (PlayFixture p = new PlayFixture(6, "RGB", "RGB", "GBR"))
            {
                foreach (BlockGroup group in p.groups.Values)
                    group.members[0].displaceable = true;
                SoundRecorder sounds = new SoundRecorder();
                IGameAudio audio = CharacterServices.Audio;
                CharacterServices.Audio = sounds;
                p.board.shuffleSound = p.f.Make<SoundEffect>("shuffle");
                // The message label under a panel of the test's own, so that it makes none.
                GameObject hudObject = new GameObject("hud"), messageObject = new GameObject("message");
                p.f.made.Add(hudObject);
                hudObject.AddComponent<UIPanel>();
                messageObject.transform.parent = hudObject.transform;
                hudObject.SetActive(false);
                LevelHud hud = hudObject.AddComponent<LevelHud>();
                hud.messageLabel = messageObject.AddComponent<UITextLabel>();
                hudObject.SetActive(true);
                try
                {
                    p.Settle();
                }
                finally
                {
                    CharacterServices.Audio = audio;
                }
                Assert.IsTrue(sounds.played.Contains("shuffle"), "the shuffle sounds");
                Assert.AreEqual(Localization.Get(BoardMoveState.ShuffleTextKey).ToUpperInvariant(), hud.messageLabel.Text,
                                "the shuffle's text of the language, in capitals");
                HintFinder finder = p.input.hintFinder;
                Assert.IsTrue(finder.HintLength() >= 3 && finder.FindChain(true), "a chain can be drawn after the shuffle");
                Assert.AreEqual(6, p.board.blockCells.Count, "no block lost");
                foreach (KeyValuePair<Block, Vector2> placed in p.board.blockCells)
                    Assert.IsTrue(p.board.GetTile((int)placed.Value.x, (int)placed.Value.y) == placed.Key &&
                                      placed.Value.y < p.board.VisibleHeight(),
                                  "each block stands in its visible cell");
                Assert.IsTrue(!HintFinder.noChainPossible && p.f.counters.HasMovesLeft(), "the level goes on");
            }
        }

        [Test]
        public void ABoardWithoutAChainAsksForAReshuffle()
        {
            using (PlayFixture p = new PlayFixture(3, "RGB", "RGB", "GBR"))
            {
                HintFinder finder = p.input.hintFinder;
                Assert.IsTrue(!finder.FindChain(true), "no three linked blocks: " + finder.HintLength());
                Assert.IsTrue(finder.HintLength() == 2, "the longest found is two");
                // A finder made for the board alone asks the board's input state for the length.
                HintFinder own = new HintFinder(p.board);
                Assert.IsTrue(!own.FindChain(true), "three wanted");
                p.input.minimumLength = 2;
                Assert.IsTrue(own.FindChain(true) && own.HintLength() == 2, "two wanted: found");
            }
        }
    }

    public class TurnEffectsTests
    {
        [Test]
        public void ASpreaderTakesOneNeighbourAMoveOnceItsCountIsKnownAndNoneWasRemoved()
        {
            using (PlayFixture p = new PlayFixture(9, "RGS", "RGR", "GSG", "RGR"))
            {
                BlockType spreading = p.groups['S'].members[0];
                spreading.spreadGroup = p.groups['S'];
                foreach (char c in "RG")
                    p.groups[c].members[0].displaceable = true;
                p.Settle();
                Assert.AreEqual(1, p.turnEffects.spreaderCount, "the first move only counts the spreaders");
                Assert.AreEqual("RGR/GSG/RGR", p.Letters(), "nothing spread");
                p.f.counters.moves++;
                p.machine.ChangeState(TurnEffectsState.StateName);
                p.Settle();
                string letters = p.Letters();
                int spread = 0;
                foreach (char c in letters)
                    if (c == 'S')
                        spread++;
                Assert.AreEqual(2, spread, "one neighbour became a spreader: " + letters);
                // Rows "abc/def/ghi": the centre is e, its side neighbours b, d, f and h.
                Assert.IsTrue(letters[5] == 'S' && (letters[1] == 'S' || letters[4] == 'S' || letters[6] == 'S' ||
                                                    letters[9] == 'S'),
                              "a side neighbour of the centre: " + letters);
                Assert.AreEqual(2, p.turnEffects.spreaderCount, "counted");
                // The same move again: no new effects.
                p.machine.ChangeState(TurnEffectsState.StateName);
                p.Settle();
                Assert.AreEqual(letters, p.Letters(), "a second run within the move changes nothing");
            }
        }

        // Every draw answers its lowest value: each neighbour goes to the front of the candidates,
        // so the last neighbour looked at is tried first.
        private sealed class LowestDraws : IRandomSource
        {
            public float Range(float min, float max) { return min; }
            public int Range(int min, int max) { return min; }
        }

        // The movement state, except that one block has a fall pending.
        private sealed class OneFalling : IBoardMovement
        {
            private readonly IBoardMovement m_Inner;
            private readonly Block m_Falling;

            public OneFalling(IBoardMovement inner, Block falling)
            {
                m_Inner = inner;
                m_Falling = falling;
            }

            public void RequestFullPass() { m_Inner.RequestFullPass(); }
            public void StopFalling(Block block) { m_Inner.StopFalling(block); }
            public bool IsFalling(Block block, bool sidewaysOnly)
            {
                return (!sidewaysOnly && block == m_Falling) || m_Inner.IsFalling(block, sidewaysOnly);
            }
            public bool IsShadowed(int x, int y) { return m_Inner.IsShadowed(x, y); }
            public bool HasPendingMoves() { return m_Inner.HasPendingMoves(); }
            public void DropAllFromAbove() { m_Inner.DropAllFromAbove(); }
            public void SetStartDelay(float seconds) { m_Inner.SetStartDelay(seconds); }
            public void DamageWallsAround(int x, int y, int amount, bool byChain, bool bySpecial)
            {
                m_Inner.DamageWallsAround(x, y, amount, byChain, bySpecial);
            }
        }

        [Test]
        public void ASpreaderLooksLeftAboveRightBelowAndPassesOverABusyNeighbour()
        {
            // The neighbours are looked at left, above, right, below; with the lowest draws the one
            // below is tried first. A neighbour with a fall pending is passed over. Rows "abc/def/ghi":
            // d is index 4, f 6, h 9.
            object[][] cases =
            {
                new object[] { false, 9, "below" },
                new object[] { true, 6, "right, the one below falling" },
            };
            foreach (object[] c in cases)
                using (PlayFixture p = new PlayFixture(9, "RGS", "RGR", "GSG", "RGR"))
                {
                    p.groups['S'].members[0].spreadGroup = p.groups['S'];
                    foreach (char g in "RG")
                        p.groups[g].members[0].displaceable = true;
                    p.Settle();
                    BoardRandom.Source = new LowestDraws();
                    if ((bool)c[0])
                        BoardServices.Movement = new OneFalling(BoardServices.Movement, p.board.GetTile(1, 0));
                    p.f.counters.moves++;
                    p.machine.ChangeState(TurnEffectsState.StateName);
                    p.Settle();
                    string letters = p.Letters();
                    Assert.AreEqual('S', letters[(int)c[1]], c[2] + " became a spreader: " + letters);
                    Assert.AreEqual(2, letters.Split('S').Length - 1, c[2] + ": one cell taken: " + letters);
                }
        }

        [Test]
        public void BlocksTheGoalsAskForAndSpecialBlocksArePriorityTargets()
        {
            using (PlayFixture p = new PlayFixture(9, "RGS", "RGR", "GSG", "RGR"))
            {
                foreach (char c in "RG")
                    p.groups[c].members[0].displaceable = true;
                p.groups['S'].members[0].specialStrength = 1;
                p.f.counters.goalElements.Add(p.groups['R'].members[0].element);
                p.Settle();
                p.f.counters.moves++;
                p.machine.ChangeState(TurnEffectsState.StateName);
                p.Settle();
                Assert.AreEqual("R:4 S:1", Tally(p.turnEffects.priorityTargets), "the goal's element and the special");
                Assert.AreEqual("G:4", Tally(p.turnEffects.ordinaryTargets), "the other displaceable blocks");
            }
        }

        private static string Tally(List<Block> blocks)
        {
            SortedDictionary<string, int> counts = new SortedDictionary<string, int>();
            foreach (Block b in blocks)
            {
                int n;
                counts.TryGetValue(b.type.name, out n);
                counts[b.type.name] = n + 1;
            }
            List<string> parts = new List<string>();
            foreach (KeyValuePair<string, int> kv in counts)
                parts.Add(kv.Key + ":" + kv.Value);
            return string.Join(" ", parts.ToArray());
        }
    }
}
