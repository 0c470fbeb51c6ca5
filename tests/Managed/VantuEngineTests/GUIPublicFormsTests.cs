using System;
using System.Reflection;
using VantuEngine;

namespace VantuTests
{
    // Scripts call the GUI, text and display classes with these forms, written here as a script
    // writes them: the file compiles only while each form is reachable from outside the engine's
    // assembly, with its static or instance form. The forms that need no GUI pass also run.
    public class GUIPublicFormsTests
    {
        [Test]
        public void HandlesOnNativeRecordsAreMadeFromOutside()
        {
            Display placeholder = new Display();
            Display wrapped = new Display(IntPtr.Zero);
            Assert.IsTrue(placeholder != null && wrapped != null, "both display constructors");

            GUIStyle style = new GUIStyle();
            RectOffset margin = style.marginOffsets;
            margin.left = 3;
            RectOffset padding = style.paddingOffsets;
            padding.top = 4;
            // A second view of the style's margin record: it reads what the first one wrote.
            RectOffset view = new RectOffset(style, Handle(margin, "nativeHandle"));
            Assert.AreEqual(3, view.left, "a view of the style's own record");
            Assert.AreEqual(4, style.paddingOffsets.top, "the padding is the style's");
            GUIStyleState state = new GUIStyleState(style, IntPtr.Zero);
            Assert.IsTrue(state != null, "a state view");

            Event owned = new Event();
            Event borrowed = new Event(Handle(owned, "m_NativeRecord"));
            owned.keyCode = KeyCode.Tab;
            Assert.AreEqual(KeyCode.Tab, borrowed.keyCode, "the wrapped record is the other event's");

            TextEditor editor = new TextEditor();
            Assert.AreEqual(TextEditor.CharacterType.WhiteSpace, editor.ClassifyChar(' '), "classified by an editor");
            Assert.IsTrue(editor.IsLetterLikeChar('\''), "the apostrophe is letter-like");

            Assert.IsTrue(new GUI() != null, "the GUI's empty instance constructor");
            // The GUI's shared state, as its table gives it: read and written from outside.
            float step = GUI.arrowStepSize;
            int held = GUI.heldArrowScrollbar;
            Assert.AreEqual(10f, step, "the arrow step's initial value");
            GUI.heldArrowScrollbar = held;
            Assert.IsTrue(GUI.boxHint != GUI.repeatButtonHint && GUI.toggleHint != GUI.gridHint &&
                          GUI.sliderHint != GUI.groupHint && GUI.scrollViewHint != 0, "the hints");
            GUISkin current = GUI.currentSkin;
            GUI.currentSkin = current;
            Assert.IsTrue(GUI.openScrollViews != null, "the scroll-view stack");
            int lastPressed = GUI.lastPressedTextField;
            GUI.lastPressedTextField = lastPressed;
            DateTime repeat = GUI.nextRepeatTime;
            GUI.nextRepeatTime = repeat;
            int side = GUI.heldTroughSide;
            GUI.heldTroughSide = side;

            Font font = new Font();
            int rebuilt = 0;
            font.textureRebuildCallback = () => rebuilt++;
            font.InvokeFontTextureRebuildCallback_Internal();
            Assert.AreEqual(1, rebuilt, "the font's own callback");
            VantuEngine.Object.DestroyImmediate(font);
        }

        static IntPtr Handle(object wrapper, string field)
        {
            return (IntPtr)wrapper.GetType().GetField(field, BindingFlags.Instance | BindingFlags.NonPublic).GetValue(wrapper);
        }

