using System;
using Game;
using VantuEngine;

namespace VantuTests.GameBoard
{
    public class Grid2DTests
    {
        [Test]
        public void CellsAreStoredRowByRow()
        {
            Grid2D<int> grid = new Grid2D<int>(7, 9);
            Assert.AreEqual(63, grid.Count(), "cells of 7 x 9");
            Assert.AreEqual(62, grid.IndexOf(6, 8), "index of (6, 8)");
            int row, column;
            grid.Decompose(62, out row, out column);
            Assert.AreEqual(8, row, "row of 62");
            Assert.AreEqual(6, column, "column of 62");
            grid[3, 4] = 5;
            Assert.AreEqual(5, grid.GetAt(3 + 4 * 7), "the indexer writes x + y * width");
            Assert.AreEqual(31, grid.Find(5), "Find");
            Assert.AreEqual(-1, grid.Find(9), "Find of an absent value");
            Assert.AreEqual(0, new Grid2D<int>().Count(), "an empty grid");
        }

        [Test]
        public void SafeReadsStopAtTheEdgesAndPlainOnesUseTheFlatIndex()
        {
            Grid2D<string> grid = new Grid2D<string>(7, 9);
            grid.Set(0, 1, "left of row 1");
            grid.Set(6, 0, "right of row 0");
            // x, y: cells just outside each edge; the flat index of some lands inside the array.
            int[,] outside = { { 7, 0 }, { -1, 1 }, { 0, 9 }, { 0, -1 }, { 7, 8 }, { -1, 0 } };
            for (int i = 0; i < outside.GetLength(0); i++)
            {
                int x = outside[i, 0], y = outside[i, 1];
                string what = "(" + x + ", " + y + ")";
                Assert.IsTrue(!grid.Contains(x, y), what + " is outside");
                Assert.AreEqual(null, grid.GetOrDefault(x, y), what + " reads the default");
                Assert.AreEqual(null, grid.Get(x, y, true), what + " reads the default when safe");
            }
            // Only the flat index is checked: (7, 0) is cell (0, 1), (-1, 1) is (6, 0).
            Assert.AreEqual("left of row 1", grid.Get(7, 0), "(7, 0) reads (0, 1)");
            Assert.AreEqual("right of row 0", grid.Get(-1, 1), "(-1, 1) reads (6, 0)");
            grid.Set(7, 0, "written past row 0");
            Assert.AreEqual("written past row 0", grid.Get(0, 1), "(7, 0) writes (0, 1)");
            // A flat index outside the array is an error.
            int[,] past = { { 0, 9 }, { 0, -1 }, { 7, 8 }, { -1, 0 } };
            for (int i = 0; i < past.GetLength(0); i++)
            {
                int x = past[i, 0], y = past[i, 1];
                string what = "(" + x + ", " + y + ")";
                MathCheck.Throws<IndexOutOfRangeException>(() => grid.Get(x, y), what + " is an error to Get");
                MathCheck.Throws<IndexOutOfRangeException>(() => grid.Set(x, y, "x"), what + " is an error to Set");
            }
            MathCheck.Throws<IndexOutOfRangeException>(() => grid.GetAt(63), "a flat index past the end");
        }

        [Test]
        public void AThreeByTwoGrid()
        {
            Grid2D<int> grid = new Grid2D<int>(3, 2);
            for (int i = 0; i < grid.Count(); i++)
                grid[i] = 10 + i;
            Assert.AreEqual(6, grid.Count(), "cells");
            Assert.AreEqual(5, grid.IndexOf(2, 1), "index of (2, 1)");
            int row, column;
            grid.Decompose(5, out row, out column);
            Assert.IsTrue(row == 1 && column == 2, "5 is row 1, column 2");
            Assert.IsTrue(!grid.Contains(3, 0), "(3, 0) is outside");
            Assert.AreEqual(0, grid.GetOrDefault(3, 0), "read safely as the default");
            Assert.AreEqual(13, grid.Get(3, 0, false), "read unsafely by its flat index: (0, 1)");
            Assert.AreEqual(15, grid[5], "the flat indexer");
            grid.Set(4, 40);
            Assert.AreEqual(40, grid.Get(1, 1), "Set by flat index writes (1, 1), not a cell of row 4");
            Assert.AreEqual(3, grid.Find(13), "Find");
            grid.Init(3, 2);
            Assert.AreEqual(-1, grid.Find(13), "Resize empties every cell");
            Assert.AreEqual(0, grid.GetAt(3), "an emptied cell");
            grid[0] = 7;
            grid.Init(4, 3);
            Assert.IsTrue(grid.Count() == 12 && grid.Width() == 4 && grid.Height() == 3 && grid.Find(7) == -1,
                          "a new size, every cell empty");
            Grid2D<bool> flags = new Grid2D<bool>(2, 2);
            flags[1] = true;
            flags.Resize(3, 2);
            Assert.IsTrue(flags.Count() == 6 && flags.Width() == 3 && flags.Height() == 2 && flags.Find(true) == -1,
                          "Resize: a new size, every cell empty");

            Grid2D<BlockGroup> empty = new Grid2D<BlockGroup>();
            Assert.IsTrue(empty.Count() == 0 && empty.Find(null) == -1, "a grid without cells");
            MathCheck.Throws<InvalidOperationException>(() => empty.Decompose(4, out row, out column),
                                                       "no row or column without columns");
        }
    }
}
