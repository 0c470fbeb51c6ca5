using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // A text or bytes asset. The text ends at the first zero byte and is empty when the bytes
    // are not UTF-8; the bytes are all of them.
    public sealed class TextAsset : Object
    {
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public override string ToString()
        {
            return text;
        }
    }
}
