using System;
using VantuEngine;

namespace Game
{
    // A fixed width x height grid of cells of one type, stored row by row in one flat array: cell
    // (x, y) is element x + y * width. The board's blocks and markers, the wall grids and the
    // movement flags live in such grids.
    public class Grid2D<T>
    {
        public T[] cells;
        public Vector2 size;

        public Grid2D()
        {
        }

        public Grid2D(int width, int height)
        {
            Init(width, height);
        }

        // A new size empties every cell: the old content is dropped, not moved.
        public void Init(int width, int height)
        {
            if (width < 0 || height < 0)
                throw new ArgumentOutOfRangeException("width", "a grid of " + width + " x " + height + " cells");
            size = new Vector2(width, height);
            cells = new T[width * height];
        }

        // The same as Init, under the name the game's other data grids know it by.
        public void Resize(int width, int height)
        {
            Init(width, height);
        }

        public int Width()
        {
            return (int)size.x;
        }

        public int Height()
        {
            return (int)size.y;
        }

        public int Count()
        {
            return cells == null ? 0 : cells.Length;
        }

        public int IndexOf(int x, int y)
        {
            return x + y * Width();
        }

        // (row, column) of a flat index; a grid without columns has none.
        public void Decompose(int index, out int row, out int column)
        {
            int width = Width();
            if (width <= 0)
                throw new InvalidOperationException("index " + index + " of a grid without columns has no row or column");
            row = index / width;
            column = index % width;
        }

        public bool Contains(int x, int y)
        {
            return x >= 0 && x < Width() && y >= 0 && y < Height();
        }

        // A grid without cells holds no value: the search answers -1 rather than failing.
        public int Find(T value)
        {
            return cells == null ? -1 : Array.IndexOf(cells, value);
        }

        // Only the flat index is checked: (width, y) reads (0, y + 1), the first cell of the next
        // row. Callers that walk past an edge test Contains first or read with GetOrDefault.
        public T Get(int x, int y)
        {
            return cells[IndexOf(x, y)];
        }

        public T GetOrDefault(int x, int y)
        {
            return Contains(x, y) ? cells[IndexOf(x, y)] : default(T);
        }

        public T Get(int x, int y, bool safe)
        {
            return safe ? GetOrDefault(x, y) : Get(x, y);
        }

        public T GetAt(int index)
        {
            return cells[index];
        }

        public void SetAt(int index, T value)
        {
            cells[index] = value;
        }

        public void Set(int x, int y, T value)
        {
            cells[IndexOf(x, y)] = value;
        }

        // The same as SetAt, under the name the game's other data grids know it by.
        public void Set(int index, T value)
        {
            SetAt(index, value);
        }

        public T this[int index]
        {
            get { return GetAt(index); }
            set { SetAt(index, value); }
        }

        public T this[int x, int y]
        {
            get { return Get(x, y); }
            set { Set(x, y, value); }
        }
    }

    // The level's grids of authored data, read by cell index x + y * width.
    public class BlockLayout : Grid2D<BlockGroup>
    {
        public BlockLayout() {}
        public BlockLayout(int width, int height) : base(width, height) {}
    }

    public class WallLayout : Grid2D<WallDef>
    {
        public WallLayout() {}
        public WallLayout(int width, int height) : base(width, height) {}
    }

    public class ModifierLayout : Grid2D<BlockModifierDef>
    {
        public ModifierLayout() {}
        public ModifierLayout(int width, int height) : base(width, height) {}
    }
}
