using System;
using System.Reflection;
using VantuEngine;

namespace VantuTests
{
    // Sliders and scrollbars driven by synthetic mouse events, one GUI pass per event.
    public class GUIControlTests
    {
        const BindingFlags kAny = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        // A trough without padding and a thumb 10 pixels wide: 10 pixels per unit over 0 to 10
        // in a control 110 pixels wide at x 10.
        static readonly Rect kSliderRect = new Rect(10, 10, 110, 20);

        static GUIStyle Trough() { return new GUIStyle(); }

        static GUIStyle Thumb()
        {
            GUIStyle thumb = new GUIStyle();
            RectOffset padding = thumb.paddingOffsets;
            padding.left = padding.right = 5;
            return thumb;
        }

        static float SliderAt(EventType type, float mouseX, float value, float left, float right)
        {
            float result = float.NaN;
            GUILayoutTests.InPass(type, new Vector2(mouseX, 20), () =>
                result = GUI.HorizontalSlider(kSliderRect, value, left, right, Trough(), Thumb()));
            return result;
        }

        // Puts the GUI's shared state back as a pass without controls leaves it.
        static void Release()
        {
            GUIUtility.hotControl = 0;
            typeof(GUI).GetProperty("heldTroughSide", kAny).SetValue(null, 0, null);
            typeof(GUI).GetField("heldArrowScrollbar", kAny).SetValue(null, 0);
        }

        [Test]
        public void ASliderDraggedByItsThumb()
        {
            try
            {
                Assert.AreEqual(3f, SliderAt(EventType.MouseDown, 45, 3, 0, 10), "a press on the thumb keeps the value");
                Assert.IsTrue(GUIUtility.hotControl != 0, "the slider captures the mouse");
                bool changed = false;
                float dragged = float.NaN;
                GUILayoutTests.InPass(EventType.MouseDrag, new Vector2(65, 20), () =>
                {
                    dragged = GUI.HorizontalSlider(kSliderRect, 3, 0, 10, Trough(), Thumb());
                    changed = GUI.changed;
                });
                Assert.AreEqual(5f, dragged, "20 pixels are 2 units");
                Assert.IsTrue(changed, "changed");
                Assert.AreEqual(10f, SliderAt(EventType.MouseDrag, 500, 5, 0, 10), "clamped at the end");
                Assert.AreEqual(10f, SliderAt(EventType.MouseUp, 500, 10, 0, 10), "released");
                Assert.AreEqual(0, GUIUtility.hotControl, "the capture ends");
                Assert.AreEqual(10f, SliderAt(EventType.MouseDrag, 50, 10, 0, 10), "a drag without capture does nothing");

                Assert.AreEqual(8f, SliderAt(EventType.MouseDown, 95, 0, 0, 10), "a press on the trough centres the thumb under the mouse");
                Assert.AreEqual(9f, SliderAt(EventType.MouseDrag, 105, 8, 0, 10), "and the drag goes on from there");
                SliderAt(EventType.MouseUp, 105, 9, 0, 10);

                // Reversed: the thumb of 3 sits at x 80, and moving right lowers the value.
                Assert.AreEqual(3f, SliderAt(EventType.MouseDown, 85, 3, 10, 0), "reversed thumb");
                Assert.AreEqual(1f, SliderAt(EventType.MouseDrag, 105, 3, 10, 0), "reversed drag");
                Assert.AreEqual(10f, SliderAt(EventType.MouseDrag, -500, 3, 10, 0), "reversed, still clamped to the range");
                SliderAt(EventType.MouseUp, 0, 10, 10, 0);

                Assert.AreEqual(4f, SliderAt(EventType.MouseDown, 45, 4, 5, 5), "an empty slider ignores presses");
                Assert.AreEqual(0, GUIUtility.hotControl, "and takes no capture");
                Assert.AreEqual(4f, SliderAt(EventType.MouseDown, 300, 4, 0, 10), "a press outside the control");
                float unstyled = float.NaN;
                GUILayoutTests.InPass(EventType.MouseDown, new Vector2(45, 20), () =>
                    unstyled = GUI.HorizontalSlider(kSliderRect, 7, 0, 10, null, Thumb()));
                Assert.AreEqual(7f, unstyled, "no trough style: unchanged");
                Assert.AreEqual(12f, SliderAt(EventType.Repaint, 45, 12, 0, 10), "drawing returns the value");

                string raised = null;
                try
                {
                    GUI.HorizontalSlider(kSliderRect, 1, 0, 10, Trough(), Thumb());
                }
                catch (ArgumentException e)
                {
                    raised = e.Message;
                }
                Assert.IsTrue(raised != null, "outside a GUI pass");
            }
            finally
            {
                Release();
            }
        }

