using System;
using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // The play state that clears a committed chain: one timed hit per block, staggered by the
    // board's step delay, a splash hit on reacting neighbours of each direct hit, and at the
    // level's end the sweep that spends the moves left. Done when no hit waits and the board
    // is not busy.
    public class ChainResolveState : PlayState
    {
        public const string StateName = "ChainResolve";
        public const float SplashDelay = 0.05f;

        private Board m_Board;
        private readonly List<PendingHit> m_PendingHits = new List<PendingHit>(64);
        private readonly float[] characterScores = new float[5];
        private readonly float[] characterCounts = new float[5];
        private bool teamSoundDue = true;
        private bool opponentSoundDue = true;
        private bool m_SweepActive;
        public int committedCount;
        private float m_PreviewTotal;
        // The sweep's hit on a special, and the specials such a hit left as they were (no hit
        // points, or a modifier no hit wears): they are left out of later sweeps, which would
        // otherwise hit them for ever and never spend the moves left.
        private PendingHit m_SweepSpecialHit;
        private readonly HashSet<Block> m_SweptInVain = new HashSet<Block>();

        public List<PendingHit> pendingHits { get { return m_PendingHits; } }
        public bool sweepActive { get { return m_SweepActive; } }

        public override string GetName()
        {
            return StateName;
        }

        public override void Initialize(PlayStateMachine machine)
        {
            base.Initialize(machine);
            m_Board = Board.Instance;
        }

        public override void Enter(PlayState previous)
        {
            if (BoardServices.Flow.GoalReached)
            {
                m_SweepActive = true;
                Sweep(true);
            }
        }

        public override void Exit(PlayState next)
        {
            Cleanup();
            ComputeChainScore(null);
        }

        public override void Shutdown()
        {
            base.Shutdown();
            Cleanup();
        }

        public void Cleanup()
        {
            m_PendingHits.Clear();
            m_SweepSpecialHit = null;
            teamSoundDue = opponentSoundDue = true;
        }

        public void Begin(Block[] blocks)
        {
            if (m_Board.chainMarker != null)
                m_Board.chainMarker.ClearBlastRecords();
            int steps = 1;
            foreach (Block b in blocks)
            {
                steps += b.type.delayBefore;
                EnqueueHit(b, Vector2.zero, steps, true, 1, null, false);
                steps += b.type.delayAfter;
            }
        }

        public void EnqueueHit(Block block, Vector2 cell, float delaySteps, bool direct, int amount, BlockType sourceType,
                               bool usesMove)
        {
            if (block != null)
                cell = block.GetCell();
            ChainTier tier = m_Board.GetTierFor(committedCount);
            float delay = Math.Max(delaySteps, 1f) * m_Board.stepDelay;
            m_PendingHits.Add(NewHit(block, cell, tier, delay, amount, sourceType, direct, usesMove));
            if (!direct || block == null || block.HasModifiers() || cell == Board.NoCell)
                return;
            int x = (int)cell.x, y = (int)cell.y;
            int[,] sides = { { 0, 1 }, { 1, 0 }, { 0, -1 }, { -1, 0 } };
            for (int i = 0; i < 4; i++)
            {
                int nx = x + sides[i, 0], ny = y + sides[i, 1];
                if (!m_Board.IsInside(nx, ny, false))
                    continue;
                Block n = m_Board.GetTile(nx, ny);
                if (n == null || !n.ReactsToNeighbours() || IsPending(n) || Walls.IsWallBetween(block, n))
                    continue;
                m_PendingHits.Add(NewHit(n, n.GetCell(), tier, delay + SplashDelay, 1, null, false, false));
            }
        }

        private static PendingHit NewHit(Block block, Vector2 cell, ChainTier tier, float delay, int amount,
                                         BlockType sourceType, bool direct, bool usesMove)
        {
            PendingHit hit = new PendingHit();
            hit.block = block;
            hit.cell = cell;
            hit.tier = tier;
            hit.delay = delay;
            hit.amount = amount;
            hit.sourceType = sourceType;
            hit.direct = direct;
            hit.usesMove = usesMove;
            return hit;
        }

        public bool IsPending(Block block)
        {
            foreach (PendingHit hit in m_PendingHits)
                if (hit.block == block)
                    return true;
            return false;
        }

        public bool HasPending()
        {
            return m_PendingHits.Count > 0;
        }

        public override int Update()
        {
            float dt = Time.deltaTime;
            for (int i = 0; i < m_PendingHits.Count;)
            {
                PendingHit hit = m_PendingHits[i];
                hit.delay -= dt;
                if (hit.delay > 0f)
                {
                    i++;
                    continue;
                }
                m_PendingHits.RemoveAt(i);
                if (ReferenceEquals(hit.block, null))
                {
                    Block.HitEmptyCell(hit);
                }
                else if (hit.block != null)
                {
                    // A block destroyed meanwhile by other means has no hit to take.
                    if (m_Board.inputState != null)
                        m_Board.inputState.RemoveFromChain(hit.block, false);
                    if (hit == m_SweepSpecialHit)
                        ApplySweepSpecialHit(hit);
                    else
                        hit.block.Hit(hit);
                }
                if (hit.usesMove)
                    BoardServices.Flow.UseMove();
            }
            if (m_SweepActive && m_PendingHits.Count == 0)
                Sweep(false);
            return m_PendingHits.Count == 0 && !m_Board.IsBusy() ? 1 : 0;
        }

        private void ApplySweepSpecialHit(PendingHit hit)
        {
            m_SweepSpecialHit = null;
            Block block = hit.block;
            BlockModifier top = block.TopModifier();
            int hitPoints = block.hitPoints, modifiers = block.modifiers.Count;
            int hitsLeft = top != null ? top.hitsLeft : 0;
            if (block.Hit(hit) || block == null)
                return;
            BlockModifier after = block.TopModifier();
            if (block.hitPoints == hitPoints && block.modifiers.Count == modifiers && after == top &&
                (after == null || after.hitsLeft == hitsLeft))
                m_SweptInVain.Add(block);
        }

        // Rounds to the nearest integer, halves to the even neighbour.
        private static float RoundEven(float value)
        {
            return (float)Math.Round(value, MidpointRounding.ToEven);
        }

        // A destroyed block leaves for its team character: the first of a resolution sounds.
        public void NotifyCollected(ElementType element)
        {
            if (teamSoundDue)
            {
                CharacterServices.Audio.Play(m_Board.teamCollectSound);
                teamSoundDue = false;
            }
            BoardCharacterManager characters = BoardCharacterManager.instance;
            if (characters != null)
                characters.SetExcitedFor(element, true, 0);
        }

        public void NotifyCollectedAlt(ElementType element)
        {
            if (opponentSoundDue)
            {
                CharacterServices.Audio.Play(m_Board.opponentCollectSound);
                opponentSoundDue = false;
            }
            BoardCharacterManager characters = BoardCharacterManager.instance;
            if (characters != null)
                characters.SetReactingFor(element, true, 0);
        }

        public int ComputeChainScore(List<Block> chain)
        {
            m_Board.ReturnAllMarkers();
            ChainMarker marker = m_Board.chainMarker;
            if (marker != null)
                marker.ClearBlastRecords();
            if (m_PendingHits.Count > 0 || Block.transit.Count > 0)
                return 0;
            // Orientations previewed for an earlier chain show their own sequence again.
            foreach (Block b in m_Board.blockCells.Keys)
                b.PlayOverlay(b.overlaySequence);
            for (int i = 0; i < 5; i++)
                characterScores[i] = characterCounts[i] = 0f;
            m_PreviewTotal = 0f;
            BoardCharacterManager characters = BoardCharacterManager.instance;
            if (chain == null || chain.Count == 0)
            {
                if (characters != null)
                    characters.ShowTallies(null, null);
                return 0;
            }
            List<Block> set = new List<Block>(chain);
            ChainTier tier = m_Board.GetTierFor(set.Count);
            float multiplier = tier == null ? 1f : tier.scoreMultiplier;
            // The set grows while it is walked: blocks the specials reach join it once.
            for (int i = 0; i < set.Count; i++)
            {
                Block f = set[i];
                float value = f.HasModifiers() ? 0f : f.type.baseScore;
                value *= multiplier;
                if (characters != null)
                {
                    ElementType element = f.type.element;
                    int slot = characters.GetSlotIndex(element);
                    OpponentCharacter o = characters.GetFirstInGroup(1) as OpponentCharacter;
                    if (o != null)
                        value *= o.GetMultiplier(element);
                    if (slot >= 0 && slot < characterScores.Length)
                    {
                        value *= characters.GetElementPower(element);
                        characterScores[slot] += RoundEven(value);
                        characterCounts[slot] += CharacterServices.Flow.DoubleCount ? 2f : 1f;
                    }
                }
                m_PreviewTotal += RoundEven(value);
                if (f.HasModifiers() || marker == null)
                    continue;
                List<Vector2> reached = marker.ApplySpecial(f, false);
                if (reached == null)
                    continue;
                foreach (Vector2 cell in reached)
                {
                    m_Board.SetCellMarker((int)cell.x, (int)cell.y, true);
                    Block b = m_Board.GetTile((int)cell.x, (int)cell.y);
                    if (b != null && !set.Contains(b))
                        set.Add(b);
                }
            }
            if (characters != null)
                characters.ShowTallies(characterScores, characterCounts);
            return (int)m_PreviewTotal;
        }

        public float[] GetCharacterScores()
        {
            return characterScores;
        }

        public float previewTotal { get { return m_PreviewTotal; } }

        // The end-of-level sweep: the specials left go off one by one, then each move left is
        // spent as a hit on a random ordinary block (or on no cell when none is left).
        public void Sweep(bool first)
        {
            ILevelFlow flow = BoardServices.Flow;
            int movesLeft = flow.MoveLimit - flow.MovesUsed;
            List<Block> ordinary = new List<Block>();
            List<Block> specials = new List<Block>();
            foreach (Block b in m_Board.blockCells.Keys)
            {
                if (b.type.displaceable)
                    ordinary.Add(b);
                else if (b.type.IsSpecial() && !b.CreatedAtStart() && !m_SweptInVain.Contains(b))
                    specials.Add(b);
            }
            LevelHud hud = LevelHud.Instance;
            float t = first && hud != null ? hud.GetSecondTweenEndTime() : 0f;
            Block target = null;
            if (specials.Count > 0)
            {
                if (!first)
                    t += 0.6f;
                int i = BoardRandom.Range(0, specials.Count);
                EnqueueHit(specials[i], Vector2.zero, t / m_Board.stepDelay, false, 10, specials[i].type, false);
                m_SweepSpecialHit = m_PendingHits[m_PendingHits.Count - 1];
                target = specials[i];
                specials.RemoveAt(i);
            }
            if (movesLeft > 0 && ordinary.Count > 0 && m_PendingHits.Count == 0)
            {
                if (!first)
                    t += 0.4f;
                int j = BoardRandom.Range(0, ordinary.Count);
                EnqueueHit(ordinary[j], Vector2.zero, t / m_Board.stepDelay, false, 10, ordinary[j].type, true);
                target = ordinary[j];
                ordinary.RemoveAt(j);
            }
            if (movesLeft > 0 && m_PendingHits.Count == 0)
            {
                EnqueueHit(null, Board.NoCell, 0.1f / m_Board.stepDelay, false, 1, null, true);
                if (hud != null)
                    hud.HidePositionTweenObject();
            }
            if (hud == null)
                return;
            // The move counter's projectile flies to the block the sweep hits.
            if (target != null)
            {
                Vector3 at = target.transform.position;
                hud.PlayPositionTween(at.x, at.y, at.z, t, first ? 0.8f * t : 0f);
            }
            else if (m_PendingHits.Count == 0)
                hud.HidePositionTweenObject();
            if (first && m_PendingHits.Count > 0)
                hud.ShowSecondTweenObject();
        }
    }
}
