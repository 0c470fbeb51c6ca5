using System;
using System.Collections.Generic;
using Game;
using Glidebone;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests.GameBoard
{
    // A character manager with three opponent slots and two element slots (fire, water), the
    // state animations on the clips of a small bone character, and prefabs for both kinds. The
    // level flow is a set of counters and the profile singleton a switched-off one (it neither
    // loads nor saves the device's preferences) whose player data gives the lineup.
    public sealed class CharacterFixture : IDisposable
    {
        public readonly List<Object> made = new List<Object>();
        public readonly Character rig;
        public readonly CharacterCounters counters = new CharacterCounters();
        public readonly ElementType fire;
        public readonly ElementType water;
        public readonly BoardCharacterManager manager;
        public readonly OpponentCharacter opponentPrefab;
        public readonly TeamCharacter teamPrefab;
        private readonly LevelDefinition m_Level;
        private readonly LevelDefinition m_PreviousLevel;
        // None when the fixture is made without a profile.
        public readonly Persons profile;

        public CharacterFixture() : this(null)
        {
        }

        // beforeStart, when given, runs before the manager starts (to fill the lineup, say);
        // withProfile and withFlow give the profile singleton and the level flow.
        public CharacterFixture(Action<CharacterFixture> beforeStart, bool withProfile = true, bool withFlow = true)
        {
            if (withFlow)
                CharacterServices.Flow = counters;
            BoardRandom.Source = new SeededRandom(5);
            if (withProfile)
                profile = Profile();
            rig = new Character(0).Ready();
            fire = Make<ElementType>("Fire");
            water = Make<ElementType>("Water");
            GameObject holder = Keep(new GameObject("Characters"));
            holder.SetActive(false);
            manager = holder.AddComponent<BoardCharacterManager>();
            manager.idleEntry = Entry("walk");
            manager.attackEntry = Entry("wave");
            manager.reactionEntry = Entry("wave");
            manager.excitedEntry = Entry("wave");
            manager.hitEntry = Entry("wave");
            manager.hiddenEntry = Entry("wave");
            manager.powerCurve = new PowerCurve();
            manager.powerCurve.@base = 1f;
            manager.powerCurve.perLevel = 0.5f;
            manager.opponentSlots = new Transform[3];
            for (int i = 0; i < 3; i++)
            {
                GameObject s = Keep(new GameObject("Slot " + i));
                s.transform.parent = holder.transform;
                s.transform.localPosition = new Vector3(10f * i, 0f, 0f);
                manager.opponentSlots[i] = s.transform;
            }
            manager.elementSlots = new List<ElementSlot>();
            foreach (ElementType e in new[] { fire, water })
            {
                ElementSlot slot = new ElementSlot();
                slot.element = e;
                slot.anchor = Keep(new GameObject("Anchor " + e.name)).transform;
                slot.anchor.parent = holder.transform;
                manager.elementSlots.Add(slot);
            }
            m_PreviousLevel = LevelContext.currentLevelDef;
            m_Level = Make<LevelDefinition>("Character level");
            LevelContext.currentLevelDef = m_Level;
            opponentPrefab = Keep(new GameObject("Opponent prefab")).AddComponent<OpponentCharacter>();
            teamPrefab = Keep(new GameObject("Team prefab")).AddComponent<TeamCharacter>();
            if (beforeStart != null)
                beforeStart(this);
            holder.SetActive(true);
            // The manager's start takes the slots' home positions.
            TestPlatform.NextFrame(0.02f);
        }

        private Persons Profile()
        {
            Assert.IsTrue(Persons.Instance == null, "no profile left from before");
            GameObject holder = Keep(new GameObject("Profile"));
            holder.SetActive(false);
            Persons persons = holder.AddComponent<Persons>();
            persons.enabled = false;
            persons.saveManager = new SaveManager();
            holder.SetActive(true);
            Assert.IsTrue(Persons.Instance == persons, "the profile singleton");
            return persons;
        }

        // A member of the profile's lineup: an item over the definition, at the level.
        public void AddToLineup(TeamCharacterDefinition definition, int level)
        {
            ItemReward item = Make<ItemReward>(definition.name + " item");
            item.target = definition;
            profile.saveManager.playerData.lineupRecords.Add(new ItemRecord { asset = item, level = level });
        }

        public static AnimationEntry Entry(string clip)
        {
            AnimationEntry e = new AnimationEntry();
            e.clipName = clip;
            return e;
        }

        public T Make<T>(string name) where T : ScriptableObject
        {
            T asset = ScriptableObject.CreateInstance<T>();
            asset.name = name;
            made.Add(asset);
            return asset;
        }

        private GameObject Keep(GameObject o)
        {
            made.Add(o);
            return o;
        }

        private CharacterLevelRecord[] Levels()
        {
            CharacterLevelRecord record = new CharacterLevelRecord();
            record.threshold = 1;
            record.animationPrefab = rig.animation;
            return new[] { record };
        }

        // An opponent with maxHealth at every level from 1, weak to fire (x2) and immune to water.
        public OpponentDefinition Opponent(string name, int maxHealth)
        {
            OpponentDefinition d = Make<OpponentDefinition>(name);
            d.prefab = opponentPrefab;
            d.levels = Levels();
            OpponentLevelRecord r = new OpponentLevelRecord();
            r.threshold = 1;
            r.maxHealth = maxHealth;
            r.multipliers.Add(Multiplier(fire, 2f));
            r.multipliers.Add(Multiplier(water, 0f));
            d.opponentLevels = new[] { r };
            return d;
        }

        private static ElementMultiplier Multiplier(ElementType e, float m)
        {
            ElementMultiplier em = new ElementMultiplier();
            em.element = e;
            em.multiplier = m;
            return em;
        }

        public TeamCharacterDefinition Team(string name, ElementType element, params TeamTier[] tiers)
        {
            TeamCharacterDefinition d = Make<TeamCharacterDefinition>(name);
            d.prefab = teamPrefab;
            d.element = element;
            d.levels = Levels();
            d.tiers.AddRange(tiers);
            return d;
        }

        public static TeamTier Tier(int minLevel, int need, CharacterAbility ability)
        {
            TeamTier t = new TeamTier();
            t.minLevel = minLevel;
            t.chargeNeeded = need;
            t.ability = ability;
            return t;
        }

        public void SetOpponents(bool respawn, params OpponentDefinition[] definitions)
        {
            List<OpponentEntry> entries = new List<OpponentEntry>();
            foreach (OpponentDefinition d in definitions)
            {
                OpponentEntry e = new OpponentEntry();
                e.definition = d;
                e.level = 1;
                entries.Add(e);
            }
            m_Level.opponents = entries.ToArray();
            m_Level.levelRules.noNewOpponents = !respawn;
            manager.respawnOpponents = respawn;
        }

        public OpponentCharacter Front(string name, int maxHealth)
        {
            OpponentCharacter o = OpponentCharacter.Create(Opponent(name, maxHealth), 1, manager.GetSlotAnchor(0), manager);
            Assert.IsTrue(o != null, name + " is created");
            made.Add(o.gameObject);
            return o;
        }

        public static UserTriggerEvent Tag(string tag)
        {
            UserTriggerEvent e = new UserTriggerEvent();
            e.tag = tag;
            return e;
        }

        public void Dispose()
        {
            foreach (List<BoardCharacter> list in new[] { manager.team, manager.opponents })
                if (list != null)
                    foreach (BoardCharacter c in list.ToArray())
                        if (c != null)
                            made.Add(c.gameObject);
            for (int i = made.Count - 1; i >= 0; i--)
                if (made[i] != null)
                    Object.DestroyImmediate(made[i]);
            rig.Dispose();
            LevelContext.currentLevelDef = m_PreviousLevel;
            CharacterServices.Reset();
            BoardRandom.Source = BoardRandom.Engine;
            Assert.IsTrue(BoardCharacterManager.instance == null, "the manager is gone with its game object");
            Assert.IsTrue(Persons.Instance == null, "the profile is gone with its game object");
        }
    }

    public class BoardCharacterTests
    {
        [Test]
        public void OpponentsTakeDamageScaledByElementAndAreDefeated()
        {
            using (CharacterFixture f = new CharacterFixture())
            {
                OpponentCharacter o = f.Front("Brute", 5);
                o.ResetAttackTimer();
                Assert.IsTrue(f.manager.FindCharacterFor(null) == o, "no element: the front opponent");
                Assert.IsTrue(o.GetImmuneElement() == f.water, "immune to water");
                Assert.IsTrue(!o.TakeDamage(1f, f.fire) && o.health == 3f && o.hit, "fire deals double and hits");
                Assert.AreEqual(0.6f, o.fillNow, "the health bar follows");
                o.SetHit(false);
                Assert.IsTrue(!o.TakeDamage(4f, f.water) && o.health == 3f && !o.hit, "water deals nothing at all");
                Assert.IsTrue(o.TakeDamage(3f, null), "damage equal to the health left defeats");
                Assert.AreEqual(1, f.counters.defeated, "the defeat is counted");
                Assert.IsTrue(f.manager.GetFirstOpponent() == null && f.manager.FindCharacterFor(null) == null,
                              "the defeated opponent leaves the queue");

                f.counters.multiplierUnlockStage = 3;
                OpponentCharacter early = f.Front("Early", 5);
                Assert.IsTrue(early.GetMultiplier(f.fire) == 1f && early.GetImmuneElement() == null,
                              "before the unlock every element deals the default");
            }
        }

        [Test]
        public void ANegativeMultiplierDealsNothingInsteadOfHealing()
        {
            using (CharacterFixture f = new CharacterFixture())
            {
                OpponentDefinition d = f.Opponent("Odd", 5);
                d.opponentLevels[0].multipliers[0].multiplier = -2f;
                OpponentCharacter o = OpponentCharacter.Create(d, 1, f.manager.GetSlotAnchor(0), f.manager);
                f.made.Add(o.gameObject);
                Assert.AreEqual(0f, o.GetMultiplier(f.fire), "an entry below 0 counts as 0");
                Assert.IsTrue(!o.TakeDamage(1f, f.fire) && o.health == 5f, "fire leaves the health as it was");
                f.manager.defaultMultiplier = -1f;
                Assert.AreEqual(0f, o.GetMultiplier(null), "a default below 0 counts as 0");
                Assert.IsTrue(!o.TakeDamage(1f, null) && o.health == 5f, "and heals nothing");
            }
        }

        [Test]
        public void OpponentsWithoutHealthOrRecordAreRefused()
        {
            using (CharacterFixture f = new CharacterFixture())
            {
                Assert.IsTrue(OpponentCharacter.Create(f.Opponent("Hollow", 0), 1, f.manager.GetSlotAnchor(0), f.manager) == null,
                              "maximum health 0 is refused");
                Assert.IsTrue(OpponentCharacter.Create(f.Opponent("Late", 3), 0, f.manager.GetSlotAnchor(0), f.manager) == null,
                              "a level below every record is refused");
                Assert.AreEqual(0, f.manager.opponents.Count, "nothing joins the queue");
            }
        }

        [Test]
        public void RemovingTheFrontShiftsTheQueueAndMayBringInANewOne()
        {
            using (CharacterFixture f = new CharacterFixture())
            {
                OpponentDefinition a = f.Opponent("A", 2), b = f.Opponent("B", 2), c = f.Opponent("C", 2);
                f.SetOpponents(true, a, b, c);
                for (int i = 0; i < 3; i++)
                    OpponentCharacter.Create(new[] { a, b, c }[i], 1, f.manager.GetSlotAnchor(i), f.manager);
                // Removed before any defeat is counted: the modulo stays inside the list.
                f.manager.GetFirstOpponent().RemoveAndDestroy();
                Assert.AreEqual(3, f.manager.opponents.Count, "a replacement joins");
                OpponentCharacter replacement = f.manager.GetOpponent(2);
                Assert.IsTrue(replacement.definition == c && replacement.slot == f.manager.opponentSlots[2],
                              "the last entry, in the last slot");
                OpponentCharacter second = f.manager.GetFirstOpponent();
                Assert.IsTrue(second.definition == b, "the queue moved up");
                f.manager.shiftTimer = f.manager.shiftDuration;
                f.manager.StepShift(f.manager.shiftDuration * 0.5f);
                Assert.AreEqual(5f, second.slot.localPosition.x, "half way from slot 1 to slot 0");
                f.manager.StepShift(f.manager.shiftDuration);
                Assert.IsTrue(second.slot == f.manager.opponentSlots[0] && f.manager.pendingShift == 0,
                              "the shift ends with the opponent in its new slot");
                Assert.AreEqual(10f, f.manager.opponentSlots[1].localPosition.x, "the slots are back home");

                f.SetOpponents(false, a);
                f.manager.GetFirstOpponent().RemoveAndDestroy();
                Assert.AreEqual(2, f.manager.opponents.Count, "no new opponents: none joins");
            }
        }

        [Test]
        public void OpponentsAttackEveryIntervalUpToTheirLimit()
        {
            using (CharacterFixture f = new CharacterFixture())
            {
                LevelCounters moves = new LevelCounters();
                BoardServices.Flow = moves;
                try
                {
                    OpponentCharacter o = f.Front("Raider", 4);
                    OpponentAttack attack = o.levelData.attack;
                    attack.interval = 3;
                    attack.maxAttacks = 2;
                    attack.ability = new CharacterAbility();
                    attack.ability.repeatCount = 1;
                    Assert.IsTrue(o.GetReadyAbility() == null, "not in front yet: no attack");
                    moves.moves = 10;
                    o.ResetAttackTimer();
                    int[] ready = { 12, 13, 14, 16, 19 };
                    string seen = "";
                    foreach (int move in ready)
                    {
                        moves.moves = move;
                        if (o.GetReadyAbility() != null)
                        {
                            seen += move + " ";
                            o.lastAttackMove = move;
                            o.attackCount++;
                        }
                    }
                    Assert.AreEqual("13 16 ", seen, "ready at 13 and 16, then never again");
                    o.SetHit(true);
                    o.SetAttacking(true);
                    Assert.IsTrue(!o.hit && o.attacking, "an attack clears the hit");
                }
                finally
                {
                    BoardServices.Reset();
                }
            }
        }

        [Test]
        public void StateFlagsFollowTheirPriorities()
        {
            using (CharacterFixture f = new CharacterFixture())
            {
                OpponentCharacter c = f.Front("Flags", 3);
                c.SetExcited(true);
                c.SetReacting(true);
                Assert.IsTrue(c.reacting && !c.excited, "reacting clears excited");
                c.SetAttacking(true);
                Assert.IsTrue(c.attacking && !c.reacting, "attacking clears reacting");
                Assert.IsTrue(c.GetStateAnimation() == f.manager.attackEntry, "attacking shows the attack");
                c.OnAnimationEvent(CharacterFixture.Tag("no such tag"));
                Assert.IsTrue(c.attacking, "an unknown tag does nothing");
                c.OnAnimationEvent(CharacterFixture.Tag(BoardCharacter.AttackOverTag));
                Assert.IsTrue(!c.attacking && c.GetStateAnimation() == f.manager.idleEntry, "attack over: idle");
                c.OnAnimationEvent(CharacterFixture.Tag(BoardCharacter.ColorsOffTag));
                Assert.IsTrue(!c.boneAnimation.updateColors, "the colour pass is switched off");
                Assert.IsTrue(c.boneAnimation.transform.parent == c.transform, "the animation is the character's child");
                Assert.IsTrue(c.transform.parent == f.manager.opponentSlots[0], "placed in its slot");
                Assert.AreEqual(50f, c.transform.localPosition.y, "an opponent stands its effect height up");

                TeamCharacterDefinition anyElement = f.Team("Any", null);
                TeamCharacter t = TeamCharacter.Create(anyElement, 1, f.manager.elementSlots[0].anchor, f.manager);
                Assert.IsTrue(t.Matches(f.fire) && t.Matches(f.water) && !t.Matches(null),
                              "no element matches every element, none matches nothing");
                f.manager.SetExcitedFor(f.fire, true, 0);
                Assert.IsTrue(t.excited, "the chain's element excites");
                f.manager.SetExcitedFor(null, true, 0);
                Assert.IsTrue(!t.excited, "no element calms every team character");
                f.manager.EndLevel();
                f.manager.SetExcitedFor(f.fire, true, 0);
                Assert.IsTrue(!t.excited, "after the level's end no highlight changes a character");
            }
        }

        [Test]
        public void TeamChargeFollowsTheTierForTheLevel()
        {
            using (CharacterFixture f = new CharacterFixture())
            {
                CharacterAbility ability = new CharacterAbility();
                ability.repeatCount = 1;
                TeamCharacterDefinition d =
                    f.Team("Tiered", f.fire, CharacterFixture.Tier(3, 8, ability), CharacterFixture.Tier(1, 5, ability));
                TeamCharacter low = TeamCharacter.Create(d, 2, f.manager.elementSlots[0].anchor, f.manager);
                TeamCharacter high = TeamCharacter.Create(d, 3, f.manager.elementSlots[0].anchor, f.manager);
                Assert.IsTrue(low.GetChargeNeeded() == 5 && high.GetChargeNeeded() == 8, "the first tier the level reaches");
                for (int i = 0; i < 5; i++)
                {
                    Assert.IsTrue(low.GetReadyAbility() == null, "charging");
                    low.AddCharge();
                }
                Assert.IsTrue(low.GetReadyAbility() == ability && low.fillFrom == 1f, "charged: the ability is ready");
                low.UpdateCharge(2, 0);
                Assert.AreEqual(7, low.chargeTarget, "the preview adds to the charge");
                low.UpdateCharge(-1, 0);
                Assert.AreEqual(7, low.chargeTarget, "-1 keeps the target");
                Assert.AreEqual(2f, f.manager.GetElementPower(f.fire), "base plus level times per level");
                Assert.AreEqual(0.5f, f.manager.GetElementPower(f.water), "no character: the default power");

                TeamCharacter plain = TeamCharacter.Create(f.Team("Plain", f.water), 1, f.manager.elementSlots[1].anchor,
                                                           f.manager);
                plain.charge = 4;
                plain.UpdateCharge(0, 0);
                Assert.IsTrue(plain.GetReadyAbility() == null && plain.fillFrom == 4f / 999999f, "no tiers: never ready");
            }
        }
    }

    // The characters on the level's floating-effects layer, and the team the profile gives.
    public class CharacterEffectsTests
    {
        [Test]
        public void TheProfilesLineupIsTheTeamAtTheLevelsStart()
        {
            TeamCharacterDefinition hero = null;
            using (CharacterFixture f = new CharacterFixture(c =>
            {
                hero = c.Team("Hero", c.water);
                c.AddToLineup(hero, 2);
            }))
            {
                TeamCharacter t = f.manager.GetTeamCharacterForSlot(1);
                Assert.IsTrue(t != null && t.teamDefinition == hero && t.level == 2 && t.slot == f.manager.elementSlots[1].anchor,
                              "the lineup's character, at its level, in its element's slot");
                Assert.IsTrue(f.manager.GetTeamCharacterForSlot(0) == null, "no one in the other slot");
            }
        }

        public static FloatingEffects Layer(CharacterFixture f)
        {
            GameObject holder = new GameObject("Effects");
            f.made.Add(holder);
            FloatingEffects effects = holder.AddComponent<FloatingEffects>();
            effects.itemParent = holder.transform;
            CharacterServices.Effects = effects;
            return effects;
        }

        [Test]
        public void OpponentsStandOnTheLayersItemsAndItsBusyFlagIsTheManagers()
        {
            using (CharacterFixture f = new CharacterFixture())
            {
                OpponentDefinition a = f.Opponent("A", 2), b = f.Opponent("B", 2);
                f.SetOpponents(true, a, b);
                FloatingEffects effects = Layer(f);
                Assert.IsTrue(f.manager.GetSlotAnchor(1) == effects.GetOrCreateItem(1) &&
                              f.manager.GetSlotAnchor(-1) == effects.GetOrCreateItem(0), "the anchors are the layer's items");
                OpponentCharacter first = OpponentCharacter.Create(a, 1, f.manager.GetSlotAnchor(0), f.manager);
                OpponentCharacter.Create(b, 1, f.manager.GetSlotAnchor(1), f.manager);
                Assert.IsTrue(first.transform.parent == effects.items[0], "parented to item 0");
                Assert.IsTrue(!f.manager.IsShifting(), "the layer at rest");
                effects.Moving = true;
                Assert.IsTrue(f.manager.IsShifting(), "the layer moving: busy, whatever the timer");
                effects.Moving = false;

                first.RemoveAndDestroy();
                Assert.IsTrue(f.manager.GetOpponent(1).slot == effects.items[2], "the newcomer takes the item after the queue");
                // Past the shift delay.
                TestPlatform.NextFrame(0.2f);
                TestPlatform.NextFrame(0.2f);
                Assert.IsTrue(f.manager.shiftTimer <= 0f, "the queue does not shift on the layer");

                Object.DestroyImmediate(effects.gameObject);
                Assert.IsTrue(CharacterServices.LiveEffects() == null && f.manager.GetSlotAnchor(1) == f.manager.opponentSlots[1],
                              "a destroyed layer counts as none: the manager's own slots");
            }
        }

        [Test]
        public void PowersAndBlocksAimAtTheItemsScreenPoint()
        {
            using (CharacterFixture f = new CharacterFixture())
            {
                OpponentCharacter o = f.Front("Aimed", 4);
                Vector3 offset = new Vector3(1, 2, 0);
                Assert.IsTrue(o.GetEffectOrigin(offset) == o.transform.position, "no layer: its own position, no offset");
                FloatingEffects effects = Layer(f);
                effects.GetOrCreateItem(0).position = new Vector3(30, 40, 0);
                // Without a camera the layer's screen points are its world points.
                Vector3 half = new Vector3(Screen.width / 2, Screen.height / 2, 0);
                Assert.IsTrue(o.GetEffectOrigin(offset) == new Vector3(31, 42, 0) - half, "the last item's point about the centre: " +
                              o.GetEffectOrigin(offset));
            }
        }

        [Test]
        public void TheNextDropIsTheFirstNotDroppedOnceDropsAreShown()
        {
            AppBootstrap saved = AppBootstrap.Instance;
            using (CharacterFixture f = new CharacterFixture())
            {
                OpponentCharacter o = f.Front("Dropper", 4);
                Assert.IsTrue(o.GetNextDropIcon() == null, "no drop list: none");
                OpponentDrop gem = new OpponentDrop(), shard = new OpponentDrop();
                gem.icon.spriteName = "gem";
                shard.icon.spriteName = "shard";
                o.opponentDefinition.drops = new[] { gem, null, shard };
                Assert.IsTrue(o.GetNextDropIcon() == gem.icon, "the first entry");
                o.dropped = 1;
                Assert.IsTrue(o.GetNextDropIcon() == shard.icon, "dropped ones and empty entries are passed over");
                o.dropped = 3;
                Assert.IsTrue(o.GetNextDropIcon() == null, "all dropped: none");

                GameObject holder = new GameObject("Bootstrap stand-in");
                holder.SetActive(false);
                f.made.Add(holder);
                AppBootstrap boot = holder.AddComponent<AppBootstrap>();
                AppBootstrap.Instance = boot;
                try
                {
                    o.dropped = 0;
                    boot.hintLevelC = 2;
                    Assert.IsTrue(o.GetNextDropIcon() == null, "before the drops' hint level (stage 0 of 1): none");
                    boot.hintLevelC = 1;
                    Assert.IsTrue(o.GetNextDropIcon() == gem.icon, "from stage hint level - 1 on: shown");
                }
                finally
                {
                    AppBootstrap.Instance = saved;
                }
            }
        }
    }

    // A screen layout that records the view target it was handed.
    public sealed class RecordingLayout : ICharacterLayout
    {
        public Object handed;
        public int handCount;
        public float UiScale { get { return 2f; } }
        public void HandViewTarget(Object target)
        {
            handed = target;
            handCount++;
        }
        public bool GetTopElement(out float verticalOffset, out float rectY, out float scaleY, out float textureHeight)
        {
            verticalOffset = 10f;
            rectY = 300f;
            scaleY = 0.5f;
            textureHeight = 64f;
            return true;
        }
    }

    public class CharacterLayoutTests
    {
        [Test]
        public void WithAScreenLayoutTheTeamRowStandsAboveItsTopElementAtTheInterfaceScale()
        {
            RecordingLayout layout = new RecordingLayout();
            CharacterServices.Layout = layout;
            using (CharacterFixture f = new CharacterFixture())
            {
                Assert.AreEqual(1, layout.handCount, "the view target is handed once, at start");
                Assert.IsTrue(layout.handed == f.manager.viewTarget, "the manager's view target");
                Assert.AreEqual(2f, f.manager.transform.localScale.x, "the manager takes the interface scale");
                // (10 * 2 + 300 - height / 2 + 0.5 * 64) / 2 + row offset
                float expected = (10f * 2f + 300f - Screen.height * 0.5f + 0.5f * 64f) / 2f + f.manager.rowOffset;
                MathCheck.Near(expected, f.manager.rowHeight, 0.001f, "the row height from the layout");
                MathCheck.Near(expected, f.manager.elementSlots[0].anchor.localPosition.y, 0.001f,
                                "the element slots stand on the row");
            }
        }

        // Without a top element (a level without a layout) the element's terms are 0, and the
        // manager still takes the bootstrap's interface scale.
        [Test]
        public void WithoutAScreenLayoutTheTeamRowIsMeasuredFromTheScreensBottom()
        {
            AppBootstrap saved = AppBootstrap.Instance;
            GameObject holder = new GameObject("Bootstrap stand-in");
            holder.SetActive(false);
            AppBootstrap boot = holder.AddComponent<AppBootstrap>();
            boot.UiScale = 2f;
            AppBootstrap.Instance = boot;
            try
            {
                using (CharacterFixture f = new CharacterFixture())
                {
                    MathCheck.Near(-Screen.height * 0.5f / 2f + f.manager.rowOffset, f.manager.rowHeight, 0.001f,
                                   "half the screen below the centre, at the interface scale, plus the offset");
                    Assert.AreEqual(2f, f.manager.transform.localScale.x, "the manager takes the interface scale");
                }
            }
            finally
            {
                AppBootstrap.Instance = saved;
                Object.DestroyImmediate(holder);
            }
        }

        // Without the profile the manager makes and lays out nothing, and leaves its team when it
        // goes; without the level flow it stops once it has its lists and brings no one in when an
        // opponent leaves. Both: the lineup's team, the level's opponent and the layout.
        [Test]
        public void TheManagerNeedsTheProfileAndTheFlow()
        {
            // With the profile, with the flow, then whether the start makes and lays out.
            bool[,] cases = { { false, true, false }, { true, false, false }, { true, true, true } };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                bool withProfile = cases[i, 0], withFlow = cases[i, 1], starts = cases[i, 2];
                string what = (withProfile ? "profile" : "no profile") + ", " + (withFlow ? "flow" : "no flow");
                RecordingLayout layout = new RecordingLayout();
                CharacterServices.Layout = layout;
                using (CharacterFixture f = new CharacterFixture(c =>
                {
                    c.SetOpponents(true, c.Opponent("Waiting", 2));
                    if (c.profile != null)
                        c.AddToLineup(c.Team("Hero", c.fire), 1);
                }, withProfile, withFlow))
                {
                    Assert.AreEqual(starts ? 1 : 0, f.manager.team.Count, what + ": the team");
                    Assert.AreEqual(starts ? 1 : 0, f.manager.opponents.Count, what + ": the opponents");
                    bool homesTaken = f.manager.slotPositions != null && f.manager.slotPositions.Length == 3;
                    Assert.IsTrue(layout.handCount == (starts ? 1 : 0) && f.manager.transform.localScale.x == (starts ? 2f : 1f) &&
                                  homesTaken == starts, what + ": laid out");

                    OpponentCharacter leaving = f.Front("Leaving", 2);
                    int before = f.manager.opponents.Count;
                    leaving.RemoveAndDestroy();
                    TestPlatform.NextFrame(0.02f);
                    Assert.IsTrue(f.manager.opponents.Count == before - 1 + (withFlow ? 1 : 0), what + ": a newcomer only with the flow");

                    GameObject outside = new GameObject("Outside");
                    f.made.Add(outside);
                    TeamCharacter member = TeamCharacter.Create(f.Team("Member", f.water), 1, outside.transform, f.manager);
                    Object.DestroyImmediate(f.manager);
                    TestPlatform.NextFrame(0.02f);
                    Assert.IsTrue((member == null) == withProfile, what + ": the team goes with the manager only with the profile");
                }
            }
        }

        [Test]
        public void ACharacterInAPanelStandsOnItsWidgetDrawsAfterItAndTakesItsDepthAsScale()
        {
            using (CharacterFixture f = new CharacterFixture())
            {
                GameObject panel = new GameObject("Panel");
                f.made.Add(panel);
                panel.AddComponent<UIPanel>();
                GameObject holder = new GameObject("Holder");
                holder.transform.parent = panel.transform;
                holder.transform.localPosition = new Vector3(5f, 6f, 3f);
                holder.layer = 5;
                UIWidget widget = holder.AddComponent<UIWidget>();
                widget.depth = 7;
                TeamCharacterDefinition d = f.Team("Shown", f.fire);
                GameObject drawnPart = new GameObject("Drawn part");
                drawnPart.transform.parent = f.teamPrefab.transform;
                Material material = new Material(VantuTests.Fixtures.RenderingAssets.SpriteShader("Test/Character"));
                f.made.Add(material);
                drawnPart.AddComponent<MeshRenderer>().sharedMaterial = material;
                TeamCharacter board = TeamCharacter.Create(d, 1, f.manager.elementSlots[0].anchor, f.manager);
                TeamCharacter shown = TeamCharacter.CreateInPanel(d, 1, widget, f.manager);
                Assert.IsTrue(shown != null && shown.transform.parent == holder.transform, "made on the widget");
                MathCheck.Near(board.boneAnimation.transform.localPosition.y - f.manager.teamAnimationOffset,
                               shown.boneAnimation.transform.localPosition.y, 0.001f,
                                "without the board's animation offset");
                Assert.AreEqual(3007, shown.renderQueue, "after the widget");
                Renderer drawn = shown.GetComponentInChildren<Renderer>();
                Assert.IsTrue(drawn != null && shown.characterRenderer == drawn, "the renderer of its hierarchy is kept");
                Assert.AreEqual(3007, drawn.material.renderQueue, "and draws in the widget's queue at once");
                Assert.IsTrue(shown.gameObject.layer == 5 && drawn.gameObject.layer == 5, "the widget's layer, all the way down");
                Assert.AreEqual(3f, shown.transform.localScale.x, "the widget's depth as scale");

                holder.transform.localPosition = new Vector3(5f, 6f, 0f);
                TeamCharacter flat = TeamCharacter.CreateInPanel(d, 1, widget, f.manager);
                Assert.AreEqual(1f, flat.transform.localScale.y, "no depth: scale 1");
                TeamCharacter none = null;
                List<string> log = Character.Logged(() => none = TeamCharacter.CreateInPanel(d, 1, null, f.manager));
                Assert.IsTrue(none == null && log.Count == 1 && log[0].Contains("no widget"), "no widget: none, logged");
            }
        }
    }

    public class CharacterPlayTests
    {
        private static readonly string[] Rows = { "RGR", "GRG", "RRB" };

        [Test]
        public void AResolvedChainChargesItsTeamCharacterAndDamagesTheFrontOpponent()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
            {
                ElementType red = p.groups['R'].members[0].element;
                TeamCharacter t = TeamCharacter.Create(c.Team("Red", red), 1, c.manager.elementSlots[0].anchor, c.manager);
                OpponentCharacter o = c.Front("Target", 10);
                o.ResetAttackTimer();
                p.Settle();
                p.Touch(0, 0, true);
                p.Touch(1, 0, false);
                p.Touch(1, 1, false);
                p.Lift();
                p.Settle();
                Assert.AreEqual(3, t.charge, "a charge per collected block of the element");
                // Three blocks of score 1, each times the red character's power 1.5.
                Assert.AreEqual(5.5f, o.health, "the front opponent takes the chain's damage");
                Assert.AreEqual(0.55f, o.fillNow, "its health bar follows");
            }
        }

        [Test]
        public void DrawingAChainExcitesItsElementsCharactersAndLettingGoCalmsThem()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
            {
                ElementType red = p.groups['R'].members[0].element;
                TeamCharacter t = TeamCharacter.Create(c.Team("Red", red), 1, c.manager.elementSlots[0].anchor, c.manager);
                p.Settle();
                p.Touch(0, 0, true);
                Assert.IsTrue(t.excited, "the chain's first block excites its element's character");
                p.Touch(1, 0, false);
                p.Touch(0, 0, false);
                Assert.IsTrue(t.excited, "stepping back keeps it excited while a red block is in the chain");
                p.Lift();
                Assert.IsTrue(!t.excited, "a chain too short let go calms every character");

                p.Touch(0, 0, true);
                p.Touch(1, 0, false);
                Assert.IsTrue(t.excited, "a new chain excites it again");
                p.pointer.held = false;
                p.input.RemoveFromChain(p.input.GetChainBlock(1), true);
                p.input.RemoveFromChain(p.input.GetChainBlock(0), true);
                Assert.IsTrue(!t.excited, "the last red block leaving the chain calms it");
            }
        }

        [Test]
        public void AFiringActsOnDifferentTargetsAndStopsWhenTheyRunOut()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
            {
                p.Settle();
                ElementType red = p.groups['R'].members[0].element;
                CharacterAbility ability = new CharacterAbility();
                ability.blockGroup = p.groups['B'];
                ability.repeatCount = 3;
                TeamCharacter t = TeamCharacter.Create(c.Team("Red", red, CharacterFixture.Tier(1, 2, ability)), 1,
                                                       c.manager.elementSlots[0].anchor, c.manager);
                p.turnEffects.freshBlocks = new List<Block> { p.board.GetTile(1, 2), p.board.GetTile(2, 2) };
                Assert.AreEqual(1, t.PickTargetIndex(), "the target of the character's own element first");
                Assert.IsTrue(!t.CanUseAbility(), "not charged yet");
                t.charge = 2;
                Assert.IsTrue(t.CanUseAbility(), "charged, with targets");
                t.StartAttack();
                t.OnAnimationEvent(CharacterFixture.Tag(BoardCharacter.FireTag));
                Assert.IsTrue(!t.attacking && t.charge == 0, "the firing ends the attack and spends the charge");
                Assert.AreEqual(2, c.counters.teamAbilities, "two steps for two targets, not three");
                Assert.IsTrue(p.board.IsBusy() && p.Letters() == "RGR/GRG/RRB", "the targets stand until the jumps land");
                for (int i = 0; i < 100 && p.board.IsBusy(); i++)
                    p.Step();
                Assert.AreEqual("RBB/GRG/RRB", p.Letters(), "both targets are replaced by blocks of the ability's group");
                Assert.IsTrue(!t.CanUseAbility(), "no charge and no targets left");

                // The cell a board's height above the target is taken: no block is made over it.
                Block.Create(p.groups['G'], null, 0, 5, p.board);
                int placed = p.board.blockCells.Count;
                p.turnEffects.freshBlocks = new List<Block> { p.board.GetTile(0, 2) };
                t.charge = 2;
                t.OnAnimationEvent(CharacterFixture.Tag(BoardCharacter.FireTag));
                Assert.IsTrue(c.counters.teamAbilities == 2 && p.board.blockCells.Count == placed && !p.board.IsBusy(),
                              "the step is refused and every block keeps its cell");
            }
        }

        // A red character that needs the three red blocks of one chain to fire a blue block.
        private static TeamCharacter ChargedByAChain(CharacterFixture c, PlayFixture p, bool withClips)
        {
            ElementType red = p.groups['R'].members[0].element;
            // The refilled blocks are the power's targets.
            foreach (BlockGroup g in p.groups.Values)
                g.members[0].displaceable = true;
            CharacterAbility ability = new CharacterAbility();
            ability.blockGroup = p.groups['B'];
            ability.repeatCount = 1;
            TeamCharacter t = TeamCharacter.Create(c.Team("Red", red, CharacterFixture.Tier(1, 3, ability)), 1,
                                                   c.manager.elementSlots[0].anchor, c.manager);
            if (withClips)
            {
                // The clone of the test rig keeps no clips of its own.
                t.boneAnimation.clips = c.rig.animation.clips;
                t.boneAnimation.animationComponent.AddClip(c.rig.engineClips[1], "wave");
                t.boneAnimation.Setup();
                Assert.IsTrue(t.boneAnimation.HasClip("wave"), "the attack clip is there");
            }
            p.Settle();
            p.Touch(0, 0, true);
            p.Touch(1, 0, false);
            p.Touch(1, 1, false);
            p.Lift();
            return t;
        }

        [Test]
        public void TheTurnEffectsFireChargedPowersOnTheirAttackClipsEvent()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
            {
                TeamCharacter t = ChargedByAChain(c, p, true);
                for (int i = 0; i < 500 && !t.attacking; i++)
                    p.Step();
                Assert.IsTrue(t.attacking && p.machine.current == p.turnEffects, "the charged character attacks");
                for (int i = 0; i < 5; i++)
                    p.Step();
                Assert.IsTrue(t.attacking && p.machine.current == p.turnEffects, "the turn waits for the attack");
                t.OnAnimationEvent(CharacterFixture.Tag(BoardCharacter.FireTag));
                p.Settle();
                Assert.IsTrue(c.counters.teamAbilities == 1 && t.charge == 0, "the power was used once");
            }
        }

        [Test]
        public void ACharacterThatActsPastTheWaitLimitIsLeftBehind()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
            {
                TeamCharacter t = ChargedByAChain(c, p, true);
                List<string> warnings = new List<string>();
                // Any real time at all is past this limit: the first wait for the attack ends it.
                TurnEffectsState.WaitLimit = 0f;
                Application.RegisterLogCallback((condition, trace, type) =>
                {
                    if (type == LogType.Warning)
                        warnings.Add(condition);
                });
                try
                {
                    for (int i = 0; i < 500 && !warnings.Exists(w => w.Contains("still acts after")); i++)
                        p.Step();
                    p.Settle();
                }
                finally
                {
                    Application.RegisterLogCallback(null);
                    TurnEffectsState.WaitLimit = TurnEffectsState.CharacterWaitLimit;
                }
                Assert.IsTrue(warnings.Exists(w => w.Contains(t.name + " still acts after")), "a warning names the character");
                Assert.IsTrue(!t.attacking && c.counters.teamAbilities == 0 && t.charge == 3,
                              "its action is ended unused and the turn went on");
            }
        }

        [Test]
        public void AnAttackThatEndsWithoutFiringDoesNotHoldTheTurn()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
            {
                c.manager.attackEntry = CharacterFixture.Entry("no such clip");
                TeamCharacter t = ChargedByAChain(c, p, false);
                p.Settle();
                Assert.IsTrue(!t.attacking && t.charge == 3 && c.counters.teamAbilities == 0,
                              "the attack ended, the charge is kept for the next move");
            }
        }

        [Test]
        public void ALoopingAttackWithoutItsEventsEndsAfterOnePlay()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (PlayFixture p = new PlayFixture(11, "RGB", Rows))
            {
                c.rig.engineClips[1].wrapMode = WrapMode.Loop;
                TeamCharacter t = ChargedByAChain(c, p, true);
                for (int i = 0; i < 500 && !t.attacking; i++)
                    p.Step();
                Assert.IsTrue(t.attacking && t.boneAnimation.IsPlaying("wave"), "the charged character attacks");
                int frames = 0;
                while (t.attacking && frames < 2000)
                {
                    p.Step();
                    frames++;
                }
                Assert.IsTrue(!t.attacking, "the attack ends after " + frames + " frames");
                p.Settle();
                Assert.IsTrue(t.charge == 3 && c.counters.teamAbilities == 0, "the power was not used; the charge is kept");
            }
        }
    }
}
