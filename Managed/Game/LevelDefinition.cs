using System;
using System.Collections.Generic;
using System.Globalization;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    [Serializable]
    public class LevelRules
    {
        public int rulesFlags;
        public bool noNewOpponents = true;
    }

    // An opponent the level sends, in the order they come on.
    [Serializable]
    public class OpponentEntry
    {
        public OpponentDefinition definition;
        public int level;
    }

    [Serializable]
    public class SpawnEntry
    {
        public BlockGroup group;
        public float weight;
        // -1: the group's own spawn cap applies.
        public int cap = -1;
    }

    // One level of the board game: its spawn table, move limit, price and layouts.
    public class LevelDefinition : ScriptableObject
    {
        public const int MaxCappedDraws = 1000;
        // The most cells a side of the board has. Every cell is a block game object, plus as
        // many spawn cells above; on a phone's screen a cell of a larger board would be a few
        // pixels wide.
        public const int MaxBoardSide = 100;

        public LevelRules levelRules = new LevelRules();
        public string title = "";
        public string extraScene = "";
        public LevelTheme environment;
        // The effects scene's segments, as indices into the theme's segment catalogue.
        public int[] environmentSetup;
        public LevelGoals goals = new LevelGoals();
        public SpawnEntry[] spawnTable = new SpawnEntry[0];
        public OpponentEntry[] opponents = new OpponentEntry[0];
        public List<List<Vector2>> scriptedChains = new List<List<Vector2>>();
        public BlockLayout blockLayout;
        public WallLayout wallLayout;
        public ModifierLayout modifierLayout;
        public float[] cumulativeWeights;
        public int moveLimit = 20;
        public float priceMultiplier = 1f;
        public int guidedMoves;
        public float totalWeight;

        // Why the level cannot be played, or null: a missing or oversized layout, a spawn table
        // that cannot be drawn from (below), groups with nothing to spawn and guided chains off
        // the board.
        public string Validate()
        {
            if (blockLayout == null || blockLayout.Width() < 1 || blockLayout.Height() < 1)
                return "the level has no block layout";
            if (blockLayout.Width() > MaxBoardSide || blockLayout.Height() > MaxBoardSide)
                return "the board is " + blockLayout.Width() + " x " + blockLayout.Height() + " cells, more than " +
                       MaxBoardSide + " x " + MaxBoardSide;
            string spawn = SpawnTableProblem();
            if (spawn != null)
                return spawn;
            for (int i = 0; i < blockLayout.Count(); i++)
            {
                BlockGroup group = blockLayout.GetAt(i);
                if (group != null && (group.members == null || group.members.Count == 0 || group.members.Contains(null)))
                    return "the block layout names a group without block types";
            }
            return ValidateScriptedChains();
        }

        // Why no group can be drawn from the spawn table, or null. Only what a draw cannot get
        // past is refused: no entries, an entry without block types (nothing to spawn), a NaN
        // weight or sum, a sum below 0, where a draw between 0 and the sum can lie above every
        // running sum and the scan would miss on every draw, and a sum that finite weights carry
        // past the largest float. Any other table finds an entry on every draw: the last running
        // sum is the sum itself (an infinite weight draws infinity and lands on its entry).
        private string SpawnTableProblem()
        {
            if (spawnTable == null || spawnTable.Length == 0)
                return "the spawn table is empty";
            float total = 0f;
            bool infiniteWeight = false;
            for (int i = 0; i < spawnTable.Length; i++)
            {
                SpawnEntry entry = spawnTable[i];
                if (entry == null || entry.group == null)
                    return "spawn entry " + i + " names no block group";
                if (entry.group.members == null || entry.group.members.Count == 0 || entry.group.members.Contains(null))
                    return "spawn entry " + i + " names a group without block types";
                if (float.IsNaN(entry.weight))
                    return "spawn entry " + i + " has the weight " + entry.weight;
                infiniteWeight |= float.IsInfinity(entry.weight);
                total += entry.weight;
            }
            if (!(total >= 0f) || (float.IsInfinity(total) && !infiniteWeight))
                return "the spawn weights add up to " + total;
            return null;
        }

        // A guided chain's cells index the visible board: one outside it would be read past the
        // grid (or, with a negative x, in the row below) on every frame of the move.
        private string ValidateScriptedChains()
        {
            if (scriptedChains == null)
                return null;
            int width = blockLayout.Width(), height = blockLayout.Height();
            for (int i = 0; i < scriptedChains.Count; i++)
            {
                if (scriptedChains[i] == null)
                    continue;
                foreach (Vector2 cell in scriptedChains[i])
                {
                    bool whole = cell.x == Math.Floor(cell.x) && cell.y == Math.Floor(cell.y);
                    if (!whole || cell.x < 0f || cell.y < 0f || cell.x >= width || cell.y >= height)
                        return "scripted chain " + i + " names the cell (" + cell.x.ToString(CultureInfo.InvariantCulture) + ", " +
                               cell.y.ToString(CultureInfo.InvariantCulture) + "), outside the " +
                               width + " x " + height + " board";
                }
            }
            return null;
        }

        public void ClearSpawnCache()
        {
            cumulativeWeights = null;
        }

        // The group of the next spawned block, by weight, skipping groups at their cap. After
        // MaxCappedDraws draws on capped-out entries the first entry's group is returned over its
        // cap. A table no draw can get an entry from gives none, with an error.
        public BlockGroup PickSpawnElement(Board board)
        {
            if (cumulativeWeights == null || cumulativeWeights.Length == 0)
            {
                string problem = SpawnTableProblem();
                if (problem != null)
                {
                    Debug.LogError("LevelDefinition: no spawn from \"" + name + "\": " + problem);
                    return null;
                }
                int n = spawnTable.Length;
                cumulativeWeights = new float[n];
                totalWeight = 0f;
                for (int i = 0; i < n; i++)
                {
                    totalWeight += spawnTable[i].weight;
                    cumulativeWeights[i] = totalWeight;
                }
            }
            int attempts = 0;
            while (attempts < MaxCappedDraws)
            {
                float r = BoardRandom.Range(0f, totalWeight);
                int found = -1;
                for (int i = 0; i < cumulativeWeights.Length; i++)
                {
                    if (cumulativeWeights[i] >= r)
                    {
                        found = i;
                        break;
                    }
                }
                // Past the last sum only when a source draws above the total: the last entry
                // with weight holds the end of the range.
                if (found < 0)
                    found = LastWeighted();
                SpawnEntry entry = spawnTable[found];
                int cap = entry.cap >= 0 ? entry.cap : entry.group.spawnCap;
                if (cap < 0 || Board.CountOnBoard(entry.group) < cap)
                    return entry.group;
                attempts++;
            }
            return spawnTable[0].group;
        }

        private int LastWeighted()
        {
            for (int i = spawnTable.Length - 1; i > 0; i--)
                if (spawnTable[i].weight > 0f)
                    return i;
            return 0;
        }

        // The first entry whose own cap is negative (the group's cap is not looked at), else the
        // first entry. None for an empty table.
        public BlockGroup GetUncappedElement()
        {
            if (spawnTable == null || spawnTable.Length == 0)
            {
                Debug.LogError("LevelDefinition: \"" + name + "\" has an empty spawn table");
                return null;
            }
            foreach (SpawnEntry entry in spawnTable)
                if (entry != null && entry.cap < 0)
                    return entry.group;
            return spawnTable[0].group;
        }
    }
}
