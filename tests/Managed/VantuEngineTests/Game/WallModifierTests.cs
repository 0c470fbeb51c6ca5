using System;
using Game;
using VantuEngine;

namespace VantuTests.GameBoard
{
    public class WallTests
    {
        // A wall layout of width x height with the definition in the named cells.
        private static WallLayout Layout(int width, int height, WallDef definition, params int[] cells)
        {
            WallLayout layout = new WallLayout(width, height);
            for (int i = 0; i < cells.Length; i += 2)
                layout.Set(cells[i], cells[i + 1], definition);
            return layout;
        }

        [Test]
        public void WallsBlockTheStepsTheyName()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(4, 4, false);
                WallDef bottom = f.Make<WallDef>("Bottom");
                WallDef left = f.Make<WallDef>("Left");
                left.hasHorizontal = false;
                left.hasVertical = true;
                WallDef both = f.Make<WallDef>("Both");
                both.hasVertical = true;

                // layout: a bottom wall under (1, 2), a left wall of (2, 1); x, y, dx, dy, blocked
                Walls.BuildWalls(Layout(4, 4, bottom, 1, 2), board);
                Walls.verticalWalls.Set(2, 1, new Wall(2, 1, left, false, board));
                object[,] cases = {
                    { 1, 2, 0, -1, true },   // down through the bottom wall
                    { 1, 3, 0, -1, false },  // down onto the wall's cell
                    { 1, 1, 1, 0, true },    // right into the left wall of (2, 1)
                    { 2, 1, -1, 0, true },   // left through its own left wall
                    { 2, 2, -1, 0, false },
                    { 2, 2, -1, -1, true },  // the two walls meet in an L across the diagonal
                    { 1, 2, 1, -1, false },  // the same L lies beside this diagonal
                    { 0, 2, 1, -1, false },  // one segment at the corner does not stop a diagonal
                    // Steps off the board's edges find no wall: no read wraps to the far side.
                    { 3, 0, 1, 0, false },
                    { 0, 3, -1, 0, false },
                    { 3, 2, 1, -1, false },
                };
                for (int i = 0; i < cases.GetLength(0); i++)
                    Assert.AreEqual(cases[i, 4], Walls.IsBlocked((int)cases[i, 0], (int)cases[i, 1], (int)cases[i, 2],
                                                                 (int)cases[i, 3], false), "case " + i);

