using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    public enum FontStyle
    {
        Normal = 0,
        Bold = 1,
        Italic = 2,
        BoldAndItalic = 3,
    }

    // One glyph of a font: its character, where its picture is in the font texture, where the
    // picture goes relative to the pen, its advance, and the size and style it was made for.
    [StructLayout(LayoutKind.Sequential)]
    public struct CharacterInfo
    {
        public int index;
        public Rect uv;
        public Rect vert;
        public float width;
        public int size;
        public FontStyle style;
        public bool flipped;
    }

    // A font asset. A dynamic font makes the glyphs of the characters asked of it on demand;
    // when its texture fills up it is rebuilt, and every earlier glyph position is invalid:
    // the texture rebuild callback tells the scripts that keep their own text meshes.
    public sealed class Font : Object
    {
        public delegate void FontTextureRebuildCallback();

        private FontTextureRebuildCallback m_FontTextureRebuildCallback;

        public Font()
        {
            Internal_CreateFont(this, null);
        }

        public Font(string name)
        {
            Internal_CreateFont(this, name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateFont(Font self, string name);

        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);

        public extern string[] fontNames
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern CharacterInfo[] characterInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RequestCharactersInTexture(string characters, int size, FontStyle style);

        public void RequestCharactersInTexture(string characters, int size)
        {
            RequestCharactersInTexture(characters, size, FontStyle.Normal);
        }

        public void RequestCharactersInTexture(string characters)
        {
            RequestCharactersInTexture(characters, 0, FontStyle.Normal);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size, FontStyle style);

        public bool GetCharacterInfo(char ch, out CharacterInfo info, int size)
        {
            return GetCharacterInfo(ch, out info, size, FontStyle.Normal);
        }

        public bool GetCharacterInfo(char ch, out CharacterInfo info)
        {
            return GetCharacterInfo(ch, out info, 0, FontStyle.Normal);
        }

        public extern bool dynamic
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public FontTextureRebuildCallback textureRebuildCallback
        {
            get { return m_FontTextureRebuildCallback; }
            set { m_FontTextureRebuildCallback = value; }
        }

        public void AddTextureRebuildCallback(FontTextureRebuildCallback callback)
        {
            lock (this)
                m_FontTextureRebuildCallback = (FontTextureRebuildCallback)Delegate.Combine(m_FontTextureRebuildCallback, callback);
        }

        public void RemoveTextureRebuildCallback(FontTextureRebuildCallback callback)
        {
            lock (this)
                m_FontTextureRebuildCallback = (FontTextureRebuildCallback)Delegate.Remove(m_FontTextureRebuildCallback, callback);
        }

        // Called by the engine on a font whose texture was rebuilt.
        public void InvokeFontTextureRebuildCallback_Internal()
        {
            if (m_FontTextureRebuildCallback != null)
                m_FontTextureRebuildCallback();
        }

        public static int GetMaxVertsForString(string str)
        {
            return str.Length * 4 + 4;
        }
    }

    // The text of a text mesh component; the component lays it out and draws it with its font.
    public sealed class TextMesh : Component
    {
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