        static float ScrollbarAt(EventType type, Vector2 mouse, float value, float size, float left, float right,
                                 bool withArrowStyles = true)
        {
            float result = float.NaN;
            MethodInfo core = typeof(GUI).GetMethod("ScrollbarCore", kAny);
            GUIStyle arrow = withArrowStyles ? new GUIStyle() : null;
            GUILayoutTests.InPass(type, mouse, () =>
                result = (float)core.Invoke(null, new object[] { new Rect(0, 0, 200, 20), value, size, left, right, Trough(),
                                                                 Thumb(), arrow, arrow, true }));
            return result;
        }

        [Test]
        public void ScrollbarsPageTowardsAPressAndClampToTheirRange()
        {
            try
            {
                // 0 to 100 with a thumb of 20 in 200 pixels (the arrow buttons have no size): 1.9 pixels per unit.
                Assert.AreEqual(18f, ScrollbarAt(EventType.MouseDown, new Vector2(150, 10), 0, 20, 0, 100), "a page towards the press");
                ScrollbarAt(EventType.MouseUp, new Vector2(150, 10), 18, 20, 0, 100);
                Assert.AreEqual(80f, ScrollbarAt(EventType.MouseDown, new Vector2(199, 10), 79, 20, 0, 100), "never past the end less the thumb");
                ScrollbarAt(EventType.MouseUp, new Vector2(199, 10), 80, 20, 0, 100);
                Assert.AreEqual(42f, ScrollbarAt(EventType.MouseDown, new Vector2(1, 10), 60, 20, 0, 100), "a page back");
                ScrollbarAt(EventType.MouseUp, new Vector2(1, 10), 42, 20, 0, 100);
                Assert.AreEqual(80f, ScrollbarAt(EventType.Layout, new Vector2(1, 10), 95, 20, 0, 100), "any value is clamped");
                Assert.AreEqual(60f, ScrollbarAt(EventType.Layout, new Vector2(1, 10), 60, 20, 100, 0), "reversed range");

                // A skin without arrow styles: the arrows take no room and the trough pages as before.
                Assert.AreEqual(30f, ScrollbarAt(EventType.Repaint, new Vector2(150, 10), 30, 20, 0, 100, false), "drawn without arrow styles");
                Assert.AreEqual(18f, ScrollbarAt(EventType.MouseDown, new Vector2(150, 10), 0, 20, 0, 100, false), "paged without arrow styles");
                ScrollbarAt(EventType.MouseUp, new Vector2(150, 10), 18, 20, 0, 100, false);
            }
            finally
            {
                Release();
            }
        }

