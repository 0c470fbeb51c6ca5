using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // One image cut out of a texture. A tightly packed sprite has no rectangle in its texture:
    // textureRect and textureRectOffset raise for it.
    public sealed class Sprite : Object
    {
        public extern Rect rect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Texture2D texture
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Rect textureRect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public Vector2 textureRectOffset
        {
            get
            {
                Vector2 offset;
                Internal_GetTextureRectOffset(this, out offset);
                return offset;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_GetTextureRectOffset(Sprite sprite, out Vector2 output);
    }

    // Draws one sprite tinted by its colour.
    public sealed class SpriteRenderer : Renderer
    {
        public Sprite sprite
        {
            set { SetSprite_INTERNAL(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void SetSprite_INTERNAL(Sprite sprite);

        public Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_color(ref Color value);
    }
}
