namespace VantuEngine
{
    // The image forms of the labelled controls and the forms that supply a default: each wraps
    // its caption or image in scratch content, takes the skin's style when given none and ends in
    // its family's core form.
    public partial class GUI
    {
        public static void Label(Rect position, Texture image) { Label(position, GUIContent.Scratch(image), SkinStyle(s => s.labelStyle)); }
        public static void Label(Rect position, Texture image, GUIStyle style) { Label(position, GUIContent.Scratch(image), style); }

        public static void Box(Rect position, Texture image) { Box(position, GUIContent.Scratch(image), SkinStyle(s => s.boxStyle)); }
        public static void Box(Rect position, string text, GUIStyle style) { Box(position, GUIContent.Scratch(text), style); }
        public static void Box(Rect position, Texture image, GUIStyle style) { Box(position, GUIContent.Scratch(image), style); }

        public static bool Button(Rect position, Texture image) { return Button(position, GUIContent.Scratch(image), SkinStyle(s => s.buttonStyle)); }
        public static bool Button(Rect position, Texture image, GUIStyle style) { return Button(position, GUIContent.Scratch(image), style); }

        public static bool RepeatButton(Rect position, Texture image)
        {
            return DoRepeatButton(position, GUIContent.Scratch(image), SkinStyle(s => s.buttonStyle), FocusType.Clickable);
        }
        public static bool RepeatButton(Rect position, GUIContent content)
        {
            return DoRepeatButton(position, content, SkinStyle(s => s.buttonStyle), FocusType.Clickable);
        }
        public static bool RepeatButton(Rect position, string text, GUIStyle style)
        {
            return DoRepeatButton(position, GUIContent.Scratch(text), style, FocusType.Clickable);
        }
        public static bool RepeatButton(Rect position, Texture image, GUIStyle style)
        {
            return DoRepeatButton(position, GUIContent.Scratch(image), style, FocusType.Clickable);
        }

        public static bool Toggle(Rect position, bool value, Texture image) { return Toggle(position, value, GUIContent.Scratch(image), SkinStyle(s => s.toggleStyle)); }
        public static bool Toggle(Rect position, bool value, GUIContent content) { return Toggle(position, value, content, SkinStyle(s => s.toggleStyle)); }
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style) { return Toggle(position, value, GUIContent.Scratch(text), style); }
        public static bool Toggle(Rect position, bool value, Texture image, GUIStyle style) { return Toggle(position, value, GUIContent.Scratch(image), style); }

        // A toggle under an ID its caller took.
        public static bool Toggle(Rect position, int id, bool value, GUIContent content, GUIStyle style)
        {
            return DoToggle(position, id, value, content, style.nativeHandle);
        }

        public static int Toolbar(Rect position, int selected, Texture[] images)
        {
            return Toolbar(position, selected, GUIContent.Scratch(images), SkinStyle(s => s.buttonStyle));
        }
        public static int Toolbar(Rect position, int selected, GUIContent[] contents)
        {
            return Toolbar(position, selected, contents, SkinStyle(s => s.buttonStyle));
        }
        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style)
        {
            return Toolbar(position, selected, GUIContent.Scratch(texts), style);
        }
        public static int Toolbar(Rect position, int selected, Texture[] images, GUIStyle style)
        {
            return Toolbar(position, selected, GUIContent.Scratch(images), style);
        }

        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount)
        {
            return SelectionGrid(position, selected, GUIContent.Scratch(images), xCount, null);
        }
        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount)
        {
            return SelectionGrid(position, selected, contents, xCount, null);
        }
        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style)
        {
            return SelectionGrid(position, selected, GUIContent.Scratch(texts), xCount, style);
        }
        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount, GUIStyle style)
        {
            return SelectionGrid(position, selected, GUIContent.Scratch(images), xCount, style);
        }

        public static void DrawTexture(Rect position, Texture image, TextureFit scaleMode) { DrawTexture(position, image, scaleMode, true, 0); }
        public static void DrawTexture(Rect position, Texture image, TextureFit scaleMode, bool alphaBlend) { DrawTexture(position, image, scaleMode, alphaBlend, 0); }

        public static void DrawTextureRegion(Rect position, Texture image, Rect texCoords) { DrawTextureRegion(position, image, texCoords, true); }
    }
}
