using System;
using System.Collections;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    [Serializable]
    public class ElementSlot
    {
        public Transform anchor;
        public ElementType element;
    }

    [Serializable]
    public class PowerCurve
    {
        public float @base;
        public float perLevel;
    }

    // Owns the level's board characters: the team row, one character per element, and the queue
    // of opponents, front first. It answers the board's questions about them, relays the chain's
    // highlights, forwards damage to the front opponent and moves the queue forward when one is
    // removed.
    public class BoardCharacterManager : MonoBehaviour
    {
        private static BoardCharacterManager s_Instance;

        public Object viewTarget;
        public PowerCurve powerCurve;
        public List<ElementSlot> elementSlots;
        public AnimationEntry idleEntry;
        public AnimationEntry reactionEntry;
        public AnimationEntry excitedEntry;
        public AnimationEntry attackEntry;
        public AnimationEntry hiddenEntry;
        public Transform[] opponentSlots;
        public AnimationEntry hitEntry;
        public List<BoardCharacter> team;
        public List<BoardCharacter> opponents;
        public Vector3[] slotPositions;
        public Vector3[] slotScales;
        public float defaultPower = 0.5f;
        public Vector3 collectOffset;
        public float rowOffset = 12f;
        public float teamAnimationOffset = -30f;
        public float opponentEffectHeight = 50f;
        public bool respawnOpponents;
        public float defaultMultiplier = 1f;
        public float shiftDelay = 0.25f;
        public float shiftDuration = 0.5f;
        public float shiftTimer = -1f;
        public int pendingShift;
        public bool locked;
        public float rowHeight;
        // The party panel of the level display: each slot's colours and frame, and how far above
        // its board anchor the panel stands.
        public PartySlotScheme[] slotSchemes = new PartySlotScheme[0];
        public float panelHeightOffset;

        public static BoardCharacterManager instance { get { return s_Instance; } }

        private void Awake()
        {
            if (s_Instance != null && s_Instance != this)
            {
                Debug.LogError("BoardCharacterManager: a second manager in the scene");
                throw new InvalidOperationException("a board character manager is already in the scene");
            }
            s_Instance = this;
            Prepare();
        }

        private void Prepare()
        {
            if (team == null)
                team = new List<BoardCharacter>(5);
            if (opponents == null)
                opponents = new List<BoardCharacter>(opponentSlots != null ? opponentSlots.Length : 0);
        }

        // The view target goes to the board camera controller, the manager takes the interface
        // scale, and the team row stands where the layout's top element ends. The steps leave
        // open a level without a top element (a theme without a layout): that element's terms
        // count as 0 there, so the row is measured from the screen's bottom.
        private float TeamRowHeight()
        {
            ICharacterLayout layout = CharacterServices.Layout ?? new ScreenCharacterLayout();
            layout.HandViewTarget(viewTarget);
            float s = layout.UiScale;
            // A scale of 0 or beyond the floats would shrink the manager to nothing or divide
            // by 0 below: it counts as 1.
            if (!(s > 0f) || float.IsInfinity(s))
                s = 1f;
            transform.localScale = transform.localScale * s;
            float offset, rectY, scaleY, textureHeight;
            layout.GetTopElement(out offset, out rectY, out scaleY, out textureHeight);
            float h = offset * s + rectY;
            h -= Screen.height * 0.5f;
            h += scaleY * textureHeight;
            return h * (1f / s) + rowOffset;
        }

        private void Start()
        {
            // The team is the profile's lineup: without the profile nothing is laid out or made.
            if (Persons.Instance == null)
                return;
            // Characters made before the first frame are kept.
            Prepare();
            if (!CharacterServices.FlowExists())
                return;
            rowHeight = TeamRowHeight();
            if (elementSlots != null)
                foreach (ElementSlot s in elementSlots)
                    if (s != null && s.anchor != null)
                    {
                        Vector3 p = s.anchor.localPosition;
                        s.anchor.localPosition = new Vector3(p.x, rowHeight, p.z);
                    }
            int slots = opponentSlots != null ? opponentSlots.Length : 0;
            slotPositions = new Vector3[slots];
            slotScales = new Vector3[slots];
            for (int j = 0; j < slots; j++)
                if (opponentSlots[j] != null)
                {
                    slotPositions[j] = opponentSlots[j].localPosition;
                    slotScales[j] = opponentSlots[j].localScale;
                }
            foreach (ItemRecord record in Lineup())
            {
                TeamCharacterDefinition definition = record != null && record.asset != null ? record.asset.target : null;
                if (definition == null)
                    continue;
                Transform anchor = transform;
                if (elementSlots != null)
                    foreach (ElementSlot s in elementSlots)
                        if (s != null && s.element == definition.element && s.anchor != null)
                        {
                            anchor = s.anchor;
                            break;
                        }
                TeamCharacter.Create(definition, record.level, anchor, this);
            }
            LevelDefinition level = LevelContext.currentLevelDef;
            if (level != null && level.opponents != null)
            {
                for (int i = 0; i < level.opponents.Length; i++)
                    if (level.opponents[i] != null)
                        OpponentCharacter.Create(level.opponents[i].definition, level.opponents[i].level,
                                                 GetSlotAnchor(i), this);
                if (level.opponents.Length > 0)
                    FirstOpponentResetAttack();
            }
            ShowTallies(null, null);
        }

        // The player data's lineup; empty while the profile has not made its save manager yet.
        private static List<ItemRecord> Lineup()
        {
            SaveManager manager = Persons.Instance.saveManager;
            PlayerData data = manager != null ? manager.playerData : null;
            return data != null && data.lineupRecords != null ? data.lineupRecords : new List<ItemRecord>();
        }

        public List<BoardCharacter> GetGroup(int group)
        {
            Prepare();
            return group == 0 ? team : opponents;
        }

        public void AddCharacter(BoardCharacter c)
        {
            GetGroup(c.group).Add(c);
        }

        public void RemoveCharacter(BoardCharacter c)
        {
            List<BoardCharacter> list = GetGroup(c.group);
            int i = list.IndexOf(c);
            if (i < 0)
            {
                Debug.LogError("BoardCharacterManager: " + c.name + " is not among its group's characters");
                return;
            }
            pendingShift++;
            list.RemoveAt(i);
            if (!CharacterServices.FlowExists() || c.group != 1 || !gameObject.activeInHierarchy || !enabled)
                return;
            StartCoroutine(Shift());
            LevelDefinition level = LevelContext.currentLevelDef;
            if (level == null || level.levelRules.noNewOpponents || !respawnOpponents)
                return;
            int n = level.opponents != null ? level.opponents.Length : 0;
            if (n == 0)
            {
                Debug.LogError("BoardCharacterManager: the level has no opponents to bring in");
                return;
            }
            // Before any defeat is counted the count is 0; the entry index stays inside the list.
            int e = ((CharacterServices.Flow.DefeatedCount - 1) % n + n) % n;
            OpponentEntry entry = level.opponents[e];
            // On the floating-effects layer the newcomer takes the item after the queue's last.
            ICharacterEffects effects = CharacterServices.LiveEffects();
            if (entry == null || (effects == null && (opponentSlots == null || opponentSlots.Length == 0)))
                return;
            int k = opponents.Count + pendingShift;
            Transform slot = effects != null ? effects.GetOrCreateItem(k) : opponentSlots[Math.Min(k, opponentSlots.Length - 1)];
            OpponentCharacter.Create(entry.definition, entry.level, slot, this);
        }

        private IEnumerator Shift()
        {
            yield return new WaitForSeconds(shiftDelay);
            // On the effects layer the opponents stay on their items: the layer moves instead.
            if (shiftTimer <= 0f && CharacterServices.LiveEffects() == null)
                shiftTimer = shiftDuration;
            FirstOpponentResetAttack();
        }

        private void Update()
        {
            Board board = Board.Instance;
            bool resolving = board != null && board.resolveState != null && board.resolveState.owner != null &&
                             board.resolveState.owner.current != null &&
                             board.resolveState.owner.current.GetName() == ChainResolveState.StateName;
            if (shiftTimer > 0f && !resolving)
                StepShift(Time.deltaTime);
            foreach (BoardCharacter c in GetGroup(0))
            {
                TeamCharacter t = c as TeamCharacter;
                if (t != null)
                    t.ApplyRenderQueue();
            }
        }

        // One frame of the queue's move forward: each opponent's slot travels from the slot it
        // stood in to its new one.
        public void StepShift(float deltaTime)
        {
            int slots = opponentSlots != null ? opponentSlots.Length : 0;
            if (slots == 0 || slotPositions == null || slotPositions.Length != slots)
            {
                // No queue of slots to move along (or not laid out yet): the shift is over.
                shiftTimer = 0f;
                pendingShift = 0;
                return;
            }
            shiftTimer = Math.Max(0f, shiftTimer - deltaTime);
            float t = shiftDuration > 0f ? 1f - shiftTimer / shiftDuration : 1f;
            int p = pendingShift;
            int last = slots - 1;
            for (int i = 0; i < opponents.Count; i++)
            {
                BoardCharacter o = opponents[i];
                int l = Math.Min(i + p, last);
                int home = Math.Min(i, last);
                Transform s = o.slot;
                if (s == null)
                    continue;
                if (shiftTimer > 0f)
                {
                    s.localScale = Vector3.Lerp(slotScales[l], slotScales[home], t);
                    s.localPosition = Vector3.Lerp(slotPositions[l], slotPositions[home], t);
                }
                else
                {
                    s.localScale = slotScales[l];
                    s.localPosition = slotPositions[l];
                    o.AttachTo(opponentSlots[home]);
                }
            }
            if (shiftTimer <= 0f)
                pendingShift = 0;
        }

        public BoardCharacter GetFirstInGroup(int group)
        {
            List<BoardCharacter> list = GetGroup(group);
            return list.Count > 0 ? list[0] : null;
        }

        public BoardCharacter FindInGroup(int group, ElementType element)
        {
            foreach (BoardCharacter c in GetGroup(group))
                if (c != null && c.gameObject.activeSelf && c.Matches(element))
                    return c;
            return null;
        }

        public BoardCharacter FindCharacterFor(ElementType element)
        {
            BoardCharacter c = element != null ? FindInGroup(0, element) : null;
            return c != null ? c : GetFirstInGroup(1);
        }

        public OpponentCharacter GetFirstOpponent()
        {
            return GetOpponent(0);
        }

        public OpponentCharacter GetOpponent(int index)
        {
            List<BoardCharacter> list = GetGroup(1);
            return index >= 0 && index < list.Count ? list[index] as OpponentCharacter : null;
        }

        public int GetSlotIndex(ElementType element)
        {
            if (elementSlots != null)
                for (int i = 0; i < elementSlots.Count; i++)
                    if (elementSlots[i] != null && elementSlots[i].element == element)
                        return i;
            return -1;
        }

        public TeamCharacter GetTeamCharacterForSlot(int index)
        {
            if (elementSlots == null || index < 0 || index >= elementSlots.Count || elementSlots[index] == null)
                return null;
            foreach (BoardCharacter c in GetGroup(0))
            {
                TeamCharacter t = c as TeamCharacter;
                if (t != null && t.gameObject.activeSelf && t.Matches(elementSlots[index].element))
                    return t;
            }
            return null;
        }

        private float PowerOf(TeamCharacter t)
        {
            float b = powerCurve != null ? powerCurve.@base : 0f;
            float per = powerCurve != null ? powerCurve.perLevel : 0f;
            float multiplier = t.teamDefinition != null ? t.teamDefinition.powerMultiplier : 1f;
            return (b + t.level * per) * multiplier;
        }

        public float GetElementPower(ElementType element)
        {
            foreach (BoardCharacter c in GetGroup(0))
            {
                TeamCharacter t = c as TeamCharacter;
                if (t != null && t.gameObject.activeSelf && t.Matches(element))
                    return PowerOf(t);
            }
            return defaultPower;
        }

        public void SetExcitedFor(ElementType element, bool on, int group)
        {
            if (locked)
                return;
            foreach (BoardCharacter c in GetGroup(group))
            {
                TeamCharacter t = c as TeamCharacter;
                if (t == null || !t.gameObject.activeSelf)
                    continue;
                if (on)
                {
                    if (t.Matches(element))
                        t.SetExcited(true);
                    else if (element == null)
                        t.SetExcited(false);
                }
                else if (t.Matches(element))
                {
                    t.SetExcited(false);
                }
            }
        }

        public void SetReactingFor(ElementType element, bool value, int group)
        {
            if (locked)
                return;
            foreach (BoardCharacter c in GetGroup(group))
                if (c != null && c.gameObject.activeSelf && c.Matches(element))
                    c.SetReacting(value);
        }

        public void EndLevel()
        {
            locked = true;
            foreach (BoardCharacter c in GetGroup(CharacterServices.Flow.Won ? 0 : 1).ToArray())
                if (c != null && c.gameObject.activeSelf)
                    c.OnLevelEnd();
        }

        public OpponentCharacter DamageFrontOpponent(float amount, TeamCharacter source, ElementType element)
        {
            float power = source != null ? PowerOf(source) : defaultPower;
            return HitFrontOpponent(amount * power, element);
        }

        public OpponentCharacter HitFrontOpponent(float damage, ElementType element)
        {
            OpponentCharacter o = GetFirstInGroup(1) as OpponentCharacter;
            if (o == null)
                return null;
            o.TakeDamage(damage, element);
            return o;
        }

        public void ShowTallies(float[] scores, float[] counts)
        {
            if (elementSlots != null)
                for (int i = 0; i < elementSlots.Count; i++)
                {
                    TeamCharacter c = GetTeamCharacterForSlot(i);
                    float count = counts != null && i < counts.Length ? counts[i] : 0f;
                    float score = scores != null && i < scores.Length ? scores[i] : 0f;
                    int v = scores != null && (score > 0f || count > 0f) ? (int)score : 0;
                    if (c != null)
                        c.UpdateCharge(counts != null ? (int)count : -1, v);
                }
            OpponentCharacter first = GetFirstOpponent();
            if (first != null)
                first.UpdateHealthBar();
        }

        // With the level's floating-effects layer, the layer's item of that index (made on
        // demand), so that the opponent stands in the scene above the board.
        public Transform GetSlotAnchor(int index)
        {
            ICharacterEffects effects = CharacterServices.LiveEffects();
            if (effects != null)
                return effects.GetOrCreateItem(Math.Max(0, index));
            if (opponentSlots == null || opponentSlots.Length == 0)
                return transform;
            return opponentSlots[Math.Max(0, Math.Min(index, opponentSlots.Length - 1))];
        }

        // The layer's own busy flag while the level has floating effects.
        public bool IsShifting()
        {
            ICharacterEffects effects = CharacterServices.LiveEffects();
            if (effects != null)
                return effects.Moving;
            return shiftTimer > 0f;
        }

        public void FirstOpponentResetAttack()
        {
            OpponentCharacter first = GetFirstOpponent();
            if (first != null)
                first.ResetAttackTimer();
        }

        public BoardCharacter GetReadyCharacter(int group)
        {
            if (group == 0)
            {
                foreach (BoardCharacter c in GetGroup(0))
                    if (c is TeamCharacter && c.CanUseAbility())
                        return c;
                return null;
            }
            OpponentCharacter o = GetFirstOpponent();
            return o != null && o.CanUseAbility() ? o : null;
        }

        private void OnDestroy()
        {
            if (Persons.Instance != null && team != null)
                foreach (BoardCharacter c in team.ToArray())
                    if (c != null)
                        Object.Destroy(c.gameObject);
            if (s_Instance == this)
                s_Instance = null;
        }
    }
}
