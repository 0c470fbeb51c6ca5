using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // How the lines of a text align against each other.
    public enum TextAlignment
    {
        Left = 0,
        Center = 1,
        Right = 2,
    }

    // A legacy screen-space GUI element, drawn by the GUI layer of a camera.
    public class GUIElement : Behaviour
    {
    }

    // Text in screen space at the game object's position read as viewport coordinates.
    public sealed class GUIText : GUIElement
    {
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern TextAlignment alignment { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Which point of the text sits at the element's position.
        public extern TextAnchor anchor { [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
