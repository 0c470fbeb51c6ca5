using System;

namespace VantuEngine
{
    // Text fields, text areas and password fields: a text editor per field, the phone's keyboard
    // opened by a press, and the skin's styles for the forms given none.
    public partial class GUI
    {
        // The skin's style of a control given none, read through the skin property: the forms
        // that take it need a GUI pass. The property answers null when no skin is current (no
        // built-in skin is loaded); the plain style draws then, since taking a style from that
        // skin would dereference null.
        internal static GUIStyle SkinStyle(Func<GUISkin, GUIStyle> pick)
        {
            GUISkin current = skin;
            return current ? pick(current) : defaultStyle;
        }

        public static void Label(Rect position, GUIContent content) { Label(position, content, SkinStyle(s => s.labelStyle)); }
        public static void Label(Rect position, string text, GUIStyle style) { Label(position, GUIContent.Scratch(text), style); }
        public static void Box(Rect position, string text) { Box(position, GUIContent.Scratch(text), SkinStyle(s => s.boxStyle)); }
        public static void Box(Rect position, GUIContent content) { Box(position, content, SkinStyle(s => s.boxStyle)); }
        public static bool Button(Rect position, GUIContent content) { return Button(position, content, SkinStyle(s => s.buttonStyle)); }
        public static bool Button(Rect position, string text, GUIStyle style) { return Button(position, GUIContent.Scratch(text), style); }

        public static bool RepeatButton(Rect position, string text)
        {
            return DoRepeatButton(position, GUIContent.Scratch(text), SkinStyle(s => s.buttonStyle), FocusType.Clickable);
        }

        public static bool RepeatButton(Rect position, GUIContent content, GUIStyle style)
        {
            return DoRepeatButton(position, content, style, FocusType.Clickable);
        }

        public static bool Toggle(Rect position, bool value, string text)
        {
            return Toggle(position, value, GUIContent.Scratch(text), SkinStyle(s => s.toggleStyle));
        }

        public static string TextField(Rect position, string text) { return TextField(position, text, -1, SkinStyle(s => s.textFieldStyle)); }
        public static string TextField(Rect position, string text, int maxLength)
        {
            return TextField(position, text, maxLength, SkinStyle(s => s.textFieldStyle));
        }
        public static string TextField(Rect position, string text, GUIStyle style) { return TextField(position, text, -1, style); }

        public static string TextField(Rect position, string text, int maxLength, GUIStyle style)
        {
            GUIContent content = GUIContent.Scratch(text);
            int id = GUIUtility.GetControlID(FocusType.TabStop, position);
            DoTextField(position, id, content, false, maxLength, style, null, '\0');
            return content.text;
        }

        // A field for a caption with an image: the image stays with the text while it is edited.
        public static string TextField(Rect position, GUIContent content, int maxLength, GUIStyle style)
        {
            GUIContent shared = GUIContent.Scratch(content.text, content.image);
            int id = GUIUtility.GetControlID(FocusType.TabStop, position);
            DoTextField(position, id, shared, false, maxLength, style, null, '\0');
            return shared.text;
        }

        public static string TextArea(Rect position, string text) { return TextArea(position, text, -1, SkinStyle(s => s.textAreaStyle)); }
        public static string TextArea(Rect position, string text, int maxLength)
        {
            return TextArea(position, text, maxLength, SkinStyle(s => s.textAreaStyle));
        }
        public static string TextArea(Rect position, string text, GUIStyle style) { return TextArea(position, text, -1, style); }

        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style)
        {
            GUIContent content = GUIContent.Scratch(text);
            int id = GUIUtility.GetControlID(FocusType.TabStop, position);
            DoTextField(position, id, content, true, maxLength, style, null, '\0');
            return content.text;
        }

        public static string PasswordField(Rect position, string password, char maskChar)
        {
            return PasswordField(position, password, maskChar, -1, SkinStyle(s => s.textFieldStyle));
        }

        public static string PasswordField(Rect position, string password, char maskChar, int maxLength)
        {
            return PasswordField(position, password, maskChar, maxLength, SkinStyle(s => s.textFieldStyle));
        }

        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style)
        {
            return PasswordField(position, password, maskChar, -1, style);
        }

        public static string PasswordField(Rect position, string password, char maskChar, int maxLength, GUIStyle style)
        {
            GUIContent content = GUIContent.Scratch(PasswordDisplayText(password, maskChar));
            bool oldChanged = changed;
            changed = false;
            int id = GUIUtility.GetControlID(FocusType.TabStop);
            DoTextField(position, id, content, false, maxLength, style, password, maskChar);
            string result = changed ? content.text : password;
            changed = changed || oldChanged;
            return result;
        }

        // What a password field shows: mask characters when it draws or is pressed.
        public static string PasswordDisplayText(string password, char maskChar)
        {
            EventType type = Event.current.type;
            if (type == EventType.Repaint || type == EventType.MouseDown)
                return "".PadRight(password.Length, maskChar);
            return password;
        }

        public static void DoTextField(Rect position, int id, GUIContent content, bool multiline, int maxLength,
                                         GUIStyle style, string secureText, char maskChar)
        {
            if (maxLength >= 0 && content.text.Length > maxLength)
                content.text = content.text.Substring(0, maxLength);
            GUIUtility.RequireGUIScope();
            TextEditor editor = (TextEditor)GUIUtility.StateObjectFor(typeof(TextEditor), id);
            editor.content.text = content.text;
            editor.SaveUndoState();
            editor.position = position;
            editor.style = style;
            editor.multiline = multiline;
            editor.controlID = id;
            // Outside drawing and presses a password field's editor holds the password itself:
            // marked, it refuses to copy or cut it to the system's copy buffer.
            editor.isPasswordField = secureText != null;
            editor.ClampIndexes();
            Event evt = Event.current;
            if (GUIUtility.keyboardControl == id && evt.type != EventType.Layout)
                editor.ScrollIfPending();
            switch (evt.type)
            {
            case EventType.MouseDown:
                if (!position.Contains(evt.mousePosition))
                    break;
                GUIUtility.hotControl = id;
                if (lastPressedTextField != -1 && lastPressedTextField != id)
                {
                    TextEditor previous = (TextEditor)GUIUtility.StateObjectFor(typeof(TextEditor), lastPressedTextField);
                    previous.keyboardOnScreen = null;
                }
                lastPressedTextField = id;
                if (GUIUtility.keyboardControl != id)
                    GUIUtility.keyboardControl = id;
                editor.keyboardOnScreen = TouchScreenKeyboard.Open(secureText != null ? secureText : content.text,
                                                                   TouchScreenKeyboardType.Default, true, multiline,
                                                                   secureText != null);
                evt.Use();
                break;
            case EventType.Repaint:
                if (editor.keyboardOnScreen != null)
                {
                    content.text = editor.keyboardOnScreen.text;
                    if (maxLength >= 0 && content.text.Length > maxLength)
                        content.text = content.text.Substring(0, maxLength);
                    if (editor.keyboardOnScreen.done)
                    {
                        editor.keyboardOnScreen = null;
                        changed = true;
                    }
                }
                string kept = content.text;
                if (secureText != null)
                    content.text = PasswordDisplayText(kept, maskChar);
                style.Draw(position, content, id, false);
                content.text = kept;
                break;
            }
        }
    }
}
