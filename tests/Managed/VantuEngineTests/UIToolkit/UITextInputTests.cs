using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // A text input on a label of the ten-pixel font, in a scene with a UI camera; the inputs'
    // shared state, the keyboard, the clipboard and the preferences key are restored at the end.
    public sealed class InputScene : IDisposable
    {
        public const string PrefsKey = "UITextInputTests.value";
        public readonly UIInputScene scene = new UIInputScene();
        public readonly LayoutSettings layout = new LayoutSettings();
        public readonly GameObject panel;
        public readonly UIBitmapFont font;
        private readonly string clipboard = UITools.Clipboard;

        public InputScene()
        {
            panel = UIScene.Panel(scene.scratch, "panel").gameObject;
            font = UILabels.TenFont(scene.scratch);
        }

        public UITextInput Make(string name, int w = 100, int h = 20, int maxLines = 1)
        {
            UITextLabel label = UILabels.Make<UITextLabel>(scene.scratch, panel, name, font, w, h);
            label.maxLines = maxLines;
            label.overflow = UITextLabel.OverflowRule.Clamp;
            label.RawPivot = UIWidget.Pivot.Left;
            UITextInput input = label.gameObject.AddComponent<UITextInput>();
            input.label = label;
            return input;
        }

        // Selected through the UI camera: the selection lands at the end of the frame, the
        // input takes it in the next.
        public void Select(UITextInput input)
        {
            input.IsSelected = true;
            UIScene.Frames(2);
        }

        public static Event Key(KeyCode key, EventModifiers modifiers = EventModifiers.None)
        {
            Event e = new Event();
            e.type = EventType.KeyDown;
            e.keyCode = key;
            e.modifiers = modifiers;
            return e;
        }

        public void Dispose()
        {
            if (UITextInput.Keyboard != null)
                TestPlatform.FinishKeyboard("", true);
            UITextInput.Selected = null;
            UITextInput.Current = null;
            UITextInput.Keyboard = null;
            UITextInput.WaitingForKeyboard = false;
            UITextInput.ScrollStart = 0;
            UITextInput.LastComposition = "";
            TouchScreenKeyboard.hideInput = false;
            UITools.Clipboard = clipboard;
            PlayerPrefs.DeleteKey(PrefsKey);
            scene.Dispose();
            layout.Dispose();
        }
    }

    public class UITextInputTests
    {
        // Focused is the second accessor pair of IsSelected: each selects and deselects alike, and
        // each reads what the other set. (what is set, through which, then IsSelected, Focused,
        // UITextInput.Selected is the input)
        [Test]
        public void FocusedSelectsAsIsSelectedDoes()
        {
            using (InputScene s = new InputScene())
            {
                UITextInput input = s.Make("input");
                UIScene.Frame();
                object[,] cases = { { true, "Focused" }, { false, "Focused" }, { true, "IsSelected" },
                                    { false, "Focused" }, { true, "Focused" }, { false, "IsSelected" } };
                for (int row = 0; row < cases.GetLength(0); ++row)
                {
                    bool on = (bool)cases[row, 0];
                    if ((string)cases[row, 1] == "Focused")
                        input.Focused = on;
                    else
                        input.IsSelected = on;
                    UIScene.Frames(2);
                    Assert.IsTrue(input.IsSelected == on && input.Focused == on && (UITextInput.Selected == input) == on &&
                                      (UICamera.SelectedObject == input.gameObject) == on,
                                  "row " + row + ": " + cases[row, 1] + " = " + on);
                }
            }
        }

        // A field switched off on an active object while its keyboard is open still gives the
        // keyboard back when it is deselected.
        [Test]
        public void ADisabledFieldStillRestoresItselfWhenDeselected()
        {
            using (InputScene s = new InputScene())
            {
                UITextInput input = s.Make("input");
                input.Value = "abc";
                s.Select(input);
                UIScene.Frame();
                Assert.IsTrue(UITextInput.Keyboard != null, "the keyboard is open");
                input.enabled = false;
                input.gameObject.SendMessage("OnSelect", false);
                Assert.IsTrue(UITextInput.Keyboard == null && !UITextInput.WaitingForKeyboard, "the keyboard is closed");
                Assert.AreEqual("abc", input.label.Text, "the label shows the value");
            }
        }

        // The set-up, the focus events and the pivot operations are open to other scripts: a
        // field set up from outside takes its label's text as its default, and its pivot moves to
        // the left or right edge of the saved pivot's row and back. (saved pivot, after
        // SetPivotLeft, after SetPivotRight)
        [Test]
        public void ScriptsSetUpAFieldAndMoveItsLabelPivot()
        {
            using (InputScene s = new InputScene())
            {
                object[,] cases = { { UIWidget.Pivot.Top, UIWidget.Pivot.TopLeft, UIWidget.Pivot.TopRight },
                                    { UIWidget.Pivot.Center, UIWidget.Pivot.Left, UIWidget.Pivot.Right },
                                    { UIWidget.Pivot.BottomRight, UIWidget.Pivot.BottomLeft, UIWidget.Pivot.BottomRight } };
                for (int row = 0; row < cases.GetLength(0); ++row)
                {
                    UITextInput input = s.Make("input" + row);
                    input.label.Text = "name";
                    input.label.RawPivot = (UIWidget.Pivot)cases[row, 0];
                    input.Init();
                    Assert.AreEqual("name", input.defaultText, "row " + row + ": the label's text is the default");
                    input.SetPivotLeft();
                    Assert.AreEqual(cases[row, 1], input.label.pivot, "row " + row + ": left");
                    input.SetPivotRight();
                    Assert.AreEqual(cases[row, 2], input.label.pivot, "row " + row + ": right");
                    input.RestorePivot();
                    Assert.AreEqual(cases[row, 0], input.label.pivot, "row " + row + ": restored");
                    input.OnSelectEvent();
                    Assert.IsTrue(UITextInput.Selected == input, "row " + row + ": selected");
                    input.OnDeselectEvent();
                    Assert.IsTrue(UITextInput.Selected == null && input.label.Text == "name",
                                  "row " + row + ": deselected, the empty field shows its default");
                }
            }
        }

        // A script written against the field's table drives it from outside: the kinds are plain
        // ints, the runtime state can be read and written, and the engine messages can be called.
        [Test]
        public void AScriptDrivesTheFieldThroughItsStateAndMessages()
        {
            UICamera.ControlScheme scheme = UICamera.currentScheme;
            Event kept = Event.current;
            try
            {
                using (InputScene s = new InputScene())
                {
                    PlayerPrefs.SetString(InputScene.PrefsKey, "1a2");
                    UITextInput input = s.Make("input");
                    input.prefsKey = InputScene.PrefsKey;
                    input.hideNativeInput = true;
                    input.filter = 1; // integers only
                    Assert.IsTrue(input.needsInit && input.loadSavedValue && input.selectFrame == -1, "before the start");
                    input.Start();
                    Assert.IsTrue(input.Value == "12" && !input.needsInit && !input.loadSavedValue &&
                                      input.savedPivot == (int)UIWidget.Pivot.Left,
                                  "started: the stored value, filtered");

                    input.OnSelect(true);
                    Assert.IsTrue(input.IsSelected && input.selectFrame == Time.frameCount, "selected in this frame");
                    UIScene.Frames(2);
                    Assert.IsTrue(input.selectFrame == -1 && input.selectionStart == 0 && input.selectionEnd == 2 &&
                                      input.caretWidget != null && input.selectionWidget != null && input.blankTexture != null,
                                  "the next frame selects everything and shows the caret and selection");
                    Assert.IsTrue(!UITextInput.WaitingForKeyboard, "the keyboard has shown itself");
                    bool shown = input.caretWidget.enabled;
                    input.nextBlink = 0f;
                    input.Update();
                    Assert.IsTrue(input.caretWidget.enabled != shown && input.nextBlink > 0f, "a blink is due: the caret blinks");

                    UICamera.currentScheme = UICamera.ControlScheme.Mouse;
                    input.OnPress(true);
                    Assert.AreEqual(input.selectionStart, input.selectionEnd, "a press collapses the selection");
                    input.selectionEnd = 1;
                    UICamera.currentScheme = UICamera.ControlScheme.Controller;
                    input.OnDrag(Vector2.one);
                    Assert.AreEqual(1, input.selectionEnd, "a controller does not drag the caret");

                    input.filter = 0;
                    input.returnAction = 2; // a line break
                    input.selectionStart = input.selectionEnd = 1;
                    Event.current = InputScene.Key(KeyCode.Return);
                    input.OnGUI();
                    Assert.AreEqual("1\n2", input.Value, "a key event of the GUI pass goes to the field");

                    input.inputKind = 2; // masked
                    input.UpdateLabel();
                    Assert.AreEqual("***", input.label.Text, "masked");
                    input.OnDisable();
                    Assert.IsTrue(!input.caretWidget.enabled && !input.selectionWidget.enabled && input.blankTexture == null,
                                  "switched off: the caret and selection are hidden");
                }
            }
            finally
            {
                UICamera.currentScheme = scheme;
                if (kept != null)
                    Event.current = kept;
            }
        }

        // The kinds and the filter are stored as the ints they hold; the runtime state is not
        // stored, so a copy starts afresh.
        [Test]
        public void ACopyKeepsTheSettingsAndNotTheRuntimeState()
        {
            using (InputScene s = new InputScene())
            {
                UITextInput input = s.Make("input");
                input.inputKind = 2;
                input.returnAction = 1;
                input.filter = 3;
                input.needsInit = input.loadSavedValue = false;
                input.selectionStart = 1;
                input.selectionEnd = 2;
                input.savedPivot = 4;
                input.selectFrame = 5;
                input.lastKeyboardText = "typed";
                GameObject copy = (GameObject)Object.Instantiate(input.gameObject);
                s.scene.scratch.Keep(copy);
                UITextInput c = copy.GetComponent<UITextInput>();
                Assert.AreEqual("2 1 3", c.inputKind + " " + c.returnAction + " " + c.filter, "the stored settings");
                Assert.AreEqual("True True 0 0 0 -1 ''",
                                c.needsInit + " " + c.loadSavedValue + " " + c.selectionStart + " " + c.selectionEnd + " " +
                                    c.savedPivot + " " + c.selectFrame + " '" + c.lastKeyboardText + "'",
                                "the runtime state starts afresh");
            }
        }

        // Older data's next field becomes the target below the field of a directional focus on
        // its object when it starts: added when there is none, kept as it is when it already has
        // one below; the older field is cleared either way. (a focus there before, its target
        // below before, the target below after)
        [Test]
        public void TheLegacyNextFieldBecomesTheFocusTargetBelow()
        {
            using (InputScene s = new InputScene())
            {
                GameObject next = s.scene.scratch.Make("next", s.panel);
                GameObject other = s.scene.scratch.Make("other", s.panel);
                object[,] cases = { { false, null, next }, { true, null, next }, { true, other, other } };
                for (int row = 0; row < cases.GetLength(0); ++row)
                {
                    UITextInput input = s.Make("input" + row);
                    if ((bool)cases[row, 0])
                        input.gameObject.AddComponent<UIDirectionalFocus>().DownTarget = (GameObject)cases[row, 1];
                    input.legacyNextField = next;
                    UIScene.Frame();
                    UIDirectionalFocus[] focus = input.GetComponents<UIDirectionalFocus>();
                    Assert.IsTrue(focus.Length == 1 && focus[0].DownTarget == (GameObject)cases[row, 2] &&
                                      input.legacyNextField == null,
                                  "row " + row + ": " + focus.Length + " focus, below " +
                                      (focus.Length > 0 && focus[0].DownTarget != null ? focus[0].DownTarget.name : "none"));
                }
                UITextInput plain = s.Make("plain");
                UIScene.Frame();
                Assert.IsTrue(plain.GetComponent<UIDirectionalFocus>() == null, "without a next field nothing is added");
            }
        }

        [Test]
        public void FiltersKeepOnlyWhatTheyAllow()
        {
            using (InputScene s = new InputScene())
            {
                UITextInput input = s.Make("input");
                // (filter, text, kept)
                object[][] cases = {
                    new object[] { UITextInput.CharFilter.IntegerOnly, "-12-3a4", "-1234" },
                    new object[] { UITextInput.CharFilter.DecimalOnly, "1.5.2", "1.52" },
                    new object[] { UITextInput.CharFilter.DecimalOnly, "-0.5-", "-0.5" },
                    new object[] { UITextInput.CharFilter.LettersDigits, "a-b_C9!", "abC9" },
                    new object[] { UITextInput.CharFilter.LowercaseId, "AbC_9", "abc9" },
                    new object[] { UITextInput.CharFilter.PersonName, "john o'neil", "John O'neil" },
                    new object[] { UITextInput.CharFilter.PersonName, "an''n  b", "An'n B" },
                    new object[] { UITextInput.CharFilter.NoFilter, "a-b c", "a-b c" },
                    new object[] { (UITextInput.CharFilter)9, "a1 ", "" },
                };
                foreach (object[] c in cases)
                {
                    input.filter = (int)(UITextInput.CharFilter)c[0];
                    Assert.AreEqual((string)c[2], input.Validate((string)c[1]), c[0] + " " + c[1]);
                }
                input.filter = (int)UITextInput.CharFilter.IntegerOnly;
                input.enabled = false;
                Assert.AreEqual("a1", input.Validate("a1"), "a disabled input does not filter");
                input.enabled = true;
                input.charValidator = (text, pos, ch) => ch == 'x' ? (char)0 : char.ToUpper(ch);
                input.maxChars = 3;
                Assert.AreEqual("ABC", input.Validate("axbcd"), "a validator replaces the filter; the limit cuts");
            }
        }

        [Test]
        public void InsertionReplacesTheSelectionWithinTheLimit()
        {
            using (InputScene s = new InputScene())
            {
                UITextInput input = s.Make("input");
                input.hideNativeInput = true;
                input.maxChars = 5;
                input.Insert("abcdefg");
                Assert.AreEqual("abcde|abcde|", input.Value + "|" + input.GetLeftText() + "|" + input.GetRightText(),
                                "the limit; the caret after the last character");
                s.Select(input);
                Assert.IsTrue(input.IsSelected && UITextInput.Keyboard != null && input.HidesInput, "typing into a hidden field");
                Assert.AreEqual("0 5 abcde", input.SelectionStart + " " + input.SelectionEnd + " " + input.GetSelection(),
                                "everything selected on the first frame");
                input.SelectionStart = 1;
                input.SelectionEnd = 3;
                input.Insert("XY");
                Assert.AreEqual("aXYde 3", input.Value + " " + input.CursorPosition, "the selection replaced");
                input.Insert("\b");
                Assert.AreEqual("aXde 2", input.Value + " " + input.CursorPosition, "a backspace inside the text");
                input.Insert("q\b\bz");
                Assert.AreEqual("azde 2", input.Value + " " + input.CursorPosition,
                                "backspaces take back what was written, then the character before");
                input.SelectionStart = 1;
                input.SelectionEnd = 3;
                input.Insert("\bk");
                Assert.AreEqual("ake 2", input.Value + " " + input.CursorPosition,
                                "a backspace over a selection removes the selection only");
                input.Insert("\bzd");
                Assert.AreEqual("azde 3", input.Value + " " + input.CursorPosition, "then the character before");
                input.SelectionStart = 99;
                input.SelectionEnd = -4;
                Assert.AreEqual("0 4 azde", input.SelectionEnd + " " + input.SelectionStart + " " + input.GetSelection(),
                                "indices held to the value");
                input.DoBackspace();
                Assert.AreEqual("", input.Value, "a backspace removes the selection");
                input.DoBackspace();
                Assert.AreEqual("", input.Value, "and nothing more");
            }
        }

        [Test]
        public void KeysMoveTheCaretEditAndSubmit()
        {
            using (InputScene s = new InputScene())
            {
                UITextInput input = s.Make("input");
                input.hideNativeInput = true;
                input.Value = "abc";
                s.Select(input);
                int submitted = 0;
                UIEventCallback.Add(input.onSubmit, () => ++submitted);
                EventModifiers ctrl = EventModifiers.Control, shift = EventModifiers.Shift;
                // (key, modifiers, handled, value, selection start, selection end)
                object[][] cases = {
                    new object[] { KeyCode.Home, EventModifiers.None, true, "abc", 0, 0 },
                    new object[] { KeyCode.LeftArrow, EventModifiers.None, true, "abc", 0, 0 },
                    new object[] { KeyCode.RightArrow, shift, true, "abc", 0, 1 },
                    new object[] { KeyCode.RightArrow, shift, true, "abc", 0, 2 },
                    new object[] { KeyCode.C, ctrl, true, "abc", 0, 2 },
                    new object[] { KeyCode.End, EventModifiers.None, true, "abc", 3, 3 },
                    new object[] { KeyCode.V, ctrl, true, "abcab", 5, 5 },
                    new object[] { KeyCode.PageUp, shift, true, "abcab", 5, 0 },
                    new object[] { KeyCode.X, ctrl, true, "", 0, 0 },
                    new object[] { KeyCode.V, ctrl | EventModifiers.Alt, true, "", 0, 0 },
                    new object[] { KeyCode.V, EventModifiers.None, true, "", 0, 0 },
                    new object[] { KeyCode.V, ctrl, true, "abcab", 5, 5 },
                    new object[] { KeyCode.A, ctrl, true, "abcab", 0, 5 },
                    new object[] { KeyCode.RightArrow, EventModifiers.None, true, "abcab", 5, 5 },
                    new object[] { KeyCode.Backspace, EventModifiers.None, true, "abca", 4, 4 },
                    new object[] { KeyCode.LeftArrow, EventModifiers.None, true, "abca", 3, 3 },
                    new object[] { KeyCode.Delete, EventModifiers.None, true, "abc", 3, 3 },
                    new object[] { KeyCode.Delete, EventModifiers.None, true, "abc", 3, 3 },
                    new object[] { KeyCode.PageDown, EventModifiers.None, true, "abc", 3, 3 },
                    new object[] { KeyCode.F1, EventModifiers.None, false, "abc", 3, 3 },
                };
                for (int i = 0; i < cases.Length; ++i)
                {
                    object[] c = cases[i];
                    Event e = InputScene.Key((KeyCode)c[0], (EventModifiers)c[1]);
                    bool handled = input.ProcessEvent(e);
                    Assert.AreEqual(c[2] + " " + c[3] + " " + c[4] + " " + c[5],
                                    handled + " " + input.Value + " " + input.SelectionStart + " " + input.SelectionEnd,
                                    "case " + i + ": " + c[0]);
                }
                Assert.AreEqual("abcab", UITools.Clipboard, "the cut selection");

                // Return: (return action, multi-line, rule, filter, modifiers, inserts a line break)
                object[][] returns = {
                    new object[] { UITextInput.ReturnAction.ByContext, false, UITextLabel.OverflowRule.Shrink, UITextInput.CharFilter.NoFilter, EventModifiers.None, false },
                    new object[] { UITextInput.ReturnAction.ByContext, true, UITextLabel.OverflowRule.Shrink, UITextInput.CharFilter.NoFilter, EventModifiers.None, true },
                    new object[] { UITextInput.ReturnAction.ByContext, true, UITextLabel.OverflowRule.Shrink, UITextInput.CharFilter.NoFilter, ctrl, false },
                    new object[] { UITextInput.ReturnAction.ByContext, true, UITextLabel.OverflowRule.Clamp, UITextInput.CharFilter.NoFilter, EventModifiers.None, false },
                    new object[] { UITextInput.ReturnAction.ByContext, true, UITextLabel.OverflowRule.Shrink, UITextInput.CharFilter.LettersDigits, EventModifiers.None, false },
                    new object[] { UITextInput.ReturnAction.InsertLineBreak, false, UITextLabel.OverflowRule.Clamp, UITextInput.CharFilter.NoFilter, EventModifiers.None, true },
                    new object[] { UITextInput.ReturnAction.Submit, true, UITextLabel.OverflowRule.Shrink, UITextInput.CharFilter.NoFilter, EventModifiers.None, false },
                };
                for (int i = 0; i < returns.Length; ++i)
                {
                    object[] c = returns[i];
                    input.returnAction = (int)(UITextInput.ReturnAction)c[0];
                    input.label.maxLines = (bool)c[1] ? 0 : 1;
                    input.label.overflow = (UITextLabel.OverflowRule)c[2];
                    input.filter = (int)(UITextInput.CharFilter)c[3];
                    input.Value = "ab";
                    int before = submitted;
                    Assert.IsTrue(input.ProcessEvent(InputScene.Key(i % 2 == 0 ? KeyCode.Return : KeyCode.KeypadEnter,
                                                                    (EventModifiers)c[4])), "handled " + i);
                    bool lineBreak = input.Value == "ab\n";
                    Assert.AreEqual(c[5] + " " + !(bool)c[5], lineBreak + " " + (submitted == before + 1), "return " + i);
                }
                Assert.AreEqual(KeyCode.None, UICamera.currentKey, "the key is reset after submitting");
            }
        }

        [Test]
        public void CallbackListsRunOnceAndTheValueIsKept()
        {
            using (InputScene s = new InputScene())
            {
                UITextInput input = s.Make("input");
                input.prefsKey = InputScene.PrefsKey;
                int changes = 0, submits = 0;
                UIEventCallback.Add(input.onChange, () =>
                {
                    ++changes;
                    input.Value = input.Value + "!";
                });
                UIEventCallback.Add(input.onSubmit, () =>
                {
                    ++submits;
                    input.Submit();
                });
                input.Value = "word";
                Assert.AreEqual("1 word!", changes + " " + input.Value, "a change from inside a change runs no list");
                Assert.AreEqual("word!", PlayerPrefs.GetString(InputScene.PrefsKey), "saved while not selected");
                input.Submit();
                Assert.AreEqual(1, submits, "a submit from inside a submit runs no list");
                input.onChange.Clear();
                input.Value = "";
                Assert.IsTrue(!PlayerPrefs.HasKey(InputScene.PrefsKey), "an empty value deletes the key");

                PlayerPrefs.SetString(InputScene.PrefsKey, "stored");
                UITextInput loaded = s.Make("loaded");
                loaded.prefsKey = InputScene.PrefsKey;
                loaded.value = "default\\nline";
                UIScene.Frame();
                Assert.AreEqual("stored", loaded.Value, "loaded at start");
                PlayerPrefs.DeleteKey(InputScene.PrefsKey);
                UITextInput fresh = s.Make("fresh");
                fresh.prefsKey = InputScene.PrefsKey;
                fresh.value = "default\\nline";
                UIScene.Frame();
                Assert.AreEqual("default\nline", fresh.Value, "no stored value: the start-up text");
            }
        }

        [Test]
        public void TheOnScreenKeyboardOpensPerKindAndTypesIntoTheField()
        {
            using (InputScene s = new InputScene())
            {
                // (kind, keyboard type, multi-line, expected "text|placeholder|type|flags|field")
                object[][] kinds = {
                    new object[] { UITextInput.InputKind.PlainText, 7, 1, "abc|type here|7||shown" },
                    new object[] { UITextInput.InputKind.Corrected, 1, 1, "abc|type here|1|a|shown" },
                    new object[] { UITextInput.InputKind.Masked, 7, 1, "abc||0|s|shown" },
                    new object[] { UITextInput.InputKind.PlainText, 0, 0, "abc|type here|0|m|shown" },
                };
                for (int i = 0; i < kinds.Length; ++i)
                {
                    object[] k = kinds[i];
                    UITextInput input = s.Make("kind" + i, 100, 20, (int)k[2]);
                    input.label.Text = "type here";
                    input.inputKind = (int)(UITextInput.InputKind)k[0];
                    input.keyboardKind = (int)k[1];
                    input.Value = "abc";
                    s.Select(input);
                    string[] state = TestPlatform.KeyboardState().Split('|');
                    Assert.AreEqual((string)k[3], string.Join("|", state, 0, 5), "kind " + i);
                    Assert.AreEqual("3 3", input.SelectionEnd + " " + input.label.Text.Length, "caret at the end");
                    // The input waits until the keyboard has shown itself.
                    UIScene.Frame();
                    TestPlatform.FinishKeyboard("abc", true);
                    UIScene.Frames(2);
                    Assert.IsTrue(!input.IsSelected && UITextInput.Keyboard == null, "cancelled and deselected");
                }

                UITextInput field = s.Make("field");
                int submits = 0;
                UIEventCallback.Add(field.onSubmit, () => ++submits);
                s.Select(field);
                UIScene.Frame();
                Assert.IsTrue(UICamera.inputHasFocus, "the camera knows a text field has the keys");
                UITextInput.Keyboard.text = "hello";
                UIScene.Frame();
                Assert.AreEqual("hello", field.Value, "typed on the keyboard");
                TestPlatform.FinishKeyboard("hello!", false);
                UIScene.Frames(2);
                Assert.AreEqual("hello! 1 False", field.Value + " " + submits + " " + field.IsSelected, "done submits");
                Assert.IsTrue(!UICamera.inputHasFocus, "and gives the keys back");

                UITextInput hidden = s.Make("hidden");
                hidden.hideNativeInput = true;
                hidden.Value = "ac";
                s.Select(hidden);
                Assert.AreEqual(UITextInput.HiddenFieldPlaceholder, UITextInput.Keyboard.text, "the hidden field holds the placeholder");
                Assert.IsTrue(TestPlatform.KeyboardState().EndsWith("|no field"), "hidden");
                hidden.SelectionStart = hidden.SelectionEnd = 1;
                UITextInput.Keyboard.text = "|b";
                UIScene.Frame();
                Assert.AreEqual("abc 2 |", hidden.Value + " " + hidden.CursorPosition + " " + UITextInput.Keyboard.text,
                                "typed at the caret");
                UITextInput.Keyboard.text = "";
                UIScene.Frame();
                Assert.AreEqual("ac 1", hidden.Value + " " + hidden.CursorPosition, "deleted before the caret");
            }
        }

        [Test]
        public void MaskedTextAndItsFallback()
        {
            using (InputScene s = new InputScene())
            {
                UITextInput input = s.Make("input");
                input.inputKind = (int)UITextInput.InputKind.Masked;
                input.Value = "abc";
                Assert.AreEqual("*** abc", input.label.Text + " " + input.Value, "the font has a star");
                UITextInput other = s.Make("other");
                other.label.BitmapFont = UIFonts.Make(s.scene.scratch, "starless", UIFonts.Glyphs(10, 9, 10, "abc#"));
                other.inputKind = (int)UITextInput.InputKind.Masked;
                other.Value = "ab";
                Assert.AreEqual("##", other.label.Text, "a font without a star: the fallback mask");
                other.Value = "";
                other.DefaultText = "password";
                Assert.AreEqual("password", other.label.Text, "the default text while empty");
            }
        }

        [Test]
        public void AClampedLineScrollsToKeepTheCaretInSight()
        {
            using (InputScene s = new InputScene())
            {
                UITextInput input = s.Make("input", 40, 20);
                input.hideNativeInput = true;
                input.label.RawPivot = UIWidget.Pivot.Center;
                s.Select(input);
                input.Insert("abcdef");
                // Four characters fit: the last four show, held to the right.
                Assert.AreEqual("cdef 2 Right", input.label.Text + " " + UITextInput.ScrollStart + " " + input.label.pivot,
                                "typing at the end");
                input.SelectionStart = input.SelectionEnd = 1;
                Assert.AreEqual("bcdef 1 Left", input.label.Text + " " + UITextInput.ScrollStart + " " + input.label.pivot,
                                "the caret before the first shown character");
                input.SelectionStart = 0;
                input.SelectionEnd = 6;
                input.Insert("ab");
                Assert.AreEqual("ab 0 Center", input.label.Text + " " + UITextInput.ScrollStart + " " + input.label.pivot,
                                "all of it fits: the saved pivot");
                input.Insert("cdef");
                input.SelectionStart = 0;
                input.DoBackspace();
                Assert.AreEqual("'' 0 Center", "'" + input.Value + "' " + UITextInput.ScrollStart + " " + input.label.pivot,
                                "emptied while scrolled: from the first character again");
            }
        }

        [Test]
        public void TheCaretBlinksAndItsWidgetsAreMadeOnce()
        {
            using (InputScene s = new InputScene())
            {
                UITextInput input = s.Make("input");
                input.hideNativeInput = true;
                input.Value = "abc";
                s.Select(input);
                UITextureWidget caret = input.CaretWidget;
                Assert.IsTrue(caret != null && caret.name == UITextInput.CaretWidgetName, "a caret widget");
                int widgets = input.label.GetComponentsInChildren<UITextureWidget>(true).Length;
                Assert.AreEqual(2, widgets, "the selection and the caret");
                Assert.IsTrue(caret.geometry.verts.count > 0, "the caret is drawn");
                input.SelectionStart = input.SelectionEnd = 1;
                input.SelectionStart = 0;
                input.SelectionStart = 2;
                Assert.IsTrue(input.CaretWidget == caret &&
                                  input.label.GetComponentsInChildren<UITextureWidget>(true).Length == 2,
                              "made once");
                bool shown = caret.enabled;
                TestPlatform.FrameStep(0.6f);
                Assert.AreEqual(!shown, caret.enabled, "blinked after half a second");
                TestPlatform.FrameStep(0.2f);
                Assert.AreEqual(!shown, caret.enabled, "not before the next half second");
                TestPlatform.FrameStep(0.4f);
                Assert.AreEqual(shown, caret.enabled, "and back");
                input.RemoveFocus();
                UIScene.Frames(2);
                Assert.IsTrue(!caret.enabled && !input.IsSelected, "hidden when the input loses the focus");
            }
        }
    }
}
