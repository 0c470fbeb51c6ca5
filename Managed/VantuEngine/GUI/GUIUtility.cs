using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The state objects of controls that keep something between passes (a drag, an edit), by
    // control ID.
    public static class GUIStateCache
    {
        static Dictionary<int, object> stateObjects = new Dictionary<int, object>();

        // The stored object when it is of exactly this type; otherwise a new one replaces it.
        public static object ObjectFor(Type type, int controlID)
        {
            object stored;
            if (stateObjects.TryGetValue(controlID, out stored) && stored.GetType() == type)
                return stored;
            object made = Activator.CreateInstance(type);
            stateObjects[controlID] = made;
            return made;
        }

        public static object ExistingObject(Type type, int controlID)
        {
            object stored = stateObjects[controlID];
            return type.IsInstanceOfType(stored) ? stored : null;
        }
    }

    // Control IDs, the hot and keyboard controls, state objects, the scope of a GUI pass and the
    // conversions between GUI and screen points.
    public static class GUIUtility
    {
        internal static int skinMode;
        internal static int ownerID;
        internal static Vector2 screenPointOffset = Vector2.zero;

        // Called by the engine by name before each call of a script's OnGUI: the shared GUI state
        // starts afresh and, with automatic layout, the owner's layout tree is begun or replayed.
        public static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            GUIUtility.skinMode = skinMode;
            ownerID = instanceID;
            GUI.skin = null;
            if (useGUILayout != 0)
            {
                GUILayoutUtility.SelectCache(instanceID, false);
                GUILayoutUtility.BeginScreen(instanceID);
            }
            GUI.changed = false;
        }

        // Called by name after OnGUI returns: a layout pass solves the tree (1 within the screen,
        // 2 at the full screen size); the shared captions are let go.
        public static void EndGUI(int layoutType)
        {
            try
            {
                if (Event.current.type == EventType.Layout)
                {
                    if (layoutType == 1)
                        GUILayoutUtility.SolveLayout();
                    else if (layoutType == 2)
                        GUILayoutUtility.SolveFullScreen();
                }
                GUILayoutUtility.SelectCache(ownerID, false);
                GUIContent.ReleaseScratch();
            }
            finally
            {
                Internal_ExitGUI();
            }
        }

        // True when the exception ended the GUI code on purpose (nothing to log).
        public static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (!(exception is ExitGUIException) && !(exception.InnerException is ExitGUIException))
                return false;
            Internal_ExitGUI();
            return true;
        }

        public static int GetControlID(FocusType focus) { return GetControlID(0, focus); }
        public static int GetControlID(GUIContent content, FocusType focus) { return GetControlID(content.hash, focus); }
        public static int GetControlID(FocusType focus, Rect position) { return Internal_GetNextControlID2(0, focus, position); }
        public static int GetControlID(int hint, FocusType focus, Rect position) { return Internal_GetNextControlID2(hint, focus, position); }
        public static int GetControlID(GUIContent content, FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(content.hash, focus, position);
        }
        public static int Internal_GetNextControlID2(int hint, FocusType focus, Rect position)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, ref position);
        }

        public static object StateObjectFor(Type type, int controlID) { return GUIStateCache.ObjectFor(type, controlID); }
        public static object ExistingStateObject(Type type, int controlID) { return GUIStateCache.ExistingObject(type, controlID); }

        public static int hotControl { get { return Internal_GetHotControl(); } set { Internal_SetHotControl(value); } }

        public static GUISkin GetDefaultSkin() { return Internal_GetDefaultSkin(skinMode); }
        public static GUISkin GetBuiltinSkin(int index) { return Internal_GetBuiltinSkin(index) as GUISkin; }

        // Ends the GUI pass in progress; the engine treats it as finished.
        public static void AbortGUI() { throw new ExitGUIException(); }

        // GUI code that needs the state of a pass in progress raises outside one.
        public static void RequireGUIScope()
        {
            if (Internal_GetGUIDepth() <= 0)
                throw new ArgumentException("You can only call GUI functions from inside OnGUI.");
        }

        public static Vector2 ToScreenPoint(Vector2 guiPoint) { return GUIClip.Unclip(guiPoint) + screenPointOffset; }
        public static Rect ToScreenRect(Rect guiRect)
        {
            Vector2 corner = ToScreenPoint(new Vector2(guiRect.x, guiRect.y));
            return new Rect(corner.x, corner.y, guiRect.width, guiRect.height);
        }
        public static Vector2 FromScreenPoint(Vector2 screenPoint) { return GUIClip.Clip(screenPoint - screenPointOffset); }
        public static Rect FromScreenRect(Rect screenRect)
        {
            Vector2 corner = FromScreenPoint(new Vector2(screenRect.x, screenRect.y));
            return new Rect(corner.x, corner.y, screenRect.width, screenRect.height);
        }

        public static void RotateAboutPoint(float angle, Vector2 pivot)
        {
            Matrix4x4 m = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 p = GUIClip.Unclip(pivot);
            Vector3 at = new Vector3(p.x, p.y, 0);
            GUI.matrix = Matrix4x4.TRS(at, Quaternion.Euler(0, 0, angle), Vector3.one) *
                         Matrix4x4.TRS(-at, Quaternion.identity, Vector3.one) * m;
        }

        public static void ScaleAboutPoint(Vector2 scale, Vector2 pivot)
        {
            Matrix4x4 m = GUI.matrix;
            Vector2 p = GUIClip.Unclip(pivot);
            Vector3 at = new Vector3(p.x, p.y, 0);
            GUI.matrix = Matrix4x4.TRS(at, Quaternion.identity, new Vector3(scale.x, scale.y, 1)) *
                         Matrix4x4.TRS(-at, Quaternion.identity, Vector3.one) * m;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetControlID(int hint, FocusType focus);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focusType, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetPermanentControlID();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int Internal_GetHotControl();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void Internal_SetHotControl(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void UpdateUndoName();
        public static extern int keyboardControl { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetDidGUIWindowsEatLastEvent(bool value);
        internal static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern GUISkin Internal_GetDefaultSkin(int skinMode);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Internal_GetBuiltinSkin(int skin);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ExitGUI();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int Internal_GetGUIDepth();
        internal static extern bool mouseUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool hasModalWindow { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool textFieldInput { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
