using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // An element: the colour kind chains are built on, with a small palette for the interface.
    // Chains and the level's counters compare elements by identity.
    public class ElementType : ScriptableObject
    {
        // The element's icon, its icon in the goal slots, its goal text with one placeholder for
        // the required count, and the localisation key of its name. The board reads none of them.
        public IconRef icon;
        public IconRef hudIcon;
        public string goalTextKey = "";
        public string nameKey = "";
        public Color color1 = Color.white;
        public Color color2 = Color.white;
        public Color color3 = Color.white;
        public Color color4 = Color.white;
        public Color color5 = Color.white;
        public Color color6 = Color.white;
        public Color color7 = Color.white;
        public Color color8 = Color.white;
        public Color color9 = Color.white;

        public Color GetColor(int slot)
        {
            return GetColor(this, slot, Color.white);
        }

        // The screens' "slot, own colour" form: the slot's red, green and blue with the fallback's
        // alpha (the fallback itself outside 1..9), so a widget keeps the transparency it was given.
        internal static Color GetColorKeepingAlpha(ElementType palette, int slot, Color fallback)
        {
            Color c = GetColor(palette, slot, fallback);
            return new Color(c.r, c.g, c.b, fallback.a);
        }

        // Slots are numbered 1 to 9 in field order; any other slot, or no palette, gives fallback.
        public static Color GetColor(ElementType palette, int slot, Color fallback)
        {
            if (palette == null || slot <= 0 || slot >= 10)
                return fallback;
            switch (slot)
            {
            case 1: return palette.color1;
            case 2: return palette.color2;
            case 3: return palette.color3;
            case 4: return palette.color4;
            case 5: return palette.color5;
            case 6: return palette.color6;
            case 7: return palette.color7;
            case 8: return palette.color8;
            default: return palette.color9;
            }
        }
    }

    // One kind of block: its sprite sheets play on the block's frame-animated sprite, its sounds
    // go through the game's audio.
    public class BlockType : ScriptableObject
    {
        public GameObject prefab;
        public SpriteType spriteType;
        public List<BlockModifierDef> initialModifiers = new List<BlockModifierDef>();
        public ElementType element;
        public List<ElementType> linkElements = new List<ElementType>();
        public int[] resourceRewards = new int[0];
        public SpriteType[] damageSprites = new SpriteType[0];
        public GameObject hitEffect;
        public SoundEffect hitSound;
        public GameObject destroyEffect;
        public SoundEffect destroySound;
        public BlockGroup replacementGroup;
        public AnimationClip destroyClip;
        public GameObject jumpEffect;
        public SoundEffect jumpSound;
        public BlockGroup spreadGroup;
        public GameObject overlayPrefab;
        public string overlaySequence = "";
        public Grid2D<bool> transformPattern;
        public BlockType transformTarget;
        public Grid2D<bool> blastPattern;
        public bool canMove = true;
        public bool canShuffle = true;
        public bool canMatch = true;
        public bool canStartChain = true;
        public bool displaceable;
        public bool linksBothWays;
        public int points;
        public int sweepPoints;
        public int sweepResource;
        public float baseScore = 1f;
        public int hitPoints = 1;
        public bool alwaysReacts;
        public bool hasMoveTimer;
        public int timerInterval = 3;
        public int delayBefore;
        public int delayAfter = 1;
        public int specialStrength;
        public bool burstAllOfElement;

        public bool IsSpecial()
        {
            return HasCells(transformPattern) || HasCells(blastPattern) || specialStrength > 0;
        }

        public bool GivesReward()
        {
            if (points > 0)
                return true;
            if (resourceRewards != null)
                foreach (int amount in resourceRewards)
                    if (amount > 0)
                        return true;
            return false;
        }

        // A pattern has cells when at least one of its cells is set: a sized pattern that sets
        // none has no effect, so it makes no special either.
        public static bool HasCells(Grid2D<bool> pattern)
        {
            if (pattern == null)
                return false;
            for (int i = 0; i < pattern.Count(); i++)
                if (pattern.GetAt(i))
                    return true;
            return false;
        }
    }

    // Interchangeable block types the board draws from, with the default cap of the spawn table.
    public class BlockGroup : ScriptableObject
    {
        public List<BlockType> members = new List<BlockType>();
        public int spawnCap = -1;

        // Only for a group with members: blocks are never created from an empty group (a level
        // definition that names one is refused when it is checked).
        public BlockType PickRandomType()
        {
            return members[BoardRandom.Range(0, members.Count)];
        }
    }
}