        [Test]
        public void SkinsFindStylesByNameIgnoringCase()
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            if (skin == null)
                skin = new GUISkin();
            GUIStyle custom = new GUIStyle();
            custom.name = "MenuTitle";
            skin.customStyles = new[] { custom, null };
            Assert.IsTrue(ReferenceEquals(custom, skin.LookUpStyle("menutitle")), "a custom style, another case");
            Assert.IsTrue(ReferenceEquals(skin.buttonStyle, skin.LookUpStyle("BUTTON")), "a control's style under its role");
            Assert.AreEqual("button", skin.buttonStyle.name, "the role name is written into the style");
            Assert.AreEqual(null, skin.LookUpStyle("nothing"), "no such style");
            Assert.AreEqual(null, skin.LookUpStyle(null), "no style under a null name");
            int warnings = 0;
            Application.RegisterLogCallback((condition, stackTrace, type) => warnings++);
            FieldInfo active = typeof(GUISkin).GetField("activeSkin", kAny);
            object keptSkin = active.GetValue(null);
            GUIStyle missing, nullNamed, converted;
            try
            {
                missing = skin.StyleNamed("nothing");
                Assert.AreEqual(1, warnings, "a missing name is warned about");
                nullNamed = skin.StyleNamed(null);
                Assert.AreEqual(2, warnings, "so is a null name");
                active.SetValue(null, skin);
                converted = (string)null;
                Assert.AreEqual(3, warnings, "a null name converted through the active skin");
            }
            finally
            {
                active.SetValue(null, keptSkin);
                Application.RegisterLogCallback(null);
            }
            Assert.IsTrue(missing != null && missing.stretchHeight, "the fallback style");
            Assert.IsTrue(ReferenceEquals(missing, nullNamed) && ReferenceEquals(missing, converted), "the fallback style for a null name too");
            Assert.AreEqual(2f, skin.skinSettings.caretFlashSpeed, "the platform's caret speed");
            int styles = 0;
            foreach (GUIStyle style in skin)
                styles++;
            Assert.AreEqual(21, styles, "twenty controls' styles and one custom");
        }

        static Vector2 ScrollView(EventType type, Vector2 mouse, Vector2 delta, Vector2 scroll, Rect content, GUIStyle bars)
        {
            Vector2 result = Vector2.zero;
            MethodInfo doScrollView = typeof(GUI).GetMethod("DoScrollView", kAny);
            GUILayoutTests.InPass(type, mouse, () =>
            {
                Event.current.delta = delta;
                result = (Vector2)doScrollView.Invoke(null, new object[] { new Rect(10, 10, 200, 200), scroll, content, false, false,
                                                                           bars, bars, null });
                GUI.EndScrollView();
            });
            return result;
        }

        [Test]
        public void ScrollViewsClampAndFollowTheWheel()
        {
            GUIStyle bar = new GUIStyle();
            GUIStyle blank = (GUIStyle)typeof(GUIStyle).GetProperty("blank", kAny).GetValue(null, null);
            Vector2 inside = new Vector2(50, 50);
            Assert.AreEqual(Vector2.zero, ScrollView(EventType.Repaint, inside, Vector2.zero, new Vector2(30, 40), new Rect(0, 0, 100, 100), bar),
                            "content that fits: no bars, no scroll");
            Assert.AreEqual(new Vector2(100, 0), ScrollView(EventType.Repaint, inside, Vector2.zero, new Vector2(150, 50), new Rect(0, 0, 300, 100), blank),
                            "without bars the scroll is clamped to the content");
            Assert.AreEqual(new Vector2(150, 50), ScrollView(EventType.Layout, inside, Vector2.zero, new Vector2(150, 50), new Rect(0, 0, 300, 100), blank),
                            "the layout pass leaves the scroll");
            Rect tall = new Rect(0, 0, 100, 500);
            ScrollView(EventType.ScrollWheel, inside, new Vector2(0, 3), Vector2.zero, tall, blank);
            Assert.AreEqual(new Vector2(0, 60), ScrollView(EventType.Repaint, inside, Vector2.zero, Vector2.zero, tall, blank),
                            "three wheel steps of 20 on the next pass");
            ScrollView(EventType.ScrollWheel, inside, new Vector2(0, 100), new Vector2(0, 60), tall, blank);
            Assert.AreEqual(new Vector2(0, 300), ScrollView(EventType.Repaint, inside, Vector2.zero, new Vector2(0, 60), tall, blank),
                            "clamped to the content");
            ScrollView(EventType.ScrollWheel, new Vector2(300, 300), new Vector2(0, 3), Vector2.zero, tall, blank);
            Assert.AreEqual(Vector2.zero, ScrollView(EventType.Repaint, inside, Vector2.zero, Vector2.zero, tall, blank),
                            "a wheel outside the view");

            string raised = null;
            GUILayoutTests.InPass(EventType.Repaint, () =>
            {
                try
                {
                    GUI.EndScrollView();
                }
                catch (InvalidOperationException e)
                {
                    raised = e.Message;
                }
            });
            Assert.IsTrue(raised != null, "no open scroll view");
            // The empty stack is reported before the GUI scope: outside a pass too.
            Exception outside = null;
            try
            {
                GUI.EndScrollView();
            }
            catch (Exception e)
            {
                outside = e;
            }
            Assert.IsTrue(outside is InvalidOperationException, "no open scroll view, outside a pass");
        }

