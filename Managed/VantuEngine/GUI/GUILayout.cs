using System;

namespace VantuEngine
{
    // The controls of the GUI without a rectangle: each asks the layout for its place, and rows
    // and columns group them.
    public static class GUILayout
    {
        // The weight of a flexible space: it takes what is left before any control does.
        const int kFlexibleSpaceStretch = 10000;

        public static void Label(string text, params GUILayoutHint[] hints)
        {
            DoLabel(GUIContent.Scratch(text), GUI.SkinStyle(s => s.labelStyle), hints);
        }

        public static void DoLabel(GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            GUI.Label(GUILayoutUtility.ReserveRect(content, style, hints), content, style);
        }

        public static bool Button(string text, params GUILayoutHint[] hints)
        {
            return DoButton(GUIContent.Scratch(text), GUI.SkinStyle(s => s.buttonStyle), hints);
        }

        public static bool DoButton(GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            return GUI.Button(GUILayoutUtility.ReserveRect(content, style, hints), content, style);
        }

        public static string TextField(string text, GUIStyle style, params GUILayoutHint[] hints)
        {
            return DoTextField(text, -1, false, style, hints);
        }

        // The field is sized for the text being composed with it, but edits only the text.
        public static string DoTextField(string text, int maxLength, bool multiline, GUIStyle style, GUILayoutHint[] hints)
        {
            int id = GUIUtility.GetControlID(FocusType.TabStop);
            GUIContent content = GUIContent.Scratch(text);
            if (GUIUtility.keyboardControl == id)
                content = GUIContent.Scratch(text + Input.compositionString);
            else
                content = GUIContent.Scratch(text);
            Rect rect = GUILayoutUtility.ReserveRect(content, style, hints);
            if (GUIUtility.keyboardControl == id)
                content = GUIContent.Scratch(text);
            GUI.DoTextField(rect, id, content, multiline, maxLength, style, null, '\0');
            return content.text;
        }

        public static void Space(float pixels)
        {
            GUIUtility.RequireGUIScope();
            if (GUILayoutUtility.activeCache.currentStack.vertical)
                GUILayoutUtility.ReserveRect(0, pixels, GUILayoutUtility.gapStyle, new[] { Height(pixels) });
            else
                GUILayoutUtility.ReserveRect(pixels, 0, GUILayoutUtility.gapStyle, new[] { Width(pixels) });
        }

        public static void FlexibleSpace()
        {
            GUIUtility.RequireGUIScope();
            GUILayoutHint hint = GUILayoutUtility.activeCache.currentStack.vertical ? ExpandHeight(true) : ExpandWidth(true);
            hint.value = kFlexibleSpaceStretch;
            GUILayoutUtility.ReserveRect(0, 0, GUILayoutUtility.gapStyle, new[] { hint });
        }

        public static void BeginHorizontal(params GUILayoutHint[] hints) { BeginHorizontal(GUIContent.none, GUIStyle.blank, hints); }

        public static void BeginHorizontal(GUIContent content, GUIStyle style, params GUILayoutHint[] hints)
        {
            BeginStack(false, content, style, hints);
        }

        public static void EndHorizontal() { GUILayoutUtility.CloseStack("GUILayout.EndHorizontal"); }

        public static void BeginVertical(params GUILayoutHint[] hints) { BeginVertical(GUIContent.none, GUIStyle.blank, hints); }

        public static void BeginVertical(GUIContent content, GUIStyle style, params GUILayoutHint[] hints)
        {
            BeginStack(true, content, style, hints);
        }

        public static void EndVertical() { GUILayoutUtility.CloseStack("GUILayout.EndVertical"); }

        static void BeginStack(bool vertical, GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            GUILayoutStack stack = GUILayoutUtility.OpenStack(style, hints, typeof(GUILayoutStack));
            stack.vertical = vertical;
            // A styled or captioned block draws its background at its place.
            if (style != GUIStyle.blank || content != GUIContent.none)
                GUI.Box(stack.placed, content, style);
        }

        public static GUILayoutHint Width(float width) { return new GUILayoutHint(GUILayoutHint.Kind.FixedWidth, width); }
        public static GUILayoutHint Height(float height) { return new GUILayoutHint(GUILayoutHint.Kind.FixedHeight, height); }
        public static GUILayoutHint MinWidth(float minWidth) { return new GUILayoutHint(GUILayoutHint.Kind.MinWidth, minWidth); }
        public static GUILayoutHint ExpandWidth(bool expand) { return new GUILayoutHint(GUILayoutHint.Kind.StretchWidth, expand ? 1 : 0); }
        public static GUILayoutHint ExpandHeight(bool expand) { return new GUILayoutHint(GUILayoutHint.Kind.StretchHeight, expand ? 1 : 0); }
    }
}
