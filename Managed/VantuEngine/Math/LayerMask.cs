using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    // One bit per layer.
    [StructLayout(LayoutKind.Sequential)]
    public struct LayerMask
    {
        public int value;

        public static implicit operator int(LayerMask mask)
        {
            return mask.value;
        }

        public static implicit operator LayerMask(int intVal)
        {
            LayerMask mask;
            mask.value = intVal;
            return mask;
        }

        // The layer's index, or -1 when no layer has that name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NameToLayer(string layerName);
    }
}
