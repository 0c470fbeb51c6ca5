using System.Collections.Generic;
using System.Globalization;
using VantuEngine;

namespace Game
{
    // A level as the scene describes it: the colours of its blocks with their spawn weights, the
    // layout as rows of colour initials (top row first, '.' for an empty cell), the move limit and
    // the block that the board's blocks are copies of. On wake it becomes the level being played:
    // an element, a block type and a group per colour and the level definition over them, checked
    // before the board takes it.
    public class LevelSource : MonoBehaviour
    {
        public string title = "";
        public int levelIndex;
        public string[] colours = new string[0];
        public float[] weights = new float[0];
        public string[] rows = new string[0];
        public int moveLimit = 20;
        public Color[] tints = new Color[0];
        // The sprite sheet of each colour's blocks; none: the blocks are tinted.
        public SpriteType[] sheets = new SpriteType[0];
        // The sounds of every colour's blocks when hit and when destroyed.
        public SoundEffect hitSound;
        public SoundEffect destroySound;
        // The block the board's blocks are copies of, kept inactive in the scene.
        public GameObject blockPrefab;
        // How the scene looks around the board, and per colour the blocks to collect (0: none).
        public LevelTheme theme;
        public int[] goals = new int[0];
        // The effects scene's segments above the board, as indices into the theme's segments.
        public int[] effectsSetup = new int[0];
        // What every block of the level earns when it is collected, by reward kind (none: nothing).
        public int[] blockRewards = new int[0];
        // The level's opponents, front first, each a definition at a level.
        public OpponentEntry[] opponents = new OpponentEntry[0];

        // The level the last source built. It holds the objects of the scene load that built it
        // (theme, block prefab, sprite sheets), which go with that load: a scene loaded again (a
        // paid restart, a replay) builds its level again from its own values.
        private static LevelDefinition s_Built;

        // The levels of the map's nodes, by level number (inactive holders of their own sources);
        // a number without one plays this source's level under the chosen number.
        public LevelSource[] levels = new LevelSource[0];

        // A level chosen before the scene loaded (on the map) is the one played: a definition
        // with its board, or else the listed source of its number (the map's definitions only
        // describe their levels: the board's blocks are this scene's).
        void Awake()
        {
            LevelDefinition current = LevelContext.currentLevelDef;
            if (current != null && !ReferenceEquals(current, s_Built) && current.Validate() == null)
                return;
            int chosen = LevelContext.currentLevelIndex;
            LevelSource source = this;
            if (chosen >= 0 && levels != null && chosen < levels.Length && levels[chosen] != null)
                source = levels[chosen];
            string problem;
            LevelDefinition level = source.Build(out problem);
            s_RefusedFor = current;
            s_RefusedTitle = level == null ? source.title : null;
            s_Refusal = problem;
            if (level == null)
                return;
            s_Built = level;
            LevelContext.currentLevelDef = level;
            LevelContext.currentLevelIndex = chosen >= 0 ? chosen : levelIndex;
        }

        // The source that last failed to build the level to play in place of a definition (none
        // when the last one built it), and the rule its values break: the board names them when
        // it refuses that definition, not the described level's missing board.
        private static string s_RefusedTitle;
        private static LevelDefinition s_RefusedFor;
        private static string s_Refusal;

        // The title of the source that could not stand in for definition, and why; false when
        // the last source woken for it built its level.
        public static bool RefusalFor(LevelDefinition definition, out string title, out string problem)
        {
            bool refused = s_RefusedTitle != null && ReferenceEquals(s_RefusedFor, definition);
            title = refused ? s_RefusedTitle : null;
            problem = refused ? s_Refusal : null;
            return refused;
        }

        // The level, or none (with an error) when the values do not describe one.
        public LevelDefinition Build()
        {
            string problem;
            return Build(out problem);
        }

        public LevelDefinition Build(out string problem)
        {
            problem = null;
            LevelDefinition level = BuildLevel(ref problem);
            if (problem != null)
                Debug.LogError(string.Format(CultureInfo.InvariantCulture, "LevelSource: level \"{0}\" {1}", title, problem));
            return level;
        }

