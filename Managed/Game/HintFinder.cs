using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // Looks for a chain the player could draw: it tells the level when none of the minimum
    // length is left (the board is then reshuffled), shows the chain it found once the board
    // has been idle for hintInterval seconds, and supplies the chain of the guided moves.
    public class HintFinder
    {
        public const int StatusNothing = 0;
        public const int StatusNotNow = 1;
        public const int StatusNoChain = 2;
        public const int StatusNewHint = 3;
        // The longest path the search builds is one more than this.
        private const int LongestPath = 14;

        public static bool noChainPossible;

        private Board board;
        private List<int> hint = new List<int>(64);
        private List<int> path = new List<int>(64);
        private bool recomputeRequested;
        public float idleTime;
        public float hintInterval = 5f;
        private bool searchDone;
        // Hints shown so far, for the log and the tests.
        public int hintsShown;

        public HintFinder(Board board)
        {
            this.board = board;
        }

        // The input state is the board's: its minimum length and the chain being drawn.
        private BoardInputController InputState()
        {
            return board == null ? null : board.inputState;
        }

        private int MinimumLength()
        {
            BoardInputController input = InputState();
            return input == null ? -1 : input.minimumLength;
        }

        private int W()
        {
            return board == null ? 0 : board.Width();
        }

        public void RequestRecompute()
        {
            recomputeRequested = true;
        }

        public bool IsRecomputeRequested()
        {
            return recomputeRequested;
        }

        public int Update()
        {
            if (board == null || hint == null)
                return StatusNothing;
            if (recomputeRequested)
            {
                BoardMoveState movement = board.movementState;
                ILevelFlow flow = BoardServices.Flow;
                if ((movement != null && movement.IsFullPassPending()) || board.IsBusy() || !flow.HasMovesLeft() ||
                    flow.State != 0)
                    return StatusNotNow;
                if (!TryScriptedChain())
                {
                    LevelDefinition level = board.level;
                    FindChain(level == null || BoardServices.Flow.MovesUsed >= level.guidedMoves);
                    if (hint.Count < MinimumLength())
                    {
                        noChainPossible = true;
                        return StatusNoChain;
                    }
                }
                recomputeRequested = false;
                idleTime = hintInterval / 2f;
                noChainPossible = false;
                ShowGuide();
                return StatusNewHint;
            }
            if (board.IsBusy())
                return StatusNothing;
            idleTime += Time.deltaTime;
            BoardInputController input = InputState();
            if (idleTime <= hintInterval || (input != null && input.HasChain()))
                return StatusNothing;
            if (LevelHud.Instance == null || !LevelHud.Instance.holdingInput)
                ShowHint();
            return StatusNothing;
        }

        public bool FindChain(bool stopEarly)
        {
            hint.Clear();
            searchDone = false;
            int w = W(), h = board.VisibleHeight(), minimum = MinimumLength();
            for (int y = 0; y < h; y++)
            {
                for (int x = 0; x < w; x++)
                {
                    Block b = board.GetTile(x, y);
                    if (b != null && b.type.canStartChain && b.IsMatchable())
                    {
                        path.Clear();
                        path.Add(x + y * w);
                        Search(stopEarly);
                    }
                    if ((stopEarly && hint.Count >= minimum) || hint.Count > LongestPath)
                    {
                        searchDone = true;
                        return true;
                    }
                }
            }
            return hint.Count >= minimum;
        }

        public void Search(bool stopEarly)
        {
            if (searchDone)
                return;
            int w = W(), minimum = MinimumLength();
            int n = path.Count;
            int c = path[n - 1];
            int cx = c % w, cy = c / w;
            Block s = board.GetTile(cx, cy);
            if (s == null)
                return;
            ElementType required = null;
            if (BlockType.HasCells(s.type.transformPattern) && n >= 2)
            {
                int before = path[n - 2];
                Block previous = board.GetTile(before % w, before / w);
                if (previous != null)
                    required = previous.type.element;
            }
            bool stopped = false;
            for (int i = 0; i < 9 && !stopped; i++)
            {
                if (i == 4)
                    continue;
                int nx = cx + i % 3 - 1, ny = cy + i / 3 - 1;
                if (!board.IsInside(nx, ny, false) || path.Contains(ny * w + nx))
                    continue;
                Block t = board.GetTile(nx, ny);
                if (t == null || !t.IsMatchable() || !s.CanLinkWith(t.type) || Walls.IsWallBetween(s, t))
                    continue;
                if (required != null && required != t.type.element)
                    continue;
                path.Add(ny * w + nx);
                if ((stopEarly && path.Count >= minimum) || path.Count > LongestPath)
                {
                    stopped = true;
                    break;
                }
                Search(stopEarly);
                if (hint.Count < path.Count)
                    hint = new List<int>(path);
                path.RemoveRange(n, path.Count - n);
            }
            if (stopped)
            {
                searchDone = true;
                hint = new List<int>(path);
            }
        }


        public bool TryScriptedChain()
        {
            LevelDefinition level = board.level;
            int moves = BoardServices.Flow.MovesUsed;
            if (level == null || level.scriptedChains == null || moves >= level.scriptedChains.Count)
                return false;
            hint.Clear();
            List<Vector2> entry = level.scriptedChains[moves];
            if (entry != null)
                foreach (Vector2 cell in entry)
                    hint.Add((int)cell.y * W() + (int)cell.x);
            return hint.Count > 0;
        }

        // The hint's blocks play the board's hint clip one after another, half a second apart
        // (and are named in the log).
        public void ShowHint()
        {
            int w = W();
            string cells = "";
            for (int i = 0; i < hint.Count; i++)
            {
                Block block = board.GetTile(hint[i] % w, hint[i] / w);
                if (block == null)
                    continue;
                block.PlayClipDelayed(board.hintClip, i / 2f);
                cells += (cells.Length == 0 ? "" : ", ") + "(" + hint[i] % w + ", " + hint[i] / w + ")";
            }
            hintsShown++;
            LoggingBoardView.Write("hint " + hintsShown + ": " + cells);
            idleTime = -(hint.Count - 1) / 2f;
        }

        public void ShowGuide()
        {
            LevelDefinition level = board.level;
            if (level == null || BoardServices.Flow.MovesUsed >= level.guidedMoves)
                return;
            // The display draws the guide through the blocks' world positions.
            if (LevelHud.Instance != null && hint != null)
            {
                int w = W();
                List<Vector3> guide = new List<Vector3>(49);
                foreach (int cell in hint)
                {
                    Block block = board.GetTile(cell % w, cell / w);
                    if (block != null)
                        guide.Add(block.transform.position);
                }
                LevelHud.Instance.ShowHint(guide);
            }
            board.ResetBlockMarks();
        }

        public List<int> GetResult()
        {
            if (recomputeRequested || hint == null || hint.Count < MinimumLength())
                return null;
            return hint;
        }

        public bool IsHintStart(Block block)
        {
            if (hint == null || hint.Count == 0 || block == null)
                return false;
            int w = W();
            return board.GetTile(hint[0] % w, hint[0] / w) == block;
        }

        public bool IsInHint(Block block)
        {
            if (hint == null || block == null)
                return false;
            int w = W();
            foreach (int cell in hint)
                if (board.GetTile(cell % w, cell / w) == block)
                    return true;
            return false;
        }

        public int HintLength()
        {
            return hint == null ? 0 : hint.Count;
        }

        public void Dispose()
        {
            if (hint != null)
                hint.Clear();
            if (path != null)
                path.Clear();
            hint = null;
            path = null;
        }
    }
}
