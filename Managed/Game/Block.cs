using System;
using System.Collections;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // One piece on the board: an instance of its type's prefab, drawn from a group, standing in
    // one cell while it is placed. Its sprite is shown through the board's view.
    public partial class Block : MonoBehaviour
    {
        private static List<Block> s_Transit = new List<Block>(32);
        // The coroutine that plays a clip after a delay, started and stopped by its name.
        private const string DelayedClipRoutine = "PlayClipAfterDelay";
        public const float MaxLandingDelay = 0.075f;

        // The clip and delay handed to the delayed-clip coroutine.
        public class ClipArgs
        {
            public AnimationClip clip;
            public float delay;

            public ClipArgs(AnimationClip clip, float delay)
            {
                this.clip = clip;
                this.delay = delay;
            }
        }

        public Sprite2D view;
        public BlockGroup group;
        public GameObject overlayObject;
        public BlockType type;
        public Board board;
        public ChainTier lastTier;
        public List<BlockModifier> modifiers = new List<BlockModifier>(1);
        public string overlaySequence = "";
        public bool dimmed;
        public bool selected;
        public int createdAtMove;
        public int lastActionMove;
        public int hitPoints;
        public bool movableFlag = true;
        public bool matchableFlag = true;
        public bool reactsFlag;
        public bool swappedFlag;
        // The sprite sheet the block shows now (its type's, or a damage sheet) and the sequence.
        public Object sheet;
        public string sequence = "";
        private string m_OverlayPlaying = "";

        public static List<Block> transit { get { return s_Transit; } set { s_Transit = value; } }

        public BlockGroup Group()
        {
            return group;
        }

        // A block of type (a random member of group when type is none) in cell (x, y).
        public static Block Create(BlockGroup group, BlockType type, int x, int y, Board board)
        {
            if (type == null)
                type = group.PickRandomType();
            Block block;
            if (type.prefab != null)
            {
                GameObject instance = (GameObject)Instantiate(type.prefab);
                block = instance.GetComponent<Block>();
                if (block == null)
                {
                    Destroy(instance);
                    throw new InvalidCastException("the prefab of block type " + type.name + " is not a block");
                }
            }
            else
            {
                // Until blocks are drawn a type needs no prefab: its block is a bare game object.
                block = new GameObject(type.name).AddComponent<Block>();
            }
            block.type = type;
            block.gameObject.name = type.name;
            block.group = group;
            block.createdAtMove = block.lastActionMove = BoardServices.Flow.MovesUsed;
            block.modifiers = new List<BlockModifier>(1);
            block.board = board;
            Transform transform = block.transform;
            transform.parent = board.transform;
            transform.localScale = new Vector3(1f, 1f, 1f);
            block.hitPoints = type.hitPoints;
            // A view of its own under the block takes the board's sprite scale; the block's
            // clips move and scale that view, never the block in its cell.
            Sprite2D view = block.GetView();
            if (view != null && view.gameObject != block.gameObject)
                view.transform.localScale = board.spriteScale;
            block.ShowSheet(type.spriteType, board.idleAnimation);
            transform.localPosition = board.CellToWorld(x, y, true);
            // The mover steers the block only while it flies; a flight enables it again. Left on,
            // a prefab's mover could start along a stale path before any flight.
            WaypointMover steering = block.GetComponent<WaypointMover>();
            if (steering != null)
                steering.enabled = false;
            board.PlaceBlock(block, x, y);
            block.RestoreDepth();
            block.swappedFlag = false;
            block.movableFlag = true;
            block.matchableFlag = true;
            if (type.initialModifiers != null)
                foreach (BlockModifierDef definition in type.initialModifiers)
                    if (definition != null)
                        block.AddModifier(definition);
            // A prototype kept inactive in the scene makes inactive copies.
            if (!block.gameObject.activeSelf)
                block.gameObject.SetActive(true);
            return block;
        }

        void Start()
        {
            UpdateVisual();
            CreateOverlay();
        }

        void OnDestroy()
        {
            StopAllCoroutines();
            DestroyOverlay();
            s_Transit.Remove(this);
            if (board == null)
                return;
            Vector2 cell = board.GetBlockCell(this);
            if (cell != Board.NoCell && board.IsInside((int)cell.x, (int)cell.y, true) &&
                board.GetTile((int)cell.x, (int)cell.y) == this)
                board.RemoveBlock(this, true);
        }

        // The sprite that shows the block: the prefab's view, else a frame-animated sprite of the
        // block's own object or of a child.
        public Sprite2D GetView()
        {
            if (view == null)
                view = GetComponentInChildren<Sprite2D>();
            return view;
        }

        public bool IsMovable() { return type.canMove && movableFlag; }
        public bool IsMatchable() { return type.canMatch && matchableFlag; }
        public bool ReactsToNeighbours() { return type.alwaysReacts || reactsFlag; }
        public bool IsInChain() { return BoardServices.Chain.IsInChain(this); }
        public bool IsMoving() { return BoardServices.Movement.IsFalling(this, false); }
        public static bool IsInTransit(Block block) { return s_Transit.Contains(block); }
        public static bool AnyInTransit() { return s_Transit.Count > 0; }
        public bool IsIndestructible() { return type.hitPoints <= 0; }
        public int MovesSinceCreated() { return BoardServices.Flow.MovesUsed - createdAtMove; }
        public bool CreatedAtStart() { return createdAtMove == 0; }

        public bool IsTimerDue()
        {
            return type.hasMoveTimer && BoardServices.Flow.MovesUsed - type.timerInterval >= lastActionMove;
        }

        public Vector2 GetCell()
        {
            return board == null ? Board.NoCell : board.GetBlockCell(this);
        }

        public bool HasModifiers() { return modifiers.Count > 0; }
        public bool HasModifier(BlockModifier modifier) { return modifiers.Contains(modifier); }
        public BlockModifier TopModifier() { return modifiers.Count > 0 ? modifiers[modifiers.Count - 1] : null; }

        public bool HasLinkElement(ElementType element)
        {
            return element != null && type.linkElements != null && type.linkElements.Contains(element);
        }

        // A type that lists several elements links with each; a two-way type also accepts every
        // block whose element it lists.
        public bool CanLinkWith(BlockType other)
        {
            if (other == null)
                return false;
            if (HasLinkElement(other.element))
                return true;
            return other.linksBothWays && type.element != null && other.linkElements != null &&
                   other.linkElements.Contains(type.element);
        }

        public void CreateOverlay()
        {
            if (type == null || type.overlayPrefab == null || overlayObject != null)
                return;
            overlayObject = (GameObject)Instantiate(type.overlayPrefab);
            overlaySequence = type.overlaySequence;
            Sprite2D shown = GetView();
            Transform parent = shown != null ? shown.transform : transform;
            overlayObject.transform.parent = parent;
            overlayObject.transform.localScale = new Vector3(1f, 1f, 1f);
            overlayObject.transform.localPosition = new Vector3(0f, 0f, -1f);
            overlayObject.layer = parent.gameObject.layer;
            PlayOverlay(overlaySequence);
            overlayObject.SetActive(true);
        }

        // The sequence the overlay shows now: its own, or an orientation a special previews.
        public string overlayPlaying { get { return m_OverlayPlaying; } }

        // Plays name from its start on the overlay's sprite, which becomes its start sequence too.
        public void PlayOverlay(string name)
        {
            m_OverlayPlaying = name;
            Sprite2D sprite = overlayObject != null ? overlayObject.GetComponent<Sprite2D>() : null;
            if (sprite == null)
                return;
            if (SpriteSequences.TryPlay(sprite, name, true))
                sprite.enabled = true;
        }

        public void DestroyOverlay()
        {
            if (overlayObject != null)
                Destroy(overlayObject);
            overlayObject = null;
            ClearModifiers();
        }

        public void SetDimmed(bool value)
        {
            if (value == dimmed)
                return;
            dimmed = value;
            UpdateVisual();
        }

        public void SetSelected(bool value)
        {
            if (value == selected)
                return;
            selected = value;
            PlayClip(board != null ? board.hintClip : null);
            UpdateVisual();
        }

        // While the level guides the player, every block outside the current hint is dimmed.
        public void SetMarks(bool dim, bool select)
        {
            IChainQueries chain = BoardServices.Chain;
            if (select != selected)
                PlayClip(board != null ? board.hintClip : null);
            if (chain.InGuidedPhase() && !chain.HintContains(this))
                dim = true;
            bool changed = dim != dimmed || select != selected;
            dimmed = dim;
            selected = select;
            if (changed)
                UpdateVisual();
        }

        public void UpdateVisual()
        {
            if (board == null)
                return;
            string chosen;
            if (dimmed)
                chosen = board.dimmedAnimation;
            else if (selected)
                chosen = board.activeAnimation;
            else if (IsInTransit(this) && type.hasMoveTimer)
                chosen = board.armedAnimation;
            else if (IsInTransit(this) && movableFlag)
                chosen = board.activeAnimation;
            else
                chosen = board.idleAnimation;
            ShowSheet(sheet, chosen);
            // The sequence plays first and then takes its frame, so that a block joining the chain
            // starts where the wave along the chain has got to.
            BoardInputController input = board.inputState;
            if (!dimmed && selected && input != null && input.ChainCount() > 1)
            {
                Block previous = input.GetChainBlock(input.ChainCount() - 2);
                if (previous != null && previous != this)
                    BoardServices.View.BlockWaveFrame(this, previous, board.waveFrameOffset);
            }
        }

        private void ShowSheet(Object spriteSheet, string chosen)
        {
            sheet = spriteSheet;
            sequence = chosen;
            BoardServices.View.BlockSequence(this, sheet, sequence);
        }

        public void SetLayerAndDepth(string layerName, float z)
        {
            int layer = LayerMask.NameToLayer(layerName);
            if (layer >= 0)
            {
                if (gameObject.layer != layer)
                    gameObject.layer = layer;
                Sprite2D shown = GetView();
                if (shown != null && shown.gameObject.layer != layer)
                    shown.gameObject.layer = layer;
                if (overlayObject != null && overlayObject.layer != layer)
                    overlayObject.layer = layer;
                foreach (BlockModifier modifier in modifiers)
                    if (modifier != null && modifier.gameObject.layer != layer)
                        modifier.gameObject.layer = layer;
            }
            Vector3 position = transform.localPosition;
            if (position.z != z)
            {
                position.z = z;
                transform.localPosition = position;
            }
            BoardServices.View.BlockDepth(this, layerName, z);
        }

        // Lower rows draw in front: a row's depth grows by one step per row below the top of the
        // visible board; the hidden rows take no step.
        public void RestoreDepth()
        {
            Vector2 cell = GetCell();
            int y = (int)cell.y;
            float z = IsMovable() ? Board.DepthMovable : Board.DepthBlock;
            if (cell != Board.NoCell && y >= 0 && board != null)
                z += Math.Max(0, board.VisibleHeight() - y) * Board.DepthRowStep;
            SetLayerAndDepth(board == null ? "" : board.boardLayer, z);
        }

        public BlockModifier AddModifier(BlockModifierDef definition)
        {
            return BlockModifier.Create(definition, this, null);
        }

        public BlockModifier AddModifier(BlockModifierDef definition, object extra)
        {
            return BlockModifier.Create(definition, this, extra);
        }

        public void AppendModifier(BlockModifier modifier)
        {
            modifiers.Add(modifier);
        }

        public void RemoveModifier(BlockModifier modifier)
        {
            modifiers.Remove(modifier);
        }

        public void ClearModifiers()
        {
            for (int i = modifiers.Count - 1; i >= 0; i--)
                if (i < modifiers.Count && modifiers[i] != null)
                    modifiers[i].Remove();
            modifiers.Clear();
        }

        // Plays clip on the block's legacy animation component, adding it under its own name.
        public void PlayClip(AnimationClip clip)
        {
            Animation animation = GetComponent<Animation>();
            if (clip == null || animation == null)
                return;
            animation.clip = clip;
            if (animation.GetClip(clip.name) == null)
                animation.AddClip(clip, clip.name);
            animation.Play();
        }

        public void PlayClipDelayed(AnimationClip clip, float delay)
        {
            if (clip != null && gameObject.activeInHierarchy)
                StartCoroutine(DelayedClipRoutine, new ClipArgs(clip, delay));
        }

        private IEnumerator PlayClipAfterDelay(ClipArgs args)
        {
            if (args.delay > 0f)
                yield return new WaitForSeconds(args.delay);
            PlayClip(args.clip);
        }

        public void StopClip()
        {
            StopClip(false);
        }

        // The landing form also puts the view back on the block's own position.
        public void StopClip(bool resetView)
        {
            Animation animation = GetComponent<Animation>();
            if (animation != null)
                animation.Stop();
            StopCoroutine(DelayedClipRoutine);
            Sprite2D shown = GetView();
            if (resetView && shown != null && shown.gameObject != gameObject)
                shown.transform.localPosition = Vector3.zero;
        }

        // The end of a fall of strength cells: a landing clip chosen by the strength, a little
        // after a random delay, and the resting depth again.
        public void Land(int strength)
        {
            List<AnimationClip> clips = board != null ? board.landingClips : null;
            if (strength > 0 && clips != null && clips.Count > 0)
            {
                StopClip(true);
                AnimationClip clip = clips[Math.Min(strength - 1, clips.Count - 1)];
                PlayClipDelayed(clip, Mathf.Lerp(0f, MaxLandingDelay, BoardRandom.Range(0f, 1f)));
            }
            RestoreDepth();
        }

        // Takes one hit of the resolve state; true when it destroyed the block.
        public bool Hit(PendingHit hit)
        {
            swappedFlag = false;
            Vector2 cell = GetCell();
            int x = (int)cell.x;
            int y = (int)cell.y;
            if (!HasModifiers() && cell != Board.NoCell)
                BoardServices.Movement.DamageWallsAround(x, y, hit.amount, hit.direct, hit.IsFromPatternSpecial());
            if (type.hitPoints < 1 || hitPoints < 1)
            {
                if (hit.IsFromPatternSpecial())
                    SpawnEffectAt(hit.sourceType.destroyEffect, (int)Board.DepthEffect, transform.position);
                return false;
            }
            if (HasModifiers())
            {
                TopModifier().Damage(hit);
                return false;
            }
            lastTier = hit.tier;
            hitPoints -= hit.amount;
            bool destroyed = hitPoints < 1;
            CharacterServices.Audio.Play(destroyed ? type.destroySound : type.hitSound);
            if (hit.IsFromPatternSpecial())
                SpawnEffectAt(hit.sourceType.destroyEffect, (int)Board.DepthEffect + 1, transform.position);
            SpawnEffectAt(destroyed ? type.destroyEffect : type.hitEffect, (int)Board.DepthEffect, transform.position);
            if (!destroyed)
            {
                if (type.damageSprites != null && type.damageSprites.Length > 0)
                {
                    // With 1 <= hitPoints < the type's, the index lies inside the list.
                    float left = (float)hitPoints / (type.hitPoints - 1);
                    int index = (int)((1f - left) * type.damageSprites.Length);
                    index = Math.Max(0, Math.Min(index, type.damageSprites.Length - 1));
                    ShowSheet(type.damageSprites[index], IsInChain() ? board.activeAnimation : board.idleAnimation);
                }
                return false;
            }
            FloatingEffects layer = CharacterServices.LiveEffects() as FloatingEffects;
            if (type.destroyClip != null && layer != null)
                layer.PlayClip(type.destroyClip);
            Reward(transform.position);
            if (overlayObject != null)
                overlayObject.SetActive(false);
            ClearModifiers();
            if (board.chainMarker != null)
                board.chainMarker.ApplySpecial(this, true);
            board.RemoveBlock(this, false);
            SetDimmed(false);
            SetLayerAndDepth(board.raisedLayer, Board.DepthRaised);
            // Off the grid now; the block lives on while it flies (Collect) and is destroyed at
            // the end of its flight, or at once when it does not fly.
            Collect();
            return true;
        }

        private void Reward(Vector3 at)
        {
            ILevelFlow flow = BoardServices.Flow;
            bool rewarded = false;
            if (type.points > 0)
            {
                flow.AddScore(type.points, at);
                EventLog.SendBlockPoints(type.points);
                rewarded = true;
            }
            if (type.resourceRewards != null)
            {
                for (int i = 0; i < type.resourceRewards.Length; i++)
                {
                    if (type.resourceRewards[i] <= 0)
                        continue;
                    flow.AddResource(i, type.resourceRewards[i], at);
                    EventLog.SendBlockResource(i, type.resourceRewards[i]);
                }
                if (type.resourceRewards.Length > 0)
                    rewarded = true;
            }
            if (flow.GoalReached && !rewarded)
            {
                if (type.sweepResource > 0)
                    flow.AddResource(0, type.sweepResource, at);
                if (type.sweepPoints > 0)
                    flow.AddScore(type.sweepPoints, at);
                rewarded = true;
            }
            IPlayerProgress progress = BoardServices.Progress;
            if (!rewarded && !BoardServices.Movement.HasPendingMoves() && progress != null &&
                LevelContext.currentLevelIndex > progress.LevelCount && lastTier != null)
            {
                float r = BoardRandom.Range(0f, 1f);
                if (r < lastTier.dropChance && progress.CanAddToSecondBalance(flow.DropCount))
                    flow.AddDrop(at);
            }
        }
    }
}
