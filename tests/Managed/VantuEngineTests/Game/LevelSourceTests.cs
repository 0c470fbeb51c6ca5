using System;
using System.Collections.Generic;
using Game;
using VantuTests.GameServices;
using VantuEngine;

namespace VantuTests.GameBoard
{
    public class LevelSourceTests
    {
        private static LevelSource Source(GameObject host, string[] colours, float[] weights, string[] rows)
        {
            LevelSource source = host.AddComponent<LevelSource>();
            source.title = "Test";
            source.colours = colours;
            source.weights = weights;
            source.rows = rows;
            source.moveLimit = 9;
            return source;
        }

        [Test]
        public void TheScenesValuesBecomeALevel()
        {
            GameObject host = new GameObject("Level Host");
            try
            {
                LevelSource source = Source(host, new[] { "Red", "Blue" }, new[] { 1f, 3f }, new[] { "R.B", "BBR" });
                OpponentEntry opponent = new OpponentEntry();
                opponent.level = 2;
                source.opponents = new[] { opponent };
                LevelDefinition level = source.Build();
                Assert.IsTrue(level != null && level.moveLimit == 9 && level.title == "Test", "a level");
                Assert.IsTrue(level.opponents.Length == 1 && level.opponents[0] == opponent, "with the scene's opponents");
                Assert.AreEqual(3, level.blockLayout.Width(), "width");
                Assert.AreEqual(2, level.blockLayout.Height(), "height");
                // The first row is the top one.
                Assert.AreEqual("Red", level.blockLayout.Get(0, 1).name, "top left");
                Assert.AreEqual(null, level.blockLayout.Get(1, 1), "an empty cell");
                Assert.AreEqual("Red", level.blockLayout.Get(2, 0).name, "bottom right");
                Assert.AreEqual(3f, level.spawnTable[1].weight, "the weights");
                BlockType red = level.blockLayout.Get(0, 1).members[0];
                Assert.IsTrue(red.linkElements.Contains(red.element) && red.element.name == "Red", "a colour links with itself");
            }
            finally
            {
                VantuEngine.Object.DestroyImmediate(host);
            }
        }

        [Test]
        public void TheMapsLevelNumberPicksItsListedSource()
        {
            // The level number chosen on the map (-1: none); the title played and its number.
            object[,] cases = {
                { -1, "Own", 0 },
                { 0, "Zero", 0 },
                { 1, "One", 1 },
                { 2, "Own", 2 },
                { 7, "Own", 7 },
            };
            GameObject host = new GameObject("Level Host");
            GameObject listed = new GameObject("Listed Levels");
            listed.SetActive(false);
            try
            {
                LevelSource own = Source(host, new[] { "Red" }, new[] { 1f }, new[] { "R" });
                own.title = "Own";
                own.enabled = false;
                LevelSource zero = Source(listed, new[] { "Red" }, new[] { 1f }, new[] { "R" });
                zero.title = "Zero";
                LevelSource one = Source(listed, new[] { "Blue" }, new[] { 1f }, new[] { "B" });
                one.title = "One";
                own.levels = new[] { zero, one, null };
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    LevelContext.Clear();
                    LevelContext.currentLevelIndex = (int)cases[i, 0];
                    typeof(LevelSource).GetMethod("Awake", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                        .Invoke(own, null);
                    Assert.IsTrue(LevelContext.currentLevelDef != null, "a level, case " + i);
                    Assert.AreEqual((string)cases[i, 1], LevelContext.currentLevelDef.title, "the source, case " + i);
                    Assert.AreEqual((int)cases[i, 2], LevelContext.currentLevelIndex, "the number, case " + i);
                }
                // The map's description of level 1 (no board) gives way to its source; a playable
                // level chosen stays.
                LevelDefinition described = ScriptableObject.CreateInstance<LevelDefinition>();
                LevelDefinition playable = zero.Build();
                try
                {
                    foreach (LevelDefinition chosen in new[] { described, playable })
                    {
                        LevelContext.currentLevelDef = chosen;
                        LevelContext.currentLevelIndex = 1;
                        typeof(LevelSource).GetMethod("Awake", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                            .Invoke(own, null);
                        Assert.AreEqual(chosen == described ? "One" : "Zero", LevelContext.currentLevelDef.title, "the level played");
                    }
                }
                finally
                {
                    VantuEngine.Object.DestroyImmediate(described);
                }
            }
            finally
            {
                LevelContext.Clear();
                VantuEngine.Object.DestroyImmediate(host);
                VantuEngine.Object.DestroyImmediate(listed);
            }
        }

        [Test]
        public void GoalsAndThemeComeWithTheLevel()
        {
            // Goals per colour; the goal entries expected ("" for none), or null: refused.
            object[,] cases = {
                { new int[0], "" },
                { new[] { 0, 0 }, "" },
                { new[] { 4, 0 }, "Red 4" },
                { new[] { 2, 7 }, "Red 2, Blue 7" },
                { new[] { -3, 5 }, "Blue 5" },
                { new[] { 4 }, null },
                { new[] { 1, 2, 3 }, null },
            };
            LevelTheme theme = ScriptableObject.CreateInstance<LevelTheme>();
            try
            {
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    GameObject host = new GameObject("Level Host");
                    try
                    {
                        LevelSource source = Source(host, new[] { "Red", "Blue" }, new[] { 1f, 1f }, new[] { "RB" });
                        source.goals = (int[])cases[i, 0];
                        source.theme = theme;
                        LevelDefinition level = source.Build();
                        if (cases[i, 1] == null)
                        {
                            Assert.AreEqual(null, level, "refused, case " + i);
                            continue;
                        }
                        Assert.IsTrue(level != null && level.environment == theme, "the theme, case " + i);
                        string entries = "";
                        foreach (LevelGoalEntry entry in level.goals.entries)
                        {
                            Assert.IsTrue(entry.element == level.spawnTable[entry.element.name == "Red" ? 0 : 1].group.members[0].element,
                                          "the goal's element is its colour's, case " + i);
                            entries += (entries.Length == 0 ? "" : ", ") + entry.element.name + " " + entry.required;
                        }
                        Assert.AreEqual((string)cases[i, 1], entries, "case " + i);
                    }
                    finally
                    {
                        VantuEngine.Object.DestroyImmediate(host);
                    }
                }
            }
            finally
            {
                VantuEngine.Object.DestroyImmediate(theme);
            }
        }

