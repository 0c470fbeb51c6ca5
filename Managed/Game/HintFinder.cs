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

        private Board m_Board;
        private readonly BoardInputController m_Input;
        private List<int> hint = new List<int>(64);
        private List<int> m_Path = new List<int>(64);
        private bool recomputeRequested;
        private float m_IdleTime;
        public float hintInterval = 5f;
        private bool searchDone;
        // Hints shown so far, for the log and the tests.
        public int hintsShown;

        public HintFinder(Board board, BoardInputController input)
        {
            m_Board = board;
            m_Input = input;
        }

        public float idleTime { get { return m_IdleTime; } }

        private int MinimumLength()
        {
            return m_Input == null ? -1 : m_Input.minimumLength;
        }

        private int W()
        {
            return m_Board == null ? 0 : m_Board.Width();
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
            if (m_Board == null || hint == null)
                return StatusNothing;
            if (recomputeRequested)
            {
                BoardMoveState movement = m_Board.movementState;
                if ((movement != null && movement.IsFullPassPending()) || m_Board.IsBusy() ||
                    !BoardServices.Flow.HasMovesLeft())
                    return StatusNotNow;
                if (!TryScriptedChain())
                {
                    LevelDefinition level = m_Board.level;
                    FindChain(level == null || BoardServices.Flow.MovesUsed >= level.guidedMoves);
                    if (hint.Count < MinimumLength())
                    {
                        noChainPossible = true;
                        return StatusNoChain;
                    }
                }
                recomputeRequested = false;
                m_IdleTime = hintInterval / 2f;
                noChainPossible = false;
                ShowGuide();
                return StatusNewHint;
            }
            if (m_Board.IsBusy())
                return StatusNothing;
            m_IdleTime += Time.deltaTime;
            if (m_IdleTime <= hintInterval || (m_Input != null && m_Input.HasChain()))
                return StatusNothing;
            ShowHint();
            return StatusNothing;
        }

        public bool FindChain(bool stopEarly)
        {
            hint.Clear();
            searchDone = false;
            int w = W(), h = m_Board.VisibleHeight(), minimum = MinimumLength();
            for (int y = 0; y < h; y++)
            {
                for (int x = 0; x < w; x++)
                {
                    Block b = m_Board.GetTile(x, y);
                    if (b != null && b.type.canStartChain && b.IsMatchable())
                    {
                        m_Path.Clear();
                        m_Path.Add(x + y * w);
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
            int n = m_Path.Count;
            int c = m_Path[n - 1];
            int cx = c % w, cy = c / w;
            Block s = m_Board.GetTile(cx, cy);
            if (s == null)
                return;
            ElementType required = null;
            if (HasCells(s.type.transformPattern) && n >= 2)
            {
                int before = m_Path[n - 2];
                Block previous = m_Board.GetTile(before % w, before / w);
                if (previous != null)
                    required = previous.type.element;
            }
            bool stopped = false;
            for (int i = 0; i < 9 && !stopped; i++)
            {
                if (i == 4)
                    continue;
                int nx = cx + i % 3 - 1, ny = cy + i / 3 - 1;
                if (!m_Board.IsInside(nx, ny, false) || m_Path.Contains(ny * w + nx))
                    continue;
                Block t = m_Board.GetTile(nx, ny);
                if (t == null || !t.IsMatchable() || !s.CanLinkWith(t.type) || Walls.IsWallBetween(s, t))
                    continue;
                if (required != null && required != t.type.element)
                    continue;
                m_Path.Add(ny * w + nx);
                if ((stopEarly && m_Path.Count >= minimum) || m_Path.Count > LongestPath)
                {
                    stopped = true;
                    break;
                }
                Search(stopEarly);
                if (hint.Count < m_Path.Count)
                    hint = new List<int>(m_Path);
                m_Path.RemoveRange(n, m_Path.Count - n);
            }
            if (stopped)
            {
                searchDone = true;
                hint = new List<int>(m_Path);
            }
        }

        private static bool HasCells(Grid2D<bool> pattern)
        {
            if (pattern == null)
                return false;
            for (int i = 0; i < pattern.Count(); i++)
                if (pattern.GetAt(i))
                    return true;
            return false;
        }

        public bool TryScriptedChain()
        {
            LevelDefinition level = m_Board.level;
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
                Block block = m_Board.GetTile(hint[i] % w, hint[i] / w);
                if (block == null)
                    continue;
                block.PlayClipDelayed(m_Board.hintClip, i / 2f);
                cells += (cells.Length == 0 ? "" : ", ") + "(" + hint[i] % w + ", " + hint[i] / w + ")";
            }
            hintsShown++;
            LoggingBoardView.Write("hint " + hintsShown + ": " + cells);
            m_IdleTime = -(hint.Count - 1) / 2f;
        }

        public void ShowGuide()
        {
            LevelDefinition level = m_Board.level;
            if (level == null || BoardServices.Flow.MovesUsed >= level.guidedMoves)
                return;
            // The display draws the guide through the blocks' world positions.
            if (LevelHud.Instance != null && hint != null)
            {
                int w = W();
                List<Vector3> guide = new List<Vector3>(49);
                foreach (int cell in hint)
                {
                    Block block = m_Board.GetTile(cell % w, cell / w);
                    if (block != null)
                        guide.Add(block.transform.position);
                }
                LevelHud.Instance.ShowHint(guide);
            }
            m_Board.ResetBlockMarks();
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
            return m_Board.GetTile(hint[0] % w, hint[0] / w) == block;
        }

        public bool IsInHint(Block block)
        {
            if (hint == null || block == null)
                return false;
            int w = W();
            foreach (int cell in hint)
                if (m_Board.GetTile(cell % w, cell / w) == block)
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
            if (m_Path != null)
                m_Path.Clear();
            hint = null;
            m_Path = null;
        }
    }
}
