using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The bottom and the left wall of one cell, as a level authors them.
    public class WallDef : ScriptableObject
    {
        public Sprite2D prefab;
        public string clipName = "";
        public string[] horizontalFrames = new string[0];
        public string[] verticalFrames = new string[0];
        public bool hasHorizontal = true;
        public bool horizontalBlocksChains = true;
        public int horizontalHits = -1;
        public bool horizontalBreakByChain = true;
        public bool horizontalBreakBySpecial;
        public bool hasVertical;
        public bool verticalBlocksChains = true;
        public int verticalHits = -1;
        public bool verticalBreakByChain = true;
        public bool verticalBreakBySpecial;
    }

    // One wall on a cell's bottom edge (horizontal) or left edge.
    public class Wall
    {
        public Sprite2D sprite;
        public WallDef definition;
        public Board board;
        public int x;
        public int y;
        public bool horizontal;
        public bool blocksChains;
        public int hitsLeft;
        public int maxHits;
        public bool breakByChain;
        public bool breakBySpecial;
        public string frame = "";

        public Wall(int x, int y, WallDef definition, bool horizontal, Board board)
        {
            this.x = x;
            this.y = y;
            this.horizontal = horizontal;
            this.definition = definition;
            this.board = board;
            blocksChains = horizontal ? definition.horizontalBlocksChains : definition.verticalBlocksChains;
            maxHits = horizontal ? definition.horizontalHits : definition.verticalHits;
            breakByChain = horizontal ? definition.horizontalBreakByChain : definition.verticalBreakByChain;
            breakBySpecial = horizontal ? definition.horizontalBreakBySpecial : definition.verticalBreakBySpecial;
            hitsLeft = maxHits;
            if (definition.prefab != null && board != null)
            {
                sprite = (Sprite2D)Object.Instantiate(definition.prefab);
                sprite.transform.parent = board.transform;
                sprite.transform.localPosition = Position();
            }
            UpdateVisual();
        }

        // The cell's corner, moved half a cell along the edge, in front of the blocks of its row.
        public Vector3 Position()
        {
            if (board == null)
                return Vector3.zero;
            Vector3 position = board.CellToWorld(x, y, false);
            if (horizontal)
            {
                position.x += board.cellWidth * 0.5f;
                position.z = Board.DepthWallA;
            }
            else
            {
                position.y += board.cellHeight * 0.5f;
                position.z = Board.DepthWallB;
            }
            position.z += Math.Max(0, board.VisibleHeight() - y) * Board.DepthRowStep;
            return position;
        }

        // True when the hit broke the wall.
        public bool Damage(int amount, bool byChain, bool bySpecial)
        {
            if (maxHits <= 0 || hitsLeft <= 0)
                return false;
            if (!(byChain && breakByChain) && !(bySpecial && breakBySpecial))
                return false;
            hitsLeft = Math.Max(0, hitsLeft - amount);
            if (hitsLeft > 0)
                UpdateVisual();
            else
                Destroy();
            return hitsLeft <= 0;
        }

        public void UpdateVisual()
        {
            string[] frames = horizontal ? definition.horizontalFrames : definition.verticalFrames;
            int index = Math.Max(hitsLeft - 1, 0);
            bool framed = frames != null && index < frames.Length;
            frame = framed ? frames[index] : definition.clipName;
            if (sprite != null)
            {
                if (sprite.CurrentSequence == null)
                    SpriteSequences.TryPlay(sprite, definition.clipName);
                if (framed)
                    SpriteSequences.TryPlay(sprite, frames[index]);
                if (board != null)
                    sprite.transform.localScale = board.spriteScale;
            }
            BoardServices.View.WallShown(this, frame);
        }

        public void Destroy()
        {
            Grid2D<Wall> grid = horizontal ? Walls.horizontalWalls : Walls.verticalWalls;
            if (grid != null && grid.Contains(x, y) && grid.Get(x, y) == this)
                grid.Set(x, y, null);
            // The wall's whole object goes, not only its sprite component: a wall is made from a
            // prefab whose object also carries the mesh filter and renderer, and destroying the
            // component alone would leave one empty object in the scene per broken wall.
            if (sprite != null)
                Object.Destroy(sprite.gameObject);
            sprite = null;
            BoardServices.View.WallRemoved(this);
        }
    }

    // The level's walls, on the edges between cells. Built when the movement state starts and
    // removed when it stops. Every read goes through the grids' bounds: an edge of the board
    // never sees the wall of a cell on the other side.
    public static class Walls
    {
        public static Grid2D<Wall> horizontalWalls;
        public static Grid2D<Wall> verticalWalls;

        public static void BuildWalls(WallLayout layout, Board board)
        {
            RemoveAllWalls();
            int width = layout == null ? 0 : layout.Width();
            int height = layout == null ? 0 : layout.Height();
            horizontalWalls = new Grid2D<Wall>(width, height);
            verticalWalls = new Grid2D<Wall>(width, height);
            for (int y = 0; y < height; y++)
            {
                for (int x = 0; x < width; x++)
                {
                    WallDef definition = layout.Get(x, y);
                    if (definition == null)
                        continue;
                    if (definition.hasHorizontal)
                        horizontalWalls.Set(x, y, new Wall(x, y, definition, true, board));
                    if (definition.hasVertical)
                        verticalWalls.Set(x, y, new Wall(x, y, definition, false, board));
                }
            }
        }

        public static void RemoveAllWalls()
        {
            foreach (Grid2D<Wall> grid in new Grid2D<Wall>[] { horizontalWalls, verticalWalls })
                if (grid != null)
                    for (int i = 0; i < grid.Count(); i++)
                        if (grid.GetAt(i) != null)
                            grid.GetAt(i).Destroy();
            horizontalWalls = null;
            verticalWalls = null;
        }

        private static bool Counts(Grid2D<Wall> grid, int x, int y, bool chainsOnly)
        {
            Wall wall = grid == null ? null : grid.GetOrDefault(x, y);
            return wall != null && (!chainsOnly || wall.blocksChains);
        }

        // A step from (x, y) by (dx, dy): down, sideways, or diagonally down.
        public static bool IsBlocked(int x, int y, int dx, int dy, bool chainsOnly)
        {
            Grid2D<Wall> h = horizontalWalls;
            Grid2D<Wall> v = verticalWalls;
            if (dy == 0)
            {
                if (dx > 0)
                    return Counts(v, x + 1, y, chainsOnly);
                if (dx < 0)
                    return Counts(v, x, y, chainsOnly);
                return false;
            }
            if (dy < 0 && dx == 0)
                return Counts(h, x, y, chainsOnly);
            if (dy < 0 && dx < 0)
            {
                bool s = Counts(h, x, y, chainsOnly), r = Counts(h, x - 1, y, chainsOnly);
                bool p = Counts(v, x, y, chainsOnly), q = Counts(v, x, y - 1, chainsOnly);
                return (r && q) || (p && s) || (p && q) || (r && s);
            }
            if (dy < 0 && dx > 0)
            {
                bool s = Counts(h, x + 1, y, chainsOnly), r = Counts(h, x, y, chainsOnly);
                bool p = Counts(v, x + 1, y, chainsOnly), q = Counts(v, x + 1, y - 1, chainsOnly);
                return (r && p) || (q && s) || (p && q) || (r && s);
            }
            return false;
        }

        // For chains, hints, splash and spreading: from the higher block (the first on a tie).
        public static bool IsWallBetween(Block a, Block b)
        {
            Vector2 ca = a.GetCell();
            Vector2 cb = b.GetCell();
            if (cb.y > ca.y)
            {
                Vector2 t = ca;
                ca = cb;
                cb = t;
            }
            return IsBlocked((int)ca.x, (int)ca.y, (int)(cb.x - ca.x), (int)(cb.y - ca.y), true);
        }

        public static void DamageAround(int x, int y, int amount, bool byChain, bool bySpecial)
        {
            Wall[] around = { Get(horizontalWalls, x, y), Get(horizontalWalls, x, y + 1), Get(verticalWalls, x, y),
                              Get(verticalWalls, x + 1, y) };
            foreach (Wall wall in around)
                if (wall != null)
                    wall.Damage(amount, byChain, bySpecial);
        }

        private static Wall Get(Grid2D<Wall> grid, int x, int y)
        {
            return grid == null ? null : grid.GetOrDefault(x, y);
        }
    }
}
