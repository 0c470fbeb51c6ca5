using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameLevel
{
    // Hears the level flow's state broadcast on a root object.
    public class FlowStateListener : MonoBehaviour
    {
        public static List<string> heard = new List<string>();

        void OnGameFlowStateChanged(object state)
        {
            heard.Add(state.ToString());
        }
    }

    // A level flow on a level of its own (no board unless a test makes one), with a bootstrap
    // stand-in, recorded scene changes, profile, heads-up display and analytics, and every global
    // it touches put back when disposed.
    public sealed class FlowFixture : IDisposable
    {
        public sealed class Scenes : ISceneLoader
        {
            public readonly List<string> loads = new List<string>();
            public FlowFixture owner;
            public void Load(string scene) { loads.Add("load " + scene + " @" + owner.frame); }
            public void LoadAdditive(string scene) { loads.Add("add " + scene + " @" + owner.frame); }
        }

        public sealed class Profile : IFlowProfile
        {
            public int stage;
            public int saves;
            public int capacity;
            public bool Exists { get { return true; } }
            public int GetStage() { return stage; }
            public void SetStage(int value) { stage = value; }
            public void Save() { saves++; }
            public int GetFreeCapacity(int amount) { return capacity; }
            public IList<KeyValuePair<string, int>> Items() { return null; }
        }

        public sealed class Hud : ILevelHud
        {
            public int goalRefreshes;
            public readonly List<string> flights = new List<string>();
            public void MarkGoalsDirty() { goalRefreshes++; }
            public void ShowFlyingReward(int amount, float x, float y, float z, int kind) { flights.Add(amount + " kind " + kind); }
        }

        public sealed class Analytics : IAnalytics
        {
            public readonly List<string> sent = new List<string>();
            public string Area { get; set; }
            public void DesignEvent(string id, float? value)
            {
                sent.Add(id + (value.HasValue ? "=" + value.Value.ToString(System.Globalization.CultureInfo.InvariantCulture) : ""));
            }
            public void BusinessEvent(string id, string currency, int amount) {}
            public void UserEvent(string a, string b, string c, string d, string e) {}
            public void SendQueue() {}
        }

        public readonly List<Object> made = new List<Object>();
        public readonly Scenes scenes = new Scenes();
        public readonly Profile profile = new Profile();
        public readonly Hud hud = new Hud();
        public readonly LevelDefinition level;
        public readonly ElementType fire;
        public readonly AppBootstrap bootstrap;
        public GameFlow flow;
        public int frame;

        private readonly AppBootstrap m_Bootstrap = AppBootstrap.Instance;
        private readonly IAnalytics m_Analytics = EventLog.Analytics;
        private readonly bool m_Fog = RenderSettings.fog;

        public FlowFixture(int levelIndex, int stage)
        {
            scenes.owner = this;
            profile.stage = stage;
            LevelFlowServices.Scenes = scenes;
            LevelFlowServices.Profile = profile;
            LevelFlowServices.Hud = hud;
            GameObject holder = new GameObject("Bootstrap stand-in");
            holder.SetActive(false);
            made.Add(holder);
            bootstrap = holder.AddComponent<AppBootstrap>();
            bootstrap.rewardKindCount = 2;
            bootstrap.rewardsFromLevel = 3;
            bootstrap.keysFromLevel = 4;
            bootstrap.levelCompleteScene = "Won Scene";
            bootstrap.outOfMovesScene = "Out Scene";
            bootstrap.levelFailedScene = "Failed Scene";
            bootstrap.restartScene = "Restart Scene";
            bootstrap.pauseScene = "Pause Scene";
            bootstrap.UiScale = 1f;
            AppBootstrap.Instance = bootstrap;
            fire = Make<ElementType>("Fire");
            level = Make<LevelDefinition>("Flow Level");
            level.moveLimit = 20;
            LevelContext.currentLevelDef = level;
            LevelContext.currentLevelIndex = levelIndex;
            FlowStateListener.heard.Clear();
            GameObject listener = new GameObject("Listener");
            listener.AddComponent<FlowStateListener>();
            made.Add(listener);
        }

        public T Make<T>(string name) where T : ScriptableObject
        {
            T asset = ScriptableObject.CreateInstance<T>();
            asset.name = name;
            made.Add(asset);
            return asset;
        }

        // A block of the type, on an inactive object so that it plays no part of its own.
        public Block BlockOf(BlockType type)
        {
            GameObject go = new GameObject(type.name);
            go.SetActive(false);
            made.Add(go);
            Block block = go.AddComponent<Block>();
            block.type = type;
            return block;
        }

        public void Goal(ElementType element, int required)
        {
            LevelGoalEntry entry = new LevelGoalEntry();
            entry.element = element;
            entry.required = required;
            List<LevelGoalEntry> entries = new List<LevelGoalEntry>(level.goals.entries);
            entries.Add(entry);
            level.goals.entries = entries.ToArray();
        }

        // The flow made and started (its first frame).
        public GameFlow Start()
        {
            GameObject go = new GameObject("Level Flow");
            made.Add(go);
            flow = go.AddComponent<GameFlow>();
            Step(1);
            return flow;
        }

        public void Step(int frames)
        {
            for (int i = 0; i < frames; i++)
            {
                frame++;
                TestPlatform.FrameStep(0.02f);
            }
        }

        // The input state current, as the level end needs it, with the collect state to switch to.
        public void AtInput()
        {
            flow.phases = new PlayStateMachine();
            flow.phases.AddState(new NamedState(ChainResolveState.StateName));
            flow.phases.current = new BoardInputController();
        }

        public void Dispose()
        {
            for (int i = made.Count - 1; i >= 0; i--)
                if (made[i] != null)
                    Object.DestroyImmediate(made[i]);
            LevelFlowServices.Reset();
            BoardServices.Reset();
            CharacterServices.Reset();
            AppBootstrap.Instance = m_Bootstrap;
            EventLog.Analytics = m_Analytics;
            RenderSettings.fog = m_Fog;
            LevelContext.Clear();
            LevelContext.playingNewLevel = false;
            LevelContext.lastEarnedCurrency = LevelContext.lastEarnedKeys = 0;
            LevelContext.lastRewardCounts = null;
            FlowStateListener.heard.Clear();
            Assert.IsTrue(GameFlow.Instance == null, "the flow is gone with its object");
        }
    }

    // A state that only has a name.
    public sealed class NamedState : PlayState
    {
        private readonly string m_Name;
        public NamedState(string name) { m_Name = name; }
        public override string GetName() { return m_Name; }
    }

    // The board's busy answer, held by the test.
    public sealed class BusyChain : NoChain
    {
        public bool busy;
        public override bool ResolvePending() { return busy; }
    }

    public class GameFlowTests
    {
        [Test]
        public void EachStateRunsItsEntryAction()
        {
            // State, what is broadcast, what is loaded (and in which frame after the change).
            object[,] cases = {
                { GameFlowState.Playing, "", "" },
                { GameFlowState.Bonus, "", "" },
                { GameFlowState.Won, "Won", "load Won Scene @151" },
                { GameFlowState.OutOfMoves, "OutOfMoves", "add Out Scene @39" },
                { GameFlowState.Failed, "Failed", "load Failed Scene @2" },
                { GameFlowState.Quit, "Quit", "load Failed Scene @2" },
                { GameFlowState.Restart, "Restart", "load Restart Scene @2" },
                { GameFlowState.Paused, "", "add Pause Scene @2" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                using (FlowFixture f = new FlowFixture(0, 0))
                {
                    GameFlow flow = f.Start();
                    GameFlowState state = (GameFlowState)cases[i, 0];
                    flow.SetState(state);
                    Assert.AreEqual(state, flow.state, "the state is stored: " + state);
                    f.Step(160);
                    Assert.AreEqual(cases[i, 1], string.Join(",", FlowStateListener.heard.ToArray()), "broadcast for " + state);
                    string loads = string.Join(",", f.scenes.loads.ToArray());
                    // A delay in game seconds ends within a frame of its length.
                    string expected = (string)cases[i, 2];
                    bool timed = expected == loads;
                    if (!timed && expected.Length > 0 && loads.Length > 0)
                    {
                        int at = expected.LastIndexOf('@'), got = loads.LastIndexOf('@');
                        timed = loads.Substring(0, got) == expected.Substring(0, at) &&
                                Math.Abs(int.Parse(loads.Substring(got + 1)) - int.Parse(expected.Substring(at + 1))) <= 1;
                    }
                    Assert.IsTrue(timed, "loads for " + state + ": \"" + loads + "\", not \"" + expected + "\"");
                }
            }
        }

        [Test]
        public void TheLevelEndFollowsGoalsMovesBoardAndThreshold()
        {
            // state, goals complete, out of moves, board busy, input current, level index, stage
            // (the level is new while its index is not below it), expected state.
            object[,] cases = {
                { GameFlowState.Playing, true, false, false, true, 0, 0, GameFlowState.Won },
                { GameFlowState.Playing, true, false, false, true, 2, 0, GameFlowState.Bonus },
                { GameFlowState.Playing, true, false, false, true, 2, 5, GameFlowState.Won },
                { GameFlowState.Playing, true, false, true, true, 0, 0, GameFlowState.Playing },
                { GameFlowState.Playing, true, false, false, false, 0, 0, GameFlowState.Playing },
                { GameFlowState.Playing, false, true, false, true, 0, 0, GameFlowState.OutOfMoves },
                { GameFlowState.Playing, false, false, false, true, 0, 0, GameFlowState.Playing },
                { GameFlowState.Paused, true, false, false, true, 0, 0, GameFlowState.Paused },
                { GameFlowState.Bonus, true, false, false, false, 2, 0, GameFlowState.Bonus },
                { GameFlowState.Bonus, true, false, true, true, 2, 0, GameFlowState.Bonus },
                { GameFlowState.Bonus, true, false, false, true, 2, 0, GameFlowState.Won },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                using (FlowFixture f = new FlowFixture((int)cases[i, 5], (int)cases[i, 6]))
                {
                    BusyChain chain = new BusyChain();
                    GameObject boardObject = new GameObject("Busy Board");
                    f.made.Add(boardObject);
                    boardObject.AddComponent<Game.Board>();
                    GameFlow flow = f.Start();
                    BoardServices.Chain = chain;
                    f.AtInput();
                    if (!(bool)cases[i, 4])
                        flow.phases.current = new NamedState(ChainResolveState.StateName);
                    flow.state = (GameFlowState)cases[i, 0];
                    flow.goalsComplete = (bool)cases[i, 1];
                    flow.outOfMoves = (bool)cases[i, 2];
                    chain.busy = (bool)cases[i, 3];
                    flow.CheckLevelEnd();
                    Assert.AreEqual(cases[i, 7], flow.state, "case " + i);
                    if (flow.state == GameFlowState.Bonus && (GameFlowState)cases[i, 0] == GameFlowState.Playing)
                        Assert.AreEqual(ChainResolveState.StateName, flow.phases.current.GetName(), "the bonus sweep collects");
                }
            }
        }

        [Test]
        public void TheBonusEndsWhenItsMovesAreUsedUp()
        {
            using (FlowFixture f = new FlowFixture(2, 0))
            {
                GameFlow flow = f.Start();
                f.AtInput();
                flow.phases.current = new NamedState(ChainResolveState.StateName);
                flow.state = GameFlowState.Bonus;
                flow.movesUsed = 19;
                flow.CheckLevelEnd();
                Assert.AreEqual(GameFlowState.Bonus, flow.state, "a move left, still collecting");
                flow.UseMove();
                flow.CheckLevelEnd();
                Assert.AreEqual(GameFlowState.Won, flow.state, "the last move used");
            }
        }

        [Test]
        public void TheBoardGivingUpEndsOnlyALevelInPlay()
        {
            using (FlowFixture f = new FlowFixture(0, 0))
            {
                GameFlow flow = f.Start();
                GameFlowState[] ends = { GameFlowState.Bonus, GameFlowState.Won, GameFlowState.OutOfMoves,
                                         GameFlowState.Failed, GameFlowState.Quit };
                foreach (GameFlowState end in ends)
                {
                    flow.state = end;
                    flow.Fail();
                    Assert.AreEqual(end, flow.state, "the board gives up in " + end);
                }
                foreach (GameFlowState play in new[] { GameFlowState.Playing, GameFlowState.Paused })
                {
                    flow.state = play;
                    flow.Fail();
                    Assert.AreEqual(GameFlowState.OutOfMoves, flow.state, "the board gives up in " + play);
                }
            }
        }

        [Test]
        public void MovesStopAtTheLimitAndCountNothingInAnEndState()
        {
            using (FlowFixture f = new FlowFixture(0, 0))
            {
                GameObject boardObject = new GameObject("Board");
                f.made.Add(boardObject);
                Game.Board board = boardObject.AddComponent<Game.Board>();
                board.resolveState = new ChainResolveState();
                board.resolveState.committedCount = 3;
                GameFlow flow = f.Start();
                flow.movesUsed = 19;
                flow.goalsDirty = false;
                flow.UseMove();
                Assert.IsTrue(flow.movesUsed == 20 && flow.score == 3 && flow.goalsDirty, "the twentieth move scores the chain");
                flow.UseMove();
                Assert.IsTrue(flow.movesUsed == 20 && !flow.HasMovesLeft(), "no move past the limit");

                flow.movesUsed = 5;
                flow.goalsDirty = false;
                flow.state = GameFlowState.Won;
                flow.UseMove();
                Assert.IsTrue(flow.movesUsed == 6 && flow.score == 6 && !flow.goalsDirty,
                              "an end state counts the move, no score, no goal mark");
                Assert.IsTrue(!flow.HasMovesLeft(), "no moves in an end state");
                flow.state = GameFlowState.Paused;
                Assert.IsTrue(flow.HasMovesLeft(), "paused is no end state");

                flow.state = GameFlowState.OutOfMoves;
                flow.outOfMoves = true;
                flow.AddMoves(5);
                Assert.IsTrue(flow.moveLimit == 25 && !flow.outOfMoves && flow.state == GameFlowState.Playing, "moves bought");
            }
        }

        [Test]
        public void GoalsAreEvaluatedFromCountsEnemiesAndMoves()
        {
            // goals: the fire goal's requirement (0: no entry), defeat all enemies, enemies left,
            // fire collected, moves used; expected complete, out of moves.
            object[,] cases = {
                { 0, false, 0, 0, 0, true, false },
                { 0, true, 1, 0, 0, false, false },
                { 0, true, 0, 0, 0, true, false },
                { 3, false, 0, 2, 5, false, false },
                { 3, false, 0, 2, 20, false, true },
                { 3, false, 0, 3, 20, true, false },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                using (FlowFixture f = new FlowFixture(0, 0))
                {
                    if ((int)cases[i, 0] > 0)
                        f.Goal(f.fire, (int)cases[i, 0]);
                    f.level.goals.defeatAllEnemies = (bool)cases[i, 1];
                    GameFlow flow = f.Start();
                    BoardCharacterManager manager = null;
                    if ((int)cases[i, 2] > 0)
                    {
                        GameObject m = new GameObject("Manager");
                        f.made.Add(m);
                        manager = m.AddComponent<BoardCharacterManager>();
                        GameObject enemy = new GameObject("Enemy");
                        enemy.SetActive(false);
                        f.made.Add(enemy);
                        manager.opponents = new List<BoardCharacter> { enemy.AddComponent<OpponentCharacter>() };
                    }
                    for (int n = 0; n < (int)cases[i, 3]; n++)
                        flow.goalCounts[f.fire] = n + 1;
                    flow.movesUsed = (int)cases[i, 4];
                    bool ended = flow.EvaluateGoals();
                    Assert.IsTrue(flow.goalsComplete == (bool)cases[i, 5] && flow.outOfMoves == (bool)cases[i, 6],
                                  "case " + i + ": complete " + flow.goalsComplete + ", out of moves " + flow.outOfMoves);
                    Assert.AreEqual(flow.goalsComplete || flow.outOfMoves, ended, "the answer, case " + i);
                    Assert.IsTrue(!flow.goalsDirty, "evaluated once, case " + i);
                }
            }
        }

        [Test]
        public void CollectedBlocksCountOnlyWhilePlaying()
        {
            using (FlowFixture f = new FlowFixture(0, 0))
            {
                f.Goal(f.fire, 5);
                BlockType fireType = f.Make<BlockType>("Fire Block");
                fireType.element = f.fire;
                Block fireBlock = f.BlockOf(fireType);
                Block bare = f.BlockOf(f.Make<BlockType>("Bare Block"));
                GameFlow flow = f.Start();
                flow.OnBlockCollected(fireBlock);
                flow.OnBlockCollected(bare);
                Assert.IsTrue(flow.blocksCollected == 2 && flow.goalCounts[f.fire] == 1 && flow.goalCounts.Count == 1,
                              "a block without element counts only as collected");
                Assert.IsTrue(flow.goalElementPending && flow.goalsDirty && f.hud.goalRefreshes == 2, "goals marked");
                flow.goalElementPending = false;
                flow.goalsDirty = false;
                flow.state = GameFlowState.Won;
                flow.OnBlockCollected(fireBlock);
                Assert.IsTrue(flow.goalElementPending, "a goal element is still noted in an end state");
                Assert.IsTrue(flow.blocksCollected == 2 && flow.goalCounts[f.fire] == 1 && !flow.goalsDirty,
                              "but nothing is counted");
            }
        }

        [Test]
        public void EnemiesGiveRewardsFromTheThresholdAndExtraKindsAreIgnored()
        {
            // level index, expected reward counts, expected flights.
            object[,] cases = {
                { 1, "0,0", "" },
                { 2, "2,0", "2 kind 1" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                using (FlowFixture f = new FlowFixture((int)cases[i, 0], 0))
                {
                    GameFlow flow = f.Start();
                    GameObject enemy = new GameObject("Enemy");
                    enemy.SetActive(false);
                    f.made.Add(enemy);
                    OpponentCharacter opponent = enemy.AddComponent<OpponentCharacter>();
                    // Three amounts for two reward kinds.
                    opponent.rewardAmounts = new[] { 2, 0, 5 };
                    flow.goalsDirty = false;
                    flow.OnEnemyDefeated(opponent);
                    Assert.AreEqual(cases[i, 1], string.Join(",", Array.ConvertAll(flow.rewardCounts, c => c.ToString())),
                                    "rewards, case " + i);
                    Assert.AreEqual(cases[i, 2], string.Join(",", f.hud.flights.ToArray()), "flights, case " + i);
                    Assert.IsTrue(flow.enemiesDefeated == 1 && flow.goalsDirty, "the defeat completes, case " + i);
                    flow.state = GameFlowState.Failed;
                    flow.OnEnemyDefeated(opponent);
                    Assert.AreEqual(1, flow.enemiesDefeated, "no defeat counts in an end state");
                }
            }
        }

        // Records the hints offered, and accepts those it is told to.
        public sealed class Hints : ILevelStartHints
        {
            public readonly List<int> offered = new List<int>();
            public int accepts = -1;
            public bool TryShow(int hint)
            {
                offered.Add(hint);
                return hint == accepts;
            }
        }

        [Test]
        public void TheLevelStartOffersTheFirstHintThatShows()
        {
            // Levels completed, the hint that shows (-1 none); the hints offered in order. The
            // bootstrap's hint levels are 2, 4 and 6: each is offered once the levels completed
            // reach one less.
            object[,] cases = {
                { 0, 0, "0" },
                { 0, -1, "0" },
                { 1, -1, "1" },
                { 1, 1, "1" },
                { 3, 1, "1" },
                { 3, -1, "1 2" },
                { 5, 2, "1 2" },
                { 5, -1, "1 2 3" },
                { 9, 3, "1 2 3" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                using (FlowFixture f = new FlowFixture(0, (int)cases[i, 0]))
                {
                    Hints hints = new Hints();
                    hints.accepts = (int)cases[i, 1];
                    LevelFlowServices.Hints = hints;
                    f.bootstrap.hintLevelA = 2;
                    f.bootstrap.hintLevelB = 4;
                    f.bootstrap.hintLevelC = 6;
                    f.Start();
                    Assert.AreEqual((string)cases[i, 2], string.Join(" ", hints.offered.ConvertAll(h => h.ToString()).ToArray()),
                                    "case " + i);
                }
            }
        }

        [Test]
        public void WinningStoresProgressAndHandsOnKeys()
        {
            // level index, stage before, earned keys, room; expected stage after, keys handed on.
            int[,] cases = {
                { 3, 3, 0, 2, 4, 1 },
                { 5, 5, 2, 3, 6, 5 },
                { 2, 7, 2, 3, 7, 2 },
                { 1, 1, 0, 3, 2, 0 },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                using (FlowFixture f = new FlowFixture(cases[i, 0], cases[i, 1]))
                {
                    f.profile.capacity = cases[i, 3];
                    GameFlow flow = f.Start();
                    Assert.AreEqual(cases[i, 0] >= cases[i, 1], LevelContext.playingNewLevel, "new level, case " + i);
                    flow.AddEarnedKeys(cases[i, 2]);
                    flow.AddEarnedCurrency(7);
                    flow.AddReward(1, 4);
                    flow.SetState(GameFlowState.Won);
                    Assert.IsTrue(f.profile.stage == cases[i, 4] && f.profile.saves == 1, "stage " + f.profile.stage + ", case " + i);
                    Assert.AreEqual(cases[i, 5], LevelContext.lastEarnedKeys, "keys, case " + i);
                    Assert.IsTrue(LevelContext.lastEarnedCurrency == 7 && LevelContext.lastRewardCounts[1] == 4,
                                  "currency and rewards handed on, case " + i);
                }
            }
        }

        [Test]
        public void TheLevelEndReportsItsRatios()
        {
            // score, moves used, move limit, required, collected, defeat all, enemies, defeated;
            // the events expected among those sent, and one that must not be.
            object[,] cases = {
                { 6, 4, 8, 4, 2, true, 2, 1, new[] { "ScorePerMove=1.5", "MoveFraction=0.5", "EnemyFraction=0.5", "Fire=0.5" }, "" },
                { 0, 0, 0, 0, 0, true, 0, 0, new[] { "ScorePerMove=NaN", "MoveFraction=NaN", "EnemyFraction=NaN", "Fire=NaN" }, "" },
                { 3, 0, 5, 2, 1, false, 0, 0, new[] { "ScorePerMove=Infinity", "MoveFraction=0", "Fire=0.5" }, "EnemyFraction" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                using (FlowFixture f = new FlowFixture(0, 0))
                {
                    FlowFixture.Analytics analytics = new FlowFixture.Analytics();
                    EventLog.Analytics = analytics;
                    f.Goal(f.fire, (int)cases[i, 3]);
                    f.level.goals.defeatAllEnemies = (bool)cases[i, 5];
                    f.level.opponents = new OpponentEntry[(int)cases[i, 6]];
                    GameFlow flow = f.Start();
                    flow.score = (int)cases[i, 0];
                    flow.movesUsed = (int)cases[i, 1];
                    flow.moveLimit = (int)cases[i, 2];
                    if ((int)cases[i, 4] > 0)
                        flow.goalCounts[f.fire] = (int)cases[i, 4];
                    flow.enemiesDefeated = (int)cases[i, 7];
                    flow.ReportLevelEnd(false);
                    string sent = string.Join(" | ", analytics.sent.ToArray());
                    foreach (string expected in (string[])cases[i, 8])
                        Assert.IsTrue(sent.Contains(expected), "case " + i + " sends " + expected + ": " + sent);
                    string absent = (string)cases[i, 9];
                    Assert.IsTrue(absent.Length == 0 || !sent.Contains(absent), "case " + i + " sends no " + absent);
                }
            }
        }

        [Test]
        public void TheLevelStartSetsCountersFogAndNoThemeMeansNoLayout()
        {
            using (FlowFixture f = new FlowFixture(0, 0))
            {
                RenderSettings.fog = true;
                List<string> lines = new List<string>();
                Application.RegisterLogCallback((c, s, t) => lines.Add(c));
                GameFlow flow;
                try
                {
                    flow = f.Start();
                }
                finally
                {
                    Application.RegisterLogCallback(null);
                }
                Assert.IsTrue(!RenderSettings.fog, "a themeless level switches the fog off");
                Assert.IsTrue(flow.layout == null && flow.state == GameFlowState.Playing && flow.moveLimit == 20,
                              "no layout, playing, the level's moves");
                Assert.IsTrue(flow.rewardCounts.Length == 2 && LevelContext.lastRewardCounts.Length == 2, "the reward kinds");
                Assert.IsTrue(GameFlow.GetLevelMusic() == null, "no theme, no music");
                Assert.IsTrue(lines.Exists(l => l.Contains("no board to play on")), "without a board the phases do not start");
            }
            using (FlowFixture f = new FlowFixture(0, 0))
            {
                LevelContext.currentLevelDef = null;
                f.bootstrap.mapScene = "Map Scene";
                GameFlow flow = f.Start();
                Assert.IsTrue(flow.phases == null, "no level, no play");
                Assert.AreEqual("load Map Scene @1", string.Join(",", f.scenes.loads.ToArray()), "the map is loaded instead");
            }
        }

        [Test]
        public void AFreshLaunchBeginsAtTheStartScreen()
        {
            // The start scene named, the start-up pending; the scene loaded instead of play, or
            // null: the level plays.
            object[,] cases = {
                { "Start Scene", true, "load Start Scene @1" },
                { "", true, null },
                { "Start Scene", false, null },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
                using (FlowFixture f = new FlowFixture(0, 0))
                {
                    f.bootstrap.startScene = (string)cases[i, 0];
                    if ((bool)cases[i, 1])
                        f.bootstrap.PendingOperations[AppBootstrap.StartupOperation] = 0f;
                    GameFlow flow = f.Start();
                    string loaded = (string)cases[i, 2];
                    if (loaded == null)
                    {
                        Assert.IsTrue(flow.phases != null && LevelContext.currentLevelDef == f.level, "the level plays, case " + i);
                        continue;
                    }
                    Assert.AreEqual(loaded, string.Join(",", f.scenes.loads.ToArray()), "the start scene, case " + i);
                    Assert.IsTrue(flow.phases == null, "no play, case " + i);
                    Assert.IsTrue(LevelContext.currentLevelDef == null && LevelContext.currentLevelIndex == -1,
                                  "the scene's own level is forgotten, case " + i);
                }
        }

        [Test]
        public void TheBoardOfAHandedOverSceneDoesNotSetUp()
        {
            using (FlowFixture f = new FlowFixture(0, 0))
            {
                f.bootstrap.startScene = "Start Scene";
                f.bootstrap.PendingOperations[AppBootstrap.StartupOperation] = 0f;
                GameObject go = new GameObject("Level Flow");
                f.made.Add(go);
                f.flow = go.AddComponent<GameFlow>();
                GameObject boardObject = new GameObject("Board");
                f.made.Add(boardObject);
                Board board = boardObject.AddComponent<Board>();
                f.Step(1);
                Assert.IsTrue(!board.enabled && board.blocks == null, "the board waits for the scene to go");
            }
        }

        [Test]
        public void TheMusicIsTheThemesAndTheTimeSwitchStopsTheClock()
        {
            using (FlowFixture f = new FlowFixture(0, 0))
            {
                Assert.IsTrue(GameFlow.GetLevelMusic() == null, "no theme, no music");
                LevelTheme theme = f.Make<LevelTheme>("Theme");
                f.level.environment = theme;
                Assert.IsTrue(GameFlow.GetLevelMusic() == null, "a theme without music");
                theme.music = f.Make<SoundEffect>("Music");
                Assert.IsTrue(GameFlow.GetLevelMusic() == theme.music, "the theme's music");
                LevelContext.currentLevelDef = null;
                Assert.IsTrue(GameFlow.GetLevelMusic() == null, "no level, no music");
            }
            GameObject holder = new GameObject("Time Switch");
            float before = Time.timeScale;
            try
            {
                TimeScaleSwitch time = holder.AddComponent<TimeScaleSwitch>();
                holder.SendMessage("SetRunning", false);
                Assert.AreEqual(0f, Time.timeScale, "stopped by name");
                time.SetRunning(true);
                Assert.AreEqual(1f, Time.timeScale, "running again");
            }
            finally
            {
                Time.timeScale = before;
                Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void TheThemeBringsItsFogLayoutAndMusicAndTheLayoutGoesWithTheFlow()
        {
            using (FlowFixture f = new FlowFixture(0, 0))
            {
                LevelTheme theme = f.Make<LevelTheme>("Theme");
                theme.fogEnabled = true;
                theme.music = f.Make<SoundEffect>("Theme Music");
                GameObject prefab = new GameObject("Layout prefab");
                prefab.SetActive(false);
                f.made.Add(prefab);
                theme.layoutPrefab = prefab.AddComponent<ScreenLayout>();
                f.level.environment = theme;
                GameObject holder = new GameObject("Level Flow");
                f.made.Add(holder);
                GameFlow flow = f.flow = holder.AddComponent<GameFlow>();
                VantuTests.GameBoard.SoundRecorder sounds = new VantuTests.GameBoard.SoundRecorder();
                CharacterServices.Audio = sounds;
                f.Step(1);
                Assert.IsTrue(RenderSettings.fog, "the theme's fog");
                Assert.IsTrue(flow.layout != null && ScreenLayout.Instance == flow.layout && flow.layout.Theme == theme &&
                              flow.layout.gameObject.activeSelf, "the theme's layout, live");
                Assert.AreEqual("Theme Music", string.Join(",", sounds.played.ToArray()), "the theme's music and no board's start sound");
                GameObject layout = flow.layout.gameObject;
                f.made.Add(layout);
                Object.DestroyImmediate(holder);
                f.Step(1);
                Assert.IsTrue(layout == null && ScreenLayout.Instance == null, "the layout goes with the flow");
            }
        }

        // The board camera controller of a scene, keeping the view target it was handed.
        private sealed class RecordingCamera : IBoardCameraController
        {
            public Object target;
            public int handed;
            public void SetViewTarget(Object t)
            {
                target = t;
                handed++;
            }
        }

        // The characters' screen is the level's own: the bootstrap's interface scale, the scene's
        // camera controller, and the flow's layout as the top element, with the board art's
        // texture behind it.
        [Test]
        public void TheCharactersTakeTheLevelsLayoutScaleAndCamera()
        {
            // Materials take their textures in a rendering context.
            using (VantuTests.GameServices.SceneHelperFixture scene = new VantuTests.GameServices.SceneHelperFixture())
            using (FlowFixture f = new FlowFixture(0, 0))
            {
                Assert.IsTrue(CharacterServices.Layout is ScreenCharacterLayout, "the level's own screen, from the start");
                ScreenCharacterLayout screen = new ScreenCharacterLayout();
                float offset, rectY, scaleY, textureHeight;
                Assert.IsTrue(!screen.GetTopElement(out offset, out rectY, out scaleY, out textureHeight) &&
                                  offset == 0f && rectY == 0f && scaleY == 0f && textureHeight == 0f,
                              "no flow: no top element");
                f.bootstrap.UiScale = 2f;
                LevelTheme theme = f.Make<LevelTheme>("Theme");
                theme.referenceRect = new Rect(0f, 25f, 100f, 100f);
                theme.boardArt = f.Make<SpriteArt>("Board Art");
                theme.boardArt.definition = new SpriteFrame();
                theme.boardArt.definition.material = scene.Textured(16, 64);
                GameObject prefab = new GameObject("Layout prefab");
                prefab.SetActive(false);
                f.made.Add(prefab);
                theme.layoutPrefab = prefab.AddComponent<ScreenLayout>();
                theme.layoutPrefab.offset = new Vector2(0f, 10f);
                f.level.environment = theme;
                GameFlow flow = f.Start();
                f.made.Add(flow.layout.gameObject);
                flow.layout.boardSize = new Vector2(150f, 150f);

                Assert.IsTrue(screen.GetTopElement(out offset, out rectY, out scaleY, out textureHeight), "the flow's layout");
                // scale y 150 * 2 / 100 = 3; the rectangle's y 25 * 3
                Assert.AreEqual("10 75 3 64", offset + " " + rectY + " " + scaleY + " " + textureHeight,
                                "its offset, rectangle, scale and the board art's texture height");
                Assert.AreEqual(2f, screen.UiScale, "the bootstrap's interface scale");
                Object target = f.Make<LevelTheme>("View Target");
                screen.HandViewTarget(target);
                RecordingCamera camera = new RecordingCamera();
                CharacterServices.BoardCamera = camera;
                screen.HandViewTarget(target);
                Assert.IsTrue(camera.handed == 1 && camera.target == target, "the target goes to the scene's camera controller");
            }
        }

        [Test]
        public void ASecondFlowIsRefused()
        {
            using (FlowFixture f = new FlowFixture(0, 0))
            {
                GameFlow first = f.Start();
                GameObject second = new GameObject("Second Flow");
                f.made.Add(second);
                bool threw = false;
                Application.RegisterLogCallback((c, st, t) => threw |= c.Contains(GameFlow.SecondFlowMessage));
                try
                {
                    second.AddComponent<GameFlow>();
                }
                catch (Exception e)
                {
                    threw |= e.ToString().Contains(GameFlow.SecondFlowMessage);
                }
                finally
                {
                    Application.RegisterLogCallback(null);
                }
                Assert.IsTrue(threw && GameFlow.Instance == first, "the first stays registered");
            }
        }
    }
}
