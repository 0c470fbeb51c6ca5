using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // The pointer the chain is drawn with: the first touch, read as mouse button 0, and its point
    // in the world of the main camera.
    public interface IBoardPointer
    {
        bool Held { get; }
        bool WentDown { get; }
        Vector3 WorldPoint { get; }
    }

    public class MousePointer : IBoardPointer
    {
        public bool Held { get { return Input.GetMouseButton(0); } }
        public bool WentDown { get { return Input.GetMouseButtonDown(0); } }

        public Vector3 WorldPoint
        {
            get
            {
                Camera camera = Camera.main;
                return camera == null ? Board.NoPosition : camera.ScreenToWorldPoint(Input.mousePosition);
            }
        }
    }

    // The play state in which the player draws chains: the pointer grows the chain over
    // neighbouring blocks that link, stepping back onto the block before the last takes the last
    // off again, and lifting the finger commits a chain long enough or unwinds it.
    public class BoardInputController : PlayState
    {
        public const int ResultReshuffle = 1;
        public const int ResultCommit = 2;
        public const string StateName = "ChainInput";
        // The audio manager's voice the chain's feedback plays on, at a pitch that rises with the
        // chain's length.
        public const string ChainVoiceName = "Chain";

        private Board m_Board;
        private readonly Dictionary<Block, GameObject> m_Links = new Dictionary<Block, GameObject>(64);
        private Block m_HoveredBlock;
        private ChainTier m_CurrentTier;
        private AudioSource m_ChainAudio;
        // The pitch last given to m_ChainAudio, for the sounds played over it.
        private float m_ChainPitch = 1f;
        private List<Block> m_Chain = new List<Block>();
        private HintFinder m_HintFinder;
        private int m_MinimumLength = -1;
        private bool m_InputActive;

        public static IBoardPointer Pointer = new MousePointer();

        public Board board { get { return m_Board; } }
        public List<Block> chain { get { return m_Chain; } set { m_Chain = value; } }
        public Dictionary<Block, GameObject> links { get { return m_Links; } }
        public int minimumLength { get { return m_MinimumLength; } set { m_MinimumLength = value; } }
        public HintFinder hintFinder { get { return m_HintFinder; } set { m_HintFinder = value; } }
        public bool inputActive { get { return m_InputActive; } set { m_InputActive = value; } }
        public Block hoveredBlock { get { return m_HoveredBlock; } }
        public ChainTier currentTier { get { return m_CurrentTier; } }
        public AudioSource chainAudio { get { return m_ChainAudio; } set { m_ChainAudio = value; } }

        public override string GetName()
        {
            return StateName;
        }

        public override void Initialize(PlayStateMachine machine)
        {
            base.Initialize(machine);
            m_Board = Board.Instance;
            m_HintFinder = new HintFinder(m_Board);
            m_Chain = new List<Block>();
            m_MinimumLength = m_Board != null && m_Board.tiers != null && m_Board.tiers.Count > 0 && m_Board.tiers[0] != null
                                  ? m_Board.tiers[0].threshold
                                  : -1;
            m_ChainAudio = AudioManager.Exists() ? AudioManager.GetNamedVoice(ChainVoiceName) : null;
        }

        public override void Enter(PlayState previous)
        {
            m_HintFinder.RequestRecompute();
            if (LevelHud.Instance != null)
                LevelHud.Instance.ShowLocalizedStyledText(null);
        }

        public override void Exit(PlayState next)
        {
            ClearChain();
        }

        public override void Shutdown()
        {
            base.Shutdown();
            ClearChain();
        }

        public override int Update()
        {
            if (m_Board == null)
                return 0;
            if (m_HintFinder.Update() == HintFinder.StatusNoChain)
            {
                BoardMoveState movement = m_Board.movementState;
                if (movement != null)
                    movement.PrepareShuffle();
                return ResultReshuffle;
            }
            if (!BoardServices.Flow.HasMovesLeft())
                return 0;
            // A chain in progress waits while a screen or a slow service call holds input.
            if (InputBlocker.IsLocked())
                return 0;
            if (LevelHud.Instance != null && LevelHud.Instance.holdingInput)
                return 0;
            m_InputActive = true;
            IBoardPointer pointer = Pointer;
            if (pointer.Held)
            {
                HitTest(pointer.WorldPoint, pointer.WentDown);
                return 0;
            }
            if (m_Chain.Count == 0)
                return 0;
            int result = 0;
            if (IsChainLongEnough())
            {
                if (LevelHud.Instance != null)
                    LevelHud.Instance.HideCountedObject();
                result = ResultCommit;
            }
            Release();
            m_HoveredBlock = null;
            m_InputActive = false;
            return result;
        }

        // The cell under the point; the pointer must also lie within half a cell of the block's
        // centre. Offsets and cell sizes are truncated to whole world units before the integer
        // division, so offsets between minus one cell and zero still give column or row 0, and
        // the distance test decides.
        private void HitTest(Vector3 point, bool wentDown)
        {
            Vector3 origin = m_Board.transform.position;
            Vector3 scale = m_Board.transform.lossyScale;
            int cw = (int)(m_Board.cellWidth * scale.x);
            int ch = (int)(m_Board.cellHeight * scale.y);
            // A cell smaller than one world unit truncates to 0, and the division would raise: no
            // cell can be hit on such a board.
            if (cw <= 0 || ch <= 0)
                return;
            float px = point.x - origin.x, py = point.y - origin.y;
            // An offset past the 32-bit range (or not a number) lies outside every grid.
            if (!(Mathf.Abs(px) < int.MaxValue) || !(Mathf.Abs(py) < int.MaxValue))
                return;
            int column = (int)px / cw;
            int row = (int)py / ch;
            if (column < 0 || column >= m_Board.Width() || row < 0 || row >= m_Board.VisibleHeight())
                return;
            Block block = m_Board.GetTile(column, row);
            if (block == null)
                return;
            if (block == m_HoveredBlock && !wentDown)
                return;
            if (!CanExtendChain(block) && !IsBacktrack(block))
                return;
            Vector3 centre = block.transform.position;
            float dx = point.x - centre.x, dy = point.y - centre.y;
            float distance = Mathf.Sqrt(dx * dx + dy * dy);
            float radius = 0.5f * Mathf.Max(m_Board.cellWidth * scale.x, m_Board.cellHeight * scale.y);
            if (!(radius >= distance))
                return;
            m_HoveredBlock = block;
            if (m_Chain.Contains(block))
                StepBack(block, true);
            else
                AddBlock(block, true);
        }

        public bool CanExtendChain(Block block)
        {
            if (block == null || !block.IsMatchable())
                return false;
            ChainResolveState resolve = m_Board.resolveState;
            if (resolve != null && resolve.HasPending())
                return false;
            if (m_Chain.Count == 0 && !block.type.canStartChain)
                return false;
            LevelDefinition level = m_Board.level;
            if (level != null && BoardServices.Flow.MovesUsed < level.guidedMoves && m_Chain.Count == 0 &&
                !m_HintFinder.IsHintStart(block))
                return false;
            if (m_Chain.Count == 0)
                return true;
            if (m_Chain.Contains(block))
                return false;
            Block last = m_Chain[m_Chain.Count - 1];
            if (Walls.IsWallBetween(last, block))
                return false;
            if (!block.CanLinkWith(last.type))
                return false;
            return AreAdjacent(block, last);
        }

        public bool IsBacktrack(Block block)
        {
            return block != null && block.IsMatchable() && m_Chain.Count >= 2 && m_Chain[m_Chain.Count - 2] == block;
        }

        // Diagonal neighbours count too.
        public static bool AreAdjacent(Block a, Block b)
        {
            Vector2 ca = a.GetCell(), cb = b.GetCell();
            return Mathf.Abs(cb.x - ca.x) <= 1f && Mathf.Abs(cb.y - ca.y) <= 1f;
        }

        private static bool IsPatternSpecial(Block block)
        {
            return block.type.specialStrength > 0 && BlockType.HasCells(block.type.blastPattern);
        }

        // Moves a to b's cell and b to a's, through a parking cell in the hidden rows, and
        // exchanges their local positions. The parking cell must be free: a block in it would be
        // overwritten and lost from the grid, so the swap is refused instead.
        private bool Exchange(Block b, Block a)
        {
            Vector2 cb = b.GetCell(), ca = a.GetCell();
            int height = m_Board.VisibleHeight();
            int px = (int)cb.x, py = (int)cb.y + height;
            if (!m_Board.IsInside(px, py, true) || m_Board.GetTile(px, py) != null)
            {
                Debug.LogError("BoardInputController: no free parking cell above (" + px + ", " + (int)cb.y + ")");
                return false;
            }
            Vector3 pb = b.transform.localPosition, pa = a.transform.localPosition;
            m_Board.MoveBlock(b, px, py);
            m_Board.MoveBlock(a, (int)cb.x, (int)cb.y);
            m_Board.MoveBlock(b, (int)ca.x, (int)ca.y);
            b.transform.localPosition = pa;
            a.transform.localPosition = pb;
            return true;
        }

        public void AddBlock(Block b)
        {
            AddBlock(b, true);
        }

        public void AddBlock(Block b, bool feedback)
        {
            if (m_Chain.Count > 0 && b.type.displaceable && !b.swappedFlag && !b.HasModifiers())
            {
                Block last = m_Chain[m_Chain.Count - 1];
                if (IsPatternSpecial(last))
                {
                    RemoveFromChain(last, true);
                    if (Exchange(b, last))
                    {
                        b.swappedFlag = true;
                        AddBlock(b, false);
                        b = last;
                        m_HoveredBlock = last;
                    }
                    else
                    {
                        AddBlock(last, false);
                        return;
                    }
                }
            }
            bool first = m_Chain.Count == 0 && !b.swappedFlag;
            // A transformer the chain reaches converts its surroundings, itself too when it qualifies.
            Block joined = m_Board.chainMarker != null ? m_Board.chainMarker.Select(b, first) : b;
            m_Chain.Add(joined);
            SetChainPitch();
            if (feedback)
            {
                if (first)
                {
                    m_Board.HighlightFor(joined.type);
                    SetTeamExcited(joined.type.element, true);
                }
                else
                    m_Board.RefreshHighlights(false);
                CharacterServices.Audio.PlayOnce(m_ChainAudio, first ? m_Board.firstBlockSound : m_Board.addBlockSound,
                                                 m_ChainPitch);
            }
            if (m_Chain.Count >= 2 && m_Board.linkPrefab != null)
                AddLink(m_Chain[m_Chain.Count - 2], joined);
            if (m_Chain.Count >= 2)
                SetTier(m_Board.GetTierFor(m_Chain.Count), true);
            ChainResolveState resolve = m_Board.resolveState;
            if (resolve != null)
                resolve.ComputeChainScore(m_Chain);
            ShowEnemyHealth(false, m_Chain.Count);
            if (feedback)
                MarkIfFrontImmune(joined);
        }

        // A block the front opponent is immune to is marked.
        private static void MarkIfFrontImmune(Block b)
        {
            BoardCharacterManager characters = BoardCharacterManager.instance;
            OpponentCharacter front = characters != null ? characters.GetFirstInGroup(1) as OpponentCharacter : null;
            if (front != null && b.type != null && front.GetMultiplier(b.type.element) == 0f && LevelHud.Instance != null)
                LevelHud.Instance.PlaceMarkerAt(b);
        }

        // A link from prev to joined, halfway between them at the prefab's depth, pointing from
        // one to the other, shown in the material of the chain's tier.
        private void AddLink(Block prev, Block joined)
        {
            GameObject prefab = m_Board.linkPrefab;
            Vector3 from = prev.transform.position, to = joined.transform.position;
            Vector3 position = (from + to) * 0.5f;
            position.z = prefab.transform.position.z;
            Quaternion rotation = Quaternion.LookRotation(new Vector3(0f, 0f, 1f), to - from);
            GameObject link = (GameObject)Object.Instantiate(prefab, position, rotation);
            link.transform.parent = m_Board.transform;
            link.transform.localScale = new Vector3(m_Board.cellWidth, m_Board.cellHeight, 1f);
            m_Links[joined] = link;
            ShowLink(link, m_Board.GetTierFor(m_Chain.Count));
        }

        private static void ShowLink(GameObject link, ChainTier tier)
        {
            Renderer r = link != null ? link.GetComponent<Renderer>() : null;
            if (r == null)
                return;
            if (tier != null)
                r.sharedMaterial = tier.linkMaterial;
            r.enabled = tier != null;
        }

        public void SetTier(ChainTier tier, bool playSound)
        {
            if (tier == m_CurrentTier)
                return;
            if (playSound && tier != null)
                CharacterServices.Audio.Play(tier.tierSound);
            if (LevelHud.Instance != null)
                LevelHud.Instance.ShowLocalizedStyledText(tier);
            foreach (GameObject link in m_Links.Values)
            {
                Renderer r = link != null ? link.GetComponent<Renderer>() : null;
                if (r == null)
                    continue;
                r.sharedMaterial = tier != null ? tier.linkMaterial : null;
                r.enabled = tier != null;
            }
            m_CurrentTier = tier;
        }

        private void SetChainPitch()
        {
            m_ChainPitch = m_Board.pitchBase + m_Chain.Count * m_Board.pitchStep;
            if (m_ChainAudio != null)
                m_ChainAudio.pitch = m_ChainPitch;
        }

        public void StepBack(Block b, bool feedback)
        {
            Block last = m_Chain[m_Chain.Count - 1];
            RemoveFromChain(last, feedback);
            if (m_Chain.Count > 0 && IsPatternSpecial(last) && b.type.displaceable && b.swappedFlag)
            {
                RemoveFromChain(b, feedback);
                if (Exchange(b, last))
                {
                    AddBlock(last, false);
                    b.swappedFlag = false;
                    m_HoveredBlock = last;
                }
            }
            if (m_Chain.Count > 0)
                m_Board.RefreshHighlights(false);
            else
                m_Board.ClearHighlights();
            if (feedback)
            {
                MarkIfFrontImmune(b);
                CharacterServices.Audio.PlayOnce(m_ChainAudio, m_Board.stepBackSound, m_ChainPitch);
            }
        }

        public void RemoveFromChain(Block b, bool feedback)
        {
            m_Chain.Remove(b);
            SetChainPitch();
            if (m_Board.chainMarker != null)
                m_Board.chainMarker.Unselect(b);
            // The element's characters calm down once no block of it is left in the chain.
            if (b != null && b.type != null && !ChainHasElement(b.type.element) && !m_Board.IsBusy())
                SetTeamExcited(b.type.element, false);
            GameObject link;
            if (b != null && m_Links.TryGetValue(b, out link))
            {
                if (link != null)
                    Object.Destroy(link);
                m_Links.Remove(b);
            }
            ChainTier tier = m_Board.GetTierFor(m_Chain.Count);
            if (feedback)
                SetTier(tier, false);
            else
                m_CurrentTier = tier;
            ChainResolveState resolve = m_Board.resolveState;
            if (resolve != null)
                resolve.ComputeChainScore(m_Chain);
            // The display's preview here is the front opponent's health text. The resolve takes
            // the committed blocks out one by one after input went inactive; previewing each of
            // those removals would preview an empty chain, which blanks the text, and the opponent
            // would show no health at all between chains (a wrong result): the punched text of
            // the commit stays instead.
            if (m_InputActive)
                ShowEnemyHealth(false, m_Chain.Count);
        }

        // The display's health text over the front opponent follows the chain: the health left
        // after the chain being drawn, in its tier's label (none without a chain), punched when
        // the chain is committed.
        private void ShowEnemyHealth(bool punch, int chainLength)
        {
            LevelHud hud = LevelHud.Instance;
            BoardCharacterManager characters = BoardCharacterManager.instance;
            OpponentCharacter front = characters != null ? characters.GetFirstOpponent() : null;
            if (hud == null || front == null)
                return;
            float left = front.predictedHealth >= 0f ? front.predictedHealth : front.health;
            if (punch)
            {
                hud.PunchEnemyHealthText(0, (int)left, chainLength);
                return;
            }
            hud.SelectEnemyLabel(chainLength);
            hud.SetEnemyHealthText(chainLength > 0 ? (int)left : 0, chainLength);
        }

        public bool IsChainLongEnough()
        {
            LevelDefinition level = m_Board.level;
            int guided = level == null ? 0 : level.guidedMoves;
            return (BoardServices.Flow.MovesUsed >= guided || m_Chain.Count >= m_HintFinder.HintLength()) &&
                   m_Chain.Count >= m_MinimumLength;
        }

        private void Release()
        {
            bool valid = IsChainLongEnough();
            Block[] blocks = m_Chain.ToArray();
            ChainResolveState resolve = m_Board.resolveState;
            if (resolve != null)
                resolve.committedCount = blocks.Length;
            if (!valid)
            {
                while (m_Chain.Count > 1)
                    StepBack(m_Chain[m_Chain.Count - 2], false);
                RemoveFromChain(m_Chain[0], false);
                ClearChain();
                m_Board.ClearHighlights();
                m_Board.SetOverlayShown(false);
                SetTeamExcited(null, true);
                CharacterServices.Audio.Play(m_Board.invalidReleaseSound);
                LoggingBoardView.Write("chain of " + blocks.Length + " released, too short: no move used");
                if (LevelHud.Instance != null)
                    LevelHud.Instance.DisableMarker();
                return;
            }
            m_Board.RefreshHighlights(true);
            ShowEnemyHealth(true, blocks.Length);
            ClearChain();
            LoggingBoardView.Write("chain of " + blocks.Length + " " + blocks[0].type.name + " committed");
            if (resolve != null)
                resolve.Begin(blocks);
            m_Board.SetOverlayShown(true);
            ChainTier tier = m_Board.GetTierFor(blocks.Length);
            if (tier != null)
                CharacterServices.Audio.Play(tier.commitSound);
            if (tier != null && tier.textKeys != null && tier.textKeys.Length > 0)
            {
                string key = tier.textKeys[BoardRandom.Range(0, tier.textKeys.Length)];
                if (LevelHud.Instance != null)
                    LevelHud.Instance.ShowStyledText(Localization.Get(key).ToUpperInvariant(), tier);
            }
            BoardServices.Flow.UseMove();
            if (LevelHud.Instance != null)
                LevelHud.Instance.DisableMarker();
        }

        // On with no element calms every team character.
        private static void SetTeamExcited(ElementType element, bool on)
        {
            BoardCharacterManager characters = BoardCharacterManager.instance;
            if (characters != null)
                characters.SetExcitedFor(element, on, 0);
        }

        public void ClearChain()
        {
            m_Chain.Clear();
            if (m_Board != null && m_Board.chainMarker != null)
                m_Board.chainMarker.Clear();
        }

        public Block GetChainBlock(int index)
        {
            return index >= 0 && index < m_Chain.Count ? m_Chain[index] : null;
        }

        public int ChainCount()
        {
            return m_Chain.Count;
        }

        public bool HasChain()
        {
            return m_Chain.Count > 0;
        }

        public bool ChainContains(Block block)
        {
            return m_Chain.Contains(block);
        }

        public bool ChainHasElement(ElementType element)
        {
            foreach (Block block in m_Chain)
                if (block != null && block.type.element == element)
                    return true;
            return false;
        }
    }
}
