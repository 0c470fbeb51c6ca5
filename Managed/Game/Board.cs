using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // A tier of chain length: chains of at least threshold blocks get its multiplier and its
    // chance of a bonus drop.
    [Serializable]
    public class ChainTier
    {
        // The links between the chain's blocks while the tier is current.
        public Material linkMaterial;
        public SoundEffect tierSound;
        public SoundEffect commitSound;
        // The praise texts of a commit (keys, one picked at random), and the tier label's key,
        // formatted with the multiplier; an empty label key hides the label.
        public string[] textKeys = new string[0];
        public string labelKey = "";
        public int threshold;
        public float scoreMultiplier = 1f;
        // The tier label's and praise text's gradient and effect colours.
        public Color topColor = Color.white;
        public Color bottomColor = Color.white;
        public Color effectColor = Color.black;
        public float dropChance;
        // The enemy health text's look while a chain of the tier is drawn.
        public UITextLabel labelPrefab;
        // What a hit of a chain of the tier shows on the opponent: a clip of the effects layer, an
        // effect while it stands and one when it falls.
        public AnimationClip hitClip;
        public GameObject opponentHitEffect;
        public GameObject opponentDefeatEffect;
    }

    // One hit the resolve state deals to a cell, waiting for its delay.
    public class PendingHit
    {
        // None for a hit on a cell.
        public Block block;
        public ChainTier tier;
        // The special whose effect deals the hit (and sweep hits), or none.
        public BlockType sourceType;
        public Vector2 cell;
        public float delay;
        public int amount = 1;
        // A hit of the drawn chain itself, not a splash or a sweep.
        public bool direct;
        public bool usesMove;

        public bool IsFromPatternSpecial()
        {
            return sourceType != null && sourceType.specialStrength > 0;
        }
    }

    // The level's grid of blocks: rows 0 to H-1 are the visible board, rows H to 2H-1 the hidden
    // spawn rows new blocks are made in before they fall into view. The single authority on which
    // block stands in which cell.
    public class Board : MonoBehaviour
    {
        public static readonly Vector2 NoCell = new Vector2(-99999f, -99999f);
        public static readonly Vector3 NoPosition = new Vector3(-99999f, -99999f, -99999f);
        public const float DepthBlock = -1f;
        public const float DepthWallB = -2f;
        public const float DepthWallA = -3f;
        public const float DepthMovable = -4f;
        public const float DepthRowStep = -5f;
        public const float DepthOverlay = 0f;
        public const float DepthRaised = -55f;
        public const float DepthEffect = -70f;
        public const float DepthJumpStart = -85f;

        // The object pools of the blocks' two-point flight paths and of the cell markers.
        public const string PathPoolKey = "BoardFlightPath";
        public const string MarkerPoolKey = "BoardCellMarker";

        private static Board s_Instance;
        public static Board Instance { get { return s_Instance; } }

        public List<ChainTier> tiers = new List<ChainTier>();
        public string idleAnimation = "idle";
        public string activeAnimation = "active";
        public string dimmedAnimation = "dimmed";
        public string armedAnimation = "armed";
        public string raisedLayer = "BoardRaised";
        public string boardLayer = "Board";
        public BlockType highlightType;
        public float cellWidth = 45f;
        public float cellHeight = 45f;
        public Vector3 spriteScale = new Vector3(40f, 40f, 40f);
        public float fallTimePerCell = 0.2f;
        public float startDelay = 0.1f;
        public int waveFrameOffset = 1;
        public float stepDelay = 0.1f;
        public float pitchBase = 0.75f;
        public float pitchStep = 0.25f;
        public float flightDuration = 0.4f;
        public float absorbDuration = 0.5f;
        // The overlay over the board while a chain resolves: a prefab whose tween shows and hides it.
        public GameObject overlayPrefab;
        public SoundEffect shuffleSound;
        // The level's start, its goals reached and its end without them.
        public SoundEffect startSound;
        public SoundEffect goalSound;
        public SoundEffect endSound;
        // The chain input's feedback: the first block, each further block, a step back, and a
        // release too short to commit.
        public SoundEffect firstBlockSound;
        public SoundEffect invalidReleaseSound;
        public SoundEffect addBlockSound;
        public SoundEffect stepBackSound;
        public SoundEffect flyAwaySound;
        // Drawn between two neighbouring blocks of the chain; none draws no links.
        public GameObject linkPrefab;
        public SoundEffect teamCollectSound;
        public SoundEffect opponentCollectSound;
        // Played on a block when its selection changes and on the blocks of a hint.
        public AnimationClip hintClip;
        // Played on a block that takes the cell of a removed one.
        public AnimationClip appearClip;
        // Played on a block that lands after a fall, by the fall's strength.
        public List<AnimationClip> landingClips = new List<AnimationClip>();
        public bool overlayShown;
        public float markerDepth;
        // One value per party slot that the heads-up display's debug overlay shows over the slot
        // when it is above 0; set by hand while tuning, never by the board.
        public float[] slotDebugValues = new float[0];
        public string pathPoolKey = PathPoolKey;
        public string markerPoolKey = MarkerPoolKey;
        public Vector2 worldSize;
        public Vector2 pixelSize;

        // The level's play states, given by the level flow when it starts them.
        private BoardInputController m_InputState;
        private ChainResolveState m_ResolveState;
        private BoardMoveState m_MovementState;
        private TurnEffectsState m_TurnEffectsState;
        public TurnEffectsState turnEffectsState { get { return m_TurnEffectsState; } set { m_TurnEffectsState = value; } }
        public BoardInputController inputState { get { return m_InputState; } set { m_InputState = value; } }
        public ChainResolveState resolveState { get { return m_ResolveState; } set { m_ResolveState = value; } }
        public BoardMoveState movementState { get { return m_MovementState; } set { m_MovementState = value; } }

        private ChainMarker m_ChainMarker;
        public ChainMarker chainMarker { get { return m_ChainMarker; } set { m_ChainMarker = value; } }

        private UITweenBase m_Overlay;
        private GameObject m_OverlayObject;
        private Grid2D<GameObject> m_Markers;
        public UITweenBase overlay { get { return m_Overlay; } set { m_Overlay = value; } }
        public Grid2D<GameObject> markers { get { return m_Markers; } }

        private Grid2D<Block> m_Blocks;
        private Dictionary<Block, Vector2> m_BlockCells = new Dictionary<Block, Vector2>();
        private LevelDefinition m_Level;
        private int m_VisibleHeight;

        public Grid2D<Block> blocks { get { return m_Blocks; } set { m_Blocks = value; } }
        public Dictionary<Block, Vector2> blockCells { get { return m_BlockCells; } set { m_BlockCells = value; } }
        public LevelDefinition level { get { return m_Level; } }

        void Awake()
        {
            if (s_Instance != null && s_Instance != this)
            {
                Debug.LogError("Board: a second board while one is in play");
                throw new InvalidOperationException("a board is already in play");
            }
            s_Instance = this;
        }

        void Start()
        {
            if (m_Blocks != null)
                return;
            ScaleToInterface();
            if (!Size(LevelContext.currentLevelDef))
                return;
            Vector3 position = transform.position;
            position.x -= worldSize.x * 0.5f;
            position.y -= Screen.height * 0.5f;
            transform.position = position;
            Rect fitted = BoardServices.ScreenFit.FitBoard(pixelSize, transform);
            Vector3 local = transform.localPosition;
            local.y += fitted.y;
            transform.localPosition = local;
            Populate();
            System.IO.VantuLogWriter.WriteStringToVantuLog(
                "Board: level \"" + m_Level.title + "\": " + Width() + " x " + m_VisibleHeight + ", " +
                m_BlockCells.Count + " blocks, " + m_Level.moveLimit + " moves, " + tiers.Count + " tiers\n");
        }

        // The board is authored for the design screen: its local scale grows, per axis, by the
        // bootstrap's interface scale. Without a bootstrap it stays as the scene put it; a scale
        // of 0 (a bootstrap not yet awake) counts as 1, since it would shrink the board to nothing.
        private void ScaleToInterface()
        {
            if (AppBootstrap.Instance == null)
                return;
            float s = (float)ScreenLayout.InterfaceScale();
            Vector3 scale = transform.localScale;
            transform.localScale = new Vector3(scale.x * s, scale.y * s, scale.z * s);
        }

        // Sizes the board from the level's block layout and places its first blocks, where it
        // stands. False, with an error, for no level or a level the definition check refuses.
        public bool SetUp(LevelDefinition definition)
        {
            if (!Size(definition))
                return false;
            Populate();
            return true;
        }

        // The level's grids and sizes; nothing placed yet.
        private bool Size(LevelDefinition definition)
        {
            string problem = definition == null ? null : definition.Validate();
            string title, refusal;
            // A described level whose board the scene's source could not build is refused for
            // the source's reason, under the source's title.
            if ((definition == null || problem != null) && LevelSource.RefusalFor(definition, out title, out refusal))
            {
                Debug.LogError("Board: level \"" + title + "\" refused: " + refusal);
                return false;
            }
            if (definition == null)
            {
                Debug.LogError("Board: no level to play");
                return false;
            }
            if (problem != null)
            {
                title = string.IsNullOrEmpty(definition.title) ? definition.name : definition.title;
                Debug.LogError("Board: level \"" + title + "\" refused: " + problem);
                return false;
            }
            m_Level = definition;
            m_ChainMarker = new ChainMarker(this);
            int width = definition.blockLayout.Width();
            int height = definition.blockLayout.Height();
            m_VisibleHeight = height;
            pixelSize = new Vector2(width * cellWidth, height * cellHeight);
            Vector3 scale = transform.lossyScale;
            worldSize = new Vector2(pixelSize.x * scale.x, pixelSize.y * scale.y);
            m_Blocks = new Grid2D<Block>(width, 2 * height);
            m_Markers = new Grid2D<GameObject>(width, height);
            m_BlockCells = new Dictionary<Block, Vector2>(m_Blocks.Count());
            return true;
        }

        // The marker depth, the overlay and the level's first blocks, which then drop in.
        private void Populate()
        {
            LevelDefinition definition = m_Level;
            int width = Width(), height = m_VisibleHeight;
            markerDepth = PrefabDepth(BoardServices.Pools.Prefab(markerPoolKey));
            CreateOverlay();
            definition.ClearSpawnCache();
            for (int y = 0; y < height; y++)
            {
                for (int x = 0; x < width; x++)
                {
                    BlockGroup group = definition.blockLayout.Get(x, y);
                    if (group == null)
                        continue;
                    Block block = Block.Create(group, null, x, y, this);
                    ModifierLayout modifiers = definition.modifierLayout;
                    if (block != null && modifiers != null && modifiers.Contains(x, y) && modifiers.Get(x, y) != null)
                        block.AddModifier(modifiers.Get(x, y));
                }
            }
            BoardServices.Movement.DropAllFromAbove();
        }

        public Block GetTile(int x, int y)
        {
            return m_Blocks.Get(x, y);
        }

        public Block GetTileAt(int index)
        {
            return m_Blocks.GetAt(index);
        }

        public int Width()
        {
            return m_Blocks == null ? 0 : m_Blocks.Width();
        }

        public int Height()
        {
            return m_Blocks == null ? 0 : m_Blocks.Height();
        }

        // The visible rows: the level's height.
        public int VisibleHeight()
        {
            return m_VisibleHeight;
        }

        public int CellIndex(int x, int y)
        {
            return x + y * Width();
        }

        public bool IsInside(int x, int y, bool includeHidden)
        {
            if (m_Blocks == null || !m_Blocks.Contains(x, y))
                return false;
            return includeHidden || y < m_VisibleHeight;
        }

        public Vector2 GetBlockCell(Block block)
        {
            Vector2 cell;
            if (block != null && m_BlockCells.TryGetValue(block, out cell))
                return cell;
            return NoCell;
        }

        public Vector3 CellToWorld(int x, int y, bool centred)
        {
            return CellToWorld(x, y, centred, 0f);
        }

        // In the board's local space.
        public Vector3 CellToWorld(int x, int y, bool centred, float zOffset)
        {
            Vector3 position = new Vector3(x * cellWidth, y * cellHeight, DepthBlock + zOffset);
            if (centred)
            {
                position.x += cellWidth * 0.5f;
                position.y += cellHeight * 0.5f;
            }
            return position;
        }

        // The cell under a point of the board's local space (the inverse of CellToWorld): cells
        // own their lower and left edges. NoCell outside the grid, hidden rows included.
        public Vector2 WorldToCell(Vector3 local)
        {
            if (cellWidth <= 0f || cellHeight <= 0f)
                return NoCell;
            int x = Mathf.FloorToInt(local.x / cellWidth);
            int y = Mathf.FloorToInt(local.y / cellHeight);
            return IsInside(x, y, true) ? new Vector2(x, y) : NoCell;
        }

        public bool ResolvePending()
        {
            return BoardServices.Chain.ResolvePending();
        }

        public bool MovementPending()
        {
            return BoardServices.Movement.HasPendingMoves();
        }

        public bool TransitPending()
        {
            return Block.AnyInTransit();
        }

        public bool IsBusy()
        {
            return ResolvePending() || MovementPending() || TransitPending();
        }

        // The longest tier the chain reaches. Before the player's stage unlocks the tiers only
        // the first counts. No tiers: none.
        public ChainTier GetTierFor(int count)
        {
            if (tiers == null || tiers.Count == 0)
                return null;
            int start = tiers.Count - 1;
            IPlayerProgress progress = BoardServices.Progress;
            if (progress != null && progress.HasPlayerData && progress.Stage < progress.TierUnlockStage - 1)
                start = 0;
            for (int i = start; i >= 0; i--)
                if (tiers[i] != null && tiers[i].threshold <= count)
                    return tiers[i];
            return null;
        }

        public static int CountOnBoard(BlockGroup group)
        {
            return BoardServices.Flow.GroupCount(group);
        }

        public void PlaceBlock(Block block, int x, int y)
        {
            if (m_BlockCells.ContainsKey(block))
                throw new ArgumentException("block " + block.name + " is already on the board");
            m_Blocks.Set(x, y, block);
            m_BlockCells.Add(block, new Vector2(x, y));
            BoardServices.Flow.CountGroup(block.Group(), 1);
            BoardServices.Movement.RequestFullPass();
            BoardServices.View.BlockPlaced(block, x, y);
        }

        public void RemoveBlock(Block block, bool keepEmpty)
        {
            Vector2 cell = GetBlockCell(block);
            if (cell == NoCell)
                return;
            int x = (int)cell.x;
            int y = (int)cell.y;
            BoardServices.Flow.CountGroup(block.Group(), -1);
            BoardServices.Movement.StopFalling(block);
            m_BlockCells.Remove(block);
            m_Blocks.Set(x, y, null);
            BoardServices.View.BlockRemoved(block);
            if (keepEmpty)
                return;
            BlockType type = block.type;
            if (type != null && type.replacementGroup != null)
            {
                Block replacement = Block.Create(type.replacementGroup, null, x, y, this);
                if (replacement != null)
                {
                    replacement.PlayClip(appearClip);
                    replacement.SetDimmed(true);
                }
            }
            else
            {
                BoardServices.Movement.RequestFullPass();
            }
        }

        public void MoveBlock(Block block, int x, int y)
        {
            Vector2 old;
            if (!m_BlockCells.TryGetValue(block, out old))
                throw new ArgumentException("block " + block.name + " is not on the board");
            m_Blocks.Set((int)old.x, (int)old.y, null);
            m_Blocks.Set(x, y, block);
            m_BlockCells[block] = new Vector2(x, y);
            BoardServices.View.BlockMoved(block, x, y);
        }

        // A new block of group above the column's stack in the hidden rows; none when the column
        // is outside the grid, the hidden rows are full to the top, or the column already holds H
        // blocks.
        public Block SpawnBlockInColumn(int x, BlockGroup group)
        {
            if (m_Blocks == null || group == null || x < 0 || x >= Width())
                return null;
            int height = m_VisibleHeight;
            int count = 0;
            int candidate = -1;
            bool metHidden = false;
            IBoardMovement movement = BoardServices.Movement;
            for (int y = Height() - 1; y >= 0; y--)
            {
                Block block = m_Blocks.Get(x, y);
                if ((y < height && movement.IsShadowed(x, y)) || (block != null && !movement.IsFalling(block, true)))
                    count++;
                if (y >= height && !metHidden)
                {
                    if (block == null)
                        candidate = y;
                    else
                        metHidden = true;
                }
            }
            if (candidate < 0 || count >= height)
                return null;
            return Block.Create(group, null, x, candidate, this);
        }

        public Block SpawnRandomInColumn(int x)
        {
            if (m_Level == null)
                return null;
            BlockGroup group = m_Level.PickSpawnElement(this);
            return group == null ? null : SpawnBlockInColumn(x, group);
        }

        public Block SpawnInFirstFreeColumn(BlockGroup group)
        {
            for (int x = 0; x < Width(); x++)
            {
                Block block = SpawnBlockInColumn(x, group);
                if (block != null)
                    return block;
            }
            return null;
        }

        public int FillSpawnArea()
        {
            if (BoardServices.Chain.NoChainPossible())
                return 0;
            int made = 0;
            for (int x = 0; x < Width(); x++)
                while (SpawnRandomInColumn(x) != null)
                    made++;
            return made;
        }

        public void HighlightFor(BlockType type)
        {
            highlightType = type;
            foreach (Block block in AllBlocks())
            {
                bool linkable = block.CanLinkWith(type);
                if (linkable)
                    block.SetLayerAndDepth(raisedLayer, DepthRaised);
                block.SetMarks(!linkable && type != block.type, BoardServices.Chain.IsInChain(block));
            }
            BoardServices.SpriteGroup.PlayOnAll(dimmedAnimation);
        }

        public void RefreshHighlights(bool selectionOnly)
        {
            if (highlightType == null)
                return;
            foreach (Block block in AllBlocks())
            {
                bool inChain = BoardServices.Chain.IsInChain(block);
                if (selectionOnly)
                {
                    if (!inChain)
                        block.RestoreDepth();
                }
                else
                {
                    block.SetSelected(inChain);
                }
            }
        }

        public void ClearHighlights()
        {
            if (highlightType != null)
            {
                foreach (Block block in AllBlocks())
                {
                    if (!block.CanLinkWith(highlightType) || !BoardServices.Chain.IsInChain(block))
                    {
                        block.RestoreDepth();
                        block.SetMarks(false, false);
                    }
                }
                highlightType = null;
            }
            BoardServices.SpriteGroup.PlayOnAll(idleAnimation);
        }

        public void ResetBlockMarks()
        {
            foreach (Block block in AllBlocks())
                block.SetMarks(false, false);
        }

        // The placed blocks, in cell order; a copy, so that callers may change the grid.
        public List<Block> AllBlocks()
        {
            List<Block> placed = new List<Block>();
            if (m_Blocks == null)
                return placed;
            for (int i = 0; i < m_Blocks.Count(); i++)
                if (m_Blocks.GetAt(i) != null)
                    placed.Add(m_Blocks.GetAt(i));
            return placed;
        }

        // The local z of a pool's prefab, a game object or a component; 0 for anything else.
        private static float PrefabDepth(Object prefab)
        {
            GameObject go = prefab as GameObject;
            Component component = prefab as Component;
            Transform t = go != null ? go.transform : (component != null ? component.transform : null);
            return t != null ? t.localPosition.z : 0f;
        }

        private void CreateOverlay()
        {
            if (overlayPrefab == null || m_OverlayObject != null)
                return;
            m_OverlayObject = (GameObject)Instantiate(overlayPrefab);
            m_Overlay = m_OverlayObject.GetComponent<UITweenBase>();
            Transform t = m_OverlayObject.transform;
            t.parent = transform;
            Vector3 at = CellToWorld(Width() / 2, m_VisibleHeight / 2 - 1, true);
            t.localPosition = new Vector3(at.x, at.y, DepthOverlay);
            t.localScale = new Vector3((Width() + 4) * cellWidth, (m_VisibleHeight + 4) * cellHeight, 1f);
            if (m_Overlay != null)
                UIEventCallback.Add(m_Overlay.finishedCallbacks, OnOverlayFinished);
            m_OverlayObject.SetActive(false);
        }

        public void SetOverlayShown(bool shown)
        {
            if (shown == overlayShown)
                return;
            overlayShown = shown;
            if (m_Overlay == null)
                return;
            m_Overlay.gameObject.SetActive(true);
            if (shown)
                m_Overlay.PlayForward();
            else
                m_Overlay.PlayReverse();
        }

        // Played back to its start, the overlay goes.
        private void OnOverlayFinished()
        {
            if (m_Overlay != null && m_Overlay.Factor <= 0f)
                m_Overlay.gameObject.SetActive(false);
        }

        public void SetCellMarker(int x, int y, bool on)
        {
            if (m_Markers == null || !m_Markers.Contains(x, y))
                return;
            GameObject marker = m_Markers.Get(x, y);
            if (!on)
            {
                if (marker != null)
                {
                    BoardServices.Pools.Return(markerPoolKey, marker);
                    m_Markers.Set(x, y, null);
                }
                return;
            }
            if (marker == null)
            {
                marker = BoardServices.Pools.Take(markerPoolKey);
                if (marker == null)
                    return;
                marker.transform.parent = transform;
                marker.transform.localScale = spriteScale;
                m_Markers.Set(x, y, marker);
            }
            marker.transform.localPosition = CellToWorld(x, y, true, markerDepth);
            marker.SetActive(true);
        }

        public void ReturnAllMarkers()
        {
            if (m_Markers == null)
                return;
            for (int i = 0; i < m_Markers.Count(); i++)
            {
                GameObject marker = m_Markers.GetAt(i);
                if (marker != null)
                    BoardServices.Pools.Return(markerPoolKey, marker);
                m_Markers.SetAt(i, null);
            }
        }

        // The blocks of the hidden spawn rows are made before they fall into view: the board's
        // sheet shader leaves out whatever of the board's blocks stands above the clip line, the
        // board's top edge raised by clipMargin (so that a top-row block may bounce a little above
        // the edge). Raised blocks (a chain's candidates, blocks that fly off) stand in front of
        // the clip depth and draw whole; so do the lowest rows of a board taller than ten rows,
        // whose row steps reach past the raised depth.
        public const string ClipProperty = "_ClipTop";
        public const float ClipDepth = DepthRaised - DepthRowStep * 0.5f;
        public float clipMargin = 0.3f;
        private readonly List<Material> m_ClippedMaterials = new List<Material>();
        private Vector4 m_Clip;

        // The clip of the sheet shader: the world y of the clip line, the world depth of the clip
        // depth and the sign that points from it to the board's rows.
        public Vector4 HiddenRowClip()
        {
            float top = m_VisibleHeight * cellHeight + clipMargin;
            Vector3 edge = transform.TransformPoint(new Vector3(0f, top, ClipDepth));
            Vector3 rows = transform.TransformPoint(new Vector3(0f, top, DepthBlock));
            float sign = rows.z > edge.z ? 1f : (rows.z < edge.z ? -1f : 0f);
            return new Vector4(edge.y, edge.z, sign, 0f);
        }

        // Every material a block shows takes the clip, and takes it again when the board moves.
        public void ClipHiddenRows()
        {
            if (m_Blocks == null)
                return;
            Vector4 clip = HiddenRowClip();
            if (clip != m_Clip)
            {
                m_Clip = clip;
                foreach (Material m in m_ClippedMaterials)
                    if (m != null)
                        m.SetVector(ClipProperty, clip);
            }
            foreach (Block block in m_BlockCells.Keys)
            {
                Sprite2D shown = block != null ? block.GetView() : null;
                Renderer r = shown != null ? shown.GetComponent<Renderer>() : null;
                Material m = r != null ? r.sharedMaterial : null;
                if (m != null && !m_ClippedMaterials.Contains(m))
                {
                    m.SetVector(ClipProperty, clip);
                    m_ClippedMaterials.Add(m);
                }
            }
        }

        void LateUpdate()
        {
            ClipHiddenRows();
        }

        void OnDestroy()
        {
            // The materials are shared: they clip nothing once the board is gone.
            foreach (Material m in m_ClippedMaterials)
                if (m != null)
                    m.SetVector(ClipProperty, Vector4.zero);
            m_ClippedMaterials.Clear();
            if (m_Blocks != null)
            {
                if (m_OverlayObject != null)
                    Destroy(m_OverlayObject);
                foreach (Block block in AllBlocks())
                    Destroy(block.gameObject);
                m_Blocks = null;
                m_BlockCells.Clear();
                ReturnAllMarkers();
            }
            StopAllCoroutines();
            if (s_Instance == this)
                s_Instance = null;
        }
    }
}
