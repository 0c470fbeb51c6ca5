using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The immediate-mode GUI's native entry points: the GUI state, the native controls and the
    // windows. The layout toolkit and the skinned controls build on these.
    public partial class GUI
    {
        // Every member is static; the instance constructor exists and does nothing.
        public GUI()
        {
        }

        public delegate void WindowFunction(int id);

        static GUIStyle s_DefaultStyle;

        // The style of controls given none while no skin is current.
        internal static GUIStyle defaultStyle
        {
            get
            {
                if (s_DefaultStyle == null)
                    s_DefaultStyle = new GUIStyle();
                return s_DefaultStyle;
            }
        }

        public static Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }
        public static Color backgroundColor
        {
            get { Color value; INTERNAL_get_backgroundColor(out value); return value; }
            set { INTERNAL_set_backgroundColor(ref value); }
        }
        public static Color contentColor
        {
            get { Color value; INTERNAL_get_contentColor(out value); return value; }
            set { INTERNAL_set_contentColor(ref value); }
        }

        public static string tooltip
        {
            get { string text = Internal_GetTooltip(); return text != null ? text : ""; }
            set { Internal_SetTooltip(value); }
        }

        public static string mouseTooltip { get { return Internal_GetMouseTooltip(); } }

        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(value); }
        }

        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            DoLabel(position, content, style.nativeHandle);
        }
        public static void DoLabel(Rect position, GUIContent content, IntPtr style) { INTERNAL_CALL_DoLabel(ref position, content, style); }
        public static void Label(Rect position, string text) { Label(position, GUIContent.Scratch(text), SkinStyle(s => s.labelStyle)); }

        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            return DoButton(position, content, style.nativeHandle);
        }
        public static bool DoButton(Rect position, GUIContent content, IntPtr style) { return INTERNAL_CALL_DoButton(ref position, content, style); }
        public static bool Button(Rect position, string text) { return Button(position, GUIContent.Scratch(text), SkinStyle(s => s.buttonStyle)); }

        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(toggleHint, FocusType.Clickable, position);
            return DoToggle(position, id, value, content, style.nativeHandle);
        }
        public static bool DoToggle(Rect position, int id, bool value, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_set_color(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_set_backgroundColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_get_contentColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_set_contentColor(ref Color value);
        public static extern bool changed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern string Internal_GetTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_SetTooltip(string value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern string Internal_GetMouseTooltip();
        public static extern int depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void InitializeGUIClipTexture();
        public static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetNextControlName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetNameOfFocusedControl();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusControl(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, IntPtr style);
        public static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void InternalRepaintEditorWindow();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Rect INTERNAL_CALL_DoModalWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style, GUISkin skin);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Rect INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_DragWindow(ref Rect position);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToFront(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToBack(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusWindow(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnfocusWindow();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void Internal_BeginWindows();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void Internal_EndWindows();
    }

    // Abandons the rest of a GUI pass; the engine treats the pass as finished.
    public sealed class ExitGUIException : Exception
    {
        public ExitGUIException() { HResult = unchecked((int)0x80131500); }
    }
}
