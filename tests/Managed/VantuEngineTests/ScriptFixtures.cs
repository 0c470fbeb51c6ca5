using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.CompilerServices;
using VantuEngine;

namespace VantuTests.Fixtures
{
    // What the fixture scripts did, in order; the native tests take it as one text.
    public static class Journal
    {
        private static List<string> s_Entries = new List<string>();

        public static void Add(string entry)
        {
            s_Entries.Add(entry);
        }

        public static string Take()
        {
            string text = string.Join(",", s_Entries.ToArray());
            s_Entries.Clear();
            return text;
        }
    }

    public class LifecycleScript : MonoBehaviour
    {
        void Awake() { Journal.Add("Awake"); }
        void OnEnable() { Journal.Add("OnEnable"); }
        void Main() { Journal.Add("Main"); }
        void Start() { Journal.Add("Start"); }
        void Update() { Journal.Add("Update"); }
        void LateUpdate() { Journal.Add("LateUpdate"); }
        void FixedUpdate() { Journal.Add("FixedUpdate"); }
        void OnDisable() { Journal.Add("OnDisable"); }
        void OnDestroy() { Journal.Add("OnDestroy"); }
        void Reset() { Journal.Add("Reset"); }
    }

    // A GUI script with a Start, and one whose OnGUI marks the event used and then throws.
    public class GUIStartScript : MonoBehaviour
    {
        void Start() { Journal.Add("Start"); }
        void OnGUI() { Journal.Add("OnGUI"); }
    }

    // Scripts that ask for components: one attribute on a direct behaviour, one more on a class
    // derived from it.
    [RequiredComponent(typeof(Camera))]
    public class NeedsCameraScript : MonoBehaviour
    {
    }

    [RequiredComponent(typeof(Rigidbody))]
    public class NeedsRigidbodyTooScript : NeedsCameraScript
    {
    }

    public class ThrowingGUIScript : MonoBehaviour
    {
        void OnGUI()
        {
            Event.current.Use();
            throw new InvalidOperationException("gui failed");
        }
    }

    // The messages a camera sends to the scripts of its game object during its frame.
    public class CameraMessageScript : MonoBehaviour
    {
        void OnPreCull() { Journal.Add("OnPreCull"); }
        void OnPreRender() { Journal.Add("OnPreRender"); }
        void OnPostRender() { Journal.Add("OnPostRender"); }
    }

    // Hears that its renderer is about to be drawn; may destroy its game object from there.
    public class WillRenderScript : MonoBehaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyNow(VantuEngine.Object target);

        public static bool destroy;

