using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    [Serializable]
    public class LevelRequirement
    {
        public int resource;
        public int amount;
    }

    [Serializable]
    public class TeamLevelEntry : ThresholdEntry
    {
        public LevelRequirement[] requirements = new LevelRequirement[0];
        // What the screens show of the character from this level on.
        public Texture picture;
        public LocalizedText abilityText = new LocalizedText();
    }

    // One tier of a team character's power: the ability, the charge it needs and the level it
    // applies from.
    [Serializable]
    public class TeamTier
    {
        public CharacterAbility ability;
        public int chargeNeeded = 5;
        public int minLevel = 1;
    }

    public class TeamCharacterDefinition : CharacterDefinition
    {
        public TeamCharacter prefab;
        public Object screenObject;
        public Object kindKey;
        public Object screenIcon;
        public string screenTitle = "";
        public List<TeamTier> tiers = new List<TeamTier>();
        public TeamLevelEntry[] levelTable = new TeamLevelEntry[0];
        public Object screenDescription;
        public float powerMultiplier = 1f;
        // What the screens show of the character; the board reads none of it.
        public LocalizedText nameText = new LocalizedText();
        public LocalizedText descriptionText = new LocalizedText();
        public LocalizedText roleText = new LocalizedText();
        public IconRef abilityIcon = new IconRef();
        public int category;

        public LocalizedText GetAbilityText(int level)
        {
            TeamLevelEntry e = ThresholdList.FindForValue(levelTable, level);
            return e != null ? e.abilityText : null;
        }

        public Texture GetLevelTexture(int level)
        {
            TeamLevelEntry e = ThresholdList.FindForValue(levelTable, level);
            return e != null ? e.picture : null;
        }

        // The character's animated view at a level, under the parent (on its layer, so that the
        // parent's panel camera draws it): its sprites draw the level's picture; null without a
        // prefab.
        public TeamCharacter CreatePreview(int level, Component parent, Object manager)
        {
            if (prefab == null || parent == null)
                return null;
            GameObject view = GameUtils.AsGameObject(Object.Instantiate(prefab.gameObject));
            if (view == null)
                return null;
            view.transform.parent = parent.transform;
            view.transform.localPosition = Vector3.zero;
            view.transform.localScale = Vector3.one;
            GameUtils.SetLayerRecursively(view, parent.gameObject.layer);
            Texture picture = GetLevelTexture(level);
            if (picture != null)
                foreach (Component sprite in view.GetComponentsInChildren(typeof(Sprite2D), true))
                    ((Sprite2D)sprite).pictureOverride = picture;
            return view.GetComponent<TeamCharacter>();
        }
        // The picture of the character in the level display's party panel.
        public IconRef portrait = new IconRef();

        public int GetRequirement(int resource, int level)
        {
            TeamLevelEntry e = ThresholdList.FindForValue(levelTable, level);
            if (e == null || e.requirements == null)
                return -1;
            foreach (LevelRequirement r in e.requirements)
                if (r != null && r.resource == resource)
                    return r.amount;
            return -1;
        }
    }

    // A character of the player's team, one per element: it charges up as the player collects
    // blocks of its element and fires its power once the charge reaches its tier's need.
    public class TeamCharacter : BoardCharacter
    {
        public const int NoChargeNeeded = 999999;

        private Renderer m_CharacterRenderer;
        private TeamCharacterDefinition m_TeamDefinition;
        private Object m_PanelLink;
        private bool m_Hidden;
        private int m_Charge;
        private int m_ChargeTarget;
        private int m_PreviewValue;
        private int m_RenderQueue = -1;
        private float m_FillFrom;
        private float m_FillTo;
        private bool m_ShowCharge;

        public Renderer characterRenderer { get { return m_CharacterRenderer; } set { m_CharacterRenderer = value; } }
        public TeamCharacterDefinition teamDefinition { get { return m_TeamDefinition; } set { m_TeamDefinition = value; } }
        public Object panelLink { get { return m_PanelLink; } set { m_PanelLink = value; } }
        public bool hidden { get { return m_Hidden; } set { m_Hidden = value; } }
        public int charge { get { return m_Charge; } set { m_Charge = value; } }
        public int chargeTarget { get { return m_ChargeTarget; } set { m_ChargeTarget = value; } }
        public int previewValue { get { return m_PreviewValue; } set { m_PreviewValue = value; } }
        public int renderQueue { get { return m_RenderQueue; } set { m_RenderQueue = value; } }
        public float fillFrom { get { return m_FillFrom; } set { m_FillFrom = value; } }
        public float fillTo { get { return m_FillTo; } set { m_FillTo = value; } }
        public bool showCharge { get { return m_ShowCharge; } set { m_ShowCharge = value; } }

        public static TeamCharacter Create(TeamCharacterDefinition definition, int level, Transform slot,
                                           BoardCharacterManager manager)
        {
            if (definition == null)
            {
                Debug.LogError("TeamCharacter: no definition");
                return null;
            }
            TeamCharacter c = Spawn(definition.prefab, definition, level, 0, slot, manager) as TeamCharacter;
            if (c == null)
                return null;
            c.m_TeamDefinition = definition;
            c.m_RenderQueue = -1;
            Transform t = c.boneAnimation.transform;
            Vector3 p = t.localPosition;
            t.localPosition = new Vector3(p.x, p.y + manager.teamAnimationOffset, p.z);
            return c;
        }

        // A character shown in an interface panel (the lineup and level screens): it stands on
        // the holder widget without the board's animation offset, draws after the holder, and
        // takes the holder's depth (its local z, when above 0) as its scale.
        public static TeamCharacter CreateInPanel(TeamCharacterDefinition definition, int level, UIWidget holder,
                                                  BoardCharacterManager manager)
        {
            if (holder == null)
            {
                Debug.LogError("TeamCharacter: no widget to show " + (definition != null ? definition.name : "a character") + " in");
                return null;
            }
            TeamCharacter c = Create(definition, level, holder.transform, manager);
            if (c == null)
                return null;
            Transform t = c.boneAnimation.transform;
            Vector3 p = t.localPosition;
            t.localPosition = new Vector3(p.x, p.y - manager.teamAnimationOffset, p.z);
            c.m_RenderQueue = holder.depth + 3000;
            float z = holder.transform.localPosition.z;
            float s = z > 0f ? z : 1f;
            c.transform.localScale = new Vector3(s, s, s);
            GameUtils.SetLayerRecursively(c.gameObject, holder.gameObject.layer);
            c.m_CharacterRenderer = c.GetComponentInChildren<Renderer>();
            c.ApplyRenderQueue();
            return c;
        }

        public void ApplyRenderQueue()
        {
            if (m_RenderQueue != -1 && m_CharacterRenderer != null && m_CharacterRenderer.material != null)
                m_CharacterRenderer.material.renderQueue = m_RenderQueue;
        }

        public void SetHidden(bool value)
        {
            if (m_Hidden == value)
                return;
            m_Hidden = value;
            RefreshAnimation();
        }

        // A block of the character's element was collected.
        public void AddCharge()
        {
            m_Charge += CharacterServices.Flow.DoubleCount ? 2 : 1;
            UpdateCharge(-1, 0);
        }

        public void ResetCharge()
        {
            m_Charge = 0;
            UpdateCharge(0, 0);
        }

        private TeamTier FirstTier()
        {
            if (m_TeamDefinition == null || m_TeamDefinition.tiers == null)
                return null;
            foreach (TeamTier t in m_TeamDefinition.tiers)
                if (t != null && level >= t.minLevel)
                    return t;
            return null;
        }

        public int GetChargeNeeded()
        {
            TeamTier t = FirstTier();
            return t != null ? t.chargeNeeded : NoChargeNeeded;
        }

        public CharacterAbility GetTier(bool requireCharge)
        {
            TeamTier t = FirstTier();
            if (t == null || (requireCharge && m_Charge < t.chargeNeeded))
                return null;
            return t.ability;
        }

        // The charge bar: the fill now and after the chain being drawn (delta more blocks, -1
        // keeping the previous target), shown only while something happens to it.
        public void UpdateCharge(int delta, int value)
        {
            ICharacterFlow flow = CharacterServices.Flow;
            if (flow == null)
                return;
            CharacterAbility a = GetTier(false);
            m_ShowCharge = IsAbilityUnlocked() && a != null && a.repeatCount > 0 && !flow.Won && !flow.Lost;
            float needed = GetChargeNeeded();
            float f = Math.Max(0, m_Charge) / needed;
            m_FillFrom = m_FillTo = f;
            m_PreviewValue = value;
            if (!m_ShowCharge)
                return;
            float f1 = Math.Min(1f, f);
            m_ShowCharge = delta > 0 || f1 == 1f || excited || reacting || attacking;
            if (delta >= 0)
                m_ChargeTarget = m_Charge + delta;
            if (!m_ShowCharge)
                return;
            m_FillFrom = f1;
            m_FillTo = Math.Min(1f, Math.Max(0, m_ChargeTarget) / needed);
        }

        public override int PickTargetIndex()
        {
            List<Block> targets = GetTargets();
            if (targets == null)
                return 0;
            for (int i = 0; i < targets.Count; i++)
                if (targets[i] != null && targets[i].type != null && targets[i].type.element != null &&
                    definition != null && targets[i].type.element == definition.element)
                    return i;
            return BoardRandom.Range(0, targets.Count);
        }

        public override List<Block> GetTargets()
        {
            Board board = Board.Instance;
            return board != null && board.turnEffectsState != null ? board.turnEffectsState.freshBlocks : null;
        }

        public override bool PerformAbilityStep(CharacterAbility a)
        {
            bool done = base.PerformAbilityStep(a);
            if (done)
            {
                ResetCharge();
                CharacterServices.Flow.CountAbility(false);
            }
            return done;
        }

        public override CharacterAbility GetReadyAbility()
        {
            return GetTier(true);
        }

        public override AnimationEntry GetStateAnimation()
        {
            if (m_Hidden && manager != null)
                return manager.hiddenEntry;
            return base.GetStateAnimation();
        }

        public override void RefreshAnimation()
        {
            UpdateCharge(-1, 0);
            base.RefreshAnimation();
        }

        public override void OnLevelEnd()
        {
            base.OnLevelEnd();
            SetHidden(true);
            UpdateCharge(0, 0);
        }
    }
}