        private static string[] Rows(int count, int width)
        {
            string[] rows = new string[count];
            for (int i = 0; i < count; i++)
                rows[i] = new string('B', width);
            return rows;
        }

        [Test]
        public void TheLargestBoardIsALevel()
        {
            GameObject host = new GameObject("Level Host");
            try
            {
                int side = LevelDefinition.MaxBoardSide;
                LevelDefinition level = Source(host, new[] { "Blue" }, new[] { 1f }, Rows(side, side)).Build();
                Assert.IsTrue(level != null && level.Validate() == null, "a level of the largest board");
                level.blockLayout = new BlockLayout(side + 1, side);
                string problem = level.Validate();
                Assert.IsTrue(problem != null && problem.Contains("101 x 100 cells, more than 100 x 100"), "a definition beyond it: " + problem);
            }
            finally
            {
                VantuEngine.Object.DestroyImmediate(host);
            }
        }

        [Test]
        public void ValuesThatDescribeNoLevelAreRefused()
        {
            string[] two = { "Red", "Blue" };
            // colours, weights, rows
            object[,] cases = {
                { two, new[] { 1f }, new[] { "RB" } },
                { two, new[] { 1f, 1f }, new string[0] },
                { two, new[] { 1f, 1f }, new[] { "RB", "R" } },
                { two, new[] { 1f, 1f }, new[] { "RX" } },
                { two, new[] { -1f, 0.5f }, new[] { "RB" } },
                { two, new[] { float.NaN, 1f }, new[] { "RB" } },
                { new[] { "Red", "" }, new[] { 1f, 1f }, new[] { "RB" } },
                // Beyond the largest board, either way.
                { two, new[] { 1f, 1f }, new[] { new string('R', LevelDefinition.MaxBoardSide + 1) } },
                { two, new[] { 1f, 1f }, Rows(LevelDefinition.MaxBoardSide + 1, 1) },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                GameObject host = new GameObject("Level Host");
                try
                {
                    LevelSource source = Source(host, (string[])cases[i, 0], (float[])cases[i, 1], (string[])cases[i, 2]);
                    Assert.AreEqual(null, source.Build(), "case " + i);
                }
                finally
                {
                    VantuEngine.Object.DestroyImmediate(host);
                }
            }
        }

        [Test]
        public void EveryBlockEarnsTheLevelsRewards()
        {
            GameObject host = new GameObject("Level Host");
            try
            {
                LevelSource source = Source(host, new[] { "Red", "Blue" }, new[] { 1f, 1f }, new[] { "RB" });
                LevelDefinition plain = source.Build();
                Assert.AreEqual(0, plain.blockLayout.Get(0, 0).members[0].resourceRewards.Length, "no rewards");
                source.blockRewards = new[] { 1, 2 };
                LevelDefinition level = source.Build();
                foreach (SpawnEntry entry in level.spawnTable)
                {
                    int[] rewards = entry.group.members[0].resourceRewards;
                    Assert.IsTrue(rewards.Length == 2 && rewards[0] == 1 && rewards[1] == 2, entry.group.name + "'s rewards");
                    Assert.IsTrue(!ReferenceEquals(rewards, source.blockRewards), "a copy of its own");
                }
            }
            finally
            {
                VantuEngine.Object.DestroyImmediate(host);
            }
        }

