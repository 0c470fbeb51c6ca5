using System;
using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // A cell of a move: its column and row.
    public struct MoveCell
    {
        public int x;
        public int y;

        public MoveCell(int x, int y)
        {
            this.x = x;
            this.y = y;
        }
    }

    // One animated move of a block to another cell: straight down (accelerating unless it
    // continues an earlier move) or one cell diagonally down.
    public class FallingBlock
    {
        public Block block;
        public Board board;
        public MoveCell from;
        public MoveCell target;
        public Vector3 fromWorld;
        public Vector3 targetWorld;
        public bool continued;
        public float elapsed;
        public int distance;

        public FallingBlock(Block block, int targetX, int targetY, Board board)
        {
            this.block = block;
            this.board = board;
            Vector2 cell = block.GetCell();
            SetMove((int)cell.x, (int)cell.y, targetX, targetY);
        }

        public void SetMove(int fromX, int fromY, int targetX, int targetY)
        {
            target = new MoveCell(targetX, targetY);
            targetWorld = board.CellToWorld(targetX, targetY, true);
            targetWorld.z = block.transform.localPosition.z;
            SetFrom(fromX, fromY);
            elapsed = 0f;
            // A sideways move reserves its cell at once.
            if (!IsVertical() && board.GetTile(targetX, targetY) == null)
                board.MoveBlock(block, targetX, targetY);
        }

        public void SetFrom(int x, int y)
        {
            from = new MoveCell(x, y);
            fromWorld = board.CellToWorld(x, y, true);
            fromWorld.z = block.transform.localPosition.z;
            distance = Math.Abs(target.y - from.y);
        }

        public bool IsVertical()
        {
            return target.x == from.x;
        }

        public float Duration()
        {
            return distance * board.fallTimePerCell;
        }
    }

    // The play state that moves blocks into new cells: gravity after a resolution (straight down,
    // and diagonally into cells shadowed by obstacles), the refill from the spawn rows, the
    // drop-in at the start of a level and the reshuffle when no chain is left. It owns the grid
    // of shadowed cells and is the board's way to the walls.
    public class BoardMoveState : PlayState, IBoardMovement
    {
        public const string StateName = "BoardMovement";
        public const int ShuffleAttempts = 1000;
        // The texts shown when the board is shuffled and when no shuffle gives a chain.
        public const string ShuffleTextKey = "BoardShuffle";
        public const string NoMovesTextKey = "BoardNoMoves";

        private static int diagonalCounter;

        private Board board;
        private readonly List<FallingBlock> m_FallingBlocks = new List<FallingBlock>(64);
        private Grid2D<bool> shadowGrid;
        private readonly Dictionary<Block, FallingBlock> fallingByBlock = new Dictionary<Block, FallingBlock>();
        // The moves by their target cell, so that asking whether a cell is taken costs the same
        // on any board; the lists are kept for reuse.
        private readonly Dictionary<long, List<FallingBlock>> m_FallingByTarget = new Dictionary<long, List<FallingBlock>>();
        private readonly Stack<List<FallingBlock>> m_TargetListPool = new Stack<List<FallingBlock>>();
        // Moves that arrived at a cell the grid still gives to another block: they wait there,
        // drawn in the cell, until its holder has moved out.
        private readonly HashSet<FallingBlock> m_Waiting = new HashSet<FallingBlock>();
        private float delayLeft;
        private bool spawnPassPending;
        private bool fullPassPending;

        public List<FallingBlock> fallingBlocks { get { return m_FallingBlocks; } }

        public override string GetName()
        {
            return StateName;
        }

        public override void Initialize(PlayStateMachine machine)
        {
            base.Initialize(machine);
            board = Board.Instance;
            LevelDefinition level = board == null ? null : board.level;
            int w = board == null ? 0 : board.Width(), h = board == null ? 0 : board.VisibleHeight();
            shadowGrid = new Grid2D<bool>(w, h);
            Walls.BuildWalls(level == null ? null : level.wallLayout, board);
        }

        public override void Enter(PlayState previous)
        {
            board.ClearHighlights();
            board.SetOverlayShown(false);
            delayLeft = board.startDelay;
            fullPassPending = true;
        }

        public override void Shutdown()
        {
            base.Shutdown();
            Walls.RemoveAllWalls();
        }

        private static int TimeParity()
        {
            return (int)(Time.time * 1000f);
        }

        public override int Update()
        {
            float dt = Time.deltaTime;
            ChainResolveState resolve = board.resolveState;
            bool waiting = (resolve != null && resolve.HasPending()) || Block.transit.Count > 0;
            if (!waiting && delayLeft > 0f)
            {
                delayLeft -= dt;
            }
            else if (!waiting)
            {
                if (fullPassPending)
                {
                    RebuildShadows();
                    FillPass(true, false);
                    FillPass(true, true);
                    if (board.FillSpawnArea() > 0)
                        FillPass(false, false);
                    fullPassPending = false;
                }
                else if (spawnPassPending)
                {
                    if (board.FillSpawnArea() > 0)
                        FillPass(false, false);
                    spawnPassPending = false;
                }
                Step(dt);
            }
            return delayLeft <= 0f && m_FallingBlocks.Count == 0 && !fullPassPending && !spawnPassPending &&
                           !board.IsBusy()
                       ? 1
                       : 0;
        }

        private void Step(float dt)
        {
            // Moves made while stepping (continuations reuse theirs) join the list at its end.
            for (int i = 0; i < m_FallingBlocks.Count; i++)
            {
                FallingBlock m = m_FallingBlocks[i];
                if (m.block == null)
                    continue;
                m.elapsed += dt;
                float duration = m.Duration();
                if (m.elapsed < duration)
                {
                    float t = m.elapsed / duration;
                    if (m.IsVertical() && !m.continued)
                        t *= t;
                    m.block.transform.localPosition = m.fromWorld + (m.targetWorld - m.fromWorld) * t;
                    continue;
                }
                m.block.transform.localPosition = m.targetWorld;
                if (!TakeTarget(m))
                    continue;
                fullPassPending = true;
                spawnPassPending = true;
                if (TryMove(m.target.x, m.target.y, false, m) || TryMove(m.target.x, m.target.y, true, m))
                    continue;
                int below = 0;
                for (int y = m.target.y - 1; y >= 0; y--)
                {
                    Block under = board.GetTile(m.target.x, y);
                    if (under == null || !fallingByBlock.ContainsKey(under))
                        break;
                    below++;
                }
                m.block.Land(m.distance - below);
            }
            // The moves that ended leave the list in one pass, the others keep their order.
            int kept = 0;
            for (int i = 0; i < m_FallingBlocks.Count; i++)
            {
                FallingBlock m = m_FallingBlocks[i];
                if (m.block == null || (m.elapsed >= m.Duration() && !m_Waiting.Contains(m)))
                {
                    m_Waiting.Remove(m);
                    RemoveTarget(m);
                    if (m.block != null)
                        fallingByBlock.Remove(m.block);
                    continue;
                }
                m_FallingBlocks[kept++] = m;
            }
            m_FallingBlocks.RemoveRange(kept, m_FallingBlocks.Count - kept);
        }

        // An arrived move takes its cell in the grid. A cell still held by a block moving out of
        // it (a diagonal slide or a spawned block arriving before the block below has gone) is
        // waited for; one held by a block that stays sends the mover back to the cell it owns.
        // So no block comes to rest drawn in a cell it does not own. False while the move goes on.
        private bool TakeTarget(FallingBlock m)
        {
            Block holder = board.GetTile(m.target.x, m.target.y);
            if (holder == null)
                board.MoveBlock(m.block, m.target.x, m.target.y);
            else if (holder != m.block)
            {
                if (fallingByBlock.ContainsKey(holder))
                {
                    m_Waiting.Add(m);
                    return false;
                }
                m_Waiting.Remove(m);
                Vector2 own = m.block.GetCell();
                RemoveTarget(m);
                m.SetMove(m.target.x, m.target.y, (int)own.x, (int)own.y);
                m.distance = Math.Max(1, m.distance);
                m.continued = true;
                AddTarget(m);
                return false;
            }
            m_Waiting.Remove(m);
            return true;
        }

        public void FillPass(bool allRows, bool allowDiagonal)
        {
            int first = allRows ? 0 : board.VisibleHeight();
            int width = board.Width();
            for (int y = first; y < board.Height(); y++)
            {
                bool backwards = TimeParity() % 2 != 0;
                for (int i = 0; i < width; i++)
                    TryMove(backwards ? width - 1 - i : i, y, allowDiagonal, null);
            }
        }

        public bool TryMove(int x, int y, bool allowDiagonal, FallingBlock existing)
        {
            Block b = board.GetTile(x, y);
            if (b == null)
                return false;
            FallingBlock own;
            if (fallingByBlock.TryGetValue(b, out own) && (existing == null || existing.block != b))
                return false;
            Vector2 offset = ComputeMove(x, y, allowDiagonal);
            if (offset == Vector2.zero)
                return false;
            int tx = x + (int)offset.x, ty = y + (int)offset.y;
            if (existing == null)
                AddMove(new FallingBlock(b, tx, ty, board));
            else
            {
                RemoveTarget(existing);
                existing.SetMove(x, y, tx, ty);
                existing.continued = true;
                AddTarget(existing);
            }
            return true;
        }

        private void AddMove(FallingBlock move)
        {
            m_FallingBlocks.Add(move);
            fallingByBlock[move.block] = move;
            AddTarget(move);
        }

        private static long TargetKey(int x, int y)
        {
            return ((long)x << 32) | (uint)y;
        }

        private void AddTarget(FallingBlock move)
        {
            long key = TargetKey(move.target.x, move.target.y);
            List<FallingBlock> moves;
            if (!m_FallingByTarget.TryGetValue(key, out moves))
            {
                moves = m_TargetListPool.Count > 0 ? m_TargetListPool.Pop() : new List<FallingBlock>(2);
                m_FallingByTarget[key] = moves;
            }
            moves.Add(move);
        }

        private void RemoveTarget(FallingBlock move)
        {
            long key = TargetKey(move.target.x, move.target.y);
            List<FallingBlock> moves;
            if (!m_FallingByTarget.TryGetValue(key, out moves) || !moves.Remove(move) || moves.Count > 0)
                return;
            m_FallingByTarget.Remove(key);
            m_TargetListPool.Push(moves);
        }

        private bool IsTargeted(int x, int y, Block except)
        {
            List<FallingBlock> moves;
            if (!m_FallingByTarget.TryGetValue(TargetKey(x, y), out moves))
                return false;
            foreach (FallingBlock m in moves)
                if (m.block != except && m.block != null)
                    return true;
            return false;
        }

        public Vector2 ComputeMove(int x, int y, bool allowDiagonal)
        {
            Block b = board.GetTile(x, y);
            if (b == null || !b.IsMovable())
                return Vector2.zero;
            int n = 0;
            while (y - 1 - n >= 0 && !IsTargeted(x, y - 1 - n, b) && !Walls.IsBlocked(x, y - n, 0, -1, false))
            {
                Block below = board.GetTile(x, y - 1 - n);
                if (below != null && !fallingByBlock.ContainsKey(below))
                    break;
                n++;
            }
            if (n > 0)
                return new Vector2(0f, -n);
            if (allowDiagonal)
            {
                int g = (TimeParity() + diagonalCounter) % 2 != 0 ? -1 : 1;
                foreach (int s in new[] { x - g, x + g })
                {
                    if (!IsShadowed(s, y - 1) || IsTargeted(s, y - 1, b) || Walls.IsBlocked(x, y, s - x, -1, false))
                        continue;
                    Block there = board.GetTile(s, y - 1);
                    if (there == null || fallingByBlock.ContainsKey(there))
                        return new Vector2(s - x, -1f);
                }
            }
            diagonalCounter++;
            return Vector2.zero;
        }

        public void RebuildShadows()
        {
            if (board == null)
                board = Board.Instance;
            // The board may be sized after the state was made (the level's blocks drop in
            // before the level flow starts its states).
            if (shadowGrid == null || shadowGrid.Width() != board.Width() ||
                shadowGrid.Height() != board.VisibleHeight())
                shadowGrid = new Grid2D<bool>(board.Width(), board.VisibleHeight());
            int w = shadowGrid.Width(), h = shadowGrid.Height();
            for (int x = 0; x < w; x++)
            {
                bool shadowed = false;
                for (int y = h - 1; y >= 0; y--)
                {
                    Block block = board.GetTile(x, y);
                    if (Walls.IsBlocked(x, y + 1, 0, -1, false) || (block != null && !block.IsMovable()))
                        shadowed = true;
                    shadowGrid.Set(x, y, shadowed);
                }
            }
        }

        // Makes a chain of the minimum length possible again: converts blocks to the most
        // frequent member of the uncapped group when too few of one type are left, then permutes
        // the shufflable blocks until the hint finder finds a chain. Blocks are parked in the
        // hidden rows while they are permuted; a cell whose parking cell is taken stays out of
        // the shuffle, so that no block is ever overwritten in the grid.
        public void PrepareShuffle()
        {
            int w = board.Width(), h = board.VisibleHeight();
            BoardInputController input = board.inputState;
            int minimum = input == null ? -1 : input.minimumLength;
            List<int> cells = new List<int>();
            Dictionary<Block, int> home = new Dictionary<Block, int>();
            for (int y = 0; y < h; y++)
            {
                for (int x = 0; x < w; x++)
                {
                    Block b = board.GetTile(x, y);
                    if (b == null || !b.IsMovable() || !b.type.canShuffle)
                        continue;
                    if (board.GetTile(x, y + h) != null)
                    {
                        LoggingBoardView.Write("(" + x + ", " + y + ") stays out of the shuffle: its parking cell is taken");
                        continue;
                    }
                    cells.Add(y * w + x);
                    home[b] = y * w + x;
                }
            }
            LevelDefinition level = board.level;
            BlockGroup group = level == null ? null : level.GetUncappedElement();
            string text = "";
            if (group != null && group.members.Count > 0)
            {
                BlockType chosen = group.PickRandomType();
                int max = -1;
                foreach (BlockType member in group.members)
                {
                    if (max >= minimum)
                        break;
                    int count = 0;
                    foreach (int c in cells)
                        if (board.GetTileAt(c).type == member)
                            count++;
                    if (count > max)
                    {
                        max = count;
                        chosen = member;
                    }
                }
                // The hint finder keeps no debug switch: the shuffle's lines always go to the board's log.
                LoggingBoardView.Write("shuffle: " + cells.Count + " shufflable cells, at most " + max + " of one type (" +
                                       minimum + " needed), chosen " + (chosen != null ? chosen.name : "none"));
                if (max < minimum)
                {
                    text = Localization.Get(ShuffleTextKey);
                    for (int attempt = 0; attempt < ShuffleAttempts && max < minimum && cells.Count > 0; attempt++)
                    {
                        int c = cells[BoardRandom.Range(0, cells.Count)];
                        Block b = board.GetTileAt(c);
                        if (b.type == chosen || !b.IsMovable() || !b.type.displaceable)
                            continue;
                        LoggingBoardView.Write("shuffle: (" + c % w + ", " + c / w + ") " + b.type.name + " becomes " +
                                               chosen.name);
                        home.Remove(b);
                        board.RemoveBlock(b, true);
                        VantuEngine.Object.DestroyImmediate(b.gameObject);
                        Block made = Block.Create(group, chosen, c % w, c / w, board);
                        if (made != null)
                            home[made] = c;
                        max++;
                    }
                }
            }
            int tries = 0;
            bool found = input == null || input.hintFinder.FindChain(true);
            while (!found && tries < ShuffleAttempts && cells.Count > 0)
            {
                tries++;
                Park(cells, w, h);
                List<int> free = new List<int>(cells);
                foreach (int c in cells)
                {
                    Block parked = board.GetTile(c % w, c / w + h);
                    int pick = BoardRandom.Range(0, free.Count);
                    int to = free[pick];
                    free.RemoveAt(pick);
                    board.MoveBlock(parked, to % w, to / w);
                }
                found = input.hintFinder.FindChain(true);
            }
            if (found && tries > 0)
            {
                List<Block> shuffled = new List<Block>();
                foreach (int c in cells)
                    shuffled.Add(board.GetTileAt(c));
                Park(cells, w, h);
                foreach (Block b in shuffled)
                {
                    Vector2 now = b.GetCell();
                    int to = (int)now.y - h;
                    int from = home.ContainsKey(b) ? home[b] : to * w + (int)now.x;
                    FallingBlock move = new FallingBlock(b, (int)now.x, to, board);
                    board.MoveBlock(b, (int)now.x, to);
                    // It moves from its home cell to the cell the shuffle gave it.
                    move.SetFrom(from % w, from / w);
                    move.distance = Math.Max(1, move.distance);
                    AddMove(move);
                }
                text = Localization.Get(ShuffleTextKey);
            }
            LoggingBoardView.Write("shuffle: " + tries + " permutation attempt(s)");
            if (!found)
            {
                LoggingBoardView.Write("shuffle: no permutation gives a chain; the level is lost");
                text = Localization.Get(NoMovesTextKey);
                BoardServices.Flow.Fail();
            }
            // An empty text (no permutation was needed) still goes to the popup, which clears it.
            if (LevelHud.Instance != null)
                LevelHud.Instance.ShowStyledText(text.ToUpperInvariant(), null);
            CharacterServices.Audio.Play(board.shuffleSound);
            if (board.resolveState != null)
                board.resolveState.Cleanup();
        }

        // Moves every block of cells to the same column, the level height higher.
        private void Park(List<int> cells, int w, int h)
        {
            foreach (int c in cells)
            {
                Block b = board.GetTileAt(c);
                if (b != null)
                    board.MoveBlock(b, c % w, c / w + h);
            }
        }

        public void DropAllFromAbove()
        {
            RebuildShadows();
            int w = board.Width(), h = board.VisibleHeight();
            for (int y = 0; y < h; y++)
            {
                for (int x = 0; x < w; x++)
                {
                    Block b = board.GetTile(x, y);
                    if (b == null || !b.IsMovable() || fallingByBlock.ContainsKey(b))
                        continue;
                    FallingBlock move = new FallingBlock(b, x, y, board);
                    move.SetFrom(x, y + 1);
                    move.distance = 2;
                    b.transform.localPosition = move.fromWorld;
                    AddMove(move);
                }
            }
            spawnPassPending = true;
        }

        public bool IsFalling(Block block, bool sidewaysOnly)
        {
            FallingBlock move;
            if (block == null || !fallingByBlock.TryGetValue(block, out move))
                return false;
            return !sidewaysOnly || !move.IsVertical();
        }

        public bool IsShadowed(int x, int y)
        {
            return board != null && shadowGrid != null && board.IsInside(x, y, false) && shadowGrid.Contains(x, y) && shadowGrid.Get(x, y);
        }

        public void StopFalling(Block block)
        {
            FallingBlock move;
            if (block == null || !fallingByBlock.TryGetValue(block, out move))
                return;
            fallingByBlock.Remove(block);
            m_FallingBlocks.Remove(move);
            m_Waiting.Remove(move);
            RemoveTarget(move);
        }

        public bool IsWallBetween(Block a, Block b)
        {
            return Walls.IsWallBetween(a, b);
        }

        public void DamageWallsAround(int x, int y, int amount, bool byChain, bool bySpecial)
        {
            Walls.DamageAround(x, y, amount, byChain, bySpecial);
        }

        public void RequestFullPass() { fullPassPending = true; }
        public bool IsFullPassPending() { return fullPassPending; }
        public void SetStartDelay(float seconds) { delayLeft = seconds; }
        public int FallingCount() { return m_FallingBlocks.Count; }
        public bool HasFalling() { return m_FallingBlocks.Count > 0; }
        public bool HasPendingMoves() { return m_FallingBlocks.Count > 0; }
    }
}
