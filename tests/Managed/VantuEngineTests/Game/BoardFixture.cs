using System;
using System.Collections.Generic;
using Game;
using VantuEngine;

namespace VantuTests.GameBoard
{
    // Draws from a seeded generator, so that a run of picks is the same every time.
    public sealed class SeededRandom : IRandomSource
    {
        private readonly System.Random m_Random;

        public SeededRandom(int seed)
        {
            m_Random = new System.Random(seed);
        }

        public float Range(float min, float max)
        {
            return min + (float)m_Random.NextDouble() * (max - min);
        }

        public int Range(int min, int max)
        {
            return min >= max ? min : m_Random.Next(min, max);
        }
    }

    // Keeps what the board would draw.
    public sealed class RecordingView : SilentBoardView
    {
        public readonly List<string> lines = new List<string>();

        public override void ModifierShown(BlockModifier modifier, string frame)
        {
            lines.Add("modifier " + frame);
        }

        public override void ModifierRemoved(BlockModifier modifier)
        {
            lines.Add("modifier gone");
        }

        public override void WallShown(Wall wall, string frame)
        {
            lines.Add("wall " + frame);
        }

        public override void WallRemoved(Wall wall)
        {
            lines.Add("wall gone");
        }
    }

    // A board on a level of its own, with the services and globals the board touches put back
    // when it is disposed.
    public sealed class BoardFixture : IDisposable
    {
        public readonly List<VantuEngine.Object> made = new List<VantuEngine.Object>();
        public readonly RecordingView view = new RecordingView();
        public readonly LevelCounters counters = new LevelCounters();
        public GameObject boardObject;
        public Game.Board board;
        public LevelDefinition level;

        public BoardFixture(int seed)
        {
            BoardServices.Reset();
            BoardServices.View = view;
            BoardServices.Flow = counters;
            BoardRandom.Source = new SeededRandom(seed);
            // The flights' paths come from the board's pool, as in the game's scenes.
            GameObject prefab = new GameObject("Path");
            prefab.SetActive(false);
            new GameObject("point 0 start").transform.parent = prefab.transform;
            new GameObject("point 1 end").transform.parent = prefab.transform;
            made.Add(prefab);
            GameObject poolObject = new GameObject("Path pool");
            poolObject.SetActive(false);
            pathPool = poolObject.AddComponent<ObjectPool>();
            pathPool.Prefab = prefab;
            pathPool.Key = Game.Board.PathPoolKey;
            pathPool.InitialCount = 2;
            poolObject.SetActive(true);
            made.Add(poolObject);
        }

        public ObjectPool pathPool;

        public T Make<T>(string name) where T : ScriptableObject
        {
            T asset = ScriptableObject.CreateInstance<T>();
            asset.name = name;
            made.Add(asset);
            return asset;
        }

        public ElementType Element(string name)
        {
            return Make<ElementType>(name);
        }

        // A type of one element that links with its own element.
        public BlockType Type(string name, ElementType element)
        {
            BlockType type = Make<BlockType>(name);
            type.element = element;
            if (element != null)
                type.linkElements.Add(element);
            return type;
        }

        public BlockGroup Group(string name, params BlockType[] members)
        {
            BlockGroup group = Make<BlockGroup>(name);
            group.members.AddRange(members);
            return group;
        }

        public LevelDefinition Level(int width, int height, BlockGroup fill, params SpawnEntry[] table)
        {
            level = Make<LevelDefinition>("Level");
            level.blockLayout = new BlockLayout(width, height);
            if (fill != null)
                for (int i = 0; i < level.blockLayout.Count(); i++)
                    level.blockLayout.SetAt(i, fill);
            level.spawnTable = table;
            return level;
        }

        public static SpawnEntry Entry(BlockGroup group, float weight, int cap)
        {
            SpawnEntry entry = new SpawnEntry();
            entry.group = group;
            entry.weight = weight;
            entry.cap = cap;
            return entry;
        }

        // A board set up on the level.
        public Game.Board Board(LevelDefinition definition)
        {
            boardObject = new GameObject("Test Board");
            board = boardObject.AddComponent<Game.Board>();
            Assert.IsTrue(board.SetUp(definition), "the board sets up on the level");
            return board;
        }

        // A board with one plain group, the level empty or full.
        public Game.Board Plain(int width, int height, bool full)
        {
            BlockGroup group = Group("Plain", Type("Red", Element("Fire")));
            return Board(Level(width, height, full ? group : null, Entry(group, 1f, -1)));
        }

        public void Dispose()
        {
            Walls.RemoveAllWalls();
            if (boardObject != null)
                VantuEngine.Object.DestroyImmediate(boardObject);
            foreach (VantuEngine.Object asset in made)
                if (asset != null)
                    VantuEngine.Object.DestroyImmediate(asset);
            Block.transit.Clear();
            BoardServices.Reset();
            BoardRandom.Source = BoardRandom.Engine;
            LevelContext.Clear();
            Assert.IsTrue(Game.Board.Instance == null, "the board is gone with its game object");
        }
    }
}
