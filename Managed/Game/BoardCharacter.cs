using System;
using System.Collections.Generic;
using Glidebone;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // One state animation of the characters: a clip of their bone animation.
    [Serializable]
    public class AnimationEntry
    {
        public string clipName = "";
        public float fadeLength;
        public PlayMode playMode = PlayMode.StopSameLayer;
    }

    [Serializable]
    public class CharacterLevelRecord : ThresholdEntry
    {
        public BoneAnimation animationPrefab;
        public Object screenPrefab;
        public Object screenImage;
        public Vector3 positionOffset;
        public Vector3 scaleFactors = new Vector3(1f, 1f, 1f);
        public Vector3 screenOffset;
        public Vector3 effectOffset;
        public Vector3 hitEffectOffset;
    }

    // What a character does to the board when its power fires: a new block from a group, or a
    // modifier on a block, repeatCount times.
    [Serializable]
    public class CharacterAbility
    {
        public BlockGroup blockGroup;
        public BlockModifierDef modifier;
        public int repeatCount;
    }

    public class CharacterDefinition : ScriptableObject
    {
        // None matches every element.
        public ElementType element;
        public SoundEffect abilitySound;
        public SoundEffect hitSound;
        public SoundEffect defeatSound;
        public SoundEffect endSound;
        public CharacterLevelRecord[] levels = new CharacterLevelRecord[0];
    }

    // The game's character settings, one object kept across scene loads.
    public class CharacterSettings : MonoBehaviour
    {
        public static CharacterSettings instance;
        public int maxItemLevel = 20;
        // The screens outside a level read the characters' power and picture sizes here: the
        // level's character manager exists only in the level scene.
        public PowerCurve powerCurve = new PowerCurve();
        public float pictureReferenceWidth = 256f;
        public float pictureReferenceHeight = 256f;

        private void Awake()
        {
            if (instance != null)
            {
                Object.DestroyImmediate(gameObject);
                return;
            }
            instance = this;
            Object.DontDestroyOnLoad(gameObject);
        }

        private void OnDestroy()
        {
            if (instance == this)
                instance = null;
        }
    }

    // A character beside the board: the player's team (group 0) or an opponent (group 1). It
    // carries a bone animation as a child, plays the state animations the manager holds, reacts
    // to the trigger events of its clips and, when its power fires, acts on blocks of the board.
    public class BoardCharacter : MonoBehaviour
    {
        // The trigger tags of the characters' clips, by index in the tag table.
        public const string FireTag = "fire";
        public const string ReactionOverTag = "reaction over";
        public const string AttackOverTag = "attack over";
        public const string ColorsOnTag = "colors on";
        public const string ColorsOffTag = "colors off";

        private static Dictionary<string, int> s_EventTagTable;

        private BoardCharacterManager m_Manager;
        private CharacterDefinition m_Definition;
        private Transform m_Slot;
        private BoneAnimation m_BoneAnimation;
        private CharacterLevelRecord m_LevelRecord;
        private Vector3 basePosition;
        private Vector3 baseScale;
        private int m_Level;
        private int m_Group;
        private bool m_Reacting;
        private bool m_Excited;
        private bool m_Attacking;
        private UserTriggerCallback m_Listener;

        public BoardCharacterManager manager { get { return m_Manager; } }
        public CharacterDefinition definition { get { return m_Definition; } set { m_Definition = value; } }
        public Transform slot { get { return m_Slot; } set { m_Slot = value; } }
        public BoneAnimation boneAnimation { get { return m_BoneAnimation; } set { m_BoneAnimation = value; } }
        public CharacterLevelRecord levelRecord { get { return m_LevelRecord; } set { m_LevelRecord = value; } }
        public int level { get { return m_Level; } set { m_Level = value; } }
        public int group { get { return m_Group; } set { m_Group = value; } }
        public bool reacting { get { return m_Reacting; } set { m_Reacting = value; } }
        public bool excited { get { return m_Excited; } set { m_Excited = value; } }
        public bool attacking { get { return m_Attacking; } set { m_Attacking = value; } }

        private static Dictionary<string, int> eventTagTable
        {
            get
            {
                if (s_EventTagTable == null)
                {
                    s_EventTagTable = new Dictionary<string, int>(5);
                    s_EventTagTable[FireTag] = 0;
                    s_EventTagTable[ReactionOverTag] = 1;
                    s_EventTagTable[AttackOverTag] = 2;
                    s_EventTagTable[ColorsOnTag] = 3;
                    s_EventTagTable[ColorsOffTag] = 4;
                }
                return s_EventTagTable;
            }
        }

        // A character cloned from prefab, at the definition's record for level, placed in slot
        // and registered with the manager; none (with a log line) when the prefab or the
        // definition cannot make one.
        public static BoardCharacter Spawn(BoardCharacter prefab, CharacterDefinition definition, int level, int group,
                                           Transform slot, BoardCharacterManager manager)
        {
            if (prefab == null || definition == null || manager == null)
            {
                Debug.LogError("BoardCharacter: a character needs a prefab, a definition and a manager");
                return null;
            }
            CharacterLevelRecord record = ThresholdList.FindForValue(definition.levels, level);
            if (record == null || record.animationPrefab == null)
            {
                Debug.LogError("BoardCharacter: " + definition.name + " has no animation for level " + level);
                return null;
            }
            BoardCharacter c = Instantiate(prefab) as BoardCharacter;
            if (c == null)
            {
                Debug.LogError("BoardCharacter: the prefab of " + definition.name + " is not a board character");
                return null;
            }
            c.gameObject.name = definition.name;
            c.m_Definition = definition;
            c.m_Level = level;
            c.m_Manager = manager;
            c.m_Group = group;
            c.m_LevelRecord = record;
            Transform prefabTransform = prefab.transform;
            c.baseScale = Vector3.Scale(prefabTransform.localScale, record.scaleFactors);
            c.basePosition = prefabTransform.localPosition + record.positionOffset;
            BoneAnimation animation = Instantiate(record.animationPrefab) as BoneAnimation;
            if (animation == null)
            {
                Debug.LogError("BoardCharacter: the animation of " + definition.name + " is not a bone animation");
                Object.Destroy(c.gameObject);
                return null;
            }
            Transform source = record.animationPrefab.transform;
            Transform clone = animation.transform;
            clone.parent = c.transform;
            clone.localPosition = source.localPosition;
            clone.localRotation = source.localRotation;
            clone.localScale = source.localScale;
            c.m_BoneAnimation = animation;
            c.AttachTo(slot);
            c.m_Listener = c.OnAnimationEvent;
            animation.AddUserTriggerListener(c.m_Listener);
            AnimationEntry idle = manager.idleEntry;
            if (idle != null && animation.HasClip(idle.clipName))
            {
                animation.Play(idle.clipName);
                BoneAnimationState state = animation[idle.clipName];
                if (state != null)
                    state.normalizedTime = BoardRandom.Range(0f, 1f);
            }
            manager.AddCharacter(c);
            return c;
        }

        // Not virtual: the virtual operations keep the slot order of their declaration.
        protected void Awake()
        {
            useGUILayout = false;
        }

        public void AttachTo(Transform slot)
        {
            m_Slot = slot;
            Transform t = transform;
            t.parent = slot != null ? slot : (m_Manager != null ? m_Manager.transform : null);
            t.localScale = baseScale;
            t.localPosition = GetLocalPosition();
            if (slot == null)
                return;
            int layer = slot.gameObject.layer;
            gameObject.layer = layer;
            foreach (Transform child in t)
                child.gameObject.layer = layer;
        }

        public Vector3 GetLocalPosition()
        {
            return basePosition + GetPositionOffset();
        }

        public bool Matches(ElementType element)
        {
            if (element == null)
                return false;
            return m_Definition == null || m_Definition.element == null || m_Definition.element == element;
        }

        public void SetReacting(bool value)
        {
            if (m_Reacting == value)
                return;
            if (value)
                m_Excited = false;
            m_Reacting = value;
            RefreshAnimation();
        }

        public void SetExcited(bool value)
        {
            if (m_Excited == value)
                return;
            m_Excited = value;
            RefreshAnimation();
        }

        public void PlayAnimationEntry(AnimationEntry entry)
        {
            if (m_BoneAnimation == null || entry == null || !m_BoneAnimation.HasClip(entry.clipName))
                return;
            if (m_BoneAnimation.IsPlaying(entry.clipName))
                m_BoneAnimation.Stop(entry.clipName);
            if (entry.fadeLength > 0f)
                m_BoneAnimation.CrossFade(entry.clipName, entry.fadeLength, entry.playMode);
            else
                m_BoneAnimation.Play(entry.clipName, entry.playMode);
        }

        public bool CanUseAbility()
        {
            CharacterAbility a = GetReadyAbility();
            return a != null && a.repeatCount > 0 && IsAbilityUnlocked() && (a.blockGroup != null || a.modifier != null) &&
                   HasTargets();
        }

        public bool IsAbilityUnlocked()
        {
            return CharacterServices.Stage() >= CharacterServices.Flow.AbilityUnlockStage - 1;
        }

        public void StartAttack()
        {
            SetAttacking(true);
        }

        public bool HasTargets()
        {
            List<Block> targets = GetTargets();
            return targets != null && targets.Count > 0;
        }

        // A target of the power, taken out of the target list so that the steps of one firing
        // hit different blocks.
        public Block PickTarget()
        {
            if (!HasTargets())
                return null;
            List<Block> targets = GetTargets();
            int i = PickTargetIndex();
            if (i < 0 || i >= targets.Count)
                return null;
            Block chosen = targets[i];
            targets.RemoveAt(i);
            return chosen;
        }

        public void RemoveAndDestroy()
        {
            if (m_Manager != null)
                m_Manager.RemoveCharacter(this);
            Object.Destroy(gameObject);
        }

        public virtual int PickTargetIndex()
        {
            List<Block> targets = GetTargets();
            return BoardRandom.Range(0, targets == null ? 0 : targets.Count);
        }

        public virtual List<Block> GetTargets()
        {
            return null;
        }

        public virtual Vector3 GetEffectOrigin(Vector3 offset)
        {
            return transform.position + offset;
        }

        // One step of a firing; false when there was no target left.
        public virtual bool PerformAbilityStep(CharacterAbility a)
        {
            Block t = PickTarget();
            if (t == null)
                return false;
            Board board = t.board;
            Vector3 origin = GetEffectOrigin(m_LevelRecord != null ? m_LevelRecord.effectOffset : Vector3.zero);
            if (a.blockGroup != null)
            {
                // The new block starts a board's height beyond its target's row and jumps onto
                // it. That cell of the hidden rows must be free: a block there would be
                // overwritten and lost from the grid.
                Vector2 cell = t.GetCell();
                LevelDefinition level = LevelContext.currentLevelDef != null ? LevelContext.currentLevelDef : board.level;
                int h = level != null && level.blockLayout != null ? level.blockLayout.Height() : board.VisibleHeight();
                int x = (int)cell.x, y = (int)cell.y + h;
                if (!board.IsInside(x, y, true) || board.GetTile(x, y) != null)
                {
                    Debug.LogError("BoardCharacter: no free cell above (" + x + ", " + (int)cell.y + ") for " + name +
                                   "'s new block");
                    return false;
                }
                Block made = Block.Create(a.blockGroup, null, x, y, board);
                made.Act(t, origin);
            }
            else
            {
                BlockModifier m = t.AddModifier(a.modifier, this);
                if (m != null)
                    t.ReceiveCarrier(m.gameObject, origin);
            }
            CharacterServices.Audio.Play(m_Definition != null ? m_Definition.abilitySound : null);
            return true;
        }

        public virtual CharacterAbility GetReadyAbility()
        {
            return null;
        }

        public virtual void OnAnimationEvent(UserTriggerEvent triggerEvent)
        {
            int index;
            if (triggerEvent == null || triggerEvent.tag == null || !eventTagTable.TryGetValue(triggerEvent.tag, out index))
                return;
            switch (index)
            {
                case 0:
                    SetAttacking(false);
                    CharacterAbility a = GetReadyAbility();
                    if (a != null)
                        for (int i = 0; i < a.repeatCount; i++)
                            if (!PerformAbilityStep(a))
                                break;
                    break;
                case 1:
                    SetReacting(false);
                    break;
                case 2:
                    SetAttacking(false);
                    break;
                case 3:
                    if (m_BoneAnimation != null)
                        m_BoneAnimation.updateColors = true;
                    break;
                case 4:
                    if (m_BoneAnimation != null)
                        m_BoneAnimation.updateColors = false;
                    break;
            }
        }

        public virtual AnimationEntry GetStateAnimation()
        {
            BoardCharacterManager m = m_Manager;
            if (m == null)
                return null;
            if (m_Attacking)
                return m.attackEntry;
            if (m_Reacting)
                return m.reactionEntry;
            if (m_Excited)
                return m.excitedEntry;
            return m.idleEntry;
        }

        public virtual void RefreshAnimation()
        {
            AnimationEntry e = GetStateAnimation();
            if (e != null)
                PlayAnimationEntry(e);
        }

        public virtual void SetAttacking(bool value)
        {
            if (m_Attacking == value)
                return;
            if (value)
                m_Reacting = false;
            m_Attacking = value;
            RefreshAnimation();
        }

        public virtual void OnLevelEnd()
        {
            CharacterServices.Audio.Play(m_Definition != null ? m_Definition.endSound : null);
        }

        public virtual Vector3 GetPositionOffset()
        {
            return Vector3.zero;
        }

        public virtual void OnDestroyed()
        {
            if (m_BoneAnimation != null && m_Listener != null)
                m_BoneAnimation.RemoveUserTriggerListener(m_Listener);
        }

        private void OnDestroy()
        {
            OnDestroyed();
        }
    }
}
