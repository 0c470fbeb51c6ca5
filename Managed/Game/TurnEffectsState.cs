using System.Collections;
using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // The play state that runs once a move after the board has settled: the characters whose
    // powers are charged use them, team first, blocks whose move timer is due jump onto a target
    // each, and spreading blocks take one neighbouring cell when the player removed none of them. When that changed the board the blocks move again;
    // otherwise play returns to the input. The run is a coroutine on the board.
    public class TurnEffectsState : PlayState
    {
        public const string StateName = "TurnEffects";
        public const int ResultMoveAgain = 1;
        public const int ResultReturnToInput = 2;
        // Real seconds a turn waits for one character's action before it goes on without it.
        public const float CharacterWaitLimit = 10f;
        public static float WaitLimit = CharacterWaitLimit;
        // Between taking a victim's cell and the spread block appearing in it.
        public const float SpreadStep = 0.1f;

        private List<Block> m_FreshBlocks = new List<Block>();
        private List<Block> m_OrdinaryTargets = new List<Block>();
        private List<Block> m_PriorityTargets = new List<Block>();
        public float actionInterval = 0.15f;
        private int result;
        private bool boardChanged;
        private int lastMove = -1;
        private int m_SpreaderCount;
        private float m_RandomValue;
        private Board m_Board;

        public List<Block> freshBlocks { get { return m_FreshBlocks; } set { m_FreshBlocks = value; } }
        public List<Block> ordinaryTargets { get { return m_OrdinaryTargets; } set { m_OrdinaryTargets = value; } }
        public List<Block> priorityTargets { get { return m_PriorityTargets; } set { m_PriorityTargets = value; } }
        public float randomValue { get { return m_RandomValue; } set { m_RandomValue = value; } }
        public int spreaderCount { get { return m_SpreaderCount; } }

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
            BuildTargets();
            m_RandomValue = BoardRandom.Range(0f, 1f);
            result = 0;
            m_Board.StartCoroutine(Run());
        }

        public override int Update()
        {
            return result;
        }

        // Blocks collected during the run excited their team characters: they calm down.
        public override void Exit(PlayState next)
        {
            BoardCharacterManager characters = BoardCharacterManager.instance;
            if (characters != null)
                characters.SetExcitedFor(null, true, 0);
        }

        private bool Visible(Block block)
        {
            Vector2 cell = block.GetCell();
            return m_Board.IsInside((int)cell.x, (int)cell.y, false);
        }

        private void BuildTargets()
        {
            int moves = BoardServices.Flow.MovesUsed;
            int height = m_Board.VisibleHeight();
            m_FreshBlocks.Clear();
            for (int r = 1; r <= height && m_FreshBlocks.Count == 0; r++)
                foreach (Block b in m_Board.blockCells.Keys)
                    if ((int)b.GetCell().y == height - r && b.type.displaceable && b.createdAtMove == moves)
                        m_FreshBlocks.Add(b);
            // Blocks the player must collect come first, with the special blocks.
            ILevelFlow flow = BoardServices.Flow;
            m_PriorityTargets.Clear();
            foreach (Block b in m_Board.blockCells.Keys)
                if (!b.HasModifiers() && Visible(b) && !m_FreshBlocks.Contains(b) &&
                    ((b.type.displaceable && flow.IsGoalElement(b.type.element)) || b.type.IsSpecial()))
                    m_PriorityTargets.Add(b);
            m_OrdinaryTargets.Clear();
            foreach (Block b in m_Board.blockCells.Keys)
                if (b.type.displaceable && !b.HasModifiers() && Visible(b) && !m_FreshBlocks.Contains(b) &&
                    !m_PriorityTargets.Contains(b))
                    m_OrdinaryTargets.Add(b);
        }

        public Block PopOrdinaryTarget()
        {
            return Pop(m_OrdinaryTargets);
        }

        public Block PopPriorityTarget()
        {
            return Pop(m_PriorityTargets);
        }

        private static Block Pop(List<Block> list)
        {
            if (list.Count == 0)
                return null;
            int i = BoardRandom.Range(0, list.Count);
            Block chosen = list[i];
            list.RemoveAt(i);
            return chosen;
        }

        private IEnumerator Run()
        {
            boardChanged = false;
            int moves = BoardServices.Flow.MovesUsed;
            if (moves > lastMove)
            {
                lastMove = moves;
                BoardCharacterManager characters = BoardCharacterManager.instance;
                if (characters != null)
                    for (int group = 0; group < 2; group++)
                    {
                        BoardCharacter ready = characters.GetReadyCharacter(group);
                        while (ready != null)
                        {
                            ready.StartAttack();
                            boardChanged = true;
                            // The power fires on its attack clip's trigger event. A clip that has
                            // played through once without it (a looping one would play for ever)
                            // ends the wait.
                            float cycle = AttackCycle(ready, characters), played = 0f;
                            float since = Time.realtimeSinceStartup;
                            while (ready != null && ready.attacking && IsAttackPlaying(ready, characters) &&
                                   played < cycle + Time.deltaTime && !WaitedTooLong(since))
                            {
                                yield return null;
                                played += Time.deltaTime;
                            }
                            while (m_Board.IsBusy() && !WaitedTooLong(since))
                                yield return null;
                            // A character whose action never completes would hold the level in its
                            // checks: past the bound the next character goes on.
                            if (WaitedTooLong(since))
                            {
                                Debug.LogWarning("TurnEffectsState: " + (ready != null ? ready.name : "a character") + " still acts after " +
                                                 WaitLimit + " s; going on with the next");
                                if (ready != null)
                                    ready.SetAttacking(false);
                                BoardCharacter following = characters.GetReadyCharacter(group);
                                if (following == ready)
                                    break;
                                ready = following;
                                continue;
                            }
                            BoardCharacter next = characters.GetReadyCharacter(group);
                            if (next == ready)
                            {
                                // Its attack ended without firing: started again it would never end.
                                LoggingBoardView.Write(ready.name + " ended its attack without using its power");
                                ready.SetAttacking(false);
                                break;
                            }
                            ready = next;
                        }
                    }
                // Blocks whose move timer is due jump onto a target each, one after another.
                foreach (Block actor in new List<Block>(m_Board.blockCells.Keys))
                {
                    if (actor == null || actor.GetCell() == Board.NoCell || !actor.IsTimerDue())
                        continue;
                    Block target = PopPriorityTarget();
                    if (target == null)
                        target = PopOrdinaryTarget();
                    // A target eaten by an earlier jump, or the actor itself, is none.
                    if (target == actor || (target != null && target.GetCell() == Board.NoCell))
                        target = null;
                    actor.Act(target, Board.NoPosition);
                    boardChanged = true;
                    LoggingBoardView.Write(actor.name + " acts" + (target != null ? " on " + target.name : ""));
                    yield return new WaitForSeconds(actionInterval);
                }
                while (m_Board.IsBusy())
                    yield return null;
                Block victim = null;
                Block spreader = FindSpread(out victim);
                if (victim != null)
                {
                    m_SpreaderCount++;
                    Vector2 cell = victim.GetCell();
                    m_Board.RemoveBlock(victim, true);
                    yield return new WaitForSeconds(SpreadStep);
                    if (victim != null)
                        Object.Destroy(victim.gameObject);
                    yield return new WaitForSeconds(SpreadStep);
                    if (spreader != null && m_Board.GetTile((int)cell.x, (int)cell.y) == null)
                        Block.Create(spreader.type.spreadGroup, spreader.type, (int)cell.x, (int)cell.y, m_Board);
                    LoggingBoardView.Write("spread to (" + (int)cell.x + ", " + (int)cell.y + ")");
                    boardChanged = true;
                }
            }
            result = boardChanged ? ResultMoveAgain : ResultReturnToInput;
        }

        private static bool WaitedTooLong(float since)
        {
            return Time.realtimeSinceStartup - since > WaitLimit;
        }

        // The seconds one play of the character's attack clip lasts; 0 for a clip that does not
        // advance.
        private static float AttackCycle(BoardCharacter c, BoardCharacterManager characters)
        {
            AnimationEntry attack = characters.attackEntry;
            Animation engine = c.boneAnimation != null ? c.boneAnimation.animationComponent : null;
            AnimationState state = engine != null && attack != null ? engine[attack.clipName] : null;
            if (state == null)
                return 0f;
            float speed = System.Math.Abs(state.speed), length = state.length;
            return speed > 0f && length > 0f && !float.IsInfinity(length / speed) ? length / speed : 0f;
        }

        private static bool IsAttackPlaying(BoardCharacter c, BoardCharacterManager characters)
        {
            AnimationEntry attack = characters.attackEntry;
            return c.boneAnimation != null && attack != null && c.boneAnimation.IsPlaying(attack.clipName);
        }

        // The spreaders in random order; none spreads on the first count, nor when the player
        // removed one since the last.
        private Block FindSpread(out Block victim)
        {
            victim = null;
            List<Block> spreaders = new List<Block>();
            foreach (Block b in m_Board.blockCells.Keys)
                if (b.type.spreadGroup != null)
                    spreaders.Insert(BoardRandom.Range(0, spreaders.Count + 1), b);
            int previous = m_SpreaderCount;
            m_SpreaderCount = spreaders.Count;
            if (previous == 0 || spreaders.Count < previous)
                return null;
            // Left, above, right, below: with the same draws the same neighbour is taken.
            int[,] sides = { { -1, 0 }, { 0, 1 }, { 1, 0 }, { 0, -1 } };
            foreach (Block s in spreaders)
            {
                Vector2 cell = s.GetCell();
                List<Block> around = new List<Block>();
                for (int i = 0; i < 4; i++)
                {
                    int nx = (int)cell.x + sides[i, 0], ny = (int)cell.y + sides[i, 1];
                    Block n = m_Board.IsInside(nx, ny, false) ? m_Board.GetTile(nx, ny) : null;
                    if (n != null)
                        around.Insert(BoardRandom.Range(0, around.Count + 1), n);
                }
                // A busy block, one in transit (flying, jumping, carried) or with a fall pending,
                // is not taken from under its motion.
                foreach (Block n in around)
                {
                    if (!Block.IsInTransit(n) && !n.IsMoving() && !n.HasModifiers() &&
                        (n.type.displaceable || n.type.IsSpecial()) && !Walls.IsWallBetween(n, s))
                    {
                        victim = n;
                        return s;
                    }
                }
            }
            return null;
        }
    }
}
