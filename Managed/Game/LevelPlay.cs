using VantuEngine;

namespace Game
{
    // Runs a level's play on the board of its game object until a level flow of its own exists:
    // the chain input, resolve, movement and turn effects states on one state machine, the level's counters
    // with its move limit, the board drawn through its blocks' sprites and heard through the game's
    // audio manager (made here when no start-up made it before). The level starts with its
    // blocks dropping in; a commit goes to the resolve, a resolve and a reshuffle to the
    // movement, the settled board to the turn effects and from them back to the movement (when
    // they changed the board) or the input.
    public class LevelPlay : MonoBehaviour
    {
        private PlayStateMachine m_Machine;
        private BoardInputController m_Input;
        private ChainResolveState m_Resolve;
        private BoardMoveState m_Movement;
        private TurnEffectsState m_TurnEffects;
        private LevelCounters m_Counters;
        private bool m_StartupFinished;

        public PlayStateMachine machine { get { return m_Machine; } }

        // The board's blocks drop in when it sets up, so the movement state takes them from the
        // start; the states join the machine once the board is sized.
        void Awake()
        {
            m_Input = new BoardInputController();
            m_Resolve = new ChainResolveState();
            m_Movement = new BoardMoveState();
            m_TurnEffects = new TurnEffectsState();
            m_Counters = new LevelCounters();
            BoardServices.View = new SpriteBoardView();
            BoardServices.Flow = m_Counters;
            BoardServices.Movement = m_Movement;
            if (!AudioManager.Exists())
                AudioManager.CreateInstance();
            CharacterServices.Audio = new ManagedGameAudio();
        }

        void Update()
        {
            Board board = Board.Instance;
            if (board == null || board.blocks == null)
                return;
            if (m_Machine == null)
                StartPlay(board);
            Advance(m_Machine, m_Counters);
            FinishStartupOnce();
        }

        // One frame of the machine, then the change of state its result asks for.
        public static void Advance(PlayStateMachine machine, ILevelFlow flow)
        {
            int result = machine.Update();
            if (result == 0)
                return;
            PlayState current = machine.current;
            if (current is BoardInputController)
                machine.ChangeState(result == BoardInputController.ResultCommit ? ChainResolveState.StateName
                                                                                : BoardMoveState.StateName);
            else if (current is ChainResolveState)
                machine.ChangeState(flow.GoalReached ? BoardInputController.StateName : BoardMoveState.StateName);
            else if (current is BoardMoveState && machine.FindStateName(typeof(TurnEffectsState)) != null)
                machine.ChangeState(TurnEffectsState.StateName);
            else if (current is TurnEffectsState && result == TurnEffectsState.ResultMoveAgain)
                machine.ChangeState(BoardMoveState.StateName);
            else
                machine.ChangeState(BoardInputController.StateName);
        }

        private void StartPlay(Board board)
        {
            m_Counters.moveLimit = board.level.moveLimit;
            board.inputState = m_Input;
            board.resolveState = m_Resolve;
            board.movementState = m_Movement;
            board.turnEffectsState = m_TurnEffects;
            BoardServices.Chain = new PlayChainQueries(board);
            m_Machine = new PlayStateMachine();
            m_Machine.AddState(m_Input);
            m_Machine.AddState(m_Resolve);
            m_Machine.AddState(m_Movement);
            m_Machine.AddState(m_TurnEffects);
            m_Machine.ChangeState(BoardMoveState.StateName);
        }

        // The first time the board takes input, play has begun: the bootstrap's start-up lock may
        // go (its end is reached by name).
        private void FinishStartupOnce()
        {
            if (m_StartupFinished || !(m_Machine.current is BoardInputController))
                return;
            m_StartupFinished = true;
            AppBootstrap bootstrap = AppBootstrap.Instance;
            if (bootstrap != null && bootstrap.PendingOperations.ContainsKey(AppBootstrap.StartupOperation))
                bootstrap.gameObject.SendMessage("FinishStartup", SendMessageOptions.DontRequireReceiver);
        }

        void OnDestroy()
        {
            if (m_Machine != null)
                m_Machine.ShutdownAll();
            BoardServices.Reset();
            CharacterServices.Audio = new SilentAudio();
        }
    }
}