        // The map's level 1 only describes its level (no board) and the scene's source of it
        // breaks a rule: the board names the source's level and that rule, not the map
        // definition's missing board.
        [Test]
        public void TheBoardNamesTheLevelItRefusesAndTheRuleItBreaks()
        {
            string[] rows = { "RRRRR", "RRRRR", "RRRRR", "RRRRR", "RRRRR" };
            // goals, weight, the bad row (null: none), the rule named
            object[,] cases = {
                { new int[500], 1f, null, "needs no goals or one for each of its 1 colours" },
                { new[] { 9 }, -1f, null, "the spawn weights add up to -1" },
                { new[] { 9 }, 1f, "RRXRR", "row 3 names no colour with 'X'" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
                using (BoardFixture f = new BoardFixture(1))
                {
                    LevelDefinition described = f.Make<LevelDefinition>("Map Level 1");
                    described.title = "Three Chains";
                    LevelContext.currentLevelDef = described;
                    LevelContext.currentLevelIndex = 0;
                    GameObject host = new GameObject("Level Host");
                    f.made.Add(host);
                    host.SetActive(false);
                    string[] levelRows = (string[])rows.Clone();
                    if (cases[i, 2] != null)
                        levelRows[2] = (string)cases[i, 2];
                    LevelSource source = Source(host, new[] { "Red" }, new[] { (float)cases[i, 1] }, levelRows);
                    source.title = "Three Chains";
                    source.goals = (int[])cases[i, 0];
                    List<string> lines = SceneHelperFixture.Logged(() => host.SetActive(true));
                    Assert.IsTrue(LevelContext.currentLevelDef == described, "case " + i + ": the described level stays");
                    f.boardObject = new GameObject("Test Board");
                    f.board = f.boardObject.AddComponent<Game.Board>();
                    bool set = true;
                    lines.AddRange(SceneHelperFixture.Logged(() => set = f.board.SetUp(described)));
                    string expected = "Board: level \"Three Chains\" refused: " + cases[i, 3];
                    Assert.IsTrue(!set && lines.Contains(expected), "case " + i + ": " + string.Join(" | ", lines.ToArray()));
                    Assert.IsTrue(!lines.Exists(l => l.Contains("no block layout")), "case " + i + ": not the described level's board");
                }
            // A definition with its own board that breaks a rule is named by its title.
            using (BoardFixture f = new BoardFixture(1))
            {
                BlockGroup group = f.Group("Plain", f.Type("Red", f.Element("Fire")));
                LevelDefinition level = f.Level(2, 2, group, BoardFixture.Entry(group, -1f, -1));
                level.title = "Titled";
                f.boardObject = new GameObject("Test Board");
                f.board = f.boardObject.AddComponent<Game.Board>();
                List<string> lines = SceneHelperFixture.Logged(() => f.board.SetUp(level));
                Assert.IsTrue(lines.Contains("Board: level \"Titled\" refused: the spawn weights add up to -1"),
                              string.Join(" | ", lines.ToArray()));
            }
        }

        // The scene loaded again after a restart wakes a new source: the level it built on the
        // load before holds that load's objects, so it builds the level again; a level chosen
        // elsewhere (on the map) stays the one played.
        [Test]
        public void ASceneLoadedAgainBuildsItsLevelAgain()
        {
            LevelDefinition savedLevel = LevelContext.currentLevelDef;
            int savedIndex = LevelContext.currentLevelIndex;
            LevelDefinition chosen = ScriptableObject.CreateInstance<LevelDefinition>();
            try
            {
                LevelContext.currentLevelDef = null;
                LevelDefinition first = Wake(3);
                Assert.IsTrue(first != null && LevelContext.currentLevelIndex == 3, "the first load's level");
                LevelDefinition again = Wake(3);
                Assert.IsTrue(again != null && !ReferenceEquals(again, first), "built again on the next load");
                // A whole level chosen elsewhere (the first load's, no longer the last built).
                LevelContext.currentLevelDef = first;
                LevelContext.currentLevelIndex = 7;
                Wake(3);
                Assert.IsTrue(ReferenceEquals(LevelContext.currentLevelDef, first) && LevelContext.currentLevelIndex == 7,
                              "a level chosen elsewhere stays");
                // A definition that only describes its level (no board): this source's level is
                // played under the chosen number.
                LevelContext.currentLevelDef = chosen;
                Wake(3);
                Assert.IsTrue(LevelContext.currentLevelDef != null && !ReferenceEquals(LevelContext.currentLevelDef, chosen) &&
                              LevelContext.currentLevelIndex == 7, "a described level is built from the source");
            }
            finally
            {
                LevelContext.currentLevelDef = savedLevel;
                LevelContext.currentLevelIndex = savedIndex;
                VantuEngine.Object.DestroyImmediate(chosen);
            }
        }

        private static LevelDefinition Wake(int index)
        {
            GameObject host = new GameObject("Level Host");
            try
            {
                host.SetActive(false);
                LevelSource source = Source(host, new[] { "Red" }, new[] { 1f }, new[] { "RR" });
                source.levelIndex = index;
                host.SetActive(true);
                return LevelContext.currentLevelDef;
            }
            finally
            {
                VantuEngine.Object.DestroyImmediate(host);
            }
        }
    }
}