        [Test]
        public void RevealingARectangleScrollsJustEnough()
        {
            GUI.ScrollViewFrame frame = new GUI.ScrollViewFrame();
            frame.shownRect = new Rect(0, 0, 100, 100);
            frame.contentRect = new Rect(0, 0, 400, 400);
            Assert.AreEqual(new Vector2(50, 0), frame.OffsetToReveal(new Rect(120, 10, 30, 30)), "right edge into view");
            Assert.AreEqual(Vector2.zero, frame.OffsetToReveal(new Rect(10, 10, 30, 30)), "already visible");
            Assert.AreEqual(new Vector2(50, 0), frame.OffsetToReveal(new Rect(0, 10, 200, 30)), "an over-wide target is centred");
            Assert.IsTrue(frame.StepToward(new Rect(120, 10, 30, 30), 5) && frame.pendingOffset == new Vector2(5, 0), "a step of 5");
            Assert.IsTrue(!frame.StepToward(new Rect(10, 10, 30, 30), 5), "nothing to do");
        }

        [Test]
        public void AbortingAPassIsNoError()
        {
            MethodInfo filter = typeof(GUIUtility).GetMethod("EndGUIFromException", kAny);
            Func<Exception, bool> taken = e => (bool)filter.Invoke(null, new object[] { e });
            Assert.IsTrue(taken(new ExitGUIException()), "the exit exception");
            Assert.IsTrue(taken(new TargetInvocationException(new ExitGUIException())), "wrapped once");
            Assert.IsTrue(!taken(new Exception("outer", new Exception("inner", new ExitGUIException()))), "wrapped twice");
            Assert.IsTrue(!taken(new InvalidOperationException()) && !taken(null), "other exceptions and none");
        }

        [Test]
        public void GroupsMoveTheOriginAndStateObjectsStayPerType()
        {
            Vector2 screen = Vector2.zero, back = Vector2.zero;
            Rect rect = new Rect();
            GUILayoutTests.InPass(EventType.Repaint, Vector2.zero, () =>
            {
                GUI.BeginGroup(new Rect(10, 20, 100, 100));
                screen = GUIUtility.ToScreenPoint(new Vector2(5, 5));
                back = GUIUtility.FromScreenPoint(new Vector2(15, 25));
                rect = GUIUtility.ToScreenRect(new Rect(1, 2, 30, 40));
                GUI.EndGroup();
            });
            Assert.AreEqual(new Vector2(15, 25), screen, "to the screen");
            Assert.AreEqual(new Vector2(5, 5), back, "and back");
            Assert.AreEqual(new Rect(11, 22, 30, 40), rect, "a rectangle keeps its size");

            MethodInfo stateFor = typeof(GUIUtility).GetMethod("StateObjectFor", kAny);
            MethodInfo existing = typeof(GUIUtility).GetMethod("ExistingStateObject", kAny);
            object first = stateFor.Invoke(null, new object[] { typeof(GUI.ScrollViewFrame), 91234567 });
            Assert.IsTrue(ReferenceEquals(first, stateFor.Invoke(null, new object[] { typeof(GUI.ScrollViewFrame), 91234567 })), "the same object");
            Assert.IsTrue(ReferenceEquals(first, existing.Invoke(null, new object[] { typeof(object), 91234567 })), "found as a base type");
            object other = stateFor.Invoke(null, new object[] { typeof(TextEditor), 91234567 });
            Assert.IsTrue(other is TextEditor, "another type replaces it");
            Assert.AreEqual(null, existing.Invoke(null, new object[] { typeof(GUI.ScrollViewFrame), 91234567 }), "not of that type");
        }

