using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // Where the board is drawn. The board and its blocks, walls and modifiers tell the view what
    // to show; sprites plug in here once the engine draws them. Until then the default view only
    // logs (or, for tests, records).
    public interface IBoardView
    {
        void BlockPlaced(Block block, int x, int y);
        void BlockMoved(Block block, int x, int y);
        void BlockRemoved(Block block);
        // The sprite sheet and the sequence the block plays in it.
        void BlockSequence(Block block, Object sheet, string sequence);
        void BlockDepth(Block block, string layer, float z);
        // A block of the chain being drawn takes the frame after the one the block before it in
        // the chain shows (offset frames on), so that the frames run along the chain as a wave.
        void BlockWaveFrame(Block block, Block previous, int offset);
        void WallShown(Wall wall, string frame);
        void WallRemoved(Wall wall);
        void ModifierShown(BlockModifier modifier, string frame);
        void ModifierRemoved(BlockModifier modifier);
    }

    // The level flow's side of the board: the counters and tallies it keeps for the level.
    public interface ILevelFlow
    {
        int MovesUsed { get; }
        int MoveLimit { get; }
        // 0 while the level is in play.
        int State { get; }
        bool GoalReached { get; }
        // Moves used below the limit and the level still in play.
        bool HasMovesLeft();
        void UseMove();
        // The level ends as lost (no chain can be made any more).
        void Fail();
        void CountGroup(BlockGroup group, int delta);
        int GroupCount(BlockGroup group);
        // The score and the resource tallies; each amount shows as a popup at the position.
        void AddScore(int points, Vector3 at);
        void AddResource(int index, int amount, Vector3 at);
        // A destroyed block reached the end of its way (a character, or off the screen).
        void CountCollected(Block block);
        // The bonus drops of the level so far; one more is counted and shows as a popup of 1 at
        // the position.
        int DropCount { get; }
        void AddDrop(Vector3 at);
        // One of the level's goals asks for blocks of this element.
        bool IsGoalElement(Object element);
    }

    // The board movement state's side: falls, shadows and the walls it owns.
    public interface IBoardMovement
    {
        void RequestFullPass();
        void StopFalling(Block block);
        bool IsFalling(Block block, bool sidewaysOnly);
        bool IsShadowed(int x, int y);
        bool HasPendingMoves();
        void DropAllFromAbove();
        void SetStartDelay(float seconds);
        void DamageWallsAround(int x, int y, int amount, bool byChain, bool bySpecial);
    }

    // The chain being drawn, the resolve queue and the hint finder, as the board reads them.
    public interface IChainQueries
    {
        bool IsInChain(Block block);
        bool ResolvePending();
        bool NoChainPossible();
        bool InGuidedPhase();
        bool HintContains(Block block);
    }

    // The level's screen layout: where the board fits on the screen. The board adds the y of the
    // rectangle it answers to its position once it is sized.
    public interface IScreenFit
    {
        Rect FitBoard(Vector2 pixelSize, Transform board);
    }

    // No screen layout: the board stays centred on where the scene put it, in both directions.
    public class CentredScreenFit : IScreenFit
    {
        public Rect FitBoard(Vector2 pixelSize, Transform board)
        {
            Vector3 scale = board.lossyScale;
            return new Rect(0f, Screen.height * 0.5f - pixelSize.y * scale.y * 0.5f, pixelSize.x, pixelSize.y);
        }
    }

    // The object pools the board takes its cell markers from, by key.
    public interface IObjectPools
    {
        // The prefab the pool makes its objects of (a game object or a component), or none.
        Object Prefab(string key);
        // An instance from the pool, or none when the pool has nothing to give.
        GameObject Take(string key);
        void Return(string key, GameObject instance);
    }

    // No pools: there is nothing to take.
    public class NoObjectPools : IObjectPools
    {
        public Object Prefab(string key) { return null; }
        public GameObject Take(string key) { return null; }
        public void Return(string key, GameObject instance)
        {
            if (instance != null)
                Object.Destroy(instance);
        }
    }

    // The scene's group of decoration sprites, which dim with the board while a chain is drawn.
    public interface ISpriteGroup
    {
        void PlayOnAll(string sequence);
    }

    public class NoSpriteGroup : ISpriteGroup
    {
        public void PlayOnAll(string sequence) {}
    }

    // The local player's progress and settings the board and the event log read.
    public interface IPlayerProgress
    {
        bool HasPlayerData { get; }
        bool EventsDisabled { get; }
        int Stage { get; }
        int TierUnlockStage { get; }
        int LevelCount { get; }
        // Whether the second balance has room for amount more.
        bool CanAddToSecondBalance(int amount);
    }

    // The services the board reaches, one narrow interface each. Tests put their own in place and
    // restore the defaults with Reset.
    public static class BoardServices
    {
        public static IBoardView View = new LoggingBoardView();
        public static ILevelFlow Flow = new LevelCounters();
        public static IBoardMovement Movement = new StillMovement();
        public static IChainQueries Chain = new NoChain();
        public static IPlayerProgress Progress;
        public static IScreenFit ScreenFit = new CentredScreenFit();
        public static IObjectPools Pools = new NoObjectPools();
        public static ISpriteGroup SpriteGroup = new NoSpriteGroup();

        public static void Reset()
        {
            ScreenFit = new CentredScreenFit();
            Pools = new NoObjectPools();
            SpriteGroup = new NoSpriteGroup();
            View = new LoggingBoardView();
            Flow = new LevelCounters();
            Movement = new StillMovement();
            Chain = new NoChain();
            Progress = null;
        }
    }

    // Draws nothing and writes nothing.
    public class SilentBoardView : IBoardView
    {
        public virtual void BlockPlaced(Block block, int x, int y) {}
        public virtual void BlockMoved(Block block, int x, int y) {}
        public virtual void BlockRemoved(Block block) {}
        public virtual void BlockSequence(Block block, Object sheet, string sequence) {}
        public virtual void BlockDepth(Block block, string layer, float z) {}
        public virtual void BlockWaveFrame(Block block, Block previous, int offset) {}
        public virtual void WallShown(Wall wall, string frame) {}
        public virtual void WallRemoved(Wall wall) {}
        public virtual void ModifierShown(BlockModifier modifier, string frame) {}
        public virtual void ModifierRemoved(BlockModifier modifier) {}
    }

    // Writes what would be drawn to the engine's log, a line per change of the grid.
    public class LoggingBoardView : SilentBoardView
    {
        public override void BlockPlaced(Block block, int x, int y)
        {
            Write("placed " + block.name + " at (" + x + ", " + y + ")");
        }

        public override void BlockMoved(Block block, int x, int y)
        {
            Write("moved " + block.name + " to (" + x + ", " + y + ")");
        }

        public override void BlockRemoved(Block block)
        {
            Write("removed " + block.name);
        }

        public override void WallShown(Wall wall, string frame)
        {
            Write((wall.horizontal ? "bottom" : "left") + " wall of (" + wall.x + ", " + wall.y + ") shows " + frame);
        }

        public override void WallRemoved(Wall wall)
        {
            Write((wall.horizontal ? "bottom" : "left") + " wall of (" + wall.x + ", " + wall.y + ") gone");
        }

        public static void Write(string text)
        {
            System.IO.VantuLogWriter.WriteStringToVantuLog("Board: " + text + "\n");
        }
    }

    // The level's counters when no level flow runs: placed blocks per group and nothing else.
    public class LevelCounters : ILevelFlow
    {
        private readonly Dictionary<BlockGroup, int> m_Counts = new Dictionary<BlockGroup, int>();
        public int moves;
        public int moveLimit = int.MaxValue;
        public bool goalReached;
        public int score;
        public int[] resources = new int[4];
        public int drops;
        public int collected;
        // The elements the level's goals ask for.
        public List<ElementType> goalElements = new List<ElementType>();

        public int MovesUsed { get { return moves; } }
        public int MoveLimit { get { return moveLimit; } }
        public int state;
        public int State { get { return state; } }
        public bool GoalReached { get { return goalReached; } }

        public bool failed;

        public bool HasMovesLeft()
        {
            return moves < moveLimit && !failed;
        }

        public void Fail()
        {
            failed = true;
            System.IO.VantuLogWriter.WriteStringToVantuLog("Board: the level is lost\n");
        }

        public void UseMove()
        {
            moves++;
            System.IO.VantuLogWriter.WriteStringToVantuLog("Board: move " + moves + " of " +
                                                           (moveLimit == int.MaxValue ? "any" : moveLimit.ToString()) +
                                                           " used\n");
        }

        public void CountGroup(BlockGroup group, int delta)
        {
            if (group == null)
                return;
            int count;
            m_Counts.TryGetValue(group, out count);
            m_Counts[group] = count + delta;
        }

        public int GroupCount(BlockGroup group)
        {
            int count;
            return group != null && m_Counts.TryGetValue(group, out count) ? count : 0;
        }

        public void AddScore(int points, Vector3 at)
        {
            score += points;
        }

        public void AddResource(int index, int amount, Vector3 at)
        {
            if (index >= resources.Length)
                System.Array.Resize(ref resources, index + 1);
            resources[index] += amount;
        }

        public void CountCollected(Block block)
        {
            collected++;
        }

        public int DropCount { get { return drops; } }

        public void AddDrop(Vector3 at)
        {
            drops++;
        }

        public bool IsGoalElement(Object element)
        {
            return element != null && goalElements.Contains(element as ElementType);
        }
    }

    // No movement state yet: nothing falls. Hits on a cell still wear its walls down.
    public class StillMovement : IBoardMovement
    {
        public virtual void RequestFullPass() {}
        public virtual void StopFalling(Block block) {}
        public virtual bool IsFalling(Block block, bool sidewaysOnly) { return false; }
        public virtual bool IsShadowed(int x, int y) { return false; }
        public virtual bool HasPendingMoves() { return false; }
        public virtual void DropAllFromAbove() {}
        public virtual void SetStartDelay(float seconds) {}

        public virtual void DamageWallsAround(int x, int y, int amount, bool byChain, bool bySpecial)
        {
            Walls.DamageAround(x, y, amount, byChain, bySpecial);
        }
    }

    // The chain queries of a level in play: the input state's chain, the resolve state's queue
    // and the input state's hint finder.
    public class PlayChainQueries : IChainQueries
    {
        private readonly Board m_Board;

        public PlayChainQueries(Board board)
        {
            m_Board = board;
        }

        public bool IsInChain(Block block)
        {
            return m_Board.inputState != null && m_Board.inputState.ChainContains(block);
        }

        public bool ResolvePending()
        {
            return m_Board.resolveState != null && m_Board.resolveState.HasPending();
        }

        public bool NoChainPossible()
        {
            return HintFinder.noChainPossible;
        }

        public bool InGuidedPhase()
        {
            return m_Board.level != null && BoardServices.Flow.MovesUsed < m_Board.level.guidedMoves;
        }

        public bool HintContains(Block block)
        {
            return m_Board.inputState != null && m_Board.inputState.hintFinder != null &&
                   m_Board.inputState.hintFinder.IsInHint(block);
        }
    }

    public class NoChain : IChainQueries
    {
        public virtual bool IsInChain(Block block) { return false; }
        public virtual bool ResolvePending() { return false; }
        public virtual bool NoChainPossible() { return false; }
        public virtual bool InGuidedPhase() { return false; }
        public virtual bool HintContains(Block block) { return false; }
    }
}
