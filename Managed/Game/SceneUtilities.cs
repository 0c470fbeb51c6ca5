using System.Collections;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The one live instance of a game-wide service: a newcomer that finds a live one destroys its
    // own game object at once; otherwise it becomes the instance and is kept across scene loads.
    public static class SingleService
    {
        public static bool Keep<T>(ref T instance, T candidate) where T : Component
        {
            if (instance != null && instance != candidate)
            {
                Object.DestroyImmediate(candidate.gameObject);
                return false;
            }
            instance = candidate;
            Object.DontDestroyOnLoad(candidate.gameObject);
            return true;
        }
    }

    // Runs coroutines for code without a component of its own, across scene loads.
    public class CoroutineHost : MonoBehaviour
    {
        public static CoroutineHost instance;

        void Awake()
        {
            SingleService.Keep(ref instance, this);
        }

        void OnDestroy()
        {
            if (instance == this)
                instance = null;
        }

        public static Coroutine StartRoutine(IEnumerator routine)
        {
            return instance.StartCoroutine(routine);
        }

        public static Coroutine StartRoutine(string methodName)
        {
            return instance.StartCoroutine(methodName);
        }

        public static Coroutine StartRoutine(string methodName, object argument)
        {
            return instance.StartCoroutine(methodName, argument);
        }

        public static void StopRoutine(string methodName)
        {
            instance.StopCoroutine(methodName);
        }

        public static void StopAllRoutines()
        {
            instance.StopAllCoroutines();
        }
    }

    // Scrolls a texture of one of its renderer's own materials; the offset wraps into (-1, 1)
    // with the sign of the speed. The material is looked up once per activation.
    public class MaterialUvScroller : MonoBehaviour
    {
        public const string DefaultTextureProperty = "_MainTex";

        public string textureProperty = DefaultTextureProperty;
        [System.NonSerialized]
        public Material material;
        public int materialIndex;
        public Vector2 speed = new Vector2(0f, 1f);
        public Vector2 offset = new Vector2(0f, 0f);

        void OnEnable()
        {
            Begin();
        }

        void OnDisable()
        {
            End();
        }

        public void Begin()
        {
            StartCoroutine(TakeMaterial());
        }

        private IEnumerator TakeMaterial()
        {
            yield return new WaitForEndOfFrame();
            Renderer renderer = GetComponent<Renderer>();
            if (renderer == null)
                yield break;
            Material[] materials = renderer.materials;
            if (materialIndex >= 0 && materials != null && materialIndex < materials.Length)
                material = materials[materialIndex];
        }

        public void End()
        {
            material = null;
            StopAllCoroutines();
        }

        void Update()
        {
            offset = offset + speed * Time.deltaTime;
            offset = new Vector2(offset.x % 1f, offset.y % 1f);
            if (material == null)
                return;
            Renderer renderer = GetComponent<Renderer>();
            if (renderer != null && renderer.enabled)
                material.SetTextureOffset(textureProperty, offset);
        }
    }

    // Pins every clip of its animation to a value read by name from a component of another object.
    public class AnimationValueDriver : MonoBehaviour
    {
        public GameObject source;
        public string componentType;
        public string memberName;
        public int memberKind = MemberReader.Property;
        // A missing source, component or animation is reported once.
        [System.NonSerialized]
        private bool reported;

        void Start()
        {
            Freeze();
        }

        public void Freeze()
        {
            Animation animation = GetComponent<Animation>();
            if (animation == null)
                return;
            foreach (AnimationState state in animation)
                state.speed = 0f;
        }

        void Update()
        {
            Animation animation = GetComponent<Animation>();
            Component holder = source != null && componentType != null ? source.GetComponent(componentType) : null;
            if (animation == null || holder == null)
            {
                if (!reported)
                    Debug.LogError("AnimationValueDriver on " + name + " has no " +
                                   (animation == null ? "animation" : "component " + componentType + " to read"));
                reported = true;
                return;
            }
            float v = MemberReader.ReadFloatMember(holder, memberName, memberKind);
            foreach (AnimationState state in animation)
                state.time = v;
        }
    }

    // The fog this camera draws with; the global setting is put back after its drawing.
    public class CameraFogSwitch : MonoBehaviour
    {
        public bool fog = true;
        [System.NonSerialized]
        public bool savedFog;

        void OnPreRender()
        {
            Apply();
        }

        void OnPostRender()
        {
            Restore();
        }

        public void Apply()
        {
            savedFog = RenderSettings.fog;
            RenderSettings.fog = fog;
        }

        public void Restore()
        {
            RenderSettings.fog = savedFog;
        }
    }

    // Removes its object once its animation is not playing (also when it never started).
    public class DestroyWhenAnimationEnds : MonoBehaviour
    {
        [System.NonSerialized]
        private bool reported;

        void Update()
        {
            Animation animation = GetComponent<Animation>();
            if (animation == null)
            {
                if (!reported)
                    Debug.LogError("DestroyWhenAnimationEnds on " + name + " has no animation");
                reported = true;
                return;
            }
            if (!animation.isPlaying)
                Object.Destroy(gameObject);
        }
    }

    public class PersistAcrossScenes : MonoBehaviour
    {
        void Awake()
        {
            Object.DontDestroyOnLoad(gameObject);
        }
    }

    // Marks a scene's object for code that looks for it; no behaviour.
    public class SceneMarker : MonoBehaviour
    {
    }
}
