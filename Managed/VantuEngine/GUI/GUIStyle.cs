using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    public enum ImagePosition
    {
        ImageLeft = 0,
        ImageAbove = 1,
        ImageOnly = 2,
        TextOnly = 3,
    }

    public enum TextClipping
    {
        Overflow = 0,
        Clip = 1,
    }

    // How a control takes part in focus: text fields are tab stops, boxes and groups are inert.
    public enum FocusType
    {
        Clickable = 0,
        TabStop = 1,
        Inert = 2,
    }

    // What a control shows: a text, an image and a tooltip.
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        public string m_Text = string.Empty;
        public Texture m_Image;
        public string m_Tooltip = string.Empty;

        // The marker for no content, compared by identity.
        public static GUIContent none = new GUIContent("");
        // Controls given a plain caption wrap it in one of these instead of allocating; they hold
        // nothing between GUI passes.
        public static GUIContent sharedText = new GUIContent();
        public static GUIContent sharedImage = new GUIContent();
        public static GUIContent sharedTextImage = new GUIContent();

        public GUIContent() { }
        public GUIContent(string text) { m_Text = text; }
        public GUIContent(Texture image) { m_Image = image; }
        public GUIContent(GUIContent src)
        {
            m_Text = src.m_Text;
            m_Image = src.m_Image;
            m_Tooltip = src.m_Tooltip;
        }

        public string text { get { return m_Text; } set { m_Text = value; } }
        public Texture image { get { return m_Image; } }
        public string tooltip { get { return m_Tooltip; } }

        // Seeds the control IDs of controls known by their caption.
        public int hash { get { return string.IsNullOrEmpty(m_Text) ? 0 : m_Text.GetHashCode() * 37; } }

        public static GUIContent Scratch(string t)
        {
            sharedText.m_Text = t;
            return sharedText;
        }
        public static GUIContent Scratch(Texture i)
        {
            sharedImage.m_Image = i;
            return sharedImage;
        }
        public static GUIContent Scratch(string t, Texture i)
        {
            sharedTextImage.m_Text = t;
            sharedTextImage.m_Image = i;
            return sharedTextImage;
        }
        public static GUIContent[] Scratch(string[] texts)
        {
            GUIContent[] contents = new GUIContent[texts.Length];
            for (int i = 0; i < texts.Length; i++)
                contents[i] = new GUIContent(texts[i]);
            return contents;
        }
        public static GUIContent[] Scratch(Texture[] images)
        {
            GUIContent[] contents = new GUIContent[images.Length];
            for (int i = 0; i < images.Length; i++)
                contents[i] = new GUIContent(images[i]);
            return contents;
        }
        public static void ReleaseScratch()
        {
            sharedText.m_Text = null;
            sharedImage.m_Image = null;
            sharedTextImage.m_Text = null;
            sharedTextImage.m_Image = null;
        }
    }

    // The background and text colour of one interaction state of a style.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyleState
    {
        internal IntPtr nativeHandle;
        readonly GUIStyle ownerStyle;

        public GUIStyleState() { Init(); }
        public GUIStyleState(GUIStyle sourceStyle, IntPtr source) { ownerStyle = sourceStyle; nativeHandle = source; }
        ~GUIStyleState() { if (ownerStyle == null) Cleanup(); }

        public Texture2D background { set { SetBackgroundInternal(value); } }
        public Color textColor { set { INTERNAL_set_textColor(ref value); } }

        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void SetBackgroundInternal(Texture2D value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void INTERNAL_set_textColor(ref Color value);
    }

    // Left, right, top and bottom offsets of a rectangle.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        internal IntPtr nativeHandle;
        readonly object ownerStyle;

        public RectOffset() { Init(); }
        // A view of a record that belongs to the style; the reference keeps the style alive.
        public RectOffset(object sourceStyle, IntPtr source) { ownerStyle = sourceStyle; nativeHandle = source; }
        ~RectOffset() { if (ownerStyle == null) Cleanup(); }

        public Rect Add(Rect rect) { return INTERNAL_CALL_Add(this, ref rect); }
        public Rect Remove(Rect rect) { return INTERNAL_CALL_Remove(this, ref rect); }

        // Releases an owned record at once (tests); later calls raise.
        internal void Release() { if (ownerStyle == null) Cleanup(); }

        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Cleanup();
        public extern int left { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int right { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int top { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int bottom { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int horizontal { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int vertical { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Rect INTERNAL_CALL_Add(RectOffset self, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Rect INTERNAL_CALL_Remove(RectOffset self, ref Rect rect);

        public override string ToString()
        {
            return StringFormatter.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})",
                                          new object[] { left, right, top, bottom });
        }
    }

    // How an immediate-mode control looks. The record is native; the GUI toolkit's layout and
    // skin code builds on the members here.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        internal IntPtr nativeHandle;

        [StructLayout(LayoutKind.Sequential)]
        internal struct Internal_DrawArguments
        {
            public IntPtr styleHandle;
            public Rect position;
            public int hover;
            public int active;
            public int onState;
            public int keyboardFocus;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct Internal_DrawWithTextSelectionArguments
        {
            public IntPtr styleHandle;
            public Rect position;
            public int firstIndex;
            public int lastIndex;
            public Color caretTint;
            public Color selectionColour;
            public int hover;
            public int active;
            public int onState;
            public int keyboardFocus;
            public int asComposition;
        }

        // Registered with the unused-asset collection, which then keeps what the style references.
        public GUIStyle()
        {
            Init();
            RegisterObjectForAssetGarbageCollection();
        }
        ~GUIStyle() { Cleanup(); }

        // The state and offset wrappers, made on first use; they point into the style's record.
        readonly GUIStyleState[] m_States = new GUIStyleState[8];
        readonly RectOffset[] m_Offsets = new RectOffset[4];
        static GUIStyle s_Blank;

        GUIStyleState State(int index)
        {
            if (m_States[index] == null)
                m_States[index] = new GUIStyleState(this, GetStyleStatePtr(index));
            return m_States[index];
        }

        RectOffset Offsets(int index)
        {
            if (m_Offsets[index] == null)
                m_Offsets[index] = new RectOffset(this, GetRectOffsetPtr(index));
            return m_Offsets[index];
        }

        // Scripts reach the normal, hover and on-hover states; the other states and the border
        // and overflow offsets are set through skins.
        public GUIStyleState normalState { get { return State(0); } }
        public GUIStyleState hoverState { get { return State(1); } }
        public GUIStyleState onHoverState { get { return State(5); } }
        public RectOffset marginOffsets { get { return Offsets(1); } }
        public RectOffset paddingOffsets { get { return Offsets(2); } }

        // The style of nodes and controls given none.
        public static GUIStyle blank
        {
            get
            {
                if (s_Blank == null)
                    s_Blank = new GUIStyle();
                return s_Blank;
            }
        }

        // Word-wrapped text without a fixed height: the height follows the width it gets.
        public bool heightFollowsWidth { get { return fixedHeight == 0 && wordWrap && imagePosition != ImagePosition.ImageOnly; } }

        public Font textFont { set { SetFontInternal(value); } }
        public float lineHeight { get { return Mathf.Round(Internal_GetLineHeight(nativeHandle)); } }

        public Vector2 contentOffset
        {
            get { Vector2 value; INTERNAL_get_contentOffset(out value); return value; }
            set { INTERNAL_set_contentOffset(ref value); }
        }
        public Vector2 Internal_clipOffset { set { INTERNAL_set_Internal_clipOffset(ref value); } }

        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.styleHandle = nativeHandle;
            arguments.position = position;
            arguments.hover = isHover ? 1 : 0;
            arguments.active = isActive ? 1 : 0;
            arguments.onState = on ? 1 : 0;
            arguments.keyboardFocus = hasKeyboardFocus ? 1 : 0;
            Internal_Draw(content, ref arguments);
        }

        public void Draw(Rect position, GUIContent content, int controlID) { Draw(position, content, controlID, false); }

        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            if (content == null)
            {
                Debug.LogError("Style.Draw may not be called with GUIContent that is null.");
                return;
            }
            INTERNAL_CALL_Internal_Draw2(nativeHandle, ref position, content, controlID, on);
        }

        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, GUIContent.none, isHover, isActive, on, hasKeyboardFocus);
        }

        // Whether text drawing shows which control has the keyboard.
        internal static bool keyboardFocusShown = true;

        // The caret colour now: the skin's, or clear in the off half of a blink.
        // What text drawing uses while no skin is current.
        static GUISettings s_NoSkinSettings;

        static GUISettings CurrentSettings()
        {
            GUISkin skin = GUI.skin;
            if (skin)
                return skin.skinSettings;
            if (s_NoSkinSettings == null)
                s_NoSkinSettings = new GUISettings();
            return s_NoSkinSettings;
        }

        static Color CaretColor()
        {
            GUISettings settings = CurrentSettings();
            float speed = settings.caretFlashSpeed;
            if (speed == 0)
                return settings.caretColor;
            double phase = ((Time.realtimeSinceStartup - (double)Internal_GetCursorFlashOffset()) % speed) / speed;
            return phase < 0.5 ? settings.caretColor : new Color(0, 0, 0, 0);
        }

        public void DrawCursor(Rect position, GUIContent content, int controlID, int character)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            Color cursorColor = CaretColor();
            INTERNAL_CALL_Internal_DrawCursor(nativeHandle, ref position, content, character, ref cursorColor);
        }

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter)
        {
            DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                            int lastSelectedCharacter, bool asComposition)
        {
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.styleHandle = nativeHandle;
            arguments.position = position;
            arguments.firstIndex = firstSelectedCharacter;
            arguments.lastIndex = lastSelectedCharacter;
            arguments.caretTint = CaretColor();
            arguments.selectionColour = CurrentSettings().selectionTint;
            arguments.hover = position.Contains(Event.current.mousePosition) ? 1 : 0;
            arguments.active = controlID == GUIUtility.hotControl ? 1 : 0;
            arguments.onState = 0;
            arguments.keyboardFocus = controlID == GUIUtility.keyboardControl && keyboardFocusShown ? 1 : 0;
            arguments.asComposition = asComposition ? 1 : 0;
            Internal_DrawWithTextSelection(content, ref arguments);
        }

        // The active skin's style of the name; with no active skin, the skin's fallback style.
        public static implicit operator GUIStyle(string str)
        {
            if (GUISkin.activeSkin == null)
            {
                Debug.LogError("Unable to use a named GUIStyle without a current skin. Most likely you need to move your GUIStyle initialization code to OnGUI");
                return GUISkin.missingStyle;
            }
            return GUISkin.activeSkin.StyleNamed(str);
        }

        public override string ToString() { return "GUIStyle '" + name + "'"; }

        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 value;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(nativeHandle, ref position, content, cursorStringIndex, out value);
            return value;
        }

        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(nativeHandle, ref position, content, ref cursorPixelPosition);
        }

        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 value;
            Internal_CalcSize(nativeHandle, content, out value);
            return value;
        }

        public float CalcHeight(GUIContent content, float width) { return Internal_CalcHeight(nativeHandle, content, width); }

        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(nativeHandle, content, out minWidth, out maxWidth);
        }

        internal static float cursorFlashOffset { get { return Internal_GetCursorFlashOffset(); } }

        [MethodImpl(MethodImplOptions.InternalCall)] private extern void RegisterObjectForAssetGarbageCollection();
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Cleanup();
        public extern string name { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] private extern IntPtr GetStyleStatePtr(int idx);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern IntPtr GetRectOffsetPtr(int idx);
        public extern ImagePosition imagePosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern TextAnchor alignment { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool wordWrap { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void INTERNAL_get_contentOffset(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void INTERNAL_set_contentOffset(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void INTERNAL_set_Internal_clipOffset(ref Vector2 value);
        public extern float fixedWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float fixedHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool stretchWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool stretchHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern float Internal_GetLineHeight(IntPtr target);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void SetFontInternal(Font value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void Internal_Draw(GUIContent content, ref Internal_DrawArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_Draw2(IntPtr target, ref Rect position, GUIContent content, int controlID, bool on);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern float Internal_GetCursorFlashOffset();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, GUIContent content, int pos, ref Color cursorColor);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void Internal_DrawWithTextSelection(GUIContent content, ref Internal_DrawWithTextSelectionArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetDefaultFont(Font font);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position, GUIContent content, int cursorStringIndex, out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position, GUIContent content, ref Vector2 cursorPixelPosition);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void Internal_CalcSize(IntPtr target, GUIContent content, out Vector2 ret);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern float Internal_CalcHeight(IntPtr target, GUIContent content, float width);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void Internal_CalcMinMaxWidth(IntPtr target, GUIContent content, out float minWidth, out float maxWidth);
    }
}
