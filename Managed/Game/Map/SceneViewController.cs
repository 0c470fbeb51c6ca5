using System;
using System.Collections;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The level map: a drum of map pages that turns about its X axis, one page per half turn,
    // with the level nodes on its surface. The player turns it with a one-finger vertical drag
    // and taps a reached node to play; markers show the current level, the levels passed and
    // ahead, and the profile pictures of the player and friends. The drum machinery (scrolling,
    // the two segment slots, node placement, backdrops) is in the other half of this class.
    public partial class SceneViewController : MonoBehaviour
    {
        public const string StartPrefix = "Map shows level ";
        public const string PromptLanguage = "English";

        public static SceneViewController Instance;
        // The player's level that the map showed last; outlives the map scene.
        public static int LastShownLevel = -1;

        public string nodePoolName = "MapNodes";
        public string aheadPoolName = "MapAhead";
        public string passedPoolName = "MapPassed";
        public Transform currentMarkerPrefab;
        public Transform currentExtraPrefab;
        public Transform gateMarkerPrefab;
        public MapPlayerMarker playerMarkerPrefab;
        public Animation[] mapAnimations = new Animation[0];
        public GameObject[] hiddenOnNarrowScreens = new GameObject[0];
        public float surfaceLift;
        public float angleOffset;
        public float softLimitHigh = 90f;
        public float softLimitLow = 90f;
        public float rubberStiffness = 0.4f;
        public float autoScrollDelay = 0.2f;
        public float autoScrollLead = 25f;
        public float autoScrollRate = 6f;
        public float autoScrollStop = 0.01f;
        public float dragScale = 1f;
        public float velocityDamping = 10f;
        public int segmentsShownBeyondEnd = 1;
        public Vector3 markerStackStep = new Vector3(0.05f, 0.05f, 0.05f);

        [NonSerialized] public ObjectPool nodePool;
        [NonSerialized] public MapSegment[] segments;
        [NonSerialized] public Dictionary<MapNode, MapLevelInfo> levelOfNode;
        [NonSerialized] public Camera mapCamera;
        [NonSerialized] public Transform[] slots = new Transform[2];
        [NonSerialized] public int[] slotSegments = { -1, -1 };
        [NonSerialized] public List<Transform> nodes = new List<Transform>();
        [NonSerialized] public Dictionary<Transform, MapNode> nodeOfTransform = new Dictionary<Transform, MapNode>();
        [NonSerialized] public Transform currentMarker;
        [NonSerialized] public Transform currentExtra;
        [NonSerialized] public Transform gateMarker;
        [NonSerialized] public ScreenLayout backdrop;
        [NonSerialized] public List<MapPlayerMarker> playerMarkers = new List<MapPlayerMarker>();
        [NonSerialized] public List<MapPlayerMarker> hiddenMarkers = new List<MapPlayerMarker>();
        [NonSerialized] public int lastSegmentAllowed;
        [NonSerialized] public int backdropSegment = -1;
        [NonSerialized] public bool backdropFollowsFraction;
        [NonSerialized] public bool autoScrolling;
        [NonSerialized] public bool unclamped;
        [NonSerialized] public bool dragging;
        [NonSerialized] public bool pressArmed;
        [NonSerialized] public bool multiTouch;
        [NonSerialized] public bool promptPending;
        [NonSerialized] public bool tapInProgress;
        [NonSerialized] public float velocity;
        [NonSerialized] public float autoScrollRemaining;
        [NonSerialized] public float autoScrollTimer;
        [NonSerialized] public float autoScrollRateNow;
        [NonSerialized] public float autoScrollStopNow;

        // Set once the map could be built: without map data or a perspective camera there is
        // nothing to show, and every step that would read them does nothing.
        private bool m_Built;

        private void Awake()
        {
            Instance = this;
            GestureManager.OnTouchDown += HandleTouchDown;
            GestureManager.OnTouchUp += HandleTouchUp;
            GestureManager.OnDragStart += HandleDragStart;
            GestureManager.OnDrag += HandleDrag;
            GestureManager.OnDragEnd += HandleDragEnd;
            if (Persons.Instance != null)
                Persons.Instance.AddListener(gameObject);
        }

        private void Start()
        {
            AppBootstrap boot = AppBootstrap.Instance;
            if (boot != null && boot.AspectScale >= 1f && hiddenOnNarrowScreens != null)
                foreach (GameObject go in hiddenOnNarrowScreens)
                    if (go != null)
                        go.SetActive(false);
            nodePool = ObjectPool.Get(nodePoolName);
            LevelMapData data = LevelMapData.Instance;
            if (data != null)
            {
                segments = data.segments ?? new MapSegment[0];
                levelOfNode = data.LevelOfNode ?? new Dictionary<MapNode, MapLevelInfo>();
            }
            slots = new Transform[2];
            slotSegments = new[] { -1, -1 };
            nodeOfTransform = new Dictionary<Transform, MapNode>();
            lastSegmentAllowed = segments != null ? segments.Length - 1 : -1;
            if (boot != null)
                boot.UpdateFilteredAcceleration();
            foreach (Object found in Object.FindObjectsOfType(typeof(Camera)))
            {
                Camera c = (Camera)found;
                if (!c.orthographic)
                {
                    mapCamera = c;
                    break;
                }
            }
            if (data == null || mapCamera == null || nodePool == null)
            {
                Debug.LogError("The map has nothing to show:" + (data == null ? " no map data" : "") +
                               (mapCamera == null ? " no perspective camera" : "") + (nodePool == null ? " no node pool " + nodePoolName : ""));
                return;
            }
            m_Built = true;
            currentMarker = MakeMarker(currentMarkerPrefab);
            currentExtra = MakeMarker(currentExtraPrefab);
            gateMarker = MakeMarker(gateMarkerPrefab);
            ForEachState(state => state.speed = 0f);
            ProfileBase local = LocalRecord();
            int level = local != null ? local.GetStage() : 0;
            bool advanced = LastShownLevel != -1 && level > LastShownLevel;
            bool nextReached = advanced && level == LastShownLevel + 1;
            Debug.Log(StartPrefix + (nextReached || LastShownLevel == -1 ? level : LevelContext.currentLevelIndex));
            ShowPlayer(local, advanced);
            promptPending = false;
            if (IsLoggedIn())
            {
                ShowFriends(Persons.Instance != null ? new List<ProfileBase>(Persons.Instance.friendProfiles) : null);
                if (Persons.Instance != null)
                    foreach (ProfileBase friend in Persons.Instance.friendProfiles)
                        RefreshMarkerPicture(friend);
            }
            else if (nextReached && boot != null && IsInList(level, boot.connectPromptLevels))
            {
                promptPending = true;
                StartCoroutine(ConnectPromptRoutine());
            }
            else if (nextReached && boot != null && Localization.Language == PromptLanguage &&
                     !SecondPromptDone() && IsInList(level, boot.secondPromptLevels))
                StartCoroutine(SecondPromptRoutine());
            LastShownLevel = level;
            LevelContext.currentLevelDef = null;
            LevelContext.currentLevelIndex = -1;
        }

        private Transform MakeMarker(Transform prefab)
        {
            if (prefab == null)
                return null;
            Transform marker = (Transform)Object.Instantiate(prefab);
            marker.gameObject.SetActive(false);
            return marker;
        }

        private void OnDestroy()
        {
            StopAllCoroutines();
            if (tapInProgress)
            {
                tapInProgress = false;
                InputBlocker.UnlockFromCaller();
            }
            DestroyBackdrop();
            for (int i = 0; i < slots.Length; i++)
                if (slots[i] != null)
                    Object.Destroy(slots[i].gameObject);
            GestureManager.OnTouchDown -= HandleTouchDown;
            GestureManager.OnTouchUp -= HandleTouchUp;
            GestureManager.OnDragStart -= HandleDragStart;
            GestureManager.OnDrag -= HandleDrag;
            GestureManager.OnDragEnd -= HandleDragEnd;
            if (Persons.Instance != null)
                Persons.Instance.RemoveListener(gameObject);
            if (Instance == this)
                Instance = null;
        }

        public static bool IsInList(int value, int[] list)
        {
            if (list == null)
                return false;
            foreach (int v in list)
                if (v == value)
                    return true;
            return false;
        }

        private static bool IsLoggedIn()
        {
            return SocialLogin.instance != null && SocialLogin.instance.loggedIn;
        }

        private static bool TutorialShowing()
        {
            return TipsOverlay.current != null;
        }

        private static ProfileBase LocalRecord()
        {
            return Persons.Instance != null ? Persons.Instance.saveManager : null;
        }

        private static int ReachedLevel()
        {
            ProfileBase local = LocalRecord();
            return local != null ? local.GetStage() : 0;
        }

        private static bool SecondPromptDone()
        {
            PlayerData data = LevelGateScreen.CurrentPlayerData();
            return data != null && data.secondPromptDone;
        }

        private IEnumerator ConnectPromptRoutine()
        {
            yield return new WaitForSeconds(1.0f);
            promptPending = false;
            if (!IsLoggedIn() && !InputBlocker.IsLocked() && AppBootstrap.Instance != null)
                Application.LoadLevelAdditive(AppBootstrap.Instance.connectPromptScene);
        }

        private IEnumerator SecondPromptRoutine()
        {
            pressArmed = false;
            yield return new WaitForSeconds(1.0f);
            pressArmed = true;
            if (AppBootstrap.Instance != null)
                Application.LoadLevelAdditive(AppBootstrap.Instance.secondPromptScene);
        }

        // ---- Touches ----

        public void HandleTouchDown(Vector2 position)
        {
            velocity = 0f;
            // The first finger down arms a fresh press; a further finger makes it a gesture of
            // several fingers (a pinch), whose release is no tap.
            if (!pressArmed)
                multiTouch = false;
            if (Input.touchCount > 1)
                multiTouch = true;
            if (!InputBlocker.IsLocked() && !TutorialShowing() && !OnInterface(position))
                pressArmed = true;
        }

        // A touch on an interface control over the map (the overlay's buttons and counters) is
        // that control's: taken as a map tap as well, the tap routine's input lock would make the
        // control, which ignores clicks while input is locked, miss it.
        private static bool OnInterface(Vector2 position)
        {
            return UICamera.Raycast(new Vector3(position.x, position.y, 0f));
        }

        // Only one-finger drags set dragging, so the fingers of a pinch are counted apart: a
        // release while another finger is, or was since the arming touch-down, on the screen
        // starts no tap (a tap may spend the player's balance on a level).
        public void HandleTouchUp(Vector2 position)
        {
            if (Input.touchCount > 1)
                multiTouch = true;
            if (!dragging && !multiTouch && !InputBlocker.IsLocked() && pressArmed && !TutorialShowing())
                StartCoroutine(TapRoutine(position));
            pressArmed = false;
        }

        public void HandleDragStart(DragInfo info)
        {
            dragging = true;
        }

        public void HandleDragEnd(DragInfo info)
        {
            dragging = false;
        }

        public void HandleDrag(DragInfo info)
        {
            if (!InputBlocker.IsLocked() && !IsAutoScrolling() && !TutorialShowing())
                velocity = -info.delta.y;
        }

        private IEnumerator TapRoutine(Vector2 position)
        {
            tapInProgress = true;
            InputBlocker.LockFromCaller();
            yield return new WaitForEndOfFrame();
            yield return new WaitForEndOfFrame();
            tapInProgress = false;
            InputBlocker.UnlockFromCaller();
            HandleTap(position);
        }

        public void HandleTap(Vector2 position)
        {
            if (!m_Built || InputBlocker.IsLocked() || TutorialShowing() || promptPending)
                return;
            int reached = ReachedLevel();
            GameObject prefab = GameUtils.AsGameObject(nodePool.Prefab);
            int mask = 1 << (prefab != null ? prefab.layer : 0);
            RaycastHit hit;
            if (!Physics.Raycast(mapCamera.ScreenPointToRay(new Vector3(position.x, position.y, 0f)), out hit, 1000f, mask))
                return;
            Transform camera = mapCamera.transform;
            if (Vector3.Dot(camera.TransformDirection(hit.transform.forward), camera.forward) < 0f)
                return;
            MapNode node;
            MapLevelInfo info;
            if (!nodeOfTransform.TryGetValue(hit.transform, out node) || node == null || !levelOfNode.TryGetValue(node, out info))
            {
                Debug.LogError("A tap hit " + hit.transform.name + ", which is not a level node of the map: the tap is ignored");
                return;
            }
            int levelNo = info.levelNumber;
            if (levelNo > reached)
                return;
            AppBootstrap boot = AppBootstrap.Instance;
            if (boot == null)
                return;
            if (levelNo >= boot.releasedLevelCount)
            {
                Application.LoadLevelAdditive(boot.comingSoonScene);
                return;
            }
            if (levelNo == 0)
            {
                SelectLevel(node, levelNo, reached);
                PlayerData data = LevelGateScreen.CurrentPlayerData();
                if (data != null && data.TrySpendCurrency())
                {
                    Persons.Instance.saveManager.SavePlayerData();
                    Application.LoadLevel(boot.gameSceneName);
                }
                return;
            }
            if (LevelGateScreen.IsGateLocked(levelNo))
            {
                LevelContext.currentLevelIndex = levelNo;
                Application.LoadLevelAdditive(boot.gateScene);
                return;
            }
            SelectLevel(node, levelNo, reached);
            Application.LoadLevelAdditive(boot.levelStartScene);
        }

        private static void SelectLevel(MapNode node, int levelNo, int reached)
        {
            LevelContext.currentLevelDef = node.level as LevelDefinition;
            LevelContext.currentLevelIndex = levelNo;
            LevelContext.playingNewLevel = levelNo >= reached;
        }

        // The velocity decays towards 0; a long frame (damping × frame time above 1) stops it
        // rather than swinging it past 0.
        private void Update()
        {
            if (m_Built && !InputBlocker.IsLocked() && !IsAutoScrolling() && !TutorialShowing())
            {
                Scroll(velocity * dragScale, true);
                velocity += (0f - velocity) * Mathf.Min(velocityDamping * Time.deltaTime, 1f);
            }
            Camera main = Camera.main;
            if (main == null)
                return;
            Vector3 eye = main.transform.position;
            foreach (MapPlayerMarker marker in playerMarkers)
            {
                if (marker == null || marker.transform.position == eye)
                    continue;
                Vector3 euler = Quaternion.LookRotation(marker.transform.position - eye).eulerAngles;
                marker.transform.rotation = Quaternion.Euler(euler.x, euler.y, 0f);
            }
        }

        private void LateUpdate()
        {
            if (!m_Built)
                return;
            UpdateAutoScroll();
            UpdateTweenScroll();
        }

        // ---- Profiles and markers ----

        public void OnProfileLoaded(ProfileBase record)
        {
            ShowPlayer(record, false);
        }

        public void OnProfileUpdated(ProfileBase record)
        {
            if (record != null && record.GetStage() != LastShownLevel)
                ShowPlayer(record, false);
        }

        // The gate popup's broadcast once a gate is opened: the current level's gate marker goes
        // when its gate no longer stands closed.
        public void OnGateOpened(object ignored)
        {
            if (gateMarker != null && !LevelGateScreen.IsGateLocked(LastShownLevel))
                gateMarker.gameObject.SetActive(false);
        }

        public void ShowPlayer(ProfileBase record, bool animate)
        {
            if (!m_Built)
                return;
            int level = record != null ? record.GetStage() : 0;
            SetCurrentLevel(level);
            FocusLevel(level, animate);
            ShowPlayerMarker(record);
        }

        public void ShowLocalPlayer()
        {
            ShowPlayerMarker(LocalRecord());
        }

        public void ShowFriends(List<ProfileBase> list)
        {
            if (list == null)
                return;
            foreach (ProfileBase record in list)
                ShowPlayerMarker(record);
        }

        public void ShowPlayerMarker(ProfileBase record)
        {
            if (!IsLoggedIn() || record == null || playerMarkerPrefab == null)
                return;
            MapPlayerMarker marker = null;
            foreach (MapPlayerMarker m in playerMarkers)
                if (m != null && m.Record == record)
                {
                    marker = m;
                    break;
                }
            if (marker == null)
            {
                marker = (MapPlayerMarker)Object.Instantiate(playerMarkerPrefab);
                playerMarkers.Add(marker);
            }
            marker.Record = record;
            SetMarkerPicture(marker);
            Transform node = NodeForLevel(record.GetStage());
            if (node == null)
            {
                if (!hiddenMarkers.Contains(marker))
                    hiddenMarkers.Add(marker);
                return;
            }
            MapPlayerMarker[] under = node.GetComponentsInChildren<MapPlayerMarker>();
            Transform t = marker.transform;
            t.parent = node;
            t.localScale = Vector3.one;
            t.localRotation = Quaternion.identity;
            t.localPosition = Vector3.zero;
            if (marker.offsetHolder != null)
                marker.offsetHolder.localPosition = Vector3.zero;
            // The player's own marker stands in front, the others stacked behind it; when it is
            // placed again it is among the markers already on the node and is left at the front.
            if (record == LocalRecord())
            {
                int j = 0;
                foreach (MapPlayerMarker other in under)
                {
                    if (other == marker)
                        continue;
                    if (other.offsetHolder != null)
                        other.offsetHolder.localPosition = (j + 1) * markerStackStep;
                    j++;
                }
            }
            else if (marker.offsetHolder != null)
                marker.offsetHolder.localPosition = under.Length * markerStackStep;
        }

        private static void SetMarkerPicture(MapPlayerMarker marker)
        {
            Texture picture = marker.Record != null ? marker.Record.picture as Texture : null;
            Renderer r = marker.pictureRenderer;
            if (r != null)
            {
                Material[] materials = r.materials;
                if (marker.materialIndex >= 0 && marker.materialIndex < materials.Length && materials[marker.materialIndex] != null)
                    materials[marker.materialIndex].mainTexture = picture;
            }
            marker.gameObject.SetActive(true);
        }

        public void RefreshMarkerPicture(ProfileBase record)
        {
            foreach (MapPlayerMarker m in playerMarkers)
                if (m != null && m.Record == record)
                {
                    SetMarkerPicture(m);
                    return;
                }
        }

        public void ClearPlayerMarkers()
        {
            foreach (MapPlayerMarker m in playerMarkers)
                if (m != null)
                    Object.Destroy(m.gameObject);
            playerMarkers.Clear();
            hiddenMarkers.Clear();
        }

        // ---- The current level and the decorations ----

        public void SetCurrentLevel(int level)
        {
            LastShownLevel = level;
            RefreshNodeDecorations(null);
            LevelMapData data = LevelMapData.Instance;
            lastSegmentAllowed = segments != null ? segments.Length - 1 : -1;
            if (data != null && level < data.TotalLevelCount)
                foreach (MapLevelInfo info in levelOfNode.Values)
                    if (info.levelNumber == level)
                    {
                        lastSegmentAllowed = info.segmentIndex;
                        break;
                    }
            bool gateLocked = LevelGateScreen.IsGateLocked(level);
            foreach (Transform node in nodes)
            {
                int levelNo = LevelOf(node);
                Transform used = null;
                if (levelNo == level)
                {
                    if (currentMarker != null)
                    {
                        currentMarker.gameObject.SetActive(true);
                        used = currentMarker;
                    }
                }
                else
                {
                    ObjectPool pool = ObjectPool.Get(levelNo < level ? passedPoolName : aheadPoolName);
                    if (pool != null)
                    {
                        GameObject decoration = pool.Spawn();
                        Object prefab = pool.Prefab;
                        if (decoration != null && prefab != null)
                            decoration.name = prefab.name;
                        used = decoration != null ? decoration.transform : null;
                    }
                }
                Attach(used, node);
                foreach (TextMesh c in node.GetComponentsInChildren<TextMesh>(true))
                    c.gameObject.SetActive(level >= levelNo);
                if (levelNo != level)
                    continue;
                if (currentExtra != null)
                {
                    Attach(currentExtra, node);
                    currentExtra.gameObject.SetActive(true);
                }
                if (gateMarker != null)
                {
                    Attach(gateMarker, node);
                    gateMarker.gameObject.SetActive(gateLocked);
                }
            }
        }

        private static void Attach(Transform t, Transform node)
        {
            if (t == null)
                return;
            t.parent = node;
            t.localPosition = Vector3.zero;
            t.localRotation = Quaternion.identity;
            t.localScale = Vector3.one;
        }

        private int LevelOf(Transform node)
        {
            MapNode n;
            MapLevelInfo info;
            if (node != null && nodeOfTransform.TryGetValue(node, out n) && n != null && levelOfNode.TryGetValue(n, out info))
                return info.levelNumber;
            return -1;
        }

        public void RefreshNodeDecorations(Transform segmentOrNull)
        {
            ObjectPool ahead = ObjectPool.Get(aheadPoolName);
            ObjectPool passed = ObjectPool.Get(passedPoolName);
            foreach (Transform node in nodes)
            {
                if (node == null || (segmentOrNull != null && node.parent != segmentOrNull))
                    continue;
                if (!ReturnChild(node, ahead))
                    ReturnChild(node, passed);
            }
        }

        private static bool ReturnChild(Transform node, ObjectPool pool)
        {
            if (pool == null || pool.Prefab == null)
                return false;
            Transform child = node.Find(pool.Prefab.name);
            if (child == null)
                return false;
            child.parent = null;
            pool.Return(child.gameObject);
            return true;
        }

        public Transform NodeForLevel(int level)
        {
            foreach (KeyValuePair<Transform, MapNode> pair in nodeOfTransform)
            {
                MapLevelInfo info;
                if (pair.Key != null && pair.Value != null && levelOfNode.TryGetValue(pair.Value, out info) && info.levelNumber == level)
                    return pair.Key;
            }
            return null;
        }
    }
}
