using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The board's two consequences of special block types: transformers that convert their
    // surroundings while a chain passes them (undone when it steps back), and the cells a special
    // reaches when it goes off, either every block of its element or its blast pattern.
    public class ChainMarker
    {
        // The overlay sequences of line specials: a first-orientation special clears its column
        // pattern, a second-orientation one the same pattern turned onto its row.
        public const string FirstOrientation = "vertical";
        public const string SecondOrientation = "horizontal";

        private readonly Board m_Board;
        private readonly ChainTransformer m_Transformer;
        private readonly ElementBurst m_Burst;
        private readonly PatternBlast m_Blast;

        public ChainMarker(Board board)
        {
            m_Board = board;
            m_Transformer = new ChainTransformer(this);
            m_Burst = new ElementBurst(this);
            m_Blast = new PatternBlast(this);
        }

        public Board board { get { return m_Board; } }
        public ChainTransformer transformer { get { return m_Transformer; } }
        public ElementBurst burst { get { return m_Burst; } }
        public PatternBlast blast { get { return m_Blast; } }

        // The block that stands in block's cell once the chain reached it.
        public Block Select(Block block, bool first)
        {
            return m_Transformer.Select(block, first);
        }

        public void Unselect(Block block)
        {
            m_Transformer.Unselect(block);
        }

        public void Clear()
        {
            m_Transformer.Clear();
        }

        // The cells the special's effect reaches; with apply, the hits on them are queued. None
        // for a block without a special effect.
        public List<Vector2> ApplySpecial(Block block, bool apply)
        {
            if (block == null || block.type == null || block.type.specialStrength <= 0)
                return null;
            if (block.type.burstAllOfElement)
                return m_Burst.Apply(block, apply);
            if (HasCells(block.type.blastPattern))
                return m_Blast.Apply(block, apply);
            return null;
        }

        public void ClearBlastRecords()
        {
            m_Blast.orientations.Clear();
        }

        public ChainResolveState Resolve()
        {
            return m_Board != null ? m_Board.resolveState : null;
        }

        public bool IsPending(Block block)
        {
            ChainResolveState resolve = Resolve();
            return resolve != null && block != null && resolve.IsPending(block);
        }

        public static bool HasCells(Grid2D<bool> pattern)
        {
            return BlockType.HasCells(pattern);
        }

        // Only patterns of odd width and height have a centre to lay them around.
        public static bool IsCentred(Grid2D<bool> pattern)
        {
            return HasCells(pattern) && pattern.Width() % 2 == 1 && pattern.Height() % 2 == 1;
        }
    }

    // One block replaced by a transformation of the chain being drawn.
    public class TransformRecord
    {
        public BlockGroup group;
        public BlockType type;
        public int x;
        public int y;
        // The index in the transformer's steps of the transformation that replaced it.
        public int step;

        public TransformRecord(int x, int y, BlockGroup group, BlockType type, int step, List<TransformRecord> list)
        {
            this.x = x;
            this.y = y;
            this.group = group;
            this.type = type;
            this.step = step;
            list.Add(this);
        }

        public static TransformRecord Create(Block block, int step, List<TransformRecord> list)
        {
            if (block == null)
                return null;
            Vector2 cell = block.GetCell();
            return new TransformRecord((int)cell.x, (int)cell.y, block.Group(), block.type, step, list);
        }
    }

    public class ChainTransformer
    {
        private readonly ChainMarker m_Owner;
        private readonly List<TransformRecord> m_Records = new List<TransformRecord>();
        private readonly List<int> m_Steps = new List<int>();

        public ChainTransformer(ChainMarker owner)
        {
            m_Owner = owner;
        }

        public ChainMarker owner { get { return m_Owner; } }
        public List<TransformRecord> records { get { return m_Records; } }
        public List<int> steps { get { return m_Steps; } }

        public Block Select(Block block, bool first)
        {
            BlockType type = block.type;
            if (first || type.transformTarget == null || !ChainMarker.HasCells(type.transformPattern))
                return block;
            Vector2 cell = block.GetCell();
            if (cell == Board.NoCell)
                return block;
            LevelDefinition level = LevelContext.currentLevelDef != null ? LevelContext.currentLevelDef : m_Owner.board.level;
            BlockGroup group = level != null ? level.GetUncappedElement() : null;
            if (group == null)
                return block;
            int x = (int)cell.x, y = (int)cell.y;
            Transform(x, y, type, group, type.transformTarget);
            Block now = m_Owner.board.GetTile(x, y);
            return now != null ? now : block;
        }

        public void Transform(int x, int y, BlockType source, BlockGroup group, BlockType target)
        {
            Grid2D<bool> p = source.transformPattern;
            if (!ChainMarker.IsCentred(p))
                return;
            Board board = m_Owner.board;
            m_Steps.Add(board.CellIndex(x, y));
            int pw = p.Width(), ph = p.Height();
            for (int py = 0; py < ph; py++)
                for (int px = 0; px < pw; px++)
                {
                    if (!p.Get(px, py))
                        continue;
                    int tx = x + px - pw / 2, ty = y + py - ph / 2;
                    if (!board.IsInside(tx, ty, false))
                        continue;
                    Block t = board.GetTile(tx, ty);
                    if (t == null || t.type == target || !t.IsMovable() || !t.type.displaceable ||
                        t.type.specialStrength != 0 || BoardServices.Chain.IsInChain(t) || m_Owner.IsPending(t))
                        continue;
                    TransformRecord.Create(t, m_Steps.Count - 1, m_Records);
                    board.RemoveBlock(t, true);
                    Object.Destroy(t.gameObject);
                    Block n = Block.Create(group, target, tx, ty, board);
                    n.SetLayerAndDepth(board.raisedLayer, Board.DepthRaised);
                }
        }

        public void Unselect(Block block)
        {
            if (m_Steps.Count == 0 || block == null)
                return;
            Vector2 cell = block.GetCell();
            if (cell == Board.NoCell)
                return;
            if (m_Steps[m_Steps.Count - 1] == m_Owner.board.CellIndex((int)cell.x, (int)cell.y))
                UndoLast();
        }

        // Puts back the blocks the last transformation replaced, with their former groups and types.
        public void UndoLast()
        {
            int a = m_Steps.Count;
            m_Steps.RemoveAt(a - 1);
            Board board = m_Owner.board;
            for (int i = m_Records.Count - 1; i >= 0; i--)
            {
                TransformRecord r = m_Records[i];
                if (r.step + 1 != a)
                    continue;
                Block standing = board.GetTile(r.x, r.y);
                if (standing != null)
                {
                    board.RemoveBlock(standing, true);
                    Object.Destroy(standing.gameObject);
                }
                Block.Create(r.group, r.type, r.x, r.y, board);
                m_Records.RemoveAt(i);
            }
        }

        // The chain ended: its transformations stay.
        public void Clear()
        {
            m_Records.Clear();
            m_Steps.Clear();
        }
    }

    public class BlastRecord
    {
        public string name;
        public int x;
        public int y;

        public BlastRecord(int x, int y, string name)
        {
            this.x = x;
            this.y = y;
            this.name = name;
        }
    }

    // Every block of the special's element, except the special itself.
    public class ElementBurst
    {
        private readonly ChainMarker m_Owner;

        public ElementBurst(ChainMarker owner)
        {
            m_Owner = owner;
        }

        public ChainMarker owner { get { return m_Owner; } }

        public List<Vector2> Apply(Block block, bool apply)
        {
            Board board = m_Owner.board;
            BlockType special = block.type;
            Vector2 own = block.GetCell();
            List<Vector2> cells = new List<Vector2>();
            if (apply)
                CharacterServices.Audio.Play(special.destroySound);
            for (int y = 0; y < board.VisibleHeight(); y++)
                for (int x = 0; x < board.Width(); x++)
                {
                    Block b = board.GetTile(x, y);
                    if (b == null || b.type.element != special.element || m_Owner.IsPending(b) ||
                        (x == (int)own.x && y == (int)own.y))
                        continue;
                    if (apply)
                        m_Owner.Resolve().EnqueueHit(b, Vector2.zero, special.delayAfter, false, special.specialStrength,
                                                     special, false);
                    cells.Add(new Vector2(x, y));
                }
            return cells;
        }
    }

    // The cells of the special's blast pattern laid around it, turned when another special of
    // the same orientation on the same line already went off in this resolution.
    public class PatternBlast
    {
        private readonly ChainMarker m_Owner;
        private readonly List<BlastRecord> m_Orientations = new List<BlastRecord>();

        public PatternBlast(ChainMarker owner)
        {
            m_Owner = owner;
        }

        public ChainMarker owner { get { return m_Owner; } }
        public List<BlastRecord> orientations { get { return m_Orientations; } }

        public List<Vector2> Apply(Block block, bool apply)
        {
            Board board = m_Owner.board;
            BlockType special = block.type;
            Grid2D<bool> p = special.blastPattern;
            List<Vector2> cells = new List<Vector2>();
            if (special.specialStrength <= 0 || !ChainMarker.IsCentred(p))
                return cells;
            Vector2 own = block.GetCell();
            if (own == Board.NoCell)
                return cells;
            int bx = (int)own.x, by = (int)own.y;
            if (apply)
                CharacterServices.Audio.Play(special.destroySound);
            bool rotated = ChooseOrientation(block, apply);
            int pw = p.Width(), ph = p.Height();
            for (int py = 0; py < ph; py++)
                for (int px = 0; px < pw; px++)
                {
                    if (!p.Get(px, py))
                        continue;
                    int tx = rotated ? bx + py - ph / 2 : bx + px - pw / 2;
                    int ty = rotated ? by + px - pw / 2 : by + py - ph / 2;
                    if (!board.IsInside(tx, ty, false))
                        continue;
                    Block t = board.GetTile(tx, ty);
                    if (apply)
                    {
                        float steps = 1.5f * special.delayAfter * Math.Max(Math.Abs(tx - bx), Math.Abs(ty - by));
                        m_Owner.Resolve().EnqueueHit(t, new Vector2(tx, ty), steps, false, special.specialStrength,
                                                     special, false);
                    }
                    cells.Add(new Vector2(tx, ty));
                }
            return cells;
        }

        public bool ChooseOrientation(Block block, bool apply)
        {
            Vector2 own = block.GetCell();
            int bx = (int)own.x, by = (int)own.y;
            string name = block.type.overlaySequence;
            bool rotated = false;
            if (name == ChainMarker.FirstOrientation && Recorded(ChainMarker.FirstOrientation, bx, -1))
            {
                rotated = true;
                name = ChainMarker.SecondOrientation;
            }
            if (name == ChainMarker.SecondOrientation && !rotated && Recorded(ChainMarker.SecondOrientation, -1, by))
            {
                rotated = true;
                name = ChainMarker.FirstOrientation;
            }
            m_Orientations.Add(new BlastRecord(bx, by, name));
            block.PlayOverlay(name);
            if (apply)
                block.overlaySequence = name;
            return rotated;
        }

        private bool Recorded(string name, int x, int y)
        {
            foreach (BlastRecord r in m_Orientations)
                if (r.name == name && (x < 0 || r.x == x) && (y < 0 || r.y == y))
                    return true;
            return false;
        }
    }
}
