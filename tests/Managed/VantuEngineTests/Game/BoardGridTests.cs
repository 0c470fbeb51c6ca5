using System;
using System.Collections.Generic;
using Game;
using VantuEngine;

namespace VantuTests.GameBoard
{
    public class BoardGridTests
    {
        [Test]
        public void SizesAndTheHiddenRows()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(7, 9, false);
                Assert.AreEqual(7, board.Width(), "width");
                Assert.AreEqual(18, board.Height(), "the grid doubles the rows");
                Assert.AreEqual(new Vector2(315f, 405f), board.pixelSize, "pixel size");
                Assert.IsTrue(!board.IsInside(3, 12, false), "a hidden row is not on the visible board");
                Assert.IsTrue(board.IsInside(3, 12, true), "a hidden row is in the grid");
                Assert.IsTrue(!board.IsInside(7, 0, true) && !board.IsInside(-1, 3, true), "columns outside");
                Assert.AreEqual(3 + 2 * 7, board.CellIndex(3, 2), "cell index");
                Assert.IsTrue(Game.Board.Instance == board, "the board registers itself");
            }
        }

        // The scene's board is authored for the design screen: at its start it grows by the
        // interface scale on every axis, and takes its world size and its centring from that.
        [Test]
        public void TheStartGrowsTheBoardByTheInterfaceScale()
        {
            AppBootstrap saved = AppBootstrap.Instance;
            using (BoardFixture f = new BoardFixture(1))
            {
                GameObject holder = new GameObject("Bootstrap stand-in");
                holder.SetActive(false);
                f.made.Add(holder);
                AppBootstrap boot = holder.AddComponent<AppBootstrap>();
                boot.UiScale = 2f;
                AppBootstrap.Instance = boot;
                try
                {
                    BlockGroup group = f.Group("Plain", f.Type("Red", f.Element("Fire")));
                    LevelContext.currentLevelDef = f.Level(5, 4, null, BoardFixture.Entry(group, 1f, -1));
                    f.boardObject = new GameObject("Test Board");
                    f.boardObject.transform.localScale = new Vector3(0.5f, 1.5f, 0.005f);
                    f.boardObject.transform.position = new Vector3(10f, 0f, 0f);
                    f.board = f.boardObject.AddComponent<Game.Board>();
                    TestPlatform.NextFrame(0.02f);
                    Vector3 scale = f.boardObject.transform.localScale;
                    Assert.IsTrue(scale.x == 1f && scale.y == 3f && scale.z == 0.01f, "each axis doubled: " + scale);
                    Assert.AreEqual(new Vector2(225f, 540f), f.board.worldSize, "the world size at the grown scale");
                    MathCheck.Near(10f - 112.5f, f.boardObject.transform.position.x, 0.001f, "centred on its place at that size");
                }
                finally
                {
                    AppBootstrap.Instance = saved;
                }
            }
        }

        [Test]
        public void CellsToWorldAndBackOnOddAndEvenBoards()
        {
            // width, height, x, y, centred, expected x, expected y
            object[,] cases = {
                { 5, 5, 2, 3, true, 112.5f, 157.5f },
                { 5, 5, 0, 0, false, 0f, 0f },
                { 5, 5, 4, 4, true, 202.5f, 202.5f },
                { 5, 5, 2, 9, true, 112.5f, 427.5f },
                { 6, 4, 5, 3, true, 247.5f, 157.5f },
                { 6, 4, 3, 2, false, 135f, 90f },
                { 6, 4, 0, 7, true, 22.5f, 337.5f },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                using (BoardFixture f = new BoardFixture(1))
                {
                    Game.Board board = f.Plain((int)cases[i, 0], (int)cases[i, 1], false);
                    int x = (int)cases[i, 2], y = (int)cases[i, 3];
                    bool centred = (bool)cases[i, 4];
                    string what = "case " + i;
                    Vector3 world = board.CellToWorld(x, y, centred);
                    Assert.AreEqual(new Vector3((float)cases[i, 5], (float)cases[i, 6], -1f), world, what);
                    Assert.AreEqual(-3f, board.CellToWorld(x, y, centred, -2f).z, what + " z offset");
                    Assert.AreEqual(new Vector2(x, y), board.WorldToCell(world), what + " back to the cell");
                }
            }
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(6, 4, false);
                // The right and top edges belong to no cell of the grid; left of 0 is off too.
                Vector3[] off = { new Vector3(270f, 10f, 0f), new Vector3(10f, 360f, 0f), new Vector3(-0.01f, 10f, 0f) };
                foreach (Vector3 p in off)
                    Assert.AreEqual(Game.Board.NoCell, board.WorldToCell(p), "off the board at " + p);
                Assert.AreEqual(new Vector2(5f, 0f), board.WorldToCell(new Vector3(269.9f, 0f, 0f)), "the last column");
            }
        }

        [Test]
        public void PlacingMovingAndRemovingKeepTheGridAndTheMapTogether()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(5, 5, true);
                BlockGroup group = f.level.spawnTable[0].group;
                Assert.AreEqual(25, Game.Board.CountOnBoard(group), "the layout's blocks are counted");
                Block block = board.GetTile(1, 2);
                Assert.AreEqual(new Vector2(1f, 2f), block.GetCell(), "the block's cell");
                Assert.AreEqual("Red", block.name, "a block is named after its type");
                MathCheck.Throws<ArgumentException>(() => board.PlaceBlock(block, 1, 7), "placing a placed block");

                board.RemoveBlock(block, true);
                Assert.AreEqual(null, board.GetTile(1, 2), "the cell is empty");
                Assert.AreEqual(Game.Board.NoCell, block.GetCell(), "an unplaced block has no cell");
                Assert.AreEqual(24, Game.Board.CountOnBoard(group), "the counter falls");
                MathCheck.Throws<ArgumentException>(() => board.MoveBlock(block, 1, 7), "moving an unplaced block");

                Block other = board.GetTile(0, 0);
                board.MoveBlock(other, 1, 2);
                Assert.IsTrue(board.GetTile(1, 2) == other && board.GetTile(0, 0) == null, "moved in the grid");
                Assert.AreEqual(new Vector2(1f, 2f), other.GetCell(), "moved in the map");
                Assert.AreEqual(24, Game.Board.CountOnBoard(group), "a move does not count");
                VantuEngine.Object.DestroyImmediate(block.gameObject);
            }
        }

        [Test]
        public void RemovingABlockWithAReplacementGroupRefillsTheCellDimmed()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 3, true);
                BlockGroup rubble = f.Group("Rubble", f.Type("Stone", null));
                Block block = board.GetTile(1, 1);
                block.type.replacementGroup = rubble;
                board.RemoveBlock(block, false);
                Block replacement = board.GetTile(1, 1);
                Assert.IsTrue(replacement != null && replacement.type.name == "Stone", "the replacement takes the cell");
                Assert.IsTrue(replacement.dimmed, "the replacement is dimmed");
                Assert.AreEqual(1, Game.Board.CountOnBoard(rubble), "and is counted in its group");
                VantuEngine.Object.DestroyImmediate(block.gameObject);
            }
        }

        [Test]
        public void DepthsFollowTheRowAndWhetherTheBlockMoves()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 9, false);
                BlockGroup group = f.level.spawnTable[0].group;
                // x, y, movable, z
                object[,] cases = { { 0, 0, true, -49f }, { 1, 0, false, -46f }, { 0, 8, true, -9f }, { 2, 9, true, -4f } };
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    Block block = Block.Create(group, null, (int)cases[i, 0], (int)cases[i, 1], board);
                    block.movableFlag = (bool)cases[i, 2];
                    block.RestoreDepth();
                    Assert.AreEqual((float)cases[i, 3], block.transform.localPosition.z, "case " + i);
                }
            }
        }

        [Test]
        public void SpawningStacksUpwardInTheHiddenRows()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(4, 5, false);
                BlockGroup group = f.level.spawnTable[0].group;
                Block first = board.SpawnBlockInColumn(0, group);
                Block second = board.SpawnBlockInColumn(0, group);
                Assert.AreEqual(new Vector2(0f, 5f), first.GetCell(), "the first spawn is in row H");
                Assert.AreEqual(new Vector2(0f, 6f), second.GetCell(), "the next one above it");

                for (int y = 0; y < 4; y++)
                    Block.Create(group, null, 1, y, board);
                Block last = board.SpawnBlockInColumn(1, group);
                Assert.AreEqual(new Vector2(1f, 5f), last.GetCell(), "H - 1 settled blocks leave room for one");
                Assert.AreEqual(null, board.SpawnBlockInColumn(1, group), "a column of H blocks takes no more");
                Assert.AreEqual(null, board.SpawnBlockInColumn(-1, group), "a column left of the grid");
                Assert.AreEqual(null, board.SpawnBlockInColumn(4, group), "a column right of the grid");
                Assert.AreEqual(new Vector2(0f, 7f), board.SpawnInFirstFreeColumn(group).GetCell(), "the first free column");

                // Columns 2 and 3 are empty: each takes H blocks; column 0 holds 3 and takes 2 more.
                Assert.AreEqual(12, board.FillSpawnArea(), "the spawn area fills up to H blocks a column");
                Assert.AreEqual(null, board.SpawnInFirstFreeColumn(group), "no column has room");
            }
        }

        private sealed class NoChainLeft : NoChain
        {
            public override bool NoChainPossible() { return true; }
        }

        [Test]
        public void NothingSpawnsWhileNoChainIsPossible()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 3, false);
                BoardServices.Chain = new NoChainLeft();
                Assert.AreEqual(0, board.FillSpawnArea(), "no blocks");
                Assert.AreEqual(0, board.AllBlocks().Count, "none made");
            }
        }

        private sealed class Progress : IPlayerProgress
        {
            public int stage;
            public bool HasPlayerData { get { return true; } }
            public bool EventsDisabled { get { return false; } }
            public int Stage { get { return stage; } }
            public int TierUnlockStage { get { return 4; } }
            public int LevelCount { get { return 10; } }
            public bool CanAddToSecondBalance(int amount) { return false; }
        }

        [Test]
        public void TiersByChainLength()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 3, false);
                Assert.AreEqual(null, board.GetTierFor(5), "a level without tiers has none to give");
                foreach (int threshold in new[] { 3, 6, 10 })
                {
                    ChainTier tier = new ChainTier();
                    tier.threshold = threshold;
                    board.tiers.Add(tier);
                }
                // chain length, stage, threshold of the tier (0: none)
                int[,] cases = { { 7, 5, 6 }, { 2, 5, 0 }, { 10, 5, 10 }, { 3, 5, 3 }, { 12, 1, 3 }, { 12, 2, 3 }, { 12, 3, 10 } };
                Progress progress = new Progress();
                BoardServices.Progress = progress;
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    progress.stage = cases[i, 1];
                    ChainTier tier = board.GetTierFor(cases[i, 0]);
                    Assert.AreEqual(cases[i, 2], tier == null ? 0 : tier.threshold, "case " + i);
                }
            }
        }

        [Test]
        public void ASecondBoardIsRefused()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 3, false);
                GameObject second = new GameObject("Second Board");
                try
                {
                    second.AddComponent<Game.Board>();
                }
                catch (InvalidOperationException)
                {
                }
                Assert.IsTrue(Game.Board.Instance == board, "the first board stays registered");
                VantuEngine.Object.DestroyImmediate(second);
                Assert.IsTrue(Game.Board.Instance == board, "destroying the refused board leaves it");
            }
        }
    }
}
