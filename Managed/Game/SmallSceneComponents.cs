using System.Collections;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // Loads a scene, additively or not, at once or a frame later (and after a delay), then removes
    // itself or its whole object. Scenes call LoadLevel by name.
    public class LevelLoader : MonoBehaviour
    {
        public string SceneName;
        public bool Additive = true;
        public bool DestroyGameObject = true;
        public bool Deferred = true;
        // Seconds waited in the coroutine; -1 for no timed wait.
        public float Delay = -1f;

        public void LoadLevel()
        {
            if (!Deferred)
                LoadNow();
            else
                StartCoroutine(LoadLater());
        }

        private IEnumerator LoadLater()
        {
            yield return null;
            if (Delay != -1f)
                yield return new WaitForSeconds(Delay);
            LoadNow();
        }

        public void LoadNow()
        {
            if (Additive)
                Application.LoadLevelAdditive(SceneName);
            else
                Application.LoadLevel(SceneName);
            if (DestroyGameObject)
                Object.Destroy(gameObject);
            else
                Object.Destroy(this);
        }
    }

    // Plays one sound of the audio manager, at once for a delay of -1, otherwise after waiting
    // (a zero delay still waits through the coroutine).
    public class DelayedSound : MonoBehaviour
    {
        public SoundEffect Sound;
        public float Delay = -1f;

        public void Play()
        {
            if (Delay == -1f)
                AudioManager.Play(Sound);
            else
                StartCoroutine(PlayLater());
        }

        private IEnumerator PlayLater()
        {
            yield return new WaitForSeconds(Delay);
            AudioManager.Play(Sound);
        }
    }

    // Scrolls the texture coordinates of its quad mesh; the corner wraps into (-1, 1) with the
    // sign of the speed. Without a four-vertex quad it does nothing, with one error line.
    public class MeshUvScroller : MonoBehaviour
    {
        [System.NonSerialized]
        public Mesh mesh;
        public Vector2 Speed = new Vector2(0f, 1f);
        public Rect uvRect = new Rect(0f, 0f, 1f, 1f);
        [System.NonSerialized]
        private bool usable;

        void Awake()
        {
            MeshFilter filter = GetComponent<MeshFilter>();
            mesh = filter != null ? filter.mesh : null;
            usable = mesh != null && mesh.vertexCount == 4;
            if (!usable)
                Debug.LogError("MeshUvScroller on " + name + " needs a four-vertex quad mesh");
        }

        void Update()
        {
            if (!usable || mesh == null)
                return;
            float x = (uvRect.x + Speed.x * Time.deltaTime) % 1f;
            float y = (uvRect.y + Speed.y * Time.deltaTime) % 1f;
            uvRect = new Rect(x, y, (x + 1f) - x, (y + 1f) - y);
            AtlasQuad.SetMeshUv(mesh, uvRect);
        }
    }

    public class DestroyAfterTime : MonoBehaviour
    {
        public float Lifetime;
        [System.NonSerialized]
        public float elapsed;

        void Update()
        {
            elapsed += Time.deltaTime;
            if (elapsed >= Lifetime)
                Object.Destroy(gameObject);
        }
    }
}