        private LevelDefinition BuildLevel(ref string problem)
        {
            int count = colours == null ? 0 : colours.Length;
            if (count == 0 || weights == null || weights.Length != count)
                return Refuse(ref problem, "needs one spawn weight for each of its " + count + " colours");
            int height = rows == null ? 0 : rows.Length;
            int width = height == 0 || rows[0] == null ? 0 : rows[0].Length;
            if (width == 0)
                return Refuse(ref problem, "has no rows");
            if (width > LevelDefinition.MaxBoardSide || height > LevelDefinition.MaxBoardSide)
                return Refuse(ref problem, "is " + width + " x " + height + " cells: a board has at most " + LevelDefinition.MaxBoardSide +
                              " x " + LevelDefinition.MaxBoardSide);
            if (tints != null && tints.Length != 0 && tints.Length != count)
                return Refuse(ref problem, "needs no tints or one for each of its " + count + " colours");
            if (sheets != null && sheets.Length != 0 && sheets.Length != count)
                return Refuse(ref problem, "needs no sheets or one for each of its " + count + " colours");
            if (goals != null && goals.Length != 0 && goals.Length != count)
                return Refuse(ref problem, "needs no goals or one for each of its " + count + " colours");
            GameObject prefab = blockPrefab;
            BlockGroup[] groups = new BlockGroup[count];
            LevelDefinition level = ScriptableObject.CreateInstance<LevelDefinition>();
            level.name = title;
            level.title = title;
            level.moveLimit = moveLimit;
            level.environment = theme;
            level.environmentSetup = effectsSetup;
            if (opponents != null)
                level.opponents = (OpponentEntry[])opponents.Clone();
            level.spawnTable = new SpawnEntry[count];
            List<LevelGoalEntry> entries = new List<LevelGoalEntry>();
            for (int i = 0; i < count; i++)
            {
                string colour = colours[i] ?? "";
                if (colour.Length == 0)
                    return Refuse(ref problem, "has a colour without a name");
                ElementType element = ScriptableObject.CreateInstance<ElementType>();
                element.name = colour;
                if (tints != null && tints.Length == count)
                    element.color1 = tints[i];
                BlockType type = ScriptableObject.CreateInstance<BlockType>();
                type.name = colour;
                type.element = element;
                type.prefab = prefab;
                if (sheets != null && sheets.Length == count)
                    type.spriteType = sheets[i];
                type.hitSound = hitSound;
                type.destroySound = destroySound;
                if (blockRewards != null && blockRewards.Length > 0)
                    type.resourceRewards = (int[])blockRewards.Clone();
                type.linkElements.Add(element);
                groups[i] = ScriptableObject.CreateInstance<BlockGroup>();
                groups[i].name = colour;
                groups[i].members.Add(type);
                if (goals != null && goals.Length == count && goals[i] > 0)
                {
                    LevelGoalEntry goal = new LevelGoalEntry();
                    goal.element = element;
                    goal.required = goals[i];
                    entries.Add(goal);
                }
                SpawnEntry entry = new SpawnEntry();
                entry.group = groups[i];
                entry.weight = weights[i];
                level.spawnTable[i] = entry;
            }
            level.goals.entries = entries.ToArray();
            level.blockLayout = new BlockLayout(width, height);
            for (int r = 0; r < height; r++)
            {
                string row = rows[r] ?? "";
                if (row.Length != width)
                    return Refuse(ref problem, "row " + (r + 1) + " is " + row.Length + " cells wide, not " + width);
                for (int x = 0; x < width; x++)
                {
                    if (row[x] == '.')
                        continue;
                    int found = -1;
                    for (int i = 0; i < count && found < 0; i++)
                        if (char.ToUpperInvariant(colours[i][0]) == char.ToUpperInvariant(row[x]))
                            found = i;
                    if (found < 0)
                        return Refuse(ref problem, "row " + (r + 1) + " names no colour with '" + row[x] + "'");
                    level.blockLayout.Set(x, height - 1 - r, groups[found]);
                }
            }
            string rule = level.Validate();
            if (rule != null)
                return Refuse(ref problem, rule);
            return level;
        }

        private static LevelDefinition Refuse(ref string problem, string rule)
        {
            problem = rule;
            return null;
        }
    }
}
