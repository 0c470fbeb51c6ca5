using System;
using System.Collections;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The state of the running level. 1 to 5 are end states; in Restart and Paused moves and
    // collections still count.
    public enum GameFlowState
    {
        Playing = 0,
        Bonus = 1,
        Won = 2,
        OutOfMoves = 3,
        Failed = 4,
        Quit = 5,
        Restart = 6,
        Paused = 7,
    }

    // Runs one level from its first frame to the scene change that ends it: starts the level from
    // the chosen level definition, drives the board's four play states every frame, keeps the
    // move budget and the level's counts (goal elements, enemies, rewards, score), decides the
    // win or the loss and hands the results on to the next scene. Popups and the heads-up display
    // drive the rest of its states through SetState. It is the board's level flow, its
    // characters' flow and its screen fit.
    public class GameFlow : MonoBehaviour, ILevelFlow, ICharacterFlow, IScreenFit, ISpriteGroup
    {
        public const string StateChangedMessage = "OnGameFlowStateChanged";
        public const string WonLine = "GameFlow: the level is won";
        public const string LostLine = "GameFlow: the level is lost";
        public const string SecondFlowMessage = "A level flow is already running in this scene";
        public const string NoLevelLine = "GameFlow: no level was chosen to play";
        public const string ReportLine = "GameFlow: level end reported: {0}, {1} of {2} moves, {3} blocks, score {4}";
        public const float WonSceneDelay = 3.0f;
        public const float OutOfMovesSceneDelay = 0.75f;

        private static GameFlow s_Instance;

        [NonSerialized]
        public int[] rewardCounts = new int[0];
        public Dictionary<Object, int> goalCounts = new Dictionary<Object, int>(10);
        public Dictionary<BlockGroup, int> elementCounts = new Dictionary<BlockGroup, int>(20);
        [NonSerialized]
        public ScreenLayout layout;
        public PlayStateMachine phases;
        public IGoalEffects goalEffects;
        [NonSerialized]
        public float startTime;
        [NonSerialized]
        public bool goalsDirty = true;
        [NonSerialized]
        public int earnedCurrency;
        [NonSerialized]
        public int earnedKeys;
        [NonSerialized]
        public int movesUsed;
        [NonSerialized]
        public int moveLimit;
        [NonSerialized]
        public int blocksCollected;
        [NonSerialized]
        public int enemiesDefeated;
        [NonSerialized]
        public bool goalElementPending;
        [NonSerialized]
        public GameFlowState state;
        [NonSerialized]
        public int score;
        [NonSerialized]
        public int boardCharacterActions;
        [NonSerialized]
        public int fieldCharacterActions;
        [NonSerialized]
        public bool goalsComplete;
        [NonSerialized]
        public bool outOfMoves;
        // The level screens' double count and the level's bonus drops.
        public bool doubleCount;
        [NonSerialized]
        public int dropCount;

        private LevelDefinition m_Level;
        private BoardInputController m_Input;
        private ChainResolveState m_Collect;
        private TurnEffectsState m_Check;
        private BoardMoveState m_Settle;
        private bool m_PhasesAdded;
        private bool m_StartupReleased;

        public static GameFlow Instance { get { return s_Instance; } }

        // The board's seams point here from the start, so that the board sizes itself through
        // the level's layout and counts its first blocks here.
        void Awake()
        {
            if (s_Instance != null && s_Instance != this)
                throw new InvalidOperationException(SecondFlowMessage);
            s_Instance = this;
            m_Input = new BoardInputController();
            m_Collect = new ChainResolveState();
            m_Check = new TurnEffectsState();
            m_Settle = new BoardMoveState();
            BoardServices.View = new SpriteBoardView();
            BoardServices.Flow = this;
            BoardServices.Movement = m_Settle;
            BoardServices.ScreenFit = this;
            BoardServices.SpriteGroup = this;
            CharacterServices.Flow = this;
            if (!AudioManager.Exists())
                AudioManager.CreateInstance();
            CharacterServices.Audio = new ManagedGameAudio();
        }

        void Start()
        {
            if (HandOverToStartScreen())
                return;
            m_Level = LevelContext.currentLevelDef;
            if (m_Level == null)
            {
                // Loaded directly without a level: the map is where one is chosen.
                Debug.LogError(NoLevelLine);
                AppBootstrap b = AppBootstrap.Instance;
                if (b != null && !string.IsNullOrEmpty(b.mapScene))
                    LevelFlowServices.Scenes.Load(b.mapScene);
                return;
            }
            StartLevel();
        }

        // A fresh launch (the start-up still pending) with a start scene named: the game begins at
        // its start screen, not with this scene's own level. Start-up ends here, as the first
        // scene plays; the level the scene chose for itself is forgotten, so that the map chooses.
        private static bool HandOverToStartScreen()
        {
            AppBootstrap b = AppBootstrap.Instance;
            if (b == null || string.IsNullOrEmpty(b.startScene) || !b.PendingOperations.ContainsKey(AppBootstrap.StartupOperation))
                return false;
            LevelContext.currentLevelDef = null;
            LevelContext.currentLevelIndex = -1;
            // The board, not yet started, has no level to set up for the frame this scene stays.
            Board board = Board.Instance;
            if (board != null && board.blocks == null)
                board.enabled = false;
            b.gameObject.SendMessage("FinishStartup", SendMessageOptions.DontRequireReceiver);
            LevelFlowServices.Scenes.Load(b.startScene);
            return true;
        }

        // The level-start steps.
        private void StartLevel()
        {
            LevelTheme theme = m_Level.environment;
            AppBootstrap bootstrap = AppBootstrap.Instance;
            state = GameFlowState.Playing;
            startTime = Time.time;
            if (bootstrap != null)
            {
                bootstrap.UpdateFilteredAcceleration();
                transform.localScale = transform.localScale * bootstrap.UiScale;
            }
            // A themeless level has no fog.
            RenderSettings.fog = theme != null && theme.fogEnabled;
            if (theme != null)
                RenderSettings.fogColor = theme.fogColor;
            earnedCurrency = 0;
            earnedKeys = 0;
            int kinds = RewardKindCount();
            rewardCounts = new int[kinds];
            LevelContext.lastRewardCounts = new int[kinds];
            movesUsed = 0;
            moveLimit = m_Level.moveLimit;
            blocksCollected = 0;
            goalCounts = new Dictionary<Object, int>(10);
            elementCounts = new Dictionary<BlockGroup, int>(20);
            IFlowProfile profile = LevelFlowServices.Profile;
            int completed = profile != null ? profile.GetStage() : 0;
            LevelContext.playingNewLevel = LevelContext.currentLevelIndex >= completed;
            Board board = Board.Instance;
            if (theme != null && theme.layoutPrefab != null)
            {
                layout = ScreenLayout.Instantiate(theme);
                // A board that sized itself before this start (it stood centred) tells the layout
                // now, before the layout builds.
                if (board != null && board.blocks != null)
                {
                    layout.boardSize = board.pixelSize;
                    layout.boardArtParent = board.transform;
                }
            }
            else if (theme != null)
                Debug.LogWarning("GameFlow: the theme \"" + theme.name + "\" has no layout");
            if (theme != null && theme.effectsPrefab != null && LevelFlowServices.Effects != null)
            {
                goalEffects = LevelFlowServices.Effects.Create(theme, m_Level.environmentSetup);
                // The character manager puts the opponents on the layer's items.
                CharacterServices.Effects = goalEffects as ICharacterEffects;
            }
            if (!string.IsNullOrEmpty(m_Level.extraScene))
                LevelFlowServices.Scenes.LoadAdditive(m_Level.extraScene);
            if (theme != null)
                CharacterServices.Audio.Play(theme.music);
            if (board != null)
                CharacterServices.Audio.Play(board.startSound);
            phases = new PlayStateMachine();
            AddPhases();
            StartCoroutine(BeginPhases());
            OfferLevelStartHint(completed, bootstrap);
            EventLog.SendLevelStart(profile != null ? profile.Items() : null);
        }

        private static int RewardKindCount()
        {
            AppBootstrap bootstrap = AppBootstrap.Instance;
            return bootstrap != null ? Math.Max(0, bootstrap.rewardKindCount) : PlayerData.DefaultResourceKinds;
        }

        // The four states join the machine once the board is sized (the board sets up in its own
        // start, which may come after this one); by the end of the first frame it is.
        private void AddPhases()
        {
            Board board = Board.Instance;
            if (m_PhasesAdded || phases == null || board == null || board.blocks == null)
                return;
            m_PhasesAdded = true;
            board.inputState = m_Input;
            board.resolveState = m_Collect;
            board.movementState = m_Settle;
            board.turnEffectsState = m_Check;
            BoardServices.Chain = new PlayChainQueries(board);
            phases.AddState(m_Input);
            phases.AddState(m_Collect);
            phases.AddState(m_Check);
            phases.AddState(m_Settle);
        }

        private IEnumerator BeginPhases()
        {
            yield return new WaitForEndOfFrame();
            AddPhases();
            if (m_PhasesAdded)
                phases.ChangeState(BoardMoveState.StateName);
            else
                Debug.LogError("GameFlow: no board to play on");
        }

        // At most one hint: the first of those that apply and is shown.
        private static void OfferLevelStartHint(int completed, AppBootstrap bootstrap)
        {
            ILevelStartHints hints = LevelFlowServices.Hints;
            if (hints == null)
                return;
            bool shown = completed == 0 && hints.TryShow(0);
            if (bootstrap == null)
                return;
            if (!shown && completed >= bootstrap.hintLevelA - 1)
                shown = hints.TryShow(1);
            if (!shown && completed >= bootstrap.hintLevelB - 1)
                shown = hints.TryShow(2);
            if (!shown && completed >= bootstrap.hintLevelC - 1)
                hints.TryShow(3);
        }

        void Update()
        {
            if (phases == null)
                return;
            AdvanceBoardPhase();
            CheckLevelEnd();
            ReleaseStartupOnce();
        }

        public void AdvanceBoardPhase()
        {
            AdvanceBoardPhase(phases, this);
        }

        // One frame of the machine, then the change of state its result asks for. The goal
        // evaluation after a settle is the flow's own (none for another flow).
        public static void AdvanceBoardPhase(PlayStateMachine machine, ILevelFlow flow)
        {
            int result = machine.Update();
            PlayState current = machine.current;
            if (result == 0 || current == null || string.IsNullOrEmpty(current.GetName()))
                return;
            if (current is BoardInputController)
            {
                if (result == BoardInputController.ResultCommit)
                    machine.ChangeState(ChainResolveState.StateName);
                else if (result == BoardInputController.ResultReshuffle)
                    machine.ChangeState(BoardMoveState.StateName);
            }
            else if (current is ChainResolveState)
                machine.ChangeState(flow.GoalReached ? BoardInputController.StateName : BoardMoveState.StateName);
            else if (current is TurnEffectsState)
            {
                if (result == TurnEffectsState.ResultMoveAgain)
                    machine.ChangeState(BoardMoveState.StateName);
                else if (result == TurnEffectsState.ResultReturnToInput)
                    machine.ChangeState(BoardInputController.StateName);
            }
            else if (current is BoardMoveState)
            {
                GameFlow own = flow as GameFlow;
                if (own != null)
                    own.EvaluateGoals();
                machine.ChangeState(TurnEffectsState.StateName);
            }
        }

        private static bool BoardBusy()
        {
            Board board = Board.Instance;
            return board != null && board.IsBusy();
        }

        private bool InputCurrent()
        {
            return phases != null && phases.current is BoardInputController;
        }

        public void CheckLevelEnd()
        {
            if (state == GameFlowState.Playing && (goalsComplete || outOfMoves) && !BoardBusy() && InputCurrent())
            {
                if (goalsComplete)
                {
                    AppBootstrap bootstrap = AppBootstrap.Instance;
                    int threshold = bootstrap != null ? bootstrap.rewardsFromLevel : 0;
                    if (LevelContext.currentLevelIndex + 1 >= threshold && LevelContext.playingNewLevel)
                    {
                        phases.ChangeState(ChainResolveState.StateName);
                        SetState(GameFlowState.Bonus);
                        Board board = Board.Instance;
                        if (board != null)
                            CharacterServices.Audio.Play(board.goalSound);
                        PlayLevelEndReaction();
                    }
                    else
                    {
                        SetState(GameFlowState.Won);
                        PlayLevelEndReaction();
                    }
                }
                else
                    SetState(GameFlowState.OutOfMoves);
                return;
            }
            // The final sweep ends with the moves used up, or with the board back at input and
            // idle (a sweep that left moves over would otherwise keep the level here for ever).
            if (state == GameFlowState.Bonus && !BoardBusy() && (movesUsed >= moveLimit || InputCurrent()))
                SetState(GameFlowState.Won);
        }

        private static void PlayLevelEndReaction()
        {
            BoardCharacterManager characters = BoardCharacterManager.instance;
            if (characters != null)
                characters.EndLevel();
        }

        // The first time the board takes input the level plays: the start-up lock may go.
        private void ReleaseStartupOnce()
        {
            if (m_StartupReleased || !InputCurrent())
                return;
            m_StartupReleased = true;
            AppBootstrap bootstrap = AppBootstrap.Instance;
            if (bootstrap != null && bootstrap.PendingOperations.ContainsKey(AppBootstrap.StartupOperation))
                bootstrap.gameObject.SendMessage("FinishStartup", SendMessageOptions.DontRequireReceiver);
        }

        private int EnemyCount()
        {
            return m_Level != null && m_Level.opponents != null ? m_Level.opponents.Length : 0;
        }

        private LevelGoals Goals()
        {
            return m_Level != null ? m_Level.goals : null;
        }

        public bool EvaluateGoals()
        {
            if (!goalsDirty || goalsComplete || outOfMoves)
                return goalsComplete || outOfMoves;
            goalsDirty = false;
            goalsComplete = true;
            LevelGoals goals = Goals();
            bool defeatAll = goals != null && goals.defeatAllEnemies;
            BoardCharacterManager characters = BoardCharacterManager.instance;
            if (defeatAll && characters != null && characters.GetGroup(1).Count > 0)
                goalsComplete = false;
            if (goals != null && goals.entries != null)
            {
                foreach (LevelGoalEntry entry in goals.entries)
                {
                    if (entry == null)
                        continue;
                    int count;
                    if (entry.element == null || !goalCounts.TryGetValue(entry.element, out count) || count < entry.required)
                        goalsComplete = false;
                }
            }
            if (goalsComplete && goalEffects != null && (defeatAll || EnemyCount() == 0))
                goalEffects.PlayCompletion();
            if (!goalsComplete && movesUsed >= moveLimit)
                outOfMoves = true;
            return goalsComplete || outOfMoves;
        }

        public bool IsEndState()
        {
            return state >= GameFlowState.Bonus && state <= GameFlowState.Quit;
        }

        public bool IsGoalElement(Object element)
        {
            LevelGoals goals = Goals();
            if (element == null || goals == null || goals.entries == null)
                return false;
            foreach (LevelGoalEntry entry in goals.entries)
                if (entry != null && entry.element == element)
                    return true;
            return false;
        }

        public void UseMove()
        {
            movesUsed = Math.Min(moveLimit, movesUsed + 1);
            LoggingBoardView.Write("move " + movesUsed + " of " + moveLimit + " used");
            if (IsEndState())
                return;
            Board board = Board.Instance;
            if (board != null && board.resolveState != null)
                score += board.resolveState.committedCount;
            goalsDirty = true;
        }

        public void UseLastMove()
        {
            movesUsed = moveLimit - 1;
            UseMove();
            EvaluateGoals();
        }

        public void AddMoves(int count)
        {
            moveLimit += count;
            outOfMoves = false;
            SetState(GameFlowState.Playing);
        }

        public void AddEarnedCurrency(int amount)
        {
            earnedCurrency = PlayerData.Saturate((long)earnedCurrency + amount);
        }

        public void AddEarnedKeys(int amount)
        {
            earnedKeys = PlayerData.Saturate((long)earnedKeys + amount);
        }

        public void AddReward(int kind, int amount)
        {
            rewardCounts[kind] = PlayerData.Saturate((long)rewardCounts[kind] + amount);
        }

        public void OnBlockCollected(Block block)
        {
            ElementType element = block != null && block.type != null ? block.type.element : null;
            if (IsGoalElement(element))
                goalElementPending = true;
            if (IsEndState())
                return;
            blocksCollected++;
            if (element != null)
            {
                int count;
                goalCounts.TryGetValue(element, out count);
                goalCounts[element] = count + 1;
            }
            MarkGoalsDirty();
            Board board = Board.Instance;
            bool collecting = board != null && board.resolveState != null && board.resolveState.HasPending();
            if (goalEffects != null && goalElementPending && EnemyCount() == 0 && !Block.AnyInTransit() && !collecting)
            {
                goalEffects.ShowNext(null);
                goalElementPending = false;
            }
        }

        private void MarkGoalsDirty()
        {
            if (LevelFlowServices.Hud != null)
                LevelFlowServices.Hud.MarkGoalsDirty();
            goalsDirty = true;
        }

        public void OnEnemyDefeated(OpponentCharacter enemy)
        {
            if (IsEndState())
                return;
            enemiesDefeated++;
            AppBootstrap bootstrap = AppBootstrap.Instance;
            int threshold = bootstrap != null ? bootstrap.rewardsFromLevel : 0;
            int[] amounts = enemy != null ? enemy.rewardAmounts : null;
            if (LevelContext.currentLevelIndex + 1 >= threshold && amounts != null)
            {
                for (int k = 0; k < amounts.Length; k++)
                {
                    if (amounts[k] <= 0)
                        continue;
                    // Amounts past the reward kinds have no counter: dropped, so the defeat still
                    // completes and the goals are looked at again.
                    if (k >= rewardCounts.Length)
                    {
                        Debug.LogWarning("GameFlow: " + enemy.name + " gives reward kind " + k + ", beyond the " +
                                         rewardCounts.Length + " kinds: ignored");
                        continue;
                    }
                    rewardCounts[k] = PlayerData.Saturate((long)rewardCounts[k] + amounts[k]);
                    if (LevelFlowServices.Hud != null)
                    {
                        Vector3 at = enemy.GetRewardPosition(Vector3.zero);
                        LevelFlowServices.Hud.ShowFlyingReward(amounts[k], at.x, at.y, at.z, k == 0 ? 1 : 2);
                    }
                }
            }
            MarkGoalsDirty();
            LevelGoals goals = Goals();
            if (goalEffects != null && (enemiesDefeated < EnemyCount() || goals == null || !goals.defeatAllEnemies))
            {
                BoardCharacterManager characters = BoardCharacterManager.instance;
                goalEffects.ShowNext(characters != null ? characters.GetOpponent(1) : null);
            }
        }

        public int IncrementCounter(bool fieldCharacter)
        {
            return fieldCharacter ? ++fieldCharacterActions : ++boardCharacterActions;
        }

        public void AddElementCount(BlockGroup element, int amount)
        {
            if (element == null)
                return;
            int count;
            elementCounts.TryGetValue(element, out count);
            elementCounts[element] = count + amount;
        }

        public int GetElementCount(BlockGroup element)
        {
            int count;
            return element != null && elementCounts.TryGetValue(element, out count) ? count : 0;
        }

        public bool HasMovesLeft()
        {
            return movesUsed < moveLimit && !IsEndState();
        }

        public static SoundEffect GetLevelMusic()
        {
            LevelDefinition level = LevelContext.currentLevelDef;
            LevelTheme theme = level != null ? level.environment : null;
            return theme != null ? theme.music : null;
        }

        // Whatever is set is stored and its entry action runs.
        public void SetState(GameFlowState next)
        {
            state = next;
            LoggingBoardView.Write("level state " + next + " at frame " + Time.frameCount);
            switch (next)
            {
            case GameFlowState.Won:
                OnLevelWon();
                break;
            case GameFlowState.OutOfMoves:
                GameUtils.BroadcastToChildren(StateChangedMessage, next);
                StartCoroutine(LoadSceneAdditiveAfter(SceneSetting(b => b.outOfMovesScene), OutOfMovesSceneDelay));
                break;
            case GameFlowState.Paused:
                StartCoroutine(LoadSceneAdditiveAfter(SceneSetting(b => b.pauseScene), 0f));
                break;
            case GameFlowState.Failed:
            case GameFlowState.Quit:
            case GameFlowState.Restart:
                OnLevelLost();
                break;
            }
        }

        private static string SceneSetting(Func<AppBootstrap, string> pick)
        {
            AppBootstrap bootstrap = AppBootstrap.Instance;
            return bootstrap != null ? pick(bootstrap) : null;
        }

        private void OnLevelWon()
        {
            Debug.Log(WonLine);
            Board board = Board.Instance;
            if (board != null)
            {
                CharacterServices.Audio.Play(board.goalSound);
                board.SetOverlayShown(true);
            }
            IFlowProfile profile = LevelFlowServices.Profile;
            int number = LevelContext.currentLevelIndex;
            if (profile != null && profile.Exists)
            {
                if (number + 1 > profile.GetStage())
                    profile.SetStage(number + 1);
                profile.Save();
            }
            GameUtils.BroadcastToChildren(StateChangedMessage, state);
            HandOnEarnings();
            if (LevelContext.playingNewLevel)
            {
                AppBootstrap bootstrap = AppBootstrap.Instance;
                int keysFrom = bootstrap != null ? bootstrap.keysFromLevel : 0;
                int room = profile != null ? profile.GetFreeCapacity(earnedKeys) : 0;
                if (number == keysFrom - 1)
                    LevelContext.lastEarnedKeys = 1;
                else if (number >= keysFrom)
                    LevelContext.lastEarnedKeys += room;
            }
            StartCoroutine(LoadSceneAfter(SceneSetting(b => b.levelCompleteScene), WonSceneDelay));
            ReportLevelEnd(true);
        }

        private void HandOnEarnings()
        {
            LevelContext.lastEarnedCurrency = earnedCurrency;
            LevelContext.lastEarnedKeys = earnedKeys;
            int[] last = LevelContext.lastRewardCounts;
            if (last == null || last.Length != rewardCounts.Length)
                LevelContext.lastRewardCounts = last = new int[rewardCounts.Length];
            for (int i = 0; i < rewardCounts.Length; i++)
                last[i] = rewardCounts[i];
        }

        private void OnLevelLost()
        {
            Debug.Log(LostLine);
            Board board = Board.Instance;
            if (board != null)
                CharacterServices.Audio.Play(board.endSound);
            GameUtils.BroadcastToChildren(StateChangedMessage, state);
            HandOnEarnings();
            PlayLevelEndReaction();
            string scene = state == GameFlowState.Restart ? SceneSetting(b => b.restartScene)
                                                          : SceneSetting(b => b.levelFailedScene);
            StartCoroutine(LoadSceneAfter(scene, 0f));
            ReportLevelEnd(false);
        }

        public void ReportLevelEnd(bool won)
        {
            LevelGoals goals = Goals();
            List<KeyValuePair<string, int>> counts = new List<KeyValuePair<string, int>>();
            foreach (KeyValuePair<Object, int> pair in goalCounts)
                counts.Add(new KeyValuePair<string, int>(pair.Key != null ? pair.Key.name : "", pair.Value));
            Dictionary<Object, float> fractions = new Dictionary<Object, float>();
            if (goals != null && goals.entries != null)
            {
                foreach (LevelGoalEntry entry in goals.entries)
                {
                    if (entry == null || entry.element == null)
                        continue;
                    int count;
                    goalCounts.TryGetValue(entry.element, out count);
                    fractions[entry.element] = (float)count / entry.required;
                }
            }
            List<KeyValuePair<string, float>> goalFractions = new List<KeyValuePair<string, float>>();
            foreach (KeyValuePair<Object, float> pair in fractions)
                goalFractions.Add(new KeyValuePair<string, float>(pair.Key.name, pair.Value));
            float enemyFraction = goals != null && goals.defeatAllEnemies ? (float)enemiesDefeated / EnemyCount() : -1f;
            Debug.Log(string.Format(System.Globalization.CultureInfo.InvariantCulture,
                                    ReportLine, won ? "won" : "lost", movesUsed, moveLimit, blocksCollected, score));
            EventLog.SendLevelEnd(won, moveLimit, Time.time - startTime, counts, (float)score / movesUsed, enemiesDefeated,
                                  boardCharacterActions, fieldCharacterActions, (float)movesUsed / moveLimit, enemyFraction,
                                  goalFractions);
        }

        private IEnumerator LoadSceneAfter(string scene, float delay)
        {
            if (delay > 0f)
                yield return new WaitForSeconds(delay);
            else
                yield return new WaitForEndOfFrame();
            LoadScene(scene, false);
        }

        private IEnumerator LoadSceneAdditiveAfter(string scene, float delay)
        {
            yield return new WaitForSeconds(delay);
            LoadScene(scene, true);
        }

        private static void LoadScene(string scene, bool additive)
        {
            if (string.IsNullOrEmpty(scene))
            {
                Debug.LogWarning("GameFlow: no scene is set to load");
                return;
            }
            LoggingBoardView.Write((additive ? "adding scene " : "loading scene ") + scene + " at frame " + Time.frameCount);
            // A popup that stopped the clock may be replaced with its scene: the next scene's
            // scaled waits must run.
            Time.timeScale = 1f;
            if (additive)
                LevelFlowServices.Scenes.LoadAdditive(scene);
            else
                LevelFlowServices.Scenes.Load(scene);
        }

        void OnDestroy()
        {
            if (phases != null)
                phases.ShutdownAll();
            goalCounts.Clear();
            elementCounts.Clear();
            if (layout != null)
                Object.Destroy(layout.gameObject);
            if (s_Instance == this)
            {
                s_Instance = null;
                BoardServices.Reset();
                CharacterServices.Reset();
            }
        }

        // ---- The board's seams ----

        public int MovesUsed { get { return movesUsed; } }
        public int MoveLimit { get { return moveLimit; } }
        int ILevelFlow.State { get { return (int)state; } }
        public bool GoalReached { get { return goalsComplete; } }

        // The board gives up (no chain can be made) from its phases, which run on in the end
        // states too: a level already won, lost or left keeps its ending.
        public void Fail()
        {
            if (IsEndState())
                return;
            SetState(GameFlowState.OutOfMoves);
        }

        public void CountGroup(BlockGroup group, int delta)
        {
            AddElementCount(group, delta);
        }

        public int GroupCount(BlockGroup group)
        {
            return GetElementCount(group);
        }

        public void AddScore(int points, Vector3 at)
        {
            score += points;
            ShowPopup(points, at, 0, 0);
        }

        // A reward kind outside the counters has nowhere to go: it is dropped with a warning
        // rather than failing the block's destruction.
        public void AddResource(int index, int amount, Vector3 at)
        {
            if (index < 0 || index >= rewardCounts.Length)
            {
                Debug.LogWarning("GameFlow: reward kind " + index + " is beyond the " + rewardCounts.Length + " kinds");
                return;
            }
            AddReward(index, amount);
            if (amount > 0)
                ShowPopup(amount, at, index == 0 ? 1 : 2, index);
        }

        // The heads-up display's popup of an amount of a kind that starts at a block: 0 score, 1
        // the first resource, 2 the others, 3 a bonus drop; row is the counter row it starts on.
        private static void ShowPopup(int amount, Vector3 at, int kind, int row)
        {
            if (LevelFlowServices.Hud == null)
                return;
            Vector3 start = RewardStart(at, row);
            LevelFlowServices.Hud.ShowFlyingReward(amount, start.x, start.y, start.z, kind);
        }

        // The display's counters stand this far apart, in its 480-pixel-high units.
        public const float RewardRowSpacing = 30f;

        // Where a block's reward starts its flight, as the display takes it: a point of the screen
        // about its centre, in pixels (the display scales it to its own units). A block hands over
        // its world position, which the level's camera lays out in world units, not pixels; that
        // camera turns it into the screen point. Each further kind of one block starts a counter's
        // row lower, as the counters stand, so that the amounts do not stand on one another.
        public static Vector3 RewardStart(Vector3 world, int index)
        {
            Camera camera = Camera.main;
            Vector3 point = world;
            if (camera != null)
            {
                Vector3 screen = camera.WorldToScreenPoint(world);
                point = new Vector3(screen.x - Screen.width * 0.5f, screen.y - Screen.height * 0.5f, 0f);
            }
            point.y -= index * RewardRowSpacing * Screen.height / 480f;
            return point;
        }

        public void CountCollected(Block block)
        {
            OnBlockCollected(block);
        }

        public int DropCount { get { return dropCount; } }

        public void AddDrop(Vector3 at)
        {
            dropCount++;
            ShowPopup(1, at, 3, 0);
        }

        public int DefeatedCount { get { return enemiesDefeated; } }

        public void RecordDefeat(OpponentCharacter opponent)
        {
            OnEnemyDefeated(opponent);
        }

        public void CountAbility(bool byOpponent)
        {
            IncrementCounter(byOpponent);
        }

        public bool DoubleCount { get { return doubleCount; } }
        public bool Won { get { return goalsComplete; } }
        public bool Lost
        {
            get { return !goalsComplete && (IsEndState() || state == GameFlowState.Restart); }
        }

        public int AbilityUnlockStage
        {
            get { return AppBootstrap.Instance != null ? AppBootstrap.Instance.abilityUnlockLevel : 0; }
        }

        public int MultiplierUnlockStage
        {
            get { return AppBootstrap.Instance != null ? AppBootstrap.Instance.multiplierUnlockLevel : 0; }
        }

        // The level's layout learns the board's size and art parent here and places the board by
        // its rectangle. The level scene is laid out in world units rather than screen pixels, so
        // the rectangle's height is taken from where the board stands centred on the screen.
        public Rect FitBoard(Vector2 pixelSize, Transform board)
        {
            Rect centred = new CentredScreenFit().FitBoard(pixelSize, board);
            if (layout == null)
                return centred;
            layout.boardSize = pixelSize;
            layout.boardArtParent = board;
            Rect r = layout.GetRect();
            return new Rect(r.x, centred.y + r.y, r.width, r.height);
        }

        void ISpriteGroup.PlayOnAll(string sequence)
        {
            Board board = Board.Instance;
            if (layout != null)
                layout.PlayOnAll(board != null && sequence == board.dimmedAnimation);
        }
    }
}