        void OnWillRenderObject()
        {
            Journal.Add("OnWillRenderObject");
            if (destroy)
                DestroyNow(gameObject);
        }
    }

    // Destroys its own component from a callback, through a call the native test provides.
    public class SelfDestroyingScript : MonoBehaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyNow(VantuEngine.Object target);

        public static bool inAwake;

        void Awake()
        {
            Journal.Add("Awake");
            if (inAwake)
                DestroyNow(this);
        }

        void OnEnable() { Journal.Add("OnEnable"); }

        void Start()
        {
            Journal.Add("Start");
            DestroyNow(this);
        }

        void Update() { Journal.Add("Update"); }
        void OnDestroy() { Journal.Add("OnDestroy"); }
    }

    // From Update destroys the component it was given, then its own, through the native
    // test's call.
    public class UpdateDestroyingScript : MonoBehaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyNow(VantuEngine.Object target);

        public static VantuEngine.Object victim;

        void Update()
        {
            Journal.Add("Update");
            if ((object)victim != null)
                DestroyNow(victim);
            victim = null;
            DestroyNow(this);
        }

        void OnDestroy() { Journal.Add("OnDestroy"); }
    }

    public class ThrowingUpdateScript : MonoBehaviour
    {
        void Update()
        {
            Journal.Add("Throw");
            throw new InvalidOperationException("update failed");
        }
    }

    public class CountingUpdateScript : MonoBehaviour
    {
        void Update() { Journal.Add("Count"); }
    }

    public class ThrowingAwakeScript : MonoBehaviour
    {
        void Awake() { throw new InvalidOperationException("awake failed"); }
        void OnEnable() { Journal.Add("OnEnable"); }
        void Start() { Journal.Add("Start"); }
        void Update() { Journal.Add("Update"); }
    }

    public class ThrowingConstructorScript : MonoBehaviour
    {
        public ThrowingConstructorScript() { throw new InvalidOperationException("constructor failed"); }
    }

    public class CoroutineStartScript : MonoBehaviour
    {
        IEnumerator Start()
        {
            Journal.Add("Start0");
            yield return null;
            Journal.Add("Start1");
        }
    }

    // Handlers the message table refuses or accepts, one rule each.
    public class SignatureScript : MonoBehaviour
    {
        IEnumerator Update() { yield break; }
        void LateUpdate(int value) { }
        void OnRenderImage(string source, RenderTexture destination) { }
        void OnAudioFilterRead(float[] data, int channels) { }
        void OnJointBreak(float force) { }
        void OnAnimatorIK(float layer) { }
        void OnCollisionEnter(string collision) { }
        void OnCollisionExit(object collision) { }
        void OnBecameVisible(int value) { }
        void OnLevelWasLoaded(int level, int other) { }
    }

    public class RenderImageBaseClasses : MonoBehaviour
    {
        void OnRenderImage(Texture source, object destination) { }
    }

    public class RenderImageTooMany : MonoBehaviour
    {
        void OnRenderImage(RenderTexture a, RenderTexture b, RenderTexture c) { }
    }

    public class PlainStartScript : MonoBehaviour
    {
        void Start() { }
    }

    [RequiredComponent(typeof(CountingUpdateScript))]
    public class NeedsCounting : MonoBehaviour { }

    [SingleComponent]
    public class OnlyOne : MonoBehaviour { }

    public abstract class AbstractScript : MonoBehaviour { }

    public class GenericScript<T> : MonoBehaviour { }

    public class NotAScript { }

    public class AssetScript : ScriptableObject
    {
        void Awake() { Journal.Add("Awake"); }
        void OnEnable() { Journal.Add("OnEnable"); }
        void OnDisable() { Journal.Add("OnDisable"); }
        void OnDisableINTERNAL() { Journal.Add("OnDisableINTERNAL"); }
        void OnDestroy() { Journal.Add("OnDestroy"); }
    }

    public class MessageScript : MonoBehaviour
    {
        public static Coroutine kept;

        void TakeFloat(float value) { Journal.Add("TakeFloat " + value.ToString(CultureInfo.InvariantCulture)); }
        void TakeInt(int value) { Journal.Add("TakeInt " + value); }
        void TakeString(string value) { Journal.Add("TakeString " + value); }
        void NoParameters() { Journal.Add("NoParameters"); }
        void OnJointBreak(float force) { Journal.Add("OnJointBreak " + force.ToString(CultureInfo.InvariantCulture)); }
        void OnAnimatorIK(int layer) { Journal.Add("OnAnimatorIK " + layer); }
        void OnBecameVisible() { Journal.Add("OnBecameVisible"); }
        void OnControllerColliderHit(Camera hit) { Journal.Add("Hit"); }

        int NotACoroutine()
        {
            Journal.Add("Plain");
            return 1;
        }

        IEnumerator Immediate()
        {
            Journal.Add("Immediate");
            yield break;
        }

        IEnumerator Counting()
        {
            Journal.Add("C0");
            yield return null;
            Journal.Add("C1");
            yield return null;
            Journal.Add("C2");
        }

        IEnumerator Waiter()
        {
            yield return StartCoroutine("Counting");
            Journal.Add("Waited");
        }

        IEnumerator StopsAll()
        {
            Journal.Add("S0");
            StopAllCoroutines();
            Journal.Add("S0 after stop");
            yield return null;
            Journal.Add("S1");
        }

        IEnumerator Enumerate(int steps)
        {
            for (int i = 0; i < steps; ++i)
            {
                Journal.Add("E" + i);
                yield return null;
            }
        }

        public void StartKept()
        {
            kept = StartCoroutine(Enumerate(1));
        }

        // Finalizing does this; a second release finds no record.
        public void ReleaseKept()
        {
            kept.GetType().GetMethod("ReleaseCoroutine", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(kept, null);
            kept.GetType().GetMethod("ReleaseCoroutine", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(kept, null);
            kept = null;
        }

        public void StartFromEnumerator()
        {
            Journal.Add(StartCoroutine(Enumerate(0)) == null ? "null" : "coroutine");
        }

        public void StartByNameTwice()
        {
            Journal.Add(StartCoroutine("Immediate") == null ? "null" : "coroutine");
            Journal.Add(StartCoroutine("Counting") == null ? "null" : "coroutine");
        }
    }
}

namespace VantuTests.Fixtures
{
    // Serialized fields of a script component: public ones and a private one marked to be kept.
    public class FieldScript : VantuEngine.MonoBehaviour
    {
        public int count;
        public string label;
        [VantuEngine.SerializeField] private float speed;
        public float Speed { get { return speed; } }
    }
}

namespace VantuTests.Fixtures
{
    // Stands in for the engine classes whose static methods the platform calls back: the
    // pending callbacks and the game-centre callbacks journal what reached them.
    public static class PlatformCallbackFixture
    {
        static void FireDisplaysUpdated() { Journal.Add("Displays"); }
        static void Called(int value) { Journal.Add("Called " + value); }
        static void NoArgument() { Journal.Add("NoArgument"); }
        static void Throws() { throw new InvalidOperationException("callback failed"); }
    }
}
