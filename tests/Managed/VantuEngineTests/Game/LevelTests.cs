using System;
using System.Collections.Generic;
using Game;
using VantuEngine;

namespace VantuTests.GameBoard
{
    public class LevelDefinitionTests
    {
        [Test]
        public void PicksFollowTheWeights()
        {
            // weights, draws; each group's share must lie within 4 standard deviations of its
            // expected share (a binomial bound; the seed makes the run repeatable).
            float[][] tables = { new[] { 1f, 1f, 2f }, new[] { 0f, 3f, 1f }, new[] { 5f }, new[] { 0.001f, 1000f } };
            foreach (float[] weights in tables)
            {
                using (BoardFixture f = new BoardFixture(12345))
                {
                    SpawnEntry[] table = new SpawnEntry[weights.Length];
                    float total = 0f;
                    for (int i = 0; i < weights.Length; i++)
                    {
                        table[i] = BoardFixture.Entry(f.Group("G" + i, f.Type("T" + i, null)), weights[i], -1);
                        total += weights[i];
                    }
                    LevelDefinition level = f.Level(3, 3, null, table);
                    Game.Board board = f.Board(level);
                    const int draws = 8000;
                    Dictionary<BlockGroup, int> counts = new Dictionary<BlockGroup, int>();
                    foreach (SpawnEntry entry in table)
                        counts[entry.group] = 0;
                    for (int i = 0; i < draws; i++)
                        counts[level.PickSpawnElement(board)]++;
                    for (int i = 0; i < table.Length; i++)
                    {
                        double p = weights[i] / total;
                        double bound = 4.0 * Math.Sqrt(draws * p * (1 - p)) + 1.0;
                        int seen = counts[table[i].group];
                        Assert.IsTrue(Math.Abs(seen - draws * p) <= bound,
                                      "weights " + string.Join(",", weights) + ": entry " + i + " drawn " + seen + " times");
                    }
                    Assert.AreEqual(total, level.totalWeight, "the total is kept with the table");
                }
            }
        }

        // A source that always draws the low end.
        private sealed class Lowest : IRandomSource
        {
            public float Range(float min, float max) { return min; }
            public int Range(int min, int max) { return min; }
        }