                // An L at the corner of (2, 2): its bottom wall and the left wall below-left.
                Walls.BuildWalls(Layout(4, 4, both, 2, 2), board);
                Assert.IsTrue(Walls.IsBlocked(2, 2, -1, -1, false), "an L on the path's side blocks a diagonal");
                Assert.IsTrue(!Walls.IsBlocked(3, 2, -1, -1, false), "one segment of the L touches the step from (3, 2)");
            }
        }

        [Test]
        public void RightEdgeWallsNeverReadTheNextRow()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(4, 4, false);
                WallDef left = f.Make<WallDef>("Left");
                left.hasHorizontal = false;
                left.hasVertical = true;
                // The left wall of (0, 1) sits at the flat index a step right from (3, 0) would read.
                Walls.BuildWalls(Layout(4, 4, left, 0, 1), board);
                Assert.IsTrue(!Walls.IsBlocked(3, 0, 1, 0, false), "the right edge of row 0");
                Assert.IsTrue(Walls.IsBlocked(0, 1, -1, 0, false), "the wall itself");
            }
        }

        [Test]
        public void ChainsCrossWallsThatDoNotBlockThem()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 3, true);
                WallDef open = f.Make<WallDef>("Open");
                open.horizontalBlocksChains = false;
                WallDef closed = f.Make<WallDef>("Closed");
                Walls.BuildWalls(Layout(3, 3, open, 0, 1), board);
                Walls.horizontalWalls.Set(1, 1, new Wall(1, 1, closed, true, board));
                Assert.IsTrue(Walls.IsBlocked(0, 1, 0, -1, false), "the open wall stops a fall");
                Assert.IsTrue(!Walls.IsBlocked(0, 1, 0, -1, true), "but not a chain");
                Assert.IsTrue(!Walls.IsWallBetween(board.GetTile(0, 0), board.GetTile(0, 1)), "chain across the open wall");
                Assert.IsTrue(Walls.IsWallBetween(board.GetTile(1, 0), board.GetTile(1, 1)), "the closed wall");
                Assert.IsTrue(Walls.IsWallBetween(board.GetTile(1, 1), board.GetTile(1, 0)), "either order");
                Assert.IsTrue(!Walls.IsWallBetween(board.GetTile(1, 1), board.GetTile(1, 2)), "the cell above");
            }
        }

        [Test]
        public void DirectHitsWearDownTheWallsAroundACell()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 3, false);
                WallDef breakable = f.Make<WallDef>("Breakable");
                breakable.hasVertical = true;
                breakable.horizontalHits = 2;
                breakable.verticalHits = 2;
                breakable.horizontalFrames = new[] { "h1", "h2" };
                WallDef solid = f.Make<WallDef>("Solid");
                // The four walls around (1, 1): its own two, the bottom of (1, 2), the left of (2, 1).
                Walls.BuildWalls(Layout(3, 3, breakable, 1, 1, 1, 2, 2, 1, 0, 0), board);
                Walls.horizontalWalls.Set(0, 0, new Wall(0, 0, solid, true, board));
                Wall[] around = { Walls.horizontalWalls.Get(1, 1), Walls.horizontalWalls.Get(1, 2),
                                  Walls.verticalWalls.Get(1, 1), Walls.verticalWalls.Get(2, 1) };
                Assert.AreEqual("h2", around[0].frame, "a wall with two hits shows its second frame");

                Walls.DamageAround(1, 1, 1, false, false);
                foreach (Wall wall in around)
                    Assert.AreEqual(2, wall.hitsLeft, "a splash hit leaves the walls");
                Walls.DamageAround(1, 1, 1, false, true);
                Assert.AreEqual(2, around[0].hitsLeft, "walls that do not break by specials");

                Walls.DamageAround(1, 1, 1, true, false);
                foreach (Wall wall in around)
                    Assert.AreEqual(1, wall.hitsLeft, "a direct hit wears each down");
                Assert.AreEqual("h1", around[0].frame, "and shows the next frame");
                Walls.DamageAround(1, 1, 1, true, false);
                Assert.IsTrue(Walls.horizontalWalls.Get(1, 1) == null && Walls.verticalWalls.Get(2, 1) == null, "broken");
                Assert.IsTrue(!Walls.IsBlocked(1, 1, 0, -1, false), "a broken wall stops nothing");

                Wall unbreakable = Walls.horizontalWalls.Get(0, 0);
                Assert.IsTrue(!unbreakable.Damage(99, true, true) && unbreakable.hitsLeft == -1, "a default wall is unbreakable");
                Assert.IsTrue(Walls.IsBlocked(0, 0, 0, -1, true), "and blocks chains");
            }
        }

        [Test]
        public void ABlockHitOffersTheHitToItsWalls()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 3, true);
                WallDef breakable = f.Make<WallDef>("Breakable");
                breakable.horizontalHits = 3;
                Walls.BuildWalls(Layout(3, 3, breakable, 1, 1), board);
                PendingHit hit = new PendingHit();
                hit.direct = true;
                board.GetTile(1, 1).Hit(hit);
                Assert.AreEqual(2, Walls.horizontalWalls.Get(1, 1).hitsLeft, "the block's hit wore its wall down");
            }
        }
    }

    public class BlockModifierTests
    {
        private static PendingHit Hit(int amount)
        {
            PendingHit hit = new PendingHit();
            hit.amount = amount;
            hit.direct = true;
            return hit;
        }

        [Test]
        public void AModifierTakesTheHitsUntilItsCountRunsOut()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(3, 3, true);
                BlockModifierDef ice = f.Make<FreezeModifierDef>("Ice");
                ice.hitCount = 3;
                ice.hitFrames = new[] { "ice1", "ice2", "ice3" };
                Block block = board.GetTile(1, 1);
                BlockModifier modifier = block.AddModifier(ice);
                Assert.IsTrue(modifier is FreezeModifier && block.TopModifier() == modifier, "a freeze on top");
                Assert.AreEqual("ice3", modifier.frame, "three hits left");
                Assert.IsTrue(!block.Hit(Hit(1)), "the modifier takes the hit");
                Assert.AreEqual("ice2", modifier.frame, "two left");
                block.Hit(Hit(1));
                Assert.AreEqual("ice1", modifier.frame, "one left");
                Assert.AreEqual(1, block.hitPoints, "the block took nothing");
                block.Hit(Hit(1));
                Assert.IsTrue(!block.HasModifiers(), "the third hit removes it");
                Assert.IsTrue(block.IsMovable() && block.IsMatchable() && !block.ReactsToNeighbours(), "the block is free again");
                Assert.IsTrue(block.Hit(Hit(1)), "then the block itself is hit");

                board.GetTile(0, 0).AddModifier(ice);
                Assert.IsTrue(!board.GetTile(0, 0).Hit(Hit(10)) && !board.GetTile(0, 0).HasModifiers(), "10 removes at once");

                BlockModifierDef steel = f.Make<AnchorModifierDef>("Steel");
                steel.hitCount = 0;
                Block anchored = board.GetTile(2, 2);
                anchored.AddModifier(steel);
                anchored.Hit(Hit(10));
                Assert.IsTrue(anchored.HasModifiers() && anchored.TopModifier().IsIndestructible(), "an indestructible modifier stays");
            }
        }

        [Test]
        public void ModifiersChangeWhatTheBlockMayDo()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                Game.Board board = f.Plain(2, 1, true);
                Block block = board.GetTile(0, 0);
                block.movableFlag = false;
                block.matchableFlag = false;
                BlockModifier freeze = block.AddModifier(f.Make<FreezeModifierDef>("Ice"));
                Assert.IsTrue(!block.IsMovable() && !block.IsMatchable() && block.ReactsToNeighbours(), "frozen");
                freeze.Remove();
                Assert.IsTrue(block.IsMovable() && block.IsMatchable() && !block.ReactsToNeighbours(),
                              "removing a freeze frees the block whatever it was before");

                Block other = board.GetTile(1, 0);
                other.AddModifier(f.Make<AnchorModifierDef>("Anchor"));
                Assert.IsTrue(!other.IsMovable() && other.IsMatchable(), "anchored");
                other.ClearModifiers();
                Assert.IsTrue(other.IsMovable() && !other.HasModifiers(), "cleared");
            }
        }

        [Test]
        public void ARandomizerReplacesItsBlockAndGoes()
        {
            using (BoardFixture f = new BoardFixture(3))
            {
                Game.Board board = f.Plain(2, 2, true);
                BlockGroup plain = f.level.spawnTable[0].group;
                BlockGroup gems = f.Group("Gems", f.Type("Gem", f.Element("Light")));
                RandomizeModifierDef randomize = f.Make<RandomizeModifierDef>("Shuffle");
                randomize.group = gems;
                Block old = board.GetTile(1, 0);
                old.AddModifier(randomize);
                Block now = board.GetTile(1, 0);
                Assert.IsTrue(now != null && now != old && now.type.name == "Gem", "a block of the group takes the cell");
                Assert.IsTrue(!now.HasModifiers(), "the randomizer is gone");
                Assert.AreEqual(Game.Board.NoCell, board.GetBlockCell(old), "the old block left the map");
                Assert.AreEqual(3, Game.Board.CountOnBoard(plain), "the old block's group counts one less");
                Assert.AreEqual(1, Game.Board.CountOnBoard(gems), "the new one's counts it");
            }
        }

        [Test]
        public void TheLevelsModifierLayoutPlacesModifiers()
        {
            using (BoardFixture f = new BoardFixture(1))
            {
                BlockGroup group = f.Group("Plain", f.Type("Red", f.Element("Fire")));
                LevelDefinition level = f.Level(3, 2, group, BoardFixture.Entry(group, 1f, -1));
                level.modifierLayout = new ModifierLayout(3, 2);
                level.modifierLayout.Set(2, 1, f.Make<AnchorModifierDef>("Anchor"));
                Game.Board board = f.Board(level);
                Assert.IsTrue(board.GetTile(2, 1).TopModifier() is AnchorModifier, "the layout's modifier");
                Assert.IsTrue(!board.GetTile(1, 1).HasModifiers(), "other cells have none");
            }
        }
    }
}