        [Test]
        public void ATextFieldTakesTheKeyboardOnAPressAndItsTextWhenDone()
        {
            Rect field = new Rect(10, 10, 100, 20);
            GUIStyle style = new GUIStyle();
            string result = null;
            try
            {
                GUILayoutTests.InPass(EventType.MouseDown, new Vector2(20, 15), () => result = GUI.TextField(field, "hello", style));
                Assert.AreEqual("hello", result, "a press keeps the text");
                Assert.IsTrue(GUIUtility.keyboardControl != 0 && GUIUtility.keyboardControl == GUIUtility.hotControl, "the field has the keyboard");
                Assert.IsTrue(TestPlatform.KeyboardState().StartsWith("hello|"), "the phone's keyboard opened with the text");
                TestPlatform.FinishKeyboard("typed text", false);
                bool changed = false;
                GUILayoutTests.InPass(EventType.Repaint, new Vector2(20, 15), () =>
                {
                    result = GUI.TextField(field, "hello", 5, style);
                    changed = GUI.changed;
                });
                Assert.AreEqual("typed", result, "the keyboard's text, cut to the field's length");
                Assert.IsTrue(changed, "changed when the keyboard is done");
                GUILayoutTests.InPass(EventType.Layout, Vector2.zero, () => result = GUI.TextField(field, "abcdef", 3, style));
                Assert.AreEqual("abc", result, "cut on every event");
                GUIContent caption = new GUIContent("abcdef");
                GUILayoutTests.InPass(EventType.Layout, Vector2.zero, () => result = GUI.TextField(field, caption, 3, style));
                Assert.AreEqual("abc", result, "a caption's text is edited as a copy");
                Assert.AreEqual("abcdef", caption.text, "the caller's caption is left as it was");
                GUILayoutTests.InPass(EventType.Repaint, Vector2.zero, () => result = GUI.PasswordField(field, "secret", '*', -1, style));
                Assert.AreEqual("secret", result, "a password field returns the password unchanged");
                // Its editor (the field is the pass's first control, as the pressed field was)
                // holds the password between drawings, and will not copy or cut it.
                PropertyInfo copyBuffer = typeof(GUIUtility).GetProperty("systemCopyBuffer", kAny);
                object kept = copyBuffer.GetValue(null, null);
                try
                {
                    copyBuffer.SetValue(null, "before", null);
                    GUILayoutTests.InPass(EventType.Layout, Vector2.zero, () => GUI.PasswordField(field, "secret", '*', -1, style));
                    TextEditor editor = (TextEditor)GUIUtility.StateObjectFor(typeof(TextEditor), GUIUtility.keyboardControl);
                    Assert.AreEqual("secret", editor.content.text, "the editor holds the password");
                    editor.SelectAll();
                    editor.Copy();
                    Assert.IsTrue(!editor.Cut(), "nothing is cut");
                    Assert.AreEqual("before", copyBuffer.GetValue(null, null), "the copy buffer never gets the password");
                }
                finally
                {
                    copyBuffer.SetValue(null, kept, null);
                }
            }
            finally
            {
                GUIUtility.keyboardControl = 0;
                GUIUtility.hotControl = 0;
                typeof(GUI).GetField("lastPressedTextField", kAny).SetValue(null, -1);
            }
        }

