using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.Fixtures
{
    // Script classes whose managed fields the native serializer reads and writes.
    public enum ByteEnum : byte { A = 1, B = 200 }
    public enum IntEnum { X = 7, Y = -9 }
    [Serializable] public enum LongEnum : long { P = 1 }

    [Serializable]
    public class Inner
    {
        public int value;
        public string label;
    }

    [Serializable]
    public struct InnerStruct
    {
        public float f;
        public int i;
    }

    public class EveryValue : MonoBehaviour
    {
        public bool flag;
        public int number;
        public double precise;
        public float ratio;
        public byte small;
        public string text;
        public Vector3 position;
        public Vector2 point;
        public Vector4 tuple;
        public Rect area;
        public Quaternion rotation;
        public Matrix4x4 matrix;
        public Bounds box;
        public Color tint;
        public Color32 packed;
        public LayerMask mask;
        public ByteEnum byteEnum;
        public IntEnum intEnum;
        public Inner inner;
        public InnerStruct innerStruct;
        public GameObject target;
    }

    public class EveryArray : MonoBehaviour
    {
        public int[] numbers;
        public List<int> numberList;
        public bool[] flags;
        public string[] texts;
        public Matrix4x4[] matrices;
        public Vector3[] points;
        public GameObject[] targets;
        public List<GameObject> targetList;
        public Inner[] inners;
        public List<InnerStruct> innerStructs;
    }

    public class Selection : MonoBehaviour
    {
        public int visible;
        private int hidden;
        [SerializeField] private int marked;
        public static int shared;
        public readonly int fixedValue = 3;
        public const int Constant = 1;
        [NonSerialized] public int skipped;
        public Action callback;
        public char letter;
        public long big;
        public object anything;
        public int[,] grid;
        public Dictionary<int, int> map;
        public LongEnum longEnum;
        public int last;
    }

    [SerializePrivateVariables]
    public class PrivateSelection : MonoBehaviour
    {
        private int hidden;
    }

    public class BaseScript : MonoBehaviour
    {
        public int baseField;
    }

    public class DerivedScript : BaseScript
    {
        public int derivedField;
    }

    [Serializable]
    public class Node
    {
        public int id;
        public Node next;
        public Inner other;
    }

    public class NodeHolder : MonoBehaviour
    {
        public Node node;
    }

    // Each level's fields lie one level deeper than the one before.
    [Serializable] public class Depth1 { public int[] array; public GameObject reference; public int value; public Depth2 next; }
    [Serializable] public class Depth2 { public int[] array; public GameObject reference; public int value; public Depth3 next; }
    [Serializable] public class Depth3 { public int[] array; public GameObject reference; public int value; public Depth4 next; }
    [Serializable] public class Depth4 { public int[] array; public GameObject reference; public int value; public Depth5 next; }
    [Serializable] public class Depth5 { public int[] array; public GameObject reference; public int value; public Depth6 next; }
    [Serializable] public class Depth6 { public int[] array; public GameObject reference; public int value; public Depth7 next; }
    [Serializable] public class Depth7 { public int[] array; public GameObject reference; public int value; public Depth8 next; }
    [Serializable] public class Depth8 { public int[] array; public GameObject reference; public int value; }

    public class DeepScript : MonoBehaviour
    {
        public Depth1 first;
    }

    [Serializable]
    public class CallbackInner : ISerializationCallbackReceiver
    {
        public int value;
        public void OnBeforeSerialize() { CallbackScript.log += "inner.before;"; }
        public void OnAfterDeserialize() { CallbackScript.log += "inner.after;"; }
    }

    [Serializable]
    public struct CallbackStruct : ISerializationCallbackReceiver
    {
        public int value;
        public void OnBeforeSerialize() { CallbackScript.log += "struct.before;"; }
        public void OnAfterDeserialize() { CallbackScript.log += "struct.after;"; }
    }

    public class CallbackScript : MonoBehaviour, ISerializationCallbackReceiver
    {
        public static string log = "";
        public int value;
        public CallbackInner inner;
        public CallbackStruct data;
        public GameObject target;

        public void OnBeforeSerialize() { log += "before;"; }
        public void OnAfterDeserialize()
        {
            log += "after;";
            if (value < 0)
                throw new InvalidOperationException("bad value");
        }
    }
}

namespace VantuTests.Fixtures
{
    public class WrapperScript : MonoBehaviour
    {
        public AnimationCurve curve;
        public Gradient gradient;
        public RectOffset offset;
        public GUIStyle style;
        public RectOffset[] offsets;
        public List<GUIStyle> styles;
    }
}
