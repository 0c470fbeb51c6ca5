using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // Draws the legacy GUI elements for the camera beside it and finds the one under a point.
    public sealed class GUILayer : Behaviour
    {
        // The topmost element under the screen point seen through this camera, or null.
        public GUIElement HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
    }
}
