using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The small 3D scene above the board: a chain of segments through which the rig travels one
    // stop at a time, with fog per segment and item points where the level's opponents stand.
    // At most two segments live at once; every advance drops the oldest, spawns the next and
    // shifts everything back so that the current segment sits at the local origin.
    public class FloatingEffects : MonoBehaviour, IGoalEffects, ICharacterEffects
    {
        // Object names in segment prefabs: an item anchor takes the next item, a spawn point is
        // where the following segment goes.
        public const string ItemAnchorName = "Item Anchor";
        public const string SpawnPointName = "Spawn Point";
        public const string ItemName = "Effects Item";

        public EffectsRig rig;
        public Component effectsCamera;
        public Transform itemParent;
        public SoundEffect stepSound;
        [System.NonSerialized] public LevelTheme theme;
        [System.NonSerialized] public GameObject backdrop;
        [System.NonSerialized] public Transform spawnPoint;
        [System.NonSerialized] public int[] sequence;
        [System.NonSerialized] public List<GameObject> liveSegments = new List<GameObject>();
        [System.NonSerialized] public GameObject leavingSegment;
        [System.NonSerialized] public List<Transform> items = new List<Transform>();
        public int itemsAhead;
        [System.NonSerialized] public int spawnedCount;
        [System.NonSerialized] public int itemCount;
        [System.NonSerialized] public int stepIndex;
        private bool m_Moving;

        public bool Moving
        {
            get { return m_Moving; }
            set { m_Moving = value; }
        }

        // Clones the theme's effects prefab; a prefab of another type fails with the cast error.
        public static FloatingEffects Create(LevelTheme theme, int[] sequence)
        {
            FloatingEffects effects = (FloatingEffects)Object.Instantiate(theme.effectsPrefab);
            effects.theme = theme;
            effects.sequence = sequence;
            return effects;
        }

        private Camera EffectsCamera
        {
            get { return effectsCamera != null ? effectsCamera.GetComponent<Camera>() : null; }
        }

        // The theme's render layer; -1 for a name no layer has (objects then keep theirs).
        private int EffectsLayer
        {
            get { return theme != null ? LayerMask.NameToLayer(theme.effectsLayerName) : -1; }
        }

        private static void SetLayer(GameObject go, int layer)
        {
            if (layer >= 0)
                go.layer = layer;
        }

        private bool HasSegments
        {
            get { return theme != null && theme.effectsSegments != null && theme.effectsSegments.Length > 0; }
        }

        // No sequence spawns nothing, as a theme without segments.
        private bool CanSpawn
        {
            get { return HasSegments && sequence != null && sequence.Length > 0; }
        }

        public void Start()
        {
            PlaceViewport();
            if (theme != null && theme.effectsBackdropPrefab != null)
            {
                int layer = EffectsLayer;
                backdrop = Object.Instantiate(theme.effectsBackdropPrefab) as GameObject;
                if (backdrop != null)
                {
                    SetLayer(backdrop, layer);
                    Transform b = backdrop.transform;
                    for (int i = 0; i < b.childCount; i++)
                        SetLayer(b.GetChild(i).gameObject, layer);
                    b.parent = transform.parent;
                }
            }
            if (!CanSpawn)
                return;
            SpawnSegments();
            ApplySegment();
            BoardCharacterManager characters = BoardCharacterManager.instance;
            ShowNext(characters != null ? characters.GetFirstOpponent() : null);
        }

        // The scene shows from the backdrop area's lower edge (less the top art's overlap) up to
        // the screen's top. Without a layout the camera keeps its viewport.
        private void PlaceViewport()
        {
            Camera camera = EffectsCamera;
            ScreenLayout layout = ScreenLayout.Instance;
            if (camera == null || layout == null || theme == null || Screen.height <= 0)
                return;
            Vector2 area = layout.BackdropArea;
            Vector2 s = layout.GetScale();
            float h = area.y - theme.topArtOverlap * s.y;
            camera.rect = new Rect(0f, 1f - h / Screen.height, 1f, 1f);
        }

        // The segment of the sequence at position n, or none (with an error line) for an index
        // outside the theme's segments.
        private EffectsSegment SegmentAt(int n)
        {
            int index = sequence[((n % sequence.Length) + sequence.Length) % sequence.Length];
            if (index < 0 || index >= theme.effectsSegments.Length || theme.effectsSegments[index] == null)
            {
                Debug.LogError("FloatingEffects: segment " + index + " of the sequence is not one of the theme's " +
                               theme.effectsSegments.Length + " segments");
                return null;
            }
            return theme.effectsSegments[index];
        }

        private void SpawnSegments()
        {
            if (!CanSpawn)
                return;
            // Bad indices are skipped, but a sequence of nothing else must not spin for ever.
            int skipped = 0;
            while (liveSegments.Count < 2 && skipped < sequence.Length)
            {
                EffectsSegment e = SegmentAt(spawnedCount);
                if (e == null)
                {
                    spawnedCount++;
                    skipped++;
                    continue;
                }
                if (liveSegments.Count > 0 && e.endsRun)
                    return;
                spawnedCount++;
                skipped = 0;
                GameObject g = e.prefab != null ? Object.Instantiate(e.prefab) as GameObject : null;
                if (g == null)
                {
                    Debug.LogError("FloatingEffects: a segment has no prefab");
                    return;
                }
                if (spawnPoint != null)
                    g.transform.position = spawnPoint.position;
                liveSegments.Add(g);
                g.transform.parent = transform;
                PrepareSegmentObject(g.transform);
                if (e.endsRun)
                    return;
            }
        }

        private void PrepareSegmentObject(Transform t)
        {
            SetLayer(t.gameObject, EffectsLayer);
            if (t.name == ItemAnchorName)
            {
                ItemAnchorMark mark = t.GetComponent<ItemAnchorMark>();
                if (mark != null)
                    Object.Destroy(mark);
                Transform item = GetOrCreateItem(itemCount);
                item.parent = t;
                item.localPosition = Vector3.zero;
                itemCount++;
            }
            if (t.name == SpawnPointName)
                spawnPoint = t;
            for (int i = 0; i < t.childCount; i++)
                PrepareSegmentObject(t.GetChild(i));
        }

        private void ApplySegment()
        {
            if (!CanSpawn || spawnedCount < 1)
                return;
            EffectsSegment e = SegmentAt(spawnedCount - 1);
            if (e == null)
                return;
            FogSettings f = e.overrideFog ? e.fog : theme.defaultFog;
            if (f != null)
            {
                RenderSettings.fog = f.enabled;
                RenderSettings.fogColor = f.color;
                RenderSettings.fogStartDistance = f.startDistance;
                RenderSettings.fogEndDistance = f.endDistance;
            }
            if (rig != null)
                rig.Setup(e.clip, OnRigFinished, Advance);
        }

        // The rig's advance event: the oldest segment leaves, the next one comes, and the scene
        // moves back so that the new first segment sits at the origin.
        public void Advance()
        {
            if (liveSegments.Count > 0)
            {
                leavingSegment = liveSegments[0];
                liveSegments.RemoveAt(0);
                if (leavingSegment != null)
                    Object.Destroy(leavingSegment);
            }
            SpawnSegments();
            if (liveSegments.Count > 0 && liveSegments[0] != null)
            {
                Vector3 o = liveSegments[0].transform.localPosition;
                for (int i = 0; i < liveSegments.Count; i++)
                    if (liveSegments[i] != null)
                        liveSegments[i].transform.localPosition -= o;
                if (backdrop != null)
                    backdrop.transform.localPosition -= o;
                if (leavingSegment != null)
                    leavingSegment.transform.localPosition -= o;
            }
            ApplySegment();
        }

        public void ShowNext(BoardCharacter character)
        {
            if (stepSound != null && AudioManager.Exists())
                AudioManager.Play(stepSound);
            int end = Mathf.Min(stepIndex + itemsAhead, items.Count);
            for (int i = stepIndex; i < end; i++)
                if (items[i] != null)
                    items[i].gameObject.SetActive(true);
            stepIndex++;
            Moving = true;
            if (rig == null)
                return;
            OpponentCharacter opponent = character as OpponentCharacter;
            OpponentDefinition framing = opponent != null ? opponent.opponentDefinition : null;
            if (framing == null)
                rig.Play(Vector3.zero, Vector3.zero);
            else
                rig.Play(framing.framingPosition, framing.framingRotation);
        }

        private void OnRigFinished()
        {
            Moving = false;
            if (leavingSegment != null)
                Object.Destroy(leavingSegment);
        }

        public void PlayClip(AnimationClip clip)
        {
            if (rig != null)
                rig.PlayClip(clip);
        }

        public void PlayCompletion()
        {
            if (rig != null)
                rig.Complete();
        }

        public Transform GetOrCreateItem(int index)
        {
            if (index < 0)
                return null;
            while (items.Count <= index)
            {
                GameObject go = new GameObject(ItemName);
                items.Add(go.transform);
                SetLayer(go, EffectsLayer);
                go.transform.parent = itemParent;
                go.transform.localPosition = Vector3.zero;
                float s = theme != null ? theme.itemScale : 1f;
                go.transform.localScale = new Vector3(s, s, s);
                go.SetActive(false);
            }
            return items[index];
        }

        public Vector3 GetItemScreenPosition(int index, Vector3 offset)
        {
            Transform item = GetOrCreateItem(Mathf.Max(0, index));
            float s = theme != null ? theme.itemScale : 1f;
            Vector3 p = item.position + offset * s;
            Camera camera = EffectsCamera;
            return camera != null ? camera.WorldToScreenPoint(p) : p;
        }

        // The item of the latest step; before the first step, item 0.
        public Vector3 GetLastItemScreenPosition(Vector3 offset)
        {
            return GetItemScreenPosition(Mathf.Max(0, stepIndex - 1), offset);
        }
    }

    // Marks an item anchor in a segment prefab; removed when the anchor takes its item.
    public class ItemAnchorMark : MonoBehaviour
    {
    }
}

namespace Game
{
    // Makes the level flow's effects from a theme's effects prefab.
    public sealed class FloatingEffectsFactory : IGoalEffectsFactory
    {
        public IGoalEffects Create(LevelTheme theme, int[] segments)
        {
            return FloatingEffects.Create(theme, segments);
        }
    }
}