        [Test]
        public void ToolbarsSelectTheButtonReleasedOver()
        {
            Rect bar = new Rect(0, 0, 300, 30);
            string[] labels = { "A", "B", "C" };
            int result = -1;
            bool changed = false;
            try
            {
                GUILayoutTests.InPass(EventType.MouseDown, new Vector2(150, 15), () => result = GUI.Toolbar(bar, 0, labels));
                Assert.IsTrue(result == 0 && GUIUtility.hotControl != 0, "a press captures without choosing");
                GUILayoutTests.InPass(EventType.MouseUp, new Vector2(250, 15), () =>
                {
                    result = GUI.Toolbar(bar, 0, labels);
                    changed = GUI.changed;
                });
                Assert.IsTrue(result == 2 && changed && GUIUtility.hotControl == 0, "released over the third");
                GUILayoutTests.InPass(EventType.MouseDown, new Vector2(20, 50), () => result = GUI.SelectionGrid(new Rect(0, 0, 200, 80), 1, labels, 2));
                Assert.IsTrue(result == 1 && GUIUtility.hotControl != 0, "a grid of two rows");
                GUILayoutTests.InPass(EventType.MouseUp, new Vector2(20, 500), () => result = GUI.SelectionGrid(new Rect(0, 0, 200, 80), 1, labels, 2));
                Assert.AreEqual(2, result, "released below the grid: the nearest button");
                int warned = 0;
                Application.RegisterLogCallback((condition, stackTrace, type) => warned++);
                try
                {
                    GUILayoutTests.InPass(EventType.MouseDown, new Vector2(20, 20), () => result = GUI.SelectionGrid(bar, 1, labels, 0));
                }
                finally
                {
                    Application.RegisterLogCallback(null);
                }
                Assert.IsTrue(result == 1 && warned == 1, "no columns: a warning and no change");
                GUILayoutTests.InPass(EventType.Repaint, new Vector2(150, 15), () => result = GUI.Toolbar(bar, 1, labels));
                Assert.AreEqual(1, result, "drawing keeps the selection");
            }
            finally
            {
                GUIUtility.hotControl = 0;
            }

            MethodInfo fit = typeof(GUI).GetMethod("FitTextureRects", kAny);
            object[][] fits = {
                // mode, image aspect, screen rect, source rect
                new object[] { TextureFit.StretchFill, 2f, new Rect(0, 0, 100, 100), new Rect(0, 0, 1, 1) },
                new object[] { TextureFit.CropFill, 2f, new Rect(0, 0, 100, 100), new Rect(0.25f, 0, 0.5f, 1) },
                new object[] { TextureFit.CropFill, 0.5f, new Rect(0, 0, 100, 100), new Rect(0, 0.25f, 1, 0.5f) },
                new object[] { TextureFit.FitInside, 2f, new Rect(0, 25, 100, 50), new Rect(0, 0, 1, 1) },
                new object[] { TextureFit.FitInside, 0.5f, new Rect(25, 0, 50, 100), new Rect(0, 0, 1, 1) },
            };
            foreach (object[] c in fits)
            {
                object[] arguments = { new Rect(0, 0, 100, 100), c[0], c[1], new Rect(), new Rect() };
                Assert.IsTrue((bool)fit.Invoke(null, arguments), c[0] + " fits");
                Assert.AreEqual(c[2], arguments[3], c[0] + " " + c[1] + " screen");
                Assert.AreEqual(c[3], arguments[4], c[0] + " " + c[1] + " source");
            }
            Assert.IsTrue(!(bool)fit.Invoke(null, new object[] { new Rect(0, 0, 1, 1), (TextureFit)7, 1f, new Rect(), new Rect() }), "another mode");
        }

