using System;
using System.Collections.Generic;
using System.Reflection;
using VantuEngine;

namespace VantuTests
{
    // The GUI style, immediate-mode GUI and event internal calls, outside any GUI pass.
    public class GUIBindingTests
    {
        private static List<string> Logged(Action action)
        {
            List<string> lines = new List<string>();
            Application.RegisterLogCallback((condition, stackTrace, type) => lines.Add(condition));
            try
            {
                action();
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            return lines;
        }

        private static RectOffset Padding(GUIStyle style) { return style.paddingOffsets; }

        private static RectOffset Offsets(int left, int right, int top, int bottom)
        {
            RectOffset offset = new RectOffset();
            offset.left = left;
            offset.right = right;
            offset.top = top;
            offset.bottom = bottom;
            return offset;
        }

        private static object Call(Type type, string name, params object[] arguments)
        {
            MethodInfo method = type.GetMethod(name, BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
            return method.Invoke(null, arguments);
        }

        private static string RaisedBy(Action action)
        {
            try
            {
                action();
            }
            catch (NullReferenceException e)
            {
                return e.Message;
            }
            return null;
        }

        [Test]
        public void ANewStyleHasTheRecordsDefaults()
        {
            GUIStyle style = new GUIStyle();
            Assert.AreEqual("", style.name, "name");
            Assert.AreEqual(TextAnchor.UpperLeft, style.alignment, "alignment");
            Assert.AreEqual(false, style.wordWrap, "word wrap");
            Assert.AreEqual(0f, style.fixedWidth, "fixed width");
            Assert.AreEqual(true, style.stretchWidth, "stretch width");
            Assert.AreEqual(false, style.stretchHeight, "stretch height");
            Assert.AreEqual(new Vector2(0, 0), style.contentOffset, "content offset");
            style.name = "box";
            style.alignment = TextAnchor.MiddleCenter;
            style.contentOffset = new Vector2(3, 4);
            Padding(style).left = 5;
            Assert.AreEqual("box", style.name, "name set");
            Assert.AreEqual(TextAnchor.MiddleCenter, style.alignment, "alignment set");
            Assert.AreEqual(new Vector2(3, 4), style.contentOffset, "offset set");
            Assert.AreEqual(5, Padding(style).left, "the padding points into the style");
            style.name = null;
            Assert.AreEqual("", style.name, "a null name is empty");
            style.textFont = null;
            style.normalState.background = null;
            style.normalState.textColor = Color.red;
        }

        [Test]
        public void RectOffsetsGrowAndShrinkRectangles()
        {
            RectOffset offset = Offsets(1, 2, 3, 4);
            Rect rect = new Rect(10, 10, 100, 50);
            Assert.AreEqual(new Rect(9, 7, 103, 57), offset.Add(rect), "added");
            Assert.AreEqual(new Rect(11, 13, 97, 43), offset.Remove(rect), "removed");
            Assert.AreEqual(3, offset.horizontal, "horizontal");
            Assert.AreEqual(7, offset.vertical, "vertical");
            // The offsets are added as floats: two large ones do not wrap around.
            RectOffset wide = Offsets(int.MaxValue, int.MaxValue, 0, 0);
            Assert.AreEqual(4294967296f, wide.Add(new Rect(0, 0, 0, 0)).width, "large offsets added");
            Assert.AreEqual(-4294967296f, wide.Remove(new Rect(0, 0, 0, 0)).width, "large offsets removed");
            offset.GetType().GetMethod("Release", BindingFlags.Instance | BindingFlags.NonPublic).Invoke(offset, null);
            Assert.AreEqual("GetRef", RaisedBy(() => { int unused = offset.left; }), "after the record is gone");
        }

        [Test]
        public void MeasuringNullContentIsReportedAndEmpty()
        {
            GUIStyle style = new GUIStyle();
            Padding(style).left = 2;
            Vector2 size = Vector2.zero;
            List<string> lines = Logged(() => size = style.CalcSize(null));
            Assert.IsTrue(lines.Contains("GUIContent is null. Use GUIContent.none."), "reported");
            Assert.AreEqual(2f, size.x, "the padding alone");
        }

        [Test]
        public void TooltipsNamesAndControlIDs()
        {
            Call(typeof(GUI), "Internal_SetTooltip", "");
            Assert.AreEqual(null, Call(typeof(GUI), "Internal_GetTooltip"), "an empty tooltip reads as none");
            GUI.tooltip = "tip";
            Assert.AreEqual("tip", Call(typeof(GUI), "Internal_GetTooltip"), "tooltip");
            Assert.AreEqual("tip", Call(typeof(GUI), "Internal_GetMouseTooltip"), "mouse tooltip");
            Assert.AreEqual("tip", GUI.mouseTooltip, "the mouse tooltip to scripts");
            Assert.AreEqual("", GUI.GetNameOfFocusedControl(), "no names yet");
            GUIUtility.keyboardControl = 5;
            GUI.FocusControl("never registered");
            Assert.AreEqual(0, GUIUtility.keyboardControl, "unknown names clear the focus");
            int first = GUIUtility.GetPermanentControlID();
            Assert.AreEqual(first + 1, GUIUtility.GetPermanentControlID(), "consecutive");
            Assert.AreEqual(first + 2, GUIUtility.GetControlID(FocusType.Clickable), "outside a GUI pass: permanent");
            Assert.AreEqual(2.0f, new GUISettings().caretFlashSpeed, "flash speed");
            GUISettings settings = new GUISettings();
            foreach (string flag in new[] { "selectWordOnDoubleClick", "selectLineOnTripleClick" })
            {
                FieldInfo stored = typeof(GUISettings).GetField(flag, BindingFlags.Instance | BindingFlags.NonPublic);
                Assert.IsTrue((bool)stored.GetValue(settings), flag + " is stored under its own name, on by default");
                Assert.AreEqual(null, typeof(GUISettings).GetProperty(flag), flag + " has no accessor");
            }
        }

        [Test]
        public void AMatrixWithoutAnInverseIsIgnored()
        {
            Matrix4x4 before = GUI.matrix;
            Matrix4x4 flat = Matrix4x4.Scale(new Vector3(2, 2, 0));
            List<string> lines = Logged(() => GUI.matrix = flat);
            Assert.IsTrue(lines.Count == 1 && lines[0].StartsWith("Ignoring invalid matrix assinged to GUI.matrix"), "reported");
            Assert.AreEqual(before, GUI.matrix, "unchanged");
        }

        [Test]
        public void SkinsAndWindowsOutsideAPass()
        {
            Assert.AreEqual(null, Call(typeof(GUIUtility), "Internal_GetBuiltinSkin", 1), "slot 1 stays empty");
            Assert.AreEqual(false, GUIUtility.hasModalWindow, "no modal window");
            List<string> lines = null;
            GUILayoutTests.InPass(EventType.Repaint, () => lines = Logged(() => GUI.DragWindow(new Rect(0, 0, 10, 10))));
            Assert.IsTrue(lines.Contains("Dragwindow can only be called within a window callback"), "drag outside a window");
        }

        // The skin and the controls that reach it (the forms given no style take the skin's)
        // need a GUI pass; labels, buttons and toggles given a style are native controls that
        // react to the current event alone.
        [Test]
        public void GUICallsOutsideAPassRaiseTheScopeError()
        {
            Rect r = new Rect(0, 0, 10, 10);
            GUIStyle style = new GUIStyle();
            Texture image = null;
            Action[] calls = {
                () => { GUISkin unused = GUI.skin; },
                () => GUI.skin = null,
                () => GUI.Label(r, "label"),
                () => GUI.Label(r, image),
                () => GUI.Label(r, new GUIContent("label")),
                () => GUI.Button(r, "button"),
                () => GUI.Button(r, new GUIContent("button")),
                () => GUI.Toggle(r, true, "toggle"),
                () => GUI.Toggle(r, true, new GUIContent("toggle")),
                () => GUI.Box(r, new GUIContent("box"), style),
                () => GUI.BeginGroup(r),
                () => GUI.Window(1, r, id => { }, "window"),
                () => GUI.ModalWindow(1, r, id => { }, "window"),
                () => GUILayout.Space(5),
                () => GUILayout.FlexibleSpace(),
            };
            for (int i = 0; i < calls.Length; ++i)
            {
                string raised = "nothing";
                try
                {
                    calls[i]();
                }
                catch (Exception e)
                {
                    raised = e.GetType().Name + ": " + e.Message;
                }
                Assert.AreEqual("ArgumentException: You can only call GUI functions from inside OnGUI.", raised, "call " + i);
            }
        }

        [Test]
        public void LabelsButtonsAndTogglesGivenAStyleRunOutsideAPass()
        {
            Rect r = new Rect(0, 0, 10, 10);
            GUIStyle style = new GUIStyle();
            // A control that draws with the pointer over it makes its content's tooltip the
            // mouse tooltip.
            GUIContent content = new GUIContent("control");
            content.m_Tooltip = "drawn";
            Event kept = Event.current;
            Event evt = new Event();
            evt.type = EventType.Layout;
            evt.mousePosition = new Vector2(5, 5);
            Event.current = evt;
            string tooltip = GUI.tooltip;
            GUI.tooltip = "";
            try
            {
                GUI.Label(r, content, style);
                Assert.AreEqual(false, GUI.Button(r, content, style), "the button");
                Assert.AreEqual(true, GUI.Toggle(r, true, content, style), "a toggle that is on");
                Assert.AreEqual(false, GUI.Toggle(r, false, content, style), "a toggle that is off");
                Assert.AreEqual(true, GUI.Toggle(r, 7, true, content, style), "a toggle under its caller's ID");
                Assert.AreEqual(null, GUI.mouseTooltip, "nothing drawn");
                Assert.AreEqual(EventType.Layout, evt.type, "the event is not used");
            }
            finally
            {
                GUI.tooltip = tooltip;
                if (kept != null)
                    Event.current = kept;
            }

            // A null style is not replaced: the controls raise as for any missing object.
            Action[] unstyled = {
                () => GUI.Label(r, content, null),
                () => GUI.Button(r, content, null),
                () => GUI.Toggle(r, true, content, null),
                () => GUI.Toggle(r, 7, true, content, null),
            };
            for (int i = 0; i < unstyled.Length; ++i)
            {
                string raised = "nothing";
                GUILayoutTests.InPass(EventType.Repaint, () =>
                {
                    try
                    {
                        unstyled[i]();
                    }
                    catch (NullReferenceException)
                    {
                        raised = "null reference";
                    }
                });
                Assert.AreEqual("null reference", raised, "unstyled call " + i);
            }
        }

        // Closing a group, dragging a window and opening or closing a layout stack leave the
        // scope to what they call: the clip stack and the window runtime report a misuse, and the
        // layout stacks open and close on the active tree (a fresh one here).
        [Test]
        public void GroupEndsWindowDragsAndLayoutStacksOutsideAPassDoNotRaise()
        {
            List<string> lines = Logged(() => GUI.EndGroup());
            Assert.IsTrue(lines.Contains("Invalid GUIClip stack popping"), "the clip stack keeps its base entry");
            lines = Logged(() => GUI.DragWindow(new Rect(0, 0, 10, 10)));
            Assert.IsTrue(lines.Contains("Dragwindow can only be called within a window callback"), "the window runtime's report");

            FieldInfo active = typeof(GUILayoutUtility).GetField("activeCache", BindingFlags.Static | BindingFlags.NonPublic);
            object keptCache = active.GetValue(null);
            object fresh = Activator.CreateInstance(typeof(GUILayoutUtility.LayoutCache), true);
            FieldInfo current = fresh.GetType().GetField("currentStack", BindingFlags.Instance | BindingFlags.NonPublic);
            object root = current.GetValue(fresh);
            Event keptEvent = Event.current;
            Event layout = new Event();
            layout.type = EventType.Layout;
            active.SetValue(null, fresh);
            Event.current = layout;
            try
            {
                GUILayout.BeginHorizontal();
                GUILayout.BeginVertical();
                GUILayout.EndVertical();
                GUILayout.EndHorizontal();
                Assert.IsTrue(ReferenceEquals(root, current.GetValue(fresh)), "opened and closed again");
            }
            finally
            {
                active.SetValue(null, keptCache);
                if (keptEvent != null)
                    Event.current = keptEvent;
            }
        }

        [Test]
        public void EventFieldsAndTheQueue()
        {
            Event e = new Event();
            Assert.AreEqual(EventType.Ignore, e.rawType, "new");
            Assert.AreEqual("", e.commandName, "no command");
            e.Use();
            Assert.AreEqual(EventType.Used, e.rawType, "used");
            Assert.AreEqual(EventType.Used, e.type, "used passes every filter");
            e.keyCode = (KeyCode)70000;
            Assert.AreEqual(4464, (int)e.keyCode, "low 16 bits");
            e.commandName = "Copy";
            e.mousePosition = new Vector2(3, 4);
            e.character = 'x';
            Event copy = new Event(e);
            e.commandName = null;
            Assert.AreEqual("", e.commandName, "cleared");
            typeof(Event).GetMethod("Cleanup", BindingFlags.Instance | BindingFlags.NonPublic).Invoke(e, null);
            Assert.AreEqual("Copy", copy.commandName, "the copy owns its text");
            Assert.AreEqual(new Vector2(3, 4), copy.mousePosition, "copied position");
            Assert.AreEqual('x', copy.character, "copied character");
            Assert.AreEqual(false, Event.PopEvent(copy), "an empty queue");
            Assert.AreEqual("Copy", copy.commandName, "kept");
            Assert.AreEqual("GetRef", RaisedBy(() => Event.PopEvent(null)), "no event");
        }
    }
}
