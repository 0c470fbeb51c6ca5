using System;
using System.Collections.Generic;
using System.Reflection;
using VantuEngine;

namespace VantuTests
{
    // The GUI toolkit's managed side: events and their key descriptions, contents, the layout
    // engine's nodes and the layout utility's record-and-replay, driven by synthetic events.
    public class GUILayoutTests
    {
        const BindingFlags kAny = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        static List<string> Logged(Action action)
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

        static object Utility(string name, Type[] types, params object[] arguments)
        {
            MethodInfo method = typeof(GUILayoutUtility).GetMethod(name, kAny, null, types, null);
            try
            {
                return method.Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static void Utility(string name) { Utility(name, Type.EmptyTypes); }

        static Rect Reserve(float width, float height, params GUILayoutHint[] hints)
        {
            return (Rect)Utility("ReserveRect", new[] { typeof(float), typeof(float), typeof(GUIStyle), typeof(GUILayoutHint[]) },
                                 width, height, Rigid, hints);
        }

        static GUILayoutStack Open(bool vertical, Type type, params GUILayoutHint[] hints)
        {
            GUILayoutStack stack = (GUILayoutStack)Utility("OpenStack", new[] { typeof(GUIStyle), typeof(GUILayoutHint[]), typeof(Type) },
                                                           Blank, hints, type);
            stack.vertical = vertical;
            return stack;
        }

        static void Close() { Utility("CloseStack", new[] { typeof(string) }, "test"); }

        static void BeginScreen(int owner) { Utility("BeginScreen", new[] { typeof(int) }, owner); }

        // A style that keeps controls at their own width.
        static GUIStyle s_Rigid;
        static GUIStyle Rigid
        {
            get
            {
                if (s_Rigid == null)
                {
                    s_Rigid = new GUIStyle();
                    s_Rigid.stretchWidth = false;
                }
                return s_Rigid;
            }
        }

        static GUIStyle Blank { get { return (GUIStyle)typeof(GUIStyle).GetProperty("blank", kAny).GetValue(null, null); } }

        static string RaisedBy(Action action)
        {
            try
            {
                action();
            }
            catch (ArgumentException e)
            {
                return e.Message;
            }
            return null;
        }

        // Runs the body inside a GUI pass with a synthetic current event of the type, restoring
        // the current event afterwards.
        internal static void InPass(EventType type, Action body) { InPass(type, Vector2.zero, body); }

        internal static void InPass(EventType type, Vector2 mouse, Action body)
        {
            Event kept = Event.current;
            Event evt = new Event();
            evt.type = type;
            evt.mousePosition = mouse;
            Event.current = evt;
            bool opened = TestPlatform.BeginGUIPass();
            try
            {
                Assert.IsTrue(opened, "a GUI pass");
                body();
            }
            finally
            {
                if (opened)
                    TestPlatform.EndGUIPass();
                if (kept != null)
                    Event.current = kept;
            }
        }

        static GUILayoutHint Hint(GUILayoutHint.Kind kind, object value) { return new GUILayoutHint(kind, value); }

        [Test]
        public void KeyDescriptionsBecomeKeyEvents()
        {
            EventModifiers fk = EventModifiers.FunctionKey;
            object[][] cases = {
                // description, key code, character, modifiers
                new object[] { "", 0, '\0', EventModifiers.None },
                new object[] { null, 0, '\0', EventModifiers.None },
                new object[] { "a", 97, 'a', EventModifiers.None },
                new object[] { "#a", 97, '\0', EventModifiers.Shift },
                new object[] { "A", 97, 'a', EventModifiers.None },
                new object[] { "&^%#x", 120, '\0', EventModifiers.Alt | EventModifiers.Control | EventModifiers.Command | EventModifiers.Shift },
                new object[] { "$", 36, '$', EventModifiers.None },
                new object[] { "LEFT", 276, '\0', fk },
                new object[] { "#right", 275, '\0', EventModifiers.Shift | fk },
                new object[] { "[enter", 271, '\n', EventModifiers.None },
                new object[] { "[7", 263, '7', EventModifiers.None },
                new object[] { "^return", 13, '\n', EventModifiers.Control },
                new object[] { "space", 32, ' ', EventModifiers.None },
                new object[] { "f15", 296, '\0', fk },
                new object[] { "tab", 9, '\0', EventModifiers.None },
                new object[] { "Backspace", 8, '\0', fk },
                new object[] { "page down", 281, '\0', fk },
                new object[] { "pageup", 280, '\0', EventModifiers.None },
                new object[] { "#", 0, '\0', EventModifiers.Shift },
                new object[] { "^", 0, '\0', EventModifiers.Control },
                new object[] { "&%", 0, '\0', EventModifiers.Alt | EventModifiers.Command },
            };
            foreach (object[] c in cases)
            {
                Event e = Event.KeyboardEvent((string)c[0]);
                string what = "'" + c[0] + "'";
                Assert.AreEqual(EventType.KeyDown, e.type, what + " type");
                Assert.AreEqual(c[1], (int)e.keyCode, what + " key code");
                Assert.AreEqual(c[2], e.character, what + " character");
                Assert.AreEqual(c[3], e.modifiers, what + " modifiers");
            }
            Event unknown = null;
            List<string> lines = Logged(() => unknown = Event.KeyboardEvent("^nosuchkey"));
            Assert.AreEqual(0, (int)unknown.keyCode, "an unknown name has no key");
            Assert.AreEqual(EventModifiers.Control, unknown.modifiers, "its prefix still counts");
            Assert.IsTrue(lines.Count == 1 && lines[0].Contains("nosuchkey"), "reported with the name");
            // A number, a list of names and a prefix without a key word name no key either.
            foreach (string unnamed in new[] { "42", "space,tab", "#", "&%" })
            {
                lines = Logged(() => unknown = Event.KeyboardEvent(unnamed));
                Assert.AreEqual(0, (int)unknown.keyCode, "'" + unnamed + "' has no key");
                Assert.AreEqual(1, lines.Count, "'" + unnamed + "' reported");
            }
        }

        [Test]
        public void EventsCompareHashAndDescribeThemselves()
        {
            Event a = Event.KeyboardEvent("#a"), b = Event.KeyboardEvent("#a");
            Assert.IsTrue(a.Equals(b) && a.GetHashCode() == b.GetHashCode(), "equal key events hash alike");
            Assert.AreEqual(97 * 37 | 1, a.GetHashCode(), "key hash");
            b.capsLock = true;
            Assert.IsTrue(!a.Equals(b), "caps lock counts");
            b.capsLock = false;
            b.keyCode = KeyCode.B;
            Assert.IsTrue(!a.Equals(b), "another key");
            Assert.IsTrue(!a.Equals(null) && !a.Equals("#a") && a.Equals(a), "null, another class, itself");

            Event down = new Event(), same = new Event(), repaint = new Event(), other = new Event();
            down.type = same.type = EventType.MouseDrag;
            down.mousePosition = same.mousePosition = new Vector2(5, 6);
            Assert.IsTrue(down.Equals(same) && down.GetHashCode() == same.GetHashCode(), "mouse events at one place");
            same.mousePosition = new Vector2(5, 7);
            Assert.IsTrue(!down.Equals(same), "another place");
            repaint.type = other.type = EventType.Repaint;
            Assert.IsTrue(!repaint.Equals(other) && repaint.Equals(repaint), "other events equal only themselves");
            Assert.AreEqual(37, repaint.GetHashCode(), "their hash");

            Event flags = new Event();
            flags.modifiers = EventModifiers.Shift | EventModifiers.Numeric;
            flags.numeric = false;
            Assert.AreEqual(EventModifiers.Shift, flags.modifiers, "clearing numeric keeps shift");
            flags.control = flags.alt = flags.command = true;
            Assert.IsTrue(flags.control && flags.alt && flags.command && !flags.functionKey, "set through the shortcuts");
            Assert.AreEqual(new Vector3(0, 1, 0), flags.ray.origin, "the ray");

            Assert.IsTrue(Event.KeyboardEvent("a").ToString().Contains("97"), "a key with its character code");
            Assert.IsTrue(down.ToString().Contains("MouseDrag"), "a mouse event");
            Event command = new Event();
            command.type = EventType.ExecuteCommand;
            command.commandName = "Paste";
            Assert.IsTrue(command.ToString().Contains("Paste"), "a command with its name");
            Assert.AreEqual("Repaint", repaint.ToString(), "the type alone");
        }

        [Test]
        public void SettingNoCurrentEventMakesTheMasterEventCurrent()
        {
            FieldInfo masterField = typeof(Event).GetField("masterEvent", kAny);
            FieldInfo currentField = typeof(Event).GetField("currentEvent", kAny);
            Event keptMaster = (Event)masterField.GetValue(null);
            Event kept = Event.current;
            try
            {
                // A script's Awake can clear the current event before the host's first GUI pass.
                masterField.SetValue(null, null);
                Event.current = null;
                Event early = Event.current;
                Assert.IsTrue(early != null && ReferenceEquals(early, masterField.GetValue(null)), "made on demand");

                Event mine = new Event();
                Event.current = mine;
                Assert.IsTrue(ReferenceEquals(mine, Event.current), "set");
                typeof(Event).GetMethod("Internal_MakeMasterEventCurrent", kAny).Invoke(null, null);
                Event master = Event.current;
                Assert.IsTrue(master != null && !ReferenceEquals(master, mine), "the master event");
                Event.current = mine;
                Event.current = null;
                Assert.IsTrue(ReferenceEquals(master, Event.current), "null is the master event");
            }
            finally
            {
                // The native GUI state is left on a record that stays alive: the kept master event,
                // or the one made here when there was none.
                if (keptMaster != null)
                    masterField.SetValue(null, keptMaster);
                Event.current = kept ?? (Event)masterField.GetValue(null);
                currentField.SetValue(null, kept);
            }
        }

        [Test]
        public void SharedContentsAndTheirHash()
        {
            MethodInfo scratchText = typeof(GUIContent).GetMethod("Scratch", kAny, null, new[] { typeof(string) }, null);
            GUIContent first = (GUIContent)scratchText.Invoke(null, new object[] { "a" });
            Assert.AreEqual("a", first.text, "first caption");
            GUIContent second = (GUIContent)scratchText.Invoke(null, new object[] { "b" });
            Assert.IsTrue(ReferenceEquals(first, second) && first.text == "b", "one shared content");
            Assert.IsTrue(ReferenceEquals(first, GUIContent.sharedText), "the shared text content");
            GUIContent[] many = (GUIContent[])typeof(GUIContent).GetMethod("Scratch", kAny, null, new[] { typeof(string[]) }, null)
                                    .Invoke(null, new object[] { new[] { "x", "y" } });
            Assert.IsTrue(many.Length == 2 && !ReferenceEquals(many[0], first) && many[1].text == "y", "arrays are new");
            typeof(GUIContent).GetMethod("ReleaseScratch", kAny).Invoke(null, null);
            Assert.AreEqual(null, first.text, "released after the pass");

            PropertyInfo hash = typeof(GUIContent).GetProperty("hash", kAny);
            Assert.AreEqual(0, hash.GetValue(new GUIContent(""), null), "empty text");
            Assert.AreEqual(0, hash.GetValue(new GUIContent((string)null), null), "no text");
            Assert.AreEqual("OK".GetHashCode() * 37, hash.GetValue(new GUIContent("OK"), null), "37 times the text's hash");
            GUIContent copy = new GUIContent(new GUIContent("OK"));
            Assert.IsTrue(copy.text == "OK" && copy.tooltip == "" && copy.image == null, "copied");
        }

        [Test]
        public void HintsSetLimitsAndWeights()
        {
            GUILayoutNode node = new GUILayoutNode(0, 0, 0, 0, Blank, new[] { Hint(GUILayoutHint.Kind.MinWidth, 50f), Hint(GUILayoutHint.Kind.MaxWidth, 30f) });
            Assert.IsTrue(node.widthMin == 30 && node.widthMax == 30 && node.widthStretch == 0, "a maximum below the minimum lowers it");
            node = new GUILayoutNode(0, 0, 0, 0, Blank, new[] { Hint(GUILayoutHint.Kind.FixedHeight, 12f), Hint(GUILayoutHint.Kind.StretchWidth, 3),
                                                               Hint((GUILayoutHint.Kind)9, 1f) });
            Assert.IsTrue(node.heightMin == 12 && node.heightMax == 12 && node.heightStretch == 0 && node.widthStretch == 3, "fixed height, weight");
            Assert.IsTrue(ReferenceEquals(new GUILayoutNode(1, 2, 3, 4, null).nodeStyle, Blank), "no style is the blank style");
            Assert.IsTrue(ReferenceEquals(new GUILayoutNode(1, 2, 3, 4, null, new GUILayoutHint[0]).nodeStyle, Blank),
                          "no style is the blank style with hints too");
            GUILayoutStack stack = new GUILayoutStack();
            stack.ApplyHints(new[] { Hint(GUILayoutHint.Kind.Spacing, 6), Hint(GUILayoutHint.Kind.MinHeight, 10f) });
            Assert.IsTrue(stack.gap == 6 && stack.heightHintGiven && !stack.widthHintGiven, "spacing and the hint flags");
            bool castFailed = false;
            try
            {
                new GUILayoutNode(0, 0, 0, 0, Blank, new[] { Hint(GUILayoutHint.Kind.FixedWidth, 3) });
            }
            catch (InvalidCastException)
            {
                castFailed = true;
            }
            Assert.IsTrue(castFailed, "an int where a float belongs");
        }

        static GUILayoutNode Fixed(float width, float height)
        {
            return new GUILayoutNode(0, 0, 0, 0, Blank, new[] { Hint(GUILayoutHint.Kind.FixedWidth, width), Hint(GUILayoutHint.Kind.FixedHeight, height) });
        }

        static void Solve(GUILayoutStack stack, float width, float height)
        {
            stack.MeasureWidth();
            stack.PlaceHorizontally(0, width);
            stack.MeasureHeight();
            stack.PlaceVertically(0, height);
        }

        [Test]
        public void NestedRowsAndColumnsAsATable()
        {
            // A column at 200 wide: a row of a fixed and an expanding control, a control with a
            // minimum width, and a fixed control that keeps its size.
            GUILayoutStack column = new GUILayoutStack();
            GUILayoutStack row = new GUILayoutStack();
            row.vertical = false;
            GUILayoutNode fixedInRow = Fixed(30, 20);
            GUILayoutNode expanding = new GUILayoutNode(10, 10, 15, 15, null);
            row.AppendChild(fixedInRow);
            row.AppendChild(expanding);
            GUILayoutNode minimum = new GUILayoutNode(0, 0, 10, 10, Blank, new[] { Hint(GUILayoutHint.Kind.MinWidth, 120f) });
            GUILayoutNode fixedInColumn = Fixed(50, 25);
            column.AppendChild(row);
            column.AppendChild(minimum);
            column.AppendChild(fixedInColumn);
            Solve(column, 200, 100);
            object[][] table = {
                new object[] { "row", row, new Rect(0, 0, 200, 20) },
                new object[] { "fixed in row", fixedInRow, new Rect(0, 0, 30, 20) },
                new object[] { "expanding", expanding, new Rect(30, 0, 170, 15) },
                new object[] { "minimum", minimum, new Rect(0, 20, 200, 10) },
                new object[] { "fixed in column", fixedInColumn, new Rect(0, 30, 50, 25) },
            };
            foreach (object[] c in table)
                Assert.AreEqual(c[2], ((GUILayoutNode)c[1]).placed, (string)c[0]);
            Assert.IsTrue(column.widthMin == 120 && column.heightMin == 55 && column.heightMax == 55, "the column's measure");
        }

        [Test]
        public void RowsShareWhatIsLeftByWeight()
        {
            // Two stretching children of 10-20 and 10-40 with a gap of 4 in 100.
            GUILayoutStack row = new GUILayoutStack();
            row.vertical = false;
            row.gap = 4;
            GUILayoutNode a = new GUILayoutNode(10, 20, 5, 5, null), b = new GUILayoutNode(10, 40, 5, 5, null);
            row.AppendChild(a);
            row.AppendChild(b);
            Solve(row, 100, 5);
            Assert.IsTrue(row.childWidthMin == 24 && row.childWidthMax == 64, "one gap in the sums");
            Assert.AreEqual(new Rect(0, 0, 36, 5), a.placed, "first");
            Assert.AreEqual(new Rect(40, 0, 56, 5), b.placed, "second");

            // Too little room: every child gets the same share of its range.
            GUILayoutStack tight = new GUILayoutStack();
            tight.vertical = false;
            GUILayoutNode c = new GUILayoutNode(10, 30, 5, 5, null), d = new GUILayoutNode(20, 60, 5, 5, null);
            tight.AppendChild(c);
            tight.AppendChild(d);
            Solve(tight, 45, 5);
            Assert.AreEqual(new Rect(0, 0, 15, 5), c.placed, "a quarter of the first range");
            Assert.AreEqual(new Rect(15, 0, 30, 5), d.placed, "a quarter of the second");
        }

        [Test]
        public void MarginsAndPaddingOfStyledAndBlankStacks()
        {
            GUIStyle padded = new GUIStyle();
            RectOffset padding = padded.paddingOffsets;
            padding.left = padding.right = padding.top = padding.bottom = 5;
            GUIStyle spaced = new GUIStyle();
            RectOffset spacing = spaced.marginOffsets;
            spacing.left = 8;
            spacing.right = 2;
            spacing.top = 3;
            spacing.bottom = 4;

            GUILayoutStack empty = new GUILayoutStack();
            empty.nodeStyle = padded;
            Solve(empty, 50, 50);
            Assert.IsTrue(empty.widthMin == 10 && empty.widthMax == 10 && empty.heightMin == 10 && empty.heightMax == 10, "no children: the padding");

            GUILayoutStack column = new GUILayoutStack();
            column.nodeStyle = padded;
            GUILayoutNode child = new GUILayoutNode(10, 10, 10, 10, spaced);
            column.AppendChild(child);
            Solve(column, 100, 100);
            Assert.AreEqual(new Rect(8, 5, 87, 10), child.placed, "the larger of margin and padding on each side");
            Assert.IsTrue(column.widthMin == 23 && column.heightMin == 20, "measured with the margins");

            // Without a style the children's common margins become the column's own.
            GUILayoutStack blank = new GUILayoutStack();
            GUILayoutNode first = new GUILayoutNode(10, 10, 10, 10, spaced), second = new GUILayoutNode(10, 10, 10, 10, spaced);
            blank.AppendChild(first);
            blank.AppendChild(second);
            Solve(blank, 100, 100);
            RectOffset margin = blank.outerMargin;
            Assert.IsTrue(margin.left == 8 && margin.right == 2 && margin.top == 3 && margin.bottom == 4, "margins moved out");
            Assert.AreEqual(new Rect(0, 0, 100, 10), first.placed, "placed inside the moved margins");
            Assert.AreEqual(new Rect(0, 14, 100, 10), second.placed, "the larger margin between them");

            // A row's height leaves its children's vertical margins out; a column's width has them.
            GUILayoutStack row = new GUILayoutStack();
            row.vertical = false;
            row.nodeStyle = new GUIStyle();
            row.AppendChild(new GUILayoutNode(10, 10, 10, 10, spaced));
            row.MeasureWidth();
            row.MeasureHeight();
            Assert.IsTrue(row.heightMin == 17 && row.widthMin == 20, "row: margins as padding only");
        }

        [Test]
        public void TheNodesVirtualsTakeTheirSlotsInOrder()
        {
            // New slots are laid out in metadata order; ToString reuses the runtime's slot.
            MethodInfo[] declared = typeof(GUILayoutNode).GetMethods(BindingFlags.Instance | BindingFlags.Public | BindingFlags.DeclaredOnly);
            Array.Sort(declared, (a, b) => a.MetadataToken.CompareTo(b.MetadataToken));
            List<string> added = new List<string>();
            foreach (MethodInfo method in declared)
                if (method.IsVirtual && (method.Attributes & MethodAttributes.VtableLayoutMask) == MethodAttributes.NewSlot)
                    added.Add(method.Name);
            Assert.AreEqual("ApplyHints,ApplyStyle,PlaceVertically,PlaceHorizontally,MeasureHeight,MeasureWidth,get_outerMargin",
                            string.Join(",", added.ToArray()), "the family's slots");
            Assert.IsTrue(typeof(GUILayoutNode).GetMethod("ToString").DeclaringType == typeof(GUILayoutNode), "ToString overridden");
        }

        [Test]
        public void ScrollingStacksAndWrappedText()
        {
            GUIScrollStack scroll = new GUIScrollStack();
            scroll.AppendChild(new GUILayoutNode(300, 300, 500, 500, null));
            scroll.MeasureWidth();
            Assert.IsTrue(scroll.widthMin == 32 && scroll.calcWidthMin == 300, "measures small, remembers the content");
            scroll.PlaceHorizontally(0, 100);
            Assert.IsTrue(scroll.needsHorizontalBar && scroll.clientWidth == 300 && scroll.placed.width == 100, "content wider than the room");
            scroll.MeasureHeight();
            scroll.PlaceVertically(0, 80);
            Assert.IsTrue(scroll.clientHeight == 500 && scroll.placed.height == 80, "content taller than the room");
            Assert.AreEqual(new Rect(0, 0, 300, 500), scroll.children[0].placed, "the content keeps its size");

            GUIScrollStack hinted = new GUIScrollStack();
            hinted.ApplyHints(new[] { Hint(GUILayoutHint.Kind.MinWidth, 90f) });
            hinted.AppendChild(new GUILayoutNode(300, 300, 5, 5, null));
            hinted.MeasureWidth();
            Assert.AreEqual(90f, hinted.widthMin, "a minimum width hint holds");

            GUIStyle wrapping = new GUIStyle();
            GUIWrapTextNode wrap = new GUIWrapTextNode(wrapping, new GUIContent("some words"), new[] { Hint(GUILayoutHint.Kind.FixedHeight, 40f) });
            wrap.PlaceHorizontally(0, 5);
            wrap.MeasureHeight();
            Assert.IsTrue(wrap.heightMin == 40 && wrap.heightMax == 40, "a fixed height whatever the width");
            GUIWrapTextNode free = new GUIWrapTextNode(wrapping, new GUIContent("some words"), null);
            free.MeasureWidth();
            Assert.IsTrue(free.widthMin >= 0 && free.widthMax >= free.widthMin, "widths from the style");
        }

        [Test]
        public void ALayoutPassRecordsAndLaterPassesReplay()
        {
            const int owner = 915001;
            Rect recorded = new Rect();
            InPass(EventType.Layout, () =>
            {
                BeginScreen(owner);
                recorded = Reserve(40, 20);
                Open(false, typeof(GUILayoutStack));
                Reserve(30, 10);
                Reserve(1000, 10);
                Close();
                Utility("SolveLayout");
            });
            Assert.AreEqual(new Rect(0, 0, 1, 1), recorded, "a placeholder while recording");
            Rect first = new Rect(), second = new Rect(), wide = new Rect();
            GUILayoutStack replayed = null;
            InPass(EventType.Repaint, () =>
            {
                BeginScreen(owner);
                first = Reserve(40, 20);
                replayed = Open(false, typeof(GUILayoutStack));
                second = Reserve(30, 10);
                wide = Reserve(1000, 10);
                Close();
                Assert.IsTrue(RaisedBy(() => Reserve(1, 1)).Contains("Repaint"), "one control more than recorded");
            });
            Assert.AreEqual(new Rect(0, 0, 40, 20), first, "first control");
            Assert.AreEqual(new Rect(0, 20, 30, 10), second, "in the row");
            Assert.AreEqual(new Rect(30, 20, 1000, 10), wide, "keeps its fixed width");
            Assert.AreEqual(new Rect(0, 20, (float)Screen.width, 10), replayed.placed, "the top stack is cut to the screen");

            InPass(EventType.Used, () =>
            {
                BeginScreen(owner);
                int before = ActiveStack().children.Count;
                Assert.AreEqual(new Rect(0, 0, 1, 1), Reserve(5, 5), "used: a placeholder");
                Assert.AreEqual(before, ActiveStack().children.Count, "used: nothing recorded");
                Open(true, typeof(GUILayoutStack));
                Close();
                Assert.AreEqual(before + 1, ActiveStack().children.Count, "used: a group is recorded");
            });
            InPass(EventType.Layout, () =>
            {
                BeginScreen(915005);
                Reserve(5, 5);
                Utility("SolveLayout");
            });
            InPass(EventType.Repaint, () =>
            {
                BeginScreen(915005);
                Assert.IsTrue(RaisedBy(() => Open(true, typeof(GUILayoutStack))).Contains("Repaint"), "a control where a group was");
            });
            Assert.IsTrue(RaisedBy(() => Utility("NewStackOfType", new[] { typeof(Type) }, typeof(GUILayoutNode))) != null, "not a stack type");
        }

        static GUILayoutStack ActiveStack()
        {
            object cache = typeof(GUILayoutUtility).GetField("activeCache", kAny).GetValue(null);
            return (GUILayoutStack)cache.GetType().GetField("currentStack", kAny).GetValue(cache);
        }

        [Test]
        public void OwnersKeepTheirTreesAndWindowsTheirSize()
        {
            InPass(EventType.Layout, () =>
            {
                BeginScreen(915002);
                Reserve(11, 11);
                Utility("SolveLayout");
                BeginScreen(915003);
                Reserve(22, 22);
                Utility("SolveLayout");
            });
            InPass(EventType.Repaint, () =>
            {
                BeginScreen(915002);
                Assert.AreEqual(new Rect(0, 0, 11, 11), Reserve(11, 11), "first owner");
                BeginScreen(915003);
                Assert.AreEqual(new Rect(0, 0, 22, 22), Reserve(22, 22), "second owner");
            });

            Type[] windowArgs = { typeof(int), typeof(GUIStyle), typeof(GUILayoutHint[]) };
            GUILayoutStack free = null, sized = null;
            InPass(EventType.Layout, () =>
            {
                Utility("BeginWindowLayout", windowArgs, 915002, new GUIStyle(), null);
                free = ActiveStack();
                Reserve(10, 10);
                Utility("SolveLayout");
                Utility("BeginWindowLayout", windowArgs, 915004, new GUIStyle(),
                        new[] { Hint(GUILayoutHint.Kind.FixedWidth, 300f), Hint(GUILayoutHint.Kind.FixedHeight, 200f) });
                sized = ActiveStack();
                Utility("SolveLayout");
            });
            Assert.AreEqual(new Rect(0, 0, 0, 0), free.placed, "a window without size hints");
            Assert.AreEqual(new Rect(0, 0, 300, 200), sized.placed, "a window with a forced size");
            Assert.IsTrue(free.windowIndex == 915002 && !free.windowRoot, "the window's stack");
            System.Collections.IDictionary screens = (System.Collections.IDictionary)typeof(GUILayoutUtility).GetField("screenCaches", kAny).GetValue(null);
            System.Collections.IDictionary windows = (System.Collections.IDictionary)typeof(GUILayoutUtility).GetField("windowCaches", kAny).GetValue(null);
            object screenCache = screens[915002], windowCache = windows[915002];
            FieldInfo current = screenCache.GetType().GetField("currentStack", kAny);
            Assert.IsTrue(ReferenceEquals(free, current.GetValue(windowCache)) && !ReferenceEquals(free, current.GetValue(screenCache)),
                          "the screen owner of the same number is apart");

            GUIStyle gap = (GUIStyle)typeof(GUILayoutUtility).GetProperty("gapStyle", kAny).GetValue(null, null);
            gap.stretchWidth = true;
            gap = (GUIStyle)typeof(GUILayoutUtility).GetProperty("gapStyle", kAny).GetValue(null, null);
            Assert.AreEqual(false, gap.stretchWidth, "the space style never stretches in width");
            Assert.IsTrue(RaisedBy(() => Utility("ReserveRect", new[] { typeof(GUIContent), typeof(GUIStyle) }, new GUIContent("x"), new GUIStyle())) != null,
                          "content outside a GUI pass");
        }
    }
}
