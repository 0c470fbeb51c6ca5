using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The base of every script component. The engine creates the managed instance of a script
    // component itself; the constructor only passes through native code, which does nothing.
    public class MonoBehaviour : Behaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern MonoBehaviour();
    }
}
