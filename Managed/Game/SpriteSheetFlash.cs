using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // A flash on a camera-facing quad of its own: plays a sprite sheet by moving the material's
    // texture window, grows, may carry a fading point light, and removes its object once the
    // frames, its sound and its light are done.
    public class SpriteSheetFlash : MonoBehaviour
    {
        public const string SheetProperty = MaterialUvScroller.DefaultTextureProperty;

        public Material material;
        public Object unused;
        [System.NonSerialized]
        public Mesh mesh;
        [System.NonSerialized]
        public MeshRenderer meshRenderer;
        [System.NonSerialized]
        public AudioSource sound;
        [System.NonSerialized]
        public Camera viewCamera;
        public int frameCount;
        public int columns;
        public int rows;
        public int framesPerSecond;
        public Vector3 startScale = new Vector3(1f, 1f, 1f);
        public float growth;
        public bool randomRoll;
        public bool destroyAtEnd = true;
        // 0 face the camera, 1 turn about the vertical axis only, 2 about the horizontal axis
        // only, 3 do not turn.
        public int facing;
        public bool withLight;
        public float lightRange;
        public Color lightColor = new Color(0f, 0f, 0f, 0f);
        public float lightFadeSpeed = 1f;
        [System.NonSerialized]
        public float startTime;
        [System.NonSerialized]
        public bool finished;
        [System.NonSerialized]
        public float roll;
        [System.NonSerialized]
        private Light flashLight;
        [System.NonSerialized]
        private Material m_OwnMaterial;

        void OnDestroy()
        {
            if (m_OwnMaterial != null)
                Object.Destroy(m_OwnMaterial);
        }

        void Awake()
        {
            SetUp();
        }

        void Start()
        {
            Restart();
        }

        public void BuildQuad()
        {
            MeshFilter filter = GetComponent<MeshFilter>();
            if (filter == null)
                filter = gameObject.AddComponent<MeshFilter>();
            meshRenderer = GetComponent<MeshRenderer>();
            if (meshRenderer == null)
                meshRenderer = gameObject.AddComponent<MeshRenderer>();
            mesh = filter.mesh;
            if (mesh == null)
            {
                mesh = new Mesh();
                filter.mesh = mesh;
            }
            mesh.Clear();
            mesh.vertices = new Vector3[] { new Vector3(-0.5f, -0.5f, 0f), new Vector3(-0.5f, 0.5f, 0f),
                                            new Vector3(0.5f, 0.5f, 0f), new Vector3(0.5f, -0.5f, 0f) };
            mesh.uv = new Vector2[] { new Vector2(0f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f), new Vector2(1f, 0f) };
            // Clockwise seen from -z, where LookAt puts the camera.
            mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            meshRenderer.castShadows = false;
            meshRenderer.receiveShadows = false;
            mesh.RecalculateNormals();
            meshRenderer.sharedMaterial = material;
        }

        public void SetUp()
        {
            BuildQuad();
            viewCamera = Camera.main;
            sound = GetComponent<AudioSource>();
            if (withLight)
            {
                flashLight = gameObject.AddComponent("Light") as Light;
                if (flashLight != null)
                {
                    flashLight.color = lightColor;
                    flashLight.range = lightRange;
                }
            }
            meshRenderer.enabled = false;
        }

        public void Restart()
        {
            startTime = Time.time;
            transform.localScale = startScale;
            roll = randomRoll ? BoardRandom.Range(-180f, 180f) : 0f;
        }

        public void Update()
        {
            if (facing != 3)
                FaceCamera();
            float f = (Time.time - startTime) * framesPerSecond;
            // A sheet without columns or rows has no cell to show: the frame window would divide
            // by zero and hand the material a NaN offset and an infinite scale (a wrong result
            // from authored data), so such a sheet ends at once instead.
            bool noCells = columns <= 0 || rows <= 0;
            if ((f > frameCount && destroyAtEnd) || finished || noCells)
                End();
            else
                ShowFrame(f);
            if (withLight && lightFadeSpeed != 0f && flashLight != null)
                flashLight.intensity -= lightFadeSpeed * Time.deltaTime;
        }

        private void ShowFrame(float f)
        {
            f %= columns * rows;
            // A looping sheet starts a new cycle once its position reaches its frame count, not
            // only when it lands on it exactly: the position is a float time, which almost never
            // equals the count, so with fewer frames than cells the sheet would go on to show its
            // unused cells (a wrong result).
            if (f >= frameCount)
            {
                startTime = Time.time;
                f = 0f;
            }
            Vector2 size = new Vector2(1f / columns, 1f / rows);
            float u = Mathf.Floor(f % columns), v = Mathf.Floor(f / columns);
            Vector2 offset = new Vector2(u * size.x, 1f - size.y - v * size.y);
            // The renderer's own copy: two flashes of one authored material would fight over its
            // window, and the asset would keep the last one.
            if (m_OwnMaterial == null && meshRenderer.sharedMaterial != null)
                m_OwnMaterial = meshRenderer.material;
            Material shown = m_OwnMaterial;
            if (shown != null)
            {
                shown.SetTextureOffset(SheetProperty, offset);
                shown.SetTextureScale(SheetProperty, size);
            }
            transform.localScale += new Vector3(growth, growth, growth) * Time.deltaTime;
            meshRenderer.enabled = true;
        }

        private void End()
        {
            finished = true;
            meshRenderer.enabled = false;
            bool sounding = sound != null && sound.isPlaying;
            bool lit = withLight && flashLight != null && flashLight.intensity > 0f;
            if (!sounding && !lit)
                Object.Destroy(gameObject);
        }

        public void FaceCamera()
        {
            if (viewCamera == null)
                return;
            Vector3 cameraPosition = viewCamera.transform.position;
            Vector3 d = cameraPosition - transform.position;
            if (facing == 0)
                transform.LookAt(d);
            else if (facing == 1)
                transform.LookAt(cameraPosition - new Vector3(0f, d.y, 0f));
            else if (facing == 2)
                transform.LookAt(cameraPosition - new Vector3(d.x, 0f, 0f));
            Vector3 angles = transform.eulerAngles;
            transform.eulerAngles = new Vector3(angles.x, angles.y, roll);
        }
    }

    // A test overlay: a button per prefab, the first half of the list (rounded down) on the left
    // and the rest on the right, each spawning its prefab above the origin.
    public class PrefabSpawnMenu : MonoBehaviour
    {
        private static readonly Color ButtonColour = new Color(1f, 0.75f, 0.5f, 1f);

        public Object[] prefabs;
        [System.NonSerialized]
        private bool reported;

        public void OnGUI()
        {
            // No list draws no buttons: reading the length of a missing list would throw in
            // every GUI pass (a fault on authored data).
            if (prefabs == null)
                return;
            int n = prefabs.Length, h = n / 2;
            for (int i = 0; i < n; i++)
            {
                int row = i < h ? i : i - h;
                float x = i < h ? 10f : Screen.width - 120f;
                Object prefab = prefabs[i];
                // An empty entry gets no button: its caption would throw in every GUI pass, and
                // that fault would also drop every button after it. It is reported once, so the
                // gap in the list is seen without an error every frame.
                if (prefab == null)
                {
                    if (!reported)
                        Debug.LogError("PrefabSpawnMenu on " + name + " has an empty entry at " + i);
                    reported = true;
                    continue;
                }
                GUI.color = ButtonColour;
                if (GUI.Button(new Rect(x, 30f * row + 10f, 100f, 20f), prefab.name))
                    Object.Instantiate(prefab, new Vector3(0f, 2f, 0f), Quaternion.identity);
            }
        }
    }
}
