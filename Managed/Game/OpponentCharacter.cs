using System;
using System.Collections.Generic;
using Glidebone;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    [Serializable]
    public class ElementMultiplier
    {
        public ElementType element;
        public float multiplier = 1f;
    }

    // An opponent's power: which ability, every how many moves, how often at most, and the draw
    // below which it goes for the special blocks first.
    [Serializable]
    public class OpponentAttack
    {
        public CharacterAbility ability;
        public int interval = 1;
        public int maxAttacks = 1000;
        public float targetThreshold;
    }

    [Serializable]
    public class OpponentLevelRecord : ThresholdEntry
    {
        public Object screenData;
        public List<ElementMultiplier> multipliers = new List<ElementMultiplier>();
        public OpponentAttack attack = new OpponentAttack();
        public int maxHealth = 1;
    }

    public class OpponentDefinition : CharacterDefinition
    {
        public OpponentCharacter prefab;
        public OpponentLevelRecord[] opponentLevels = new OpponentLevelRecord[0];
        public Vector3 screenOffset;
        public Vector3 screenScale;
        // How the effects scene's viewpoint frames the opponent (Euler angles, then the offset's
        // position), and where its marker stands, in units of the effects items' scale.
        public Vector3 framingRotation;
        public Vector3 framingPosition;
        public Vector3 markerOffset;
        // What the opponent drops, in order; the display shows the next one's icon.
        public OpponentDrop[] drops = new OpponentDrop[0];
    }

    [Serializable]
    public class OpponentDrop
    {
        public IconRef icon = new IconRef();
    }

    // An opponent of the level: the front one of the queue takes the damage of the player's
    // chains, shows its health, reacts to hits, attacks the board every few moves and is removed
    // when its health runs out.
    public class OpponentCharacter : BoardCharacter
    {
        public const string HitOverTag = "hit over";

        private OpponentDefinition m_OpponentDefinition;
        private OpponentLevelRecord m_LevelData;
        private float m_PredictedHealth = -1f;
        private float m_Health;
        private int m_ActiveSince = -1;
        private int m_LastAttackMove = -1;
        private int m_AttackCount;
        private bool m_Hit;
        private float m_FillPreview;
        private float m_FillNow;
        private int m_Dropped;

        // What defeating it gives, per reward kind (none: nothing).
        public int[] rewardAmounts;

        public OpponentDefinition opponentDefinition { get { return m_OpponentDefinition; } set { m_OpponentDefinition = value; } }
        public OpponentLevelRecord levelData { get { return m_LevelData; } set { m_LevelData = value; } }
        public float predictedHealth { get { return m_PredictedHealth; } set { m_PredictedHealth = value; } }
        public float health { get { return m_Health; } set { m_Health = value; } }
        public int activeSince { get { return m_ActiveSince; } set { m_ActiveSince = value; } }
        public int lastAttackMove { get { return m_LastAttackMove; } set { m_LastAttackMove = value; } }
        public int attackCount { get { return m_AttackCount; } set { m_AttackCount = value; } }
        public bool hit { get { return m_Hit; } set { m_Hit = value; } }
        public float fillPreview { get { return m_FillPreview; } set { m_FillPreview = value; } }
        public float fillNow { get { return m_FillNow; } set { m_FillNow = value; } }
        // How many entries of the drop list have dropped.
        public int dropped { get { return m_Dropped; } set { m_Dropped = value; } }

        // None (with a log line) for a definition without a record for the level or whose record
        // gives no health: such an opponent could neither show a health bar nor be defeated.
        public static OpponentCharacter Create(OpponentDefinition definition, int level, Transform slot,
                                               BoardCharacterManager manager)
        {
            if (definition == null)
            {
                Debug.LogError("OpponentCharacter: no definition");
                return null;
            }
            OpponentLevelRecord data = ThresholdList.FindForValue(definition.opponentLevels, level);
            if (data == null || data.maxHealth < 1)
            {
                Debug.LogError("OpponentCharacter: " + definition.name + " has no maximum health at level " + level);
                return null;
            }
            OpponentCharacter c = Spawn(definition.prefab, definition, level, 1, slot, manager) as OpponentCharacter;
            if (c == null)
                return null;
            c.m_OpponentDefinition = definition;
            c.m_LevelData = data;
            c.m_Health = data.maxHealth;
            c.m_ActiveSince = c.m_LastAttackMove = -1;
            c.m_AttackCount = 0;
            return c;
        }

        private bool MultipliersApply()
        {
            return m_LevelData != null && m_LevelData.multipliers != null && m_LevelData.multipliers.Count > 0 &&
                   CharacterServices.Stage() >= CharacterServices.Flow.MultiplierUnlockStage - 1;
        }

        private float DefaultMultiplier()
        {
            return manager != null ? manager.defaultMultiplier : 1f;
        }

        // Never below 0: a negative multiplier would heal the opponent in its damage, its flight
        // and the chain's preview alike.
        public float GetMultiplier(ElementType element)
        {
            if (element != null && MultipliersApply())
                foreach (ElementMultiplier m in m_LevelData.multipliers)
                    if (m != null && m.element == element)
                        return Math.Max(m.multiplier, 0f);
            return Math.Max(DefaultMultiplier(), 0f);
        }

        public ElementType GetImmuneElement()
        {
            if (MultipliersApply())
                foreach (ElementMultiplier m in m_LevelData.multipliers)
                    if (m != null && m.multiplier == 0f)
                        return m.element;
            return null;
        }

        // True when the damage defeated the opponent, which is then removed and destroyed.
        public bool TakeDamage(float amount, ElementType element)
        {
            float d = amount * GetMultiplier(element);
            if (d == 0f)
                return false;
            // The tier of the chain that dealt the hit chooses its clip and effects.
            Board board = Board.Instance;
            ChainTier tier = board != null && board.resolveState != null ? board.GetTierFor(board.resolveState.committedCount)
                                                                         : null;
            CharacterServices.Audio.Play(definition != null ? definition.hitSound : null);
            ICharacterEffects effects = CharacterServices.LiveEffects();
            FloatingEffects layer = effects as FloatingEffects;
            if (layer != null && tier != null && tier.hitClip != null)
                layer.PlayClip(tier.hitClip);
            m_Health -= d;
            UpdateHealthBar();
            Vector3 offset = levelRecord != null ? levelRecord.hitEffectOffset : Vector3.zero;
            Vector3 at = effects != null
                             ? effects.GetLastItemScreenPosition(offset) - new Vector3(Screen.width, Screen.height, 0f) * 0.5f
                             : transform.position + offset;
            if (m_Health > 0f)
            {
                if (tier != null && !m_Hit)
                    SpawnEffect(tier.opponentHitEffect, at);
                SetHit(true);
                return false;
            }
            CharacterServices.Flow.RecordDefeat(this);
            if (tier != null)
                SpawnEffect(tier.opponentDefeatEffect, at);
            if (manager != null)
                manager.RemoveCharacter(this);
            CharacterServices.Audio.Play(definition != null ? definition.defeatSound : null);
            Object.Destroy(gameObject);
            return true;
        }

        // At the point's x and y and the prefab's own z, under the character manager.
        private void SpawnEffect(GameObject prefab, Vector3 at)
        {
            if (prefab == null)
                return;
            Vector3 position = new Vector3(at.x, at.y, prefab.transform.position.z);
            GameObject effect = (GameObject)Object.Instantiate(prefab, position, prefab.transform.rotation);
            if (manager != null)
                effect.transform.parent = manager.transform;
        }

        // Where a reward flight from this opponent starts.
        public Vector3 GetRewardPosition(Vector3 offset)
        {
            return transform.position + offset;
        }

        public void ResetAttackTimer()
        {
            m_ActiveSince = m_LastAttackMove = BoardServices.Flow.MovesUsed;
            UpdateHealthBar();
        }

        private static string CurrentStateName(Board board)
        {
            PlayState state = board != null && board.inputState != null ? (PlayState)board.inputState : null;
            if (state == null && board != null)
                state = board.resolveState;
            if (state == null || state.owner == null || state.owner.current == null)
                return null;
            return state.owner.current.GetName();
        }

        public void UpdateHealthBar()
        {
            if (m_ActiveSince < 0 || m_LevelData == null)
                return;
            float maxHealth = m_LevelData.maxHealth;
            float now = Math.Max(0f, m_Health) / maxHealth;
            float preview = now;
            Board board = Board.Instance;
            string current = CurrentStateName(board);
            float total = board != null && board.resolveState != null ? board.resolveState.previewTotal : 0f;
            if (board != null && board.inputState != null && board.inputState.HasChain() && total > 0f &&
                current == board.inputState.GetName())
            {
                m_PredictedHealth = Math.Max(0f, m_Health - total);
                preview = m_PredictedHealth / maxHealth;
            }
            else if (m_PredictedHealth >= 0f && current == ChainResolveState.StateName)
            {
                preview = m_PredictedHealth / maxHealth;
            }
            else
            {
                m_PredictedHealth = -1f;
            }
            m_FillPreview = preview;
            m_FillNow = now;
        }

        public void SetHit(bool value)
        {
            if (m_Hit == value)
                return;
            m_Hit = value;
            RefreshAnimation();
        }

        public override List<Block> GetTargets()
        {
            Board board = Board.Instance;
            TurnEffectsState s = board != null ? board.turnEffectsState : null;
            if (s == null || m_LevelData == null)
                return null;
            if (m_LevelData.attack.targetThreshold >= s.randomValue && s.ordinaryTargets.Count > 0)
                return s.priorityTargets;
            return s.ordinaryTargets;
        }

        // On the floating-effects layer the opponent stands in another camera's scene: its power
        // starts at its item's screen point, taken about the screen's centre.
        public override Vector3 GetEffectOrigin(Vector3 offset)
        {
            ICharacterEffects effects = CharacterServices.LiveEffects();
            if (effects == null)
                return transform.position;
            return effects.GetLastItemScreenPosition(offset) - new Vector3(Screen.width / 2, Screen.height / 2, 0f);
        }

        // The icon of the first entry of the definition's drop list that has not dropped yet;
        // none before the drops are shown to the player (the third hint level) or once all
        // have dropped.
        public IconRef GetNextDropIcon()
        {
            OpponentDrop[] drops = m_OpponentDefinition != null ? m_OpponentDefinition.drops : null;
            if (drops == null || !DropsShown())
                return null;
            for (int i = Math.Max(0, m_Dropped); i < drops.Length; i++)
                if (drops[i] != null && drops[i].icon != null)
                    return drops[i].icon;
            return null;
        }

        private static bool DropsShown()
        {
            AppBootstrap bootstrap = AppBootstrap.Instance;
            int from = bootstrap != null ? bootstrap.hintLevelC : 0;
            return CharacterServices.Stage() >= from - 1;
        }

        public override bool PerformAbilityStep(CharacterAbility a)
        {
            bool done = base.PerformAbilityStep(a);
            if (done)
            {
                m_LastAttackMove = BoardServices.Flow.MovesUsed;
                m_AttackCount++;
                CharacterServices.Flow.CountAbility(true);
            }
            return done;
        }

        public override CharacterAbility GetReadyAbility()
        {
            if (m_LevelData == null || m_LevelData.attack == null)
                return null;
            OpponentAttack attack = m_LevelData.attack;
            if (m_ActiveSince < 0 || m_LastAttackMove < 0 || attack.interval <= 0 || m_AttackCount >= attack.maxAttacks)
                return null;
            if (BoardServices.Flow.MovesUsed - m_LastAttackMove >= attack.interval && attack.ability != null &&
                attack.ability.repeatCount > 0)
                return attack.ability;
            return null;
        }

        public override void OnAnimationEvent(UserTriggerEvent triggerEvent)
        {
            if (triggerEvent != null && triggerEvent.tag == HitOverTag)
                SetHit(false);
            else
                base.OnAnimationEvent(triggerEvent);
        }

        public override AnimationEntry GetStateAnimation()
        {
            AnimationEntry e = base.GetStateAnimation();
            if (m_Hit && manager != null && e == manager.idleEntry)
                return manager.hitEntry;
            return e;
        }

        public override void SetAttacking(bool value)
        {
            if (value)
                m_Hit = false;
            base.SetAttacking(value);
        }

        public override Vector3 GetPositionOffset()
        {
            return new Vector3(0f, manager != null ? manager.opponentEffectHeight : 50f, 0f);
        }
    }
}