        // The image forms and the forms that supply a style end in their family's core: a toggle
        // under its caller's ID captures under that ID and flips on the release; a toolbar of
        // contents and a grid of images choose the button released over; an image button clicks.
        [Test]
        public void ImageAndDefaultFormsReachTheirCores()
        {
            Rect box = new Rect(0, 0, 300, 30);
            Texture[] images = { null, null, null };
            GUIContent[] contents = { new GUIContent("A"), new GUIContent("B"), new GUIContent("C") };
            try
            {
                bool on = false;
                GUIStyle plain = new GUIStyle();
                GUILayoutTests.InPass(EventType.MouseDown, new Vector2(150, 15), () => on = GUI.Toggle(box, 4711, false, GUIContent.none, plain));
                Assert.IsTrue(!on && GUIUtility.hotControl == 4711, "the toggle captures under its caller's ID");
                GUILayoutTests.InPass(EventType.MouseUp, new Vector2(150, 15), () => on = GUI.Toggle(box, 4711, false, GUIContent.none, plain));
                Assert.IsTrue(on && GUIUtility.hotControl == 0, "and flips on the release");

                Func<int>[] choosers = {
                    () => GUI.Toolbar(box, 0, contents),
                    () => GUI.Toolbar(box, 0, images),
                    () => GUI.Toolbar(box, 0, new[] { "A", "B", "C" }, new GUIStyle()),
                    () => GUI.SelectionGrid(box, 0, images, 3),
                    () => GUI.SelectionGrid(box, 0, contents, 3),
                    () => GUI.SelectionGrid(box, 0, new[] { "A", "B", "C" }, 3, null),
                };
                for (int i = 0; i < choosers.Length; i++)
                {
                    int result = -1;
                    GUILayoutTests.InPass(EventType.MouseDown, new Vector2(250, 15), () => result = choosers[i]());
                    GUILayoutTests.InPass(EventType.MouseUp, new Vector2(250, 15), () => result = choosers[i]());
                    Assert.AreEqual(2, result, "chooser " + i + " released over the third");
                }

                bool clicked = false;
                GUILayoutTests.InPass(EventType.MouseDown, new Vector2(10, 10), () => GUI.Button(box, (Texture)null));
                GUILayoutTests.InPass(EventType.MouseUp, new Vector2(10, 10), () => clicked = GUI.Button(box, (Texture)null));
                Assert.IsTrue(clicked, "an image button clicks");
            }
            finally
            {
                GUIUtility.hotControl = 0;
            }
        }

        // One script's OnGUI for one event, bracketed as the engine brackets it, after the layout
        // event that precedes every event.
        static bool menuB;

        static void Menu()
        {
            GUILayout.BeginHorizontal(GUILayout.Width(300));
            GUILayout.Button("A", GUILayout.Width(50), GUILayout.Height(20));
            GUILayout.FlexibleSpace();
            if (GUILayout.Button("B", GUILayout.Width(50), GUILayout.Height(20)))
                menuB = true;
            GUILayout.EndHorizontal();
            GUILayout.Space(30);
            GUILayout.Label("L", GUILayout.Width(40), GUILayout.Height(10));
        }

        static void MenuPass(EventType type, Vector2 mouse)
        {
            MethodInfo begin = typeof(GUIUtility).GetMethod("BeginGUI", kAny), end = typeof(GUIUtility).GetMethod("EndGUI", kAny);
            foreach (EventType pass in new[] { EventType.Layout, type })
            {
                GUILayoutTests.InPass(pass, mouse, () =>
                {
                    begin.Invoke(null, new object[] { 0, 915100, 1 });
                    Menu();
                    end.Invoke(null, new object[] { 1 });
                });
            }
        }

        [Test]
        public void ALaidOutMenuAnswersAPressOnItsButton()
        {
            try
            {
                menuB = false;
                MenuPass(EventType.MouseDown, new Vector2(275, 10));
                Assert.IsTrue(!menuB && GUIUtility.hotControl != 0, "pressed, not yet clicked");
                MenuPass(EventType.MouseUp, new Vector2(275, 10));
                Assert.IsTrue(menuB, "the flexible space put B at the right end of the row");
                menuB = false;
                MenuPass(EventType.MouseDown, new Vector2(150, 10));
                MenuPass(EventType.MouseUp, new Vector2(150, 10));
                Assert.IsTrue(!menuB, "nothing between the buttons");
                Assert.AreEqual(null, GUIContent.sharedText.text, "the pass let the shared caption go");
            }
            finally
            {
                GUIUtility.hotControl = 0;
            }
        }
    }
}