        [Test]
        public void AWeightOfZeroIsDrawnOnlyAsTheFirstEntryAtZero()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                BlockGroup none = f.Group("None", f.Type("N", null)), some = f.Group("Some", f.Type("S", null));
                LevelDefinition level = f.Level(2, 2, null, BoardFixture.Entry(none, 0f, -1), BoardFixture.Entry(some, 1f, -1));
                Game.Board board = f.Board(level);
                for (int i = 0; i < 500; i++)
                    Assert.IsTrue(level.PickSpawnElement(board) == some, "the weightless entry is not drawn");
                BoardRandom.Source = new Lowest();
                Assert.IsTrue(level.PickSpawnElement(board) == none, "a draw of exactly 0 lands on the first entry");
            }
        }

        [Test]
        public void CapsLimitTheGroupsOnTheBoard()
        {
            // entry cap, group cap, the limit that holds (-1: none)
            int[,] cases = { { -1, 3, 3 }, { 5, 3, 5 }, { -1, -1, -1 }, { 0, 4, 0 } };
            for (int c = 0; c < cases.GetLength(0); c++)
            {
                using (BoardFixture f = new BoardFixture(99))
                {
                    BlockGroup capped = f.Group("Capped", f.Type("C", null));
                    capped.spawnCap = cases[c, 1];
                    BlockGroup free = f.Group("Free", f.Type("F", null));
                    LevelDefinition level = f.Level(1, 1, null, BoardFixture.Entry(capped, 1f, cases[c, 0]),
                                                    BoardFixture.Entry(free, 1f, -1));
                    Game.Board board = f.Board(level);
                    int limit = cases[c, 2];
                    for (int i = 0; i < 40; i++)
                    {
                        BlockGroup picked = level.PickSpawnElement(board);
                        if (picked == capped)
                            f.counters.CountGroup(capped, 1);
                    }
                    int placed = f.counters.GroupCount(capped);
                    if (limit < 0)
                        Assert.IsTrue(placed > 10, "case " + c + ": an uncapped group keeps coming (" + placed + ")");
                    else
                        Assert.AreEqual(limit, placed, "case " + c + ": the group stops at its cap");
                }
            }
        }

        [Test]
        public void AnOnlyEntryAtItsCapIsReturnedAfterTheDrawsRunOut()
        {
            using (BoardFixture f = new BoardFixture(5))
            {
                BlockGroup group = f.Group("Only", f.Type("O", null));
                LevelDefinition level = f.Level(1, 1, null, BoardFixture.Entry(group, 1f, 2));
                Game.Board board = f.Board(level);
                f.counters.CountGroup(group, 2);
                Assert.IsTrue(level.PickSpawnElement(board) == group, "the first entry's group, over its cap");
                f.counters.CountGroup(group, -1);
                Assert.IsTrue(level.PickSpawnElement(board) == group, "drawn again once a block is gone");
                Assert.IsTrue(level.GetUncappedElement() == group, "no uncapped entry: the first");
            }
        }

        [Test]
        public void TablesEveryDrawFindsAnEntryInArePickedFrom()
        {
            // weights of a two-entry table, and the entry a draw of 0 lands on
            object[,] tables = { { new[] { 0f, 0f }, 0 }, { new[] { -1f, 2f }, 1 }, { new[] { 1f, -0.5f }, 0 },
                                 { new[] { 1f, float.PositiveInfinity }, 0 } };
            for (int t = 0; t < tables.GetLength(0); t++)
            {
                using (BoardFixture f = new BoardFixture(1))
                {
                    BlockGroup a = f.Group("A", f.Type("TA", null)), b = f.Group("B", f.Type("TB", null));
                    float[] weights = (float[])tables[t, 0];
                    LevelDefinition level = f.Level(2, 2, null, BoardFixture.Entry(a, weights[0], -1),
                                                    BoardFixture.Entry(b, weights[1], -1));
                    string what = "weights " + string.Join(",", weights);
                    Assert.AreEqual(null, level.Validate(), what + " is played");
                    for (int i = 0; i < 50; i++)
                        Assert.IsTrue(level.PickSpawnElement(null) != null, what + ": every draw finds an entry");
                    BoardRandom.Source = new Lowest();
                    Assert.IsTrue(level.PickSpawnElement(null) == ((int)tables[t, 1] == 0 ? a : b), what + ": a draw of 0");
                }
            }
        }

        [Test]
        public void TablesAPickCouldLoopOnAreRefused()
        {
            // weights of a two-entry table; null: an empty table
            float nan = float.NaN;
            object[] tables = { null, new[] { -1f, 0.5f }, new[] { nan, 1f }, new[] { float.PositiveInfinity, float.NegativeInfinity },
                                new[] { float.MaxValue, float.MaxValue } };
            foreach (object weights in tables)
            {
                using (BoardFixture f = new BoardFixture(1))
                {
                    BlockGroup group = f.Group("G", f.Type("T", null));
                    List<SpawnEntry> table = new List<SpawnEntry>();
                    if (weights != null)
                        foreach (float w in (float[])weights)
                            table.Add(BoardFixture.Entry(group, w, -1));
                    LevelDefinition level = f.Level(2, 2, null, table.ToArray());
                    string what = weights == null ? "an empty table" : "weights " + string.Join(",", (float[])weights);
                    Assert.IsTrue(level.Validate() != null, what + " is refused");
                    Assert.IsTrue(level.PickSpawnElement(null) == null, what + " gives no pick");
                    GameObject boardObject = new GameObject("Refused Board");
                    Game.Board board = boardObject.AddComponent<Game.Board>();
                    Assert.IsTrue(!board.SetUp(level) && board.Width() == 0, what + ": no board");
                    Assert.AreEqual(null, board.SpawnRandomInColumn(0), what + ": nothing spawns");
                    VantuEngine.Object.DestroyImmediate(boardObject);
                }
            }
            using (BoardFixture f = new BoardFixture(1))
            {
                BlockGroup empty = f.Group("Empty");
                Assert.IsTrue(f.Level(2, 2, null, BoardFixture.Entry(empty, 1f, -1)).Validate() != null, "a group without types");
                BlockGroup group = f.Group("G", f.Type("T", null));
                Assert.IsTrue(f.Level(2, 2, empty, BoardFixture.Entry(group, 1f, -1)).Validate() != null,
                              "a layout of a group without types");
                LevelDefinition noLayout = f.Level(2, 2, null, BoardFixture.Entry(group, 1f, -1));
                noLayout.blockLayout = null;
                Assert.IsTrue(noLayout.Validate() != null, "no layout");
                Assert.IsTrue(noLayout.PickSpawnElement(null) == group, "a pick needs only the spawn table");
                Assert.AreEqual(null, f.Level(1, 1, null).GetUncappedElement(), "no uncapped group of an empty table");
            }
        }

        [Test]
        public void ScriptedChainsOffTheBoardAreRefusedByTheCell()
        {
            // a cell of the second scripted chain on a 3 x 3 board, and the message, or null when it is kept
            object[,] cases = {
                { new Vector2(0, 9), "scripted chain 1 names the cell (0, 9), outside the 3 x 3 board" },
                { new Vector2(-1, 1), "scripted chain 1 names the cell (-1, 1), outside the 3 x 3 board" },
                { new Vector2(3, 0), "scripted chain 1 names the cell (3, 0), outside the 3 x 3 board" },
                { new Vector2(0.5f, 0), "scripted chain 1 names the cell (0.5, 0), outside the 3 x 3 board" },
                { new Vector2(2, 2), null },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
                using (BoardFixture f = new BoardFixture(1))
                {
                    BlockGroup group = f.Group("G", f.Type("T", null));
                    LevelDefinition level = f.Level(3, 3, group, BoardFixture.Entry(group, 1f, -1));
                    level.scriptedChains.Add(new List<Vector2> { new Vector2(0, 0), new Vector2(1, 0) });
                    level.scriptedChains.Add(new List<Vector2> { new Vector2(1, 1), (Vector2)cases[i, 0] });
                    level.scriptedChains.Add(null);
                    Assert.AreEqual(cases[i, 1], level.Validate(), "case " + i);
                }
        }

        [Test]
        public void TheUncappedEntryLooksAtTheEntrysOwnCapOnly()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                BlockGroup a = f.Group("A", f.Type("A", null)), b = f.Group("B", f.Type("B", null));
                b.spawnCap = 2;
                Assert.IsTrue(f.Level(1, 1, null, BoardFixture.Entry(a, 1f, 4), BoardFixture.Entry(b, 1f, -1))
                                      .GetUncappedElement() == b,
                              "the first entry with a negative cap, whatever its group's cap");
            }
        }

        [Test]
        public void ALevelStartDropsTheSpawnCache()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                BlockGroup a = f.Group("A", f.Type("A", null)), b = f.Group("B", f.Type("B", null));
                LevelDefinition level = f.Level(1, 1, null, BoardFixture.Entry(a, 1f, -1));
                level.PickSpawnElement(null);
                level.spawnTable = new[] { BoardFixture.Entry(b, 1f, -1) };
                f.Board(level);
                Assert.IsTrue(level.PickSpawnElement(f.board) == b, "the table is read again when the board starts");
            }
        }
    }

    public class GameConfigTests
    {
        [Test]
        public void CurvesAndTables()
        {
            PiecewiseCurve curve = new PiecewiseCurve();
            float[][] segments = { new[] { 0f, 4f, 0f, 10f }, new[] { 6f, 6f, 7f, 99f }, new[] { 8f, 10f, 1f, 2f } };
            foreach (float[] s in segments)
            {
                CurveSegment segment = new CurveSegment();
                segment.fromX = s[0];
                segment.toX = s[1];
                segment.fromY = s[2];
                segment.toY = s[3];
                curve.segments.Add(segment);
            }
            // x, y: on a segment, a point segment, between segments, outside, halves to even
            int[,] cases = { { 2, 5 }, { 0, 0 }, { 4, 10 }, { 1, 2 }, { 6, 7 }, { 5, 0 }, { -1, 0 }, { 11, 0 }, { 9, 2 } };
            for (int i = 0; i < cases.GetLength(0); i++)
                Assert.AreEqual(cases[i, 1], curve.Evaluate(cases[i, 0]), "x " + cases[i, 0]);
            Assert.AreEqual(0, new PiecewiseCurve().Evaluate(3), "no segments");
            Assert.AreEqual(2.25f, new LinearFunction().Evaluate(4f), "a linear function's defaults");

            List<LevelEntry> table = new List<LevelEntry>();
            foreach (int[] row in new[] { new[] { 1, 10 }, new[] { 5, 50 }, new[] { 3, 30 } })
            {
                LevelEntry entry = new LevelEntry();
                entry.level = row[0];
                entry.value = row[1];
                table.Add(entry);
            }
            // number, value of the entry with the greatest key not above it (0: none)
            int[,] lookups = { { 0, 0 }, { 1, 10 }, { 2, 10 }, { 3, 30 }, { 4, 30 }, { 5, 50 }, { 99, 50 } };
            for (int i = 0; i < lookups.GetLength(0); i++)
            {
                LevelEntry found = GameConfig.Lookup(table, lookups[i, 0]);
                Assert.AreEqual(lookups[i, 1], found == null ? 0 : found.value, "lookup of " + lookups[i, 0]);
            }
        }

        [Test]
        public void ASecondConfigIsDestroyedAtOnce()
        {
            GameObject first = new GameObject("Config");
            GameObject second = new GameObject("Second config");
            try
            {
                GameConfig config = first.AddComponent<GameConfig>();
                second.AddComponent<GameConfig>();
                Assert.IsTrue(second == null, "the later one's game object is gone before the frame ends");
                Assert.IsTrue(GameConfig.Instance == config, "the first stays the config");
            }
            finally
            {
                VantuEngine.Object.DestroyImmediate(first);
                if (second != null)
                    VantuEngine.Object.DestroyImmediate(second);
            }
        }

        [Test]
        public void ScaledCostRoundsHalvesToEven()
        {
            GameObject configObject = new GameObject("Config");
            GameConfig config = configObject.AddComponent<GameConfig>();
            LevelDefinition level = ScriptableObject.CreateInstance<LevelDefinition>();
            try
            {
                Assert.IsTrue(GameConfig.Instance == config, "the first config registers");
                // price, multiplier, cost
                float[,] cases = { { 3f, 1.5f, 4f }, { 5f, 0.5f, 2f }, { 7f, 0.5f, 4f }, { 4f, 1f, 4f }, { 0f, 2f, 0f } };
                LevelEntry price = new LevelEntry();
                price.level = 3;
                config.priceTable.Add(price);
                LevelContext.currentLevelDef = level;
                LevelContext.currentLevelIndex = 2;
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    price.value = (int)cases[i, 0];
                    level.priceMultiplier = cases[i, 1];
                    Assert.AreEqual((int)cases[i, 2], LevelContext.GetScaledCost(), "case " + i);
                }
                // A damaged multiplier: negative, not a number, or a cost no integer holds; then
                // the same held to a capped maximum of 20.
                price.value = 6;
                float[] damaged = { -3f, float.NaN, float.PositiveInfinity, 1e30f, 4f };
                int[] unbounded = { 0, 0, int.MaxValue, int.MaxValue, 24 }, capped = { 0, 0, 20, 20, 20 };
                for (int i = 0; i < damaged.Length; i++)
                {
                    level.priceMultiplier = damaged[i];
                    Assert.AreEqual(unbounded[i], LevelContext.GetScaledCost(), "multiplier " + damaged[i]);
                    Assert.AreEqual(capped[i], LevelContext.GetScaledCost(20), "multiplier " + damaged[i] + " under 20");
                }
                Assert.AreEqual(0, LevelContext.GetScaledCost(0), "nothing under a maximum of 0");
                LevelContext.currentLevelDef = null;
                Assert.AreEqual(0, LevelContext.GetScaledCost(), "no level");
            }
            finally
            {
                LevelContext.Clear();
                VantuEngine.Object.DestroyImmediate(configObject);
                VantuEngine.Object.DestroyImmediate(level);
            }
            Assert.IsTrue(GameConfig.Instance == null, "the config is gone");
        }
    }
}
