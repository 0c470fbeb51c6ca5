using System;

namespace VantuEngine
{
    // Engine types that native code looks up by name when the assemblies are loaded. Their
    // members arrive with the subsystems they belong to.
    public struct Particle { }
    public struct SkeletonBone { }
    public struct HumanBone { }

    // Each wrapper's first field points to its native value, which serialization reads and
    // writes.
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

    // Component and asset classes that the game object's accessors return; their members
    // arrive with the subsystems they belong to.
    public sealed class ConstantForce : Behaviour { }
    public class Joint : Component { }
    public sealed class HingeJoint : Joint { }
}
