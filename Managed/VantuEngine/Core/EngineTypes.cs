using System;

namespace VantuEngine
{
    // Engine types that native code looks up by name when the assemblies are loaded. Their
    // members arrive with the subsystems they belong to.
    public struct Particle { }
    public struct Keyframe { }
    public struct AnimatorStateInfo { }
    public struct AnimatorTransitionInfo { }
    public struct AnimationInfo { }
    public struct SkeletonBone { }
    public struct HumanBone { }

    // Each wrapper's first field points to its native value, which serialization reads and
    // writes.
    public sealed class GUIStyle { internal IntPtr m_Ptr; }
    public sealed class AnimationCurve { internal IntPtr m_Ptr; }
    public sealed class AnimationEvent { }
    public sealed class CacheIndex { }

    [AttributeUsage(AttributeTargets.Field)]
    public sealed class SerializeField : Attribute { }
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class HideInInspector : Attribute { }
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SerializePrivateVariables : Attribute { }

    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }

    public sealed class Event
    {
        private static void Internal_MakeMasterEventCurrent() { }
    }

    public class GUIUtility
    {
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout) { }
        internal static void EndGUI(int layoutType) { }
    }

    public class GUI
    {
        internal static void CallWindowDelegate(Delegate func, int id, object skin, int forceRect, float width, float height, object style) { }
    }

    internal class SendMouseEvents
    {
        private static void DoSendMouseEvents(int mouseUsed, int skipRTCameras) { }
    }

    // Component and asset classes that the game object's accessors return; their members
    // arrive with the subsystems they belong to.
    public class Rigidbody : Component { }
    public sealed class Animation : Behaviour { }
    public sealed class AudioSource : Behaviour { }
    public class Collider : Component { }
    public sealed class ConstantForce : Behaviour { }
    public class Joint : Component { }
    public sealed class HingeJoint : Joint { }
    public sealed class ParticleSystem : Component { }
    public sealed class AnimationClip : Object { }
}
