using System.Collections;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // What a block does outside the grid logic: effects spawned on and around it, the flight of a
    // destroyed block to its element's team character and on to the front opponent, a jump onto
    // another block whose cell it takes, and a carrier travelling to it. Every movement follows a
    // pooled two-point path and ends in a completion message the mover sends to the block; while
    // it moves the block is in transit, so the board reports itself busy.
    public partial class Block
    {
        // The completion messages, each named by one starter and handled by one method below.
        public const string ReachedCharacterMessage = "ReachedCharacter";
        public const string ReachedOpponentMessage = "ReachedOpponent";
        public const string FlownAwayMessage = "FlownAway";
        public const string CarrierArrivedMessage = "CarrierArrived";
        public const string FinishJumpMessage = "FinishJump";
        // Between reaching the team character and leaving for the opponent.
        public const float CharacterPause = 0.625f;
        // The prefab's own world z instead of a depth.
        public const int PrefabDepth = 9999;

        private TeamCharacter m_Collector;
        private GameObject m_Path;
        private GameObject m_Carrier;
        private Block m_JumpTarget;
        private Vector3 savedPosition;
        private Vector3 savedLocalPosition;
        private Vector3 savedLocalScale;

        public TeamCharacter collector { get { return m_Collector; } set { m_Collector = value; } }
        public GameObject path { get { return m_Path; } set { m_Path = value; } }
        public GameObject carrier { get { return m_Carrier; } set { m_Carrier = value; } }
        public Block jumpTarget { get { return m_JumpTarget; } set { m_JumpTarget = value; } }

        public static GameObject SpawnEffect(GameObject prefab, int depth, Vector3 worldPosition, Vector3 localPoint)
        {
            Board board = Board.Instance;
            if (prefab == null)
                return null;
            GameObject instance = (GameObject)Instantiate(prefab, worldPosition, prefab.transform.rotation);
            Transform t = instance.transform;
            if (board != null)
                t.parent = board.transform;
            Vector3 local = t.localPosition;
            local.z = depth == PrefabDepth ? (int)prefab.transform.position.z : depth;
            if (localPoint != Board.NoPosition)
            {
                local.x = localPoint.x;
                local.y = localPoint.y;
            }
            t.localPosition = local;
            if (board != null)
                t.localScale = board.spriteScale;
            return instance;
        }

        public static GameObject SpawnEffectAt(GameObject prefab, int depth, Vector3 worldPosition)
        {
            return SpawnEffect(prefab, depth, worldPosition, Board.NoPosition);
        }

        // A resolve-state hit on a cell without a block wears the cell's walls; false for no cell.
        public static bool HitEmptyCell(PendingHit hit)
        {
            if (hit == null || hit.cell == Board.NoCell)
                return false;
            Board board = Board.Instance;
            if (hit.IsFromPatternSpecial() && board != null)
                SpawnEffect(hit.sourceType.destroyEffect, (int)Board.DepthEffect, Vector3.zero,
                            board.CellToWorld((int)hit.cell.x, (int)hit.cell.y, true));
            BoardServices.Movement.DamageWallsAround((int)hit.cell.x, (int)hit.cell.y, hit.amount, hit.direct,
                                                     hit.IsFromPatternSpecial());
            return true;
        }

        // A destroyed block flies to the character of its element (the front opponent when its
        // element has none) unless it scores nothing or the goal is reached; then it is credited
        // at once.
        public void Collect()
        {
            BoardCharacterManager characters = BoardCharacterManager.instance;
            BoardCharacter character = characters != null ? characters.FindCharacterFor(type.element) : null;
            if (character != null && type.baseScore > 0f && !BoardServices.Flow.GoalReached)
            {
                s_Transit.Add(this);
                TeamCharacter team = character as TeamCharacter;
                if (team != null)
                    FlyToCharacter(team);
                else
                    FlyToOpponent(character as OpponentCharacter);
                UpdateVisual();
                return;
            }
            FinishAndCredit();
            UpdateVisual();
        }

        public void FlyToCharacter(TeamCharacter character)
        {
            m_Collector = character;
            ChainResolveState resolve = board != null ? board.resolveState : null;
            if (resolve != null)
                resolve.NotifyCollected(type.element);
            BoardCharacterManager characters = BoardCharacterManager.instance;
            Vector3 target = character.transform.position + (characters != null ? characters.collectOffset : Vector3.zero);
            m_Path = StartFlight(target, ReachedCharacterMessage, gameObject);
        }

        public void ReachedCharacter()
        {
            if (m_Collector != null)
                m_Collector.AddCharge();
            BoardCharacterManager characters = BoardCharacterManager.instance;
            OpponentCharacter opponent = characters != null ? characters.GetFirstInGroup(1) as OpponentCharacter : null;
            if (opponent != null)
                StartCoroutine(PauseThenFlyToOpponent(opponent));
            else
                FinishAndCredit();
        }

        private IEnumerator PauseThenFlyToOpponent(OpponentCharacter opponent)
        {
            yield return new WaitForSeconds(CharacterPause);
            if (opponent != null && opponent.gameObject != null && opponent.gameObject.activeInHierarchy)
                FlyToOpponent(opponent);
            else
                FinishAndCredit();
        }

        public void FlyToOpponent(OpponentCharacter opponent)
        {
            ChainResolveState resolve = board != null ? board.resolveState : null;
            if (resolve != null)
                resolve.NotifyCollectedAlt(type.element);
            Vector3 offset = opponent != null && opponent.levelRecord != null ? opponent.levelRecord.hitEffectOffset
                                                                              : Vector3.zero;
            Vector3 target = opponent != null ? opponent.transform.position + offset : transform.position;
            // An opponent on the floating-effects layer stands in that layer's camera: the block
            // flies to the screen point of the current item, taken about the screen's centre.
            ICharacterEffects effects = CharacterServices.LiveEffects();
            if (opponent != null && effects != null)
                target = effects.GetItemScreenPosition(CharacterServices.Flow.DefeatedCount, offset) -
                         new Vector3(Screen.width * 0.5f, Screen.height * 0.5f, 0f);
            m_Path = StartFlight(target, ReachedOpponentMessage, gameObject);
            // The display draws the eye to an opponent that will shrug the block off.
            if (opponent != null && opponent.GetMultiplier(type.element) <= 0f && LevelHud.Instance != null)
                LevelHud.Instance.StartAttentionTween();
        }

        // An opponent immune to the element sends the block off the screen's side; any other
        // credits its damage (the multiplier is never below 0).
        public void ReachedOpponent()
        {
            BoardCharacterManager characters = BoardCharacterManager.instance;
            OpponentCharacter opponent = characters != null ? characters.GetFirstInGroup(1) as OpponentCharacter : null;
            if (opponent != null && opponent.GetMultiplier(type.element) <= 0f)
            {
                float side = BoardRandom.Range(0f, 1f) < 0.5f ? -0.5f : 0.5f;
                Vector3 at = opponent.transform.position;
                FlyAway(new Vector3(at.x + side * Screen.width, at.y + Screen.height / 8f, at.z));
                // The target marker plays again, pointing at nothing.
                if (LevelHud.Instance != null)
                    LevelHud.Instance.PlaceMarkerAt(null);
                return;
            }
            FinishAndCredit();
        }

        public void FlyAway(Vector3 target)
        {
            CharacterServices.Audio.Play(board != null ? board.flyAwaySound : null);
            m_Path = StartFlight(target, FlownAwayMessage, gameObject);
        }

        public void FlownAway()
        {
            s_Transit.Remove(this);
            BoardServices.Flow.CountCollected(this);
            ReturnPath();
            Destroy(gameObject);
        }

        public void FinishAndCredit()
        {
            s_Transit.Remove(this);
            BoardServices.Flow.CountCollected(this);
            BoardCharacterManager characters = BoardCharacterManager.instance;
            if (!BoardServices.Flow.GoalReached && characters != null)
                characters.DamageFrontOpponent(type.baseScore * (lastTier != null ? lastTier.scoreMultiplier : 1f),
                                               m_Collector, type.element);
            ReturnPath();
            Destroy(gameObject);
        }

        public static WaypointMover MoverOf(GameObject moving)
        {
            if (moving.GetComponent<SplineDriver>() == null)
                moving.AddComponent<SplineDriver>();
            WaypointMover mover = moving.GetComponent<WaypointMover>();
            return mover != null ? mover : moving.AddComponent<WaypointMover>();
        }

        public GameObject StartFlight(Vector3 target, string message, GameObject receiver)
        {
            WaypointMover mover = MoverOf(gameObject);
            return SetupFlight(mover, mover, m_Path, target, transform.position, message, receiver,
                               board != null ? board.flightDuration : 0.4f);
        }

        public static GameObject SetupFlight(Behaviour steering, WaypointMover mover, GameObject path, Vector3 target,
                                             Vector3 from, string message, GameObject receiver, float duration)
        {
            Board board = Board.Instance;
            if (steering != null)
                steering.enabled = true;
            if (path == null)
                path = TakePath(board);
            Transform p = path.transform;
            p.position = from;
            if (board != null)
                p.parent = board.transform;
            if (p.childCount > 0)
            {
                Transform first = p.GetChild(0), last = p.GetChild(p.childCount - 1);
                first.position = new Vector3(from.x, from.y, first.position.z);
                last.position = new Vector3(target.x, target.y, last.position.z);
            }
            // A straight flight over the two points, scaled with the path and unturned; the path
            // stays with the block, which hands it back to the pool.
            mover.duration = duration;
            mover.endMessage = message;
            mover.endMessageTarget = receiver;
            mover.applyRotation = false;
            mover.applyScale = true;
            mover.autoStart = true;
            mover.closed = false;
            mover.destroyPathObject = false;
            mover.SetPathObject(path);
            return path;
        }

        public void ReturnPath()
        {
            if (m_Path == null)
                return;
            ObjectPool pool = ObjectPool.Get(board != null ? board.pathPoolKey : Board.PathPoolKey);
            if (pool != null)
                pool.Return(m_Path);
            else
                Object.Destroy(m_Path);
            m_Path = null;
        }

        // A path from the board's pool; a scene without that pool gets a plain two-point path
        // made for the flight (a start and an end point, named so that the mover, which orders
        // a path's children by name, takes the start first), destroyed when it is handed back.
        private static GameObject TakePath(Board board)
        {
            ObjectPool pool = ObjectPool.Get(board != null ? board.pathPoolKey : Board.PathPoolKey);
            if (pool != null)
                return pool.Spawn();
            GameObject path = new GameObject(Board.PathPoolKey);
            new GameObject("point 0 start").transform.parent = path.transform;
            new GameObject("point 1 end").transform.parent = path.transform;
            return path;
        }

        // The move timer restarts; with a target the block jumps onto it and takes its cell.
        public void Act(Block target, Vector3 start)
        {
            lastActionMove = BoardServices.Flow.MovesUsed;
            if (target != null)
                StartJump(target, start);
        }

        public void StartJump(Block target, Vector3 start)
        {
            m_Carrier = gameObject;
            savedPosition = transform.position;
            savedLocalPosition = target.transform.localPosition;
            savedLocalScale = transform.localScale;
            m_JumpTarget = target;
            // In transit from now: the board is busy from the moment the jump is decided, not
            // only from the end of the frame when its flight is set up.
            if (!s_Transit.Contains(this))
                s_Transit.Add(this);
            StartCoroutine(SetUpJump(start));
        }

        private IEnumerator SetUpJump(Vector3 start)
        {
            yield return new WaitForEndOfFrame();
            if (!s_Transit.Contains(this))
                s_Transit.Add(this);
            if (board != null)
                SetLayerAndDepth(board.raisedLayer, Board.DepthRaised);
            if (start == Board.NoPosition)
                start = transform.position;
            start.z = Board.DepthJumpStart;
            Vector3 to = m_JumpTarget != null ? m_JumpTarget.transform.position : savedPosition;
            WaypointMover mover = MoverOf(m_Carrier);
            m_Path = SetupFlight(mover, mover, m_Path, to, start, FinishJumpMessage, gameObject,
                                 board != null ? board.absorbDuration : 0.5f);
            UpdateVisual();
        }

        public void FinishJump()
        {
            s_Transit.Remove(this);
            ReturnPath();
            if (type.jumpSound != null)
                CharacterServices.Audio.Play(type.jumpSound);
            Block eaten = m_JumpTarget;
            m_JumpTarget = null;
            Vector2 cell = eaten != null ? eaten.GetCell() : Board.NoCell;
            if (cell != Board.NoCell && board != null)
            {
                board.RemoveBlock(eaten, true);
                Destroy(eaten.gameObject);
                BoardServices.Movement.RequestFullPass();
                board.MoveBlock(this, (int)cell.x, (int)cell.y);
            }
            else
            {
                // The target left the grid meanwhile: the block stays where it stood.
                BoardServices.Movement.RequestFullPass();
            }
            UpdateVisual();
            RestoreDepth();
            if (m_Carrier != null)
            {
                m_Carrier.transform.localPosition = cell != Board.NoCell ? savedLocalPosition : LocalPositionOfCell();
                m_Carrier.transform.localScale = savedLocalScale;
            }
            SpawnEffectAt(type.jumpEffect, (int)Board.DepthEffect, transform.position);
        }

        private Vector3 LocalPositionOfCell()
        {
            Vector2 own = GetCell();
            if (own == Board.NoCell || board == null)
                return transform.localPosition;
            Vector3 p = board.CellToWorld((int)own.x, (int)own.y, true);
            p.z = transform.localPosition.z;
            return p;
        }

        // The carrier (a modifier's object) travels from a point to the block.
        public void ReceiveCarrier(GameObject carrierObject, Vector3 from)
        {
            if (carrierObject == null)
                return;
            m_Carrier = carrierObject;
            savedPosition = transform.position;
            savedLocalPosition = carrierObject.transform.localPosition;
            savedLocalScale = carrierObject.transform.localScale;
            carrierObject.transform.position = from;
            if (!s_Transit.Contains(this))
                s_Transit.Add(this);
            StartCoroutine(SetUpCarrier(from));
        }

        private IEnumerator SetUpCarrier(Vector3 from)
        {
            yield return new WaitForEndOfFrame();
            if (!s_Transit.Contains(this))
                s_Transit.Add(this);
            if (board != null)
                SetLayerAndDepth(board.raisedLayer, Board.DepthRaised);
            if (m_Carrier == null)
            {
                CarrierArrived();
                yield break;
            }
            WaypointMover mover = MoverOf(m_Carrier);
            m_Path = SetupFlight(mover, mover, m_Path, savedPosition, from, CarrierArrivedMessage, gameObject,
                                 board != null ? board.flightDuration : 0.4f);
            UpdateVisual();
        }

        public void CarrierArrived()
        {
            s_Transit.Remove(this);
            ReturnPath();
            UpdateVisual();
            RestoreDepth();
            if (m_Carrier != null)
            {
                m_Carrier.transform.localPosition = savedLocalPosition;
                m_Carrier.transform.localScale = savedLocalScale;
            }
        }
    }
}