        // Never run: the GUI forms need a GUI pass and a skin; compiling them is the check.
        static string GUIForms()
        {
            Rect r = new Rect(0, 0, 10, 10), screen = new Rect(), source = new Rect();
            GUIStyle s = new GUIStyle(), first, mid, last;
            GUIContent c = new GUIContent("c");
            Texture t = null;
            string[] texts = { "a" };
            Texture[] images = { null };
            GUIContent[] contents = { c };
            GUI.WindowFunction f = id => { };

            GUI.DoLabel(r, c, IntPtr.Zero);
            bool b = GUI.DoButton(r, c, IntPtr.Zero);
            b = GUI.DoToggle(r, 1, true, c, IntPtr.Zero);
            b = GUI.DoRepeatButton(r, c, s, FocusType.Clickable);
            GUI.DoTextField(r, 1, c, false, -1, s, null, '\0');
            string text = GUI.PasswordDisplayText("secret", '*');
            GUI.PickGridStyles(ref s, out first, out mid, out last, "left", "mid", "right");
            int n = GUI.RowMarginTotal(3, s, first, mid, last);
            n = GUI.DoGrid(r, 0, contents, 1, s, first, mid, last);
            Rect[] rects = GUI.GridButtonRects(r, 1, 1, 10, 10, s, first, mid, last, false);
            n = GUI.GridIndexAt(rects, Vector2.zero, true);
            b = GUI.FitTextureRects(r, TextureFit.CropFill, 2, ref screen, ref source);

            GUI.Label(r, "x"); GUI.Label(r, t); GUI.Label(r, c); GUI.Label(r, "x", s); GUI.Label(r, t, s); GUI.Label(r, c, s);
            GUI.Box(r, "x"); GUI.Box(r, t); GUI.Box(r, c); GUI.Box(r, "x", s); GUI.Box(r, t, s); GUI.Box(r, c, s);
            b = GUI.Button(r, "x") || GUI.Button(r, t) || GUI.Button(r, c) || GUI.Button(r, "x", s) || GUI.Button(r, t, s) || GUI.Button(r, c, s);
            b = GUI.RepeatButton(r, "x") || GUI.RepeatButton(r, t) || GUI.RepeatButton(r, c) || GUI.RepeatButton(r, "x", s) ||
                GUI.RepeatButton(r, t, s) || GUI.RepeatButton(r, c, s);
            text = GUI.TextField(r, "x") + GUI.TextField(r, "x", 3) + GUI.TextField(r, "x", s) + GUI.TextField(r, "x", 3, s) +
                   GUI.TextField(r, c, 3, s);
            text = GUI.PasswordField(r, "x", '*') + GUI.PasswordField(r, "x", '*', 3) + GUI.PasswordField(r, "x", '*', s) +
                   GUI.PasswordField(r, "x", '*', 3, s);
            text = GUI.TextArea(r, "x") + GUI.TextArea(r, "x", 3) + GUI.TextArea(r, "x", s) + GUI.TextArea(r, "x", 3, s);
            b = GUI.Toggle(r, true, "x") || GUI.Toggle(r, true, t) || GUI.Toggle(r, true, c) || GUI.Toggle(r, true, "x", s) ||
                GUI.Toggle(r, true, t, s) || GUI.Toggle(r, true, c, s) || GUI.Toggle(r, 1, true, c, s);
            n = GUI.Toolbar(r, 0, texts) + GUI.Toolbar(r, 0, images) + GUI.Toolbar(r, 0, contents) + GUI.Toolbar(r, 0, texts, s) +
                GUI.Toolbar(r, 0, images, s) + GUI.Toolbar(r, 0, contents, s);
            n = GUI.SelectionGrid(r, 0, texts, 1) + GUI.SelectionGrid(r, 0, images, 1) + GUI.SelectionGrid(r, 0, contents, 1) +
                GUI.SelectionGrid(r, 0, texts, 1, s) + GUI.SelectionGrid(r, 0, images, 1, s) + GUI.SelectionGrid(r, 0, contents, 1, s);
            GUI.DrawTexture(r, t); GUI.DrawTexture(r, t, TextureFit.FitInside); GUI.DrawTexture(r, t, TextureFit.FitInside, false);
            GUI.DrawTexture(r, t, TextureFit.FitInside, false, 2);
            GUI.DrawTextureRegion(r, t, r); GUI.DrawTextureRegion(r, t, r, false);

            Rect w = GUI.DoWindow(1, r, f, c, s, GUI.skin, true);
            w = GUI.DoModalWindow(1, r, f, c, s, GUI.skin);
            GUI.DragWindow(r);
            GUI.DragWindow();
            GUI.EndGroup();
            return text + n + b + w;
        }
    }
}
