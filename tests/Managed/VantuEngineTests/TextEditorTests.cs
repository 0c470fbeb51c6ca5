using System;
using System.Reflection;
using VantuEngine;

namespace VantuTests
{
    // The text editor's cursor, selection, word and boundary moves, deletions, copy and paste, and
    // its key bindings.
    public class TextEditorTests
    {
        const BindingFlags kAny = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        static TextEditor Editor(string text, int pos, int selectPos)
        {
            TextEditor editor = new TextEditor();
            editor.content.text = text;
            editor.pos = pos;
            editor.selectPos = selectPos;
            // A control that does not have the keyboard.
            editor.controlID = 987654;
            return editor;
        }

        static PropertyInfo CopyBuffer { get { return typeof(GUIUtility).GetProperty("systemCopyBuffer", kAny); } }

        [Test]
        public void ParagraphDragBackInTheFirstParagraphKeepsTheAnchorInTheText()
        {
            TextEditor editor = Editor("one two", 5, 5);
            editor.MouseDragSelectsWholeWords(true);
            editor.DblClickSnap(TextEditor.DblClickSnapping.Paragraphs);
            editor.SelectToPosition(Vector2.zero);
            Assert.AreEqual(0, editor.pos, "the start of the paragraph under the pointer");
            Assert.AreEqual(0, editor.selectPos, "no newline before the double click");
            Assert.AreEqual("", editor.SelectedText, "the selection reads without an error");
        }

        [Test]
        public void WordDragForwardFromTheTextStartKeepsBothIndexesInTheText()
        {
            // An empty text, and a double click at the very start of a word.
            foreach (string text in new[] { "", "one two" })
            {
                TextEditor editor = Editor(text, 0, 0);
                editor.SelectCurrentWord();
                editor.pos = 0;
                editor.MouseDragSelectsWholeWords(true);
                editor.DblClickSnap(TextEditor.DblClickSnapping.Words);
                editor.SelectToPosition(new Vector2(50, 5));
                Assert.AreEqual(0, editor.selectPos, "the anchor at the start of '" + text + "'");
                Assert.IsTrue(editor.pos >= 0 && editor.pos <= text.Length, "pos " + editor.pos + " in '" + text + "'");
                Assert.AreEqual(text.Length > 0, editor.Delete(), "Delete on '" + text + "'");
                editor.Insert('x');
                Assert.IsTrue(editor.content.text.StartsWith("x"), "the insert lands at the start: " + editor.content.text);
            }
        }

        [Test]
        public void WordJumpsAndBoundaries()
        {
            //                               0123456789012345678 9 0
            TextEditor editor = Editor("Hello, world  again\tx", 0, 0);
            editor.MoveWordRight();
            Assert.AreEqual(5, editor.pos, "to the end of the first word");
            editor.MoveWordRight();
            Assert.AreEqual(12, editor.pos, "over the comma to the end of the next");
            editor.MoveWordLeft();
            Assert.IsTrue(editor.pos == 7 && editor.selectPos == 7, "back to its start");
            editor.MoveToNextBoundary();
            Assert.AreEqual(14, editor.pos, "a word and the spaces after it");
            editor.MoveToPreviousBoundary();
            Assert.AreEqual(7, editor.pos, "back over the spaces and the word");
            editor.pos = editor.selectPos = 19;
            editor.MoveToNextBoundary();
            Assert.AreEqual(20, editor.pos, "a tab is one step");

            editor.pos = editor.selectPos = 0;
            editor.SelectWordRight();
            Assert.IsTrue(editor.selectPos == 0 && editor.SelectedText == "Hello", "a word selected");
            editor.pos = editor.selectPos = 9;
            editor.SelectCurrentWord();
            Assert.AreEqual("world", editor.SelectedText, "the word under the cursor");
            editor.SelectLeft();
            Assert.AreEqual(" world", editor.SelectedText, "after a word selection the first shift move starts from its other end");

            TextEditor lines = Editor("ab\ncd\nef", 7, 7);
            lines.MoveLineStart();
            Assert.AreEqual(6, lines.pos, "line start");
            lines.MoveParagraphBackward();
            Assert.AreEqual(3, lines.pos, "paragraph back");
            lines.MoveParagraphForward();
            Assert.AreEqual(5, lines.pos, "paragraph forward to the newline");
            lines.MoveLineEnd();
            Assert.AreEqual(5, lines.pos, "already at the line end");
            lines.pos = lines.selectPos = 1;
            lines.MoveParagraphBackward();
            Assert.AreEqual(0, lines.pos, "from 1 to the start");
            lines.MoveTextEnd();
            Assert.AreEqual(8, lines.pos, "text end");
            lines.MoveRight();
            Assert.AreEqual(8, lines.pos, "not past the end");
            lines.pos = 2;
            lines.selectPos = 6;
            lines.MoveLeft();
            Assert.IsTrue(lines.pos == 2 && !lines.hasSelection, "a selection collapses to its start");
        }

        [Test]
        public void DeletionsAndUndo()
        {
            TextEditor editor = Editor("abc", 0, 0);
            Assert.IsTrue(!editor.Backspace() && editor.content.text == "abc", "backspace at the start");
            editor.pos = editor.selectPos = 3;
            Assert.IsTrue(!editor.Delete() && editor.content.text == "abc", "delete at the end");
            Assert.IsTrue(editor.Backspace() && editor.content.text == "ab" && editor.pos == 2, "backspace");

            Func<TextEditor, bool>[] deleters = {
                e => e.Delete(), e => e.Backspace(), e => e.DeleteWordBack(), e => e.DeleteWordForward(),
                e => e.DeleteLineBack(), e => e.Cut(), e => e.DeleteSelection(),
            };
            object kept = CopyBuffer.GetValue(null, null);
            try
            {
                for (int i = 0; i < deleters.Length; i++)
                {
                    TextEditor selected = Editor("one two", 5, 1);
                    Assert.IsTrue(deleters[i](selected), "deleter " + i + " changed the text");
                    Assert.IsTrue(selected.content.text == "owo" && selected.pos == 1 && selected.selectPos == 1,
                                  "deleter " + i + " removed exactly the selection");
                }
            }
            finally
            {
                CopyBuffer.SetValue(null, kept, null);
            }

            TextEditor words = Editor("one two", 7, 7);
            Assert.IsTrue(words.DeleteWordBack() && words.content.text == "one " && words.pos == 4, "a word back");
            words.pos = words.selectPos = 0;
            Assert.IsTrue(words.DeleteWordForward() && words.content.text == "" && words.pos == 0, "a word and its space forward");
            TextEditor lines = Editor("ab\ncd", 5, 5);
            Assert.IsTrue(lines.DeleteLineBack() && lines.content.text == "ab\n" && lines.pos == 3, "to the line start");
            Assert.IsTrue(!lines.DeleteLineBack(), "nothing left on the line");

            TextEditor empty = Editor("", 0, 0);
            empty.SelectAll();
            Assert.IsTrue(empty.pos == 0 && empty.selectPos == 0 && !empty.hasSelection, "select all of nothing");

            TextEditor fresh = Editor("kept", 1, 1);
            fresh.Undo();
            Assert.IsTrue(fresh.content.text == "kept" && fresh.pos == 1, "an undo before any saved state does nothing");
            fresh.Insert('x');
            Assert.AreEqual("kxept", fresh.content.text, "and the editor goes on working");

            TextEditor undo = Editor("keep", 2, 2);
            undo.SaveUndoState();
            undo.Insert('x');
            Assert.IsTrue(undo.content.text == "kexep" && undo.pos == 3, "inserted");
            undo.Undo();
            Assert.IsTrue(undo.content.text == "keep" && undo.pos == 2, "undone");
            undo.pos = 7;
            undo.selectPos = -3;
            undo.ClampIndexes();
            Assert.IsTrue(undo.pos == 4 && undo.selectPos == 0, "indexes clamped to the text");
        }

        [Test]
        public void CopyAndPasteThroughTheSystemBuffer()
        {
            object kept = CopyBuffer.GetValue(null, null);
            try
            {
                TextEditor editor = Editor("hello world", 11, 6);
                editor.Copy();
                Assert.AreEqual("world", CopyBuffer.GetValue(null, null), "copied");
                Assert.IsTrue(editor.CanPaste(), "something to paste");
                editor.pos = editor.selectPos = 0;
                Assert.IsTrue(editor.Paste(), "pasted");
                Assert.IsTrue(editor.content.text == "worldhello world" && editor.pos == 5, "at the cursor, the cursor after it");
                editor.pos = 0;
                editor.selectPos = 5;
                Assert.IsTrue(editor.Cut() && editor.content.text == "hello world", "cut");
                Assert.AreEqual("world", CopyBuffer.GetValue(null, null), "the cut text");

                CopyBuffer.SetValue(null, "line\nbreak", null);
                TextEditor single = Editor("ab", 1, 1);
                single.Paste();
                Assert.AreEqual("aline\nbreakb", single.content.text, "newlines are pasted as they are");

                TextEditor secret = Editor("secret", 6, 0);
                secret.isPasswordField = true;
                CopyBuffer.SetValue(null, "before", null);
                secret.Copy();
                Assert.AreEqual("before", CopyBuffer.GetValue(null, null), "a password is not copied");
                Assert.IsTrue(!secret.Cut() && secret.content.text == "secret", "nor cut");

                CopyBuffer.SetValue(null, "", null);
                TextEditor nothing = Editor("abc", 3, 1);
                Assert.IsTrue(!nothing.CanPaste() && !nothing.Paste(), "an empty buffer");
                Assert.IsTrue(nothing.pos == 3 && nothing.selectPos == 1 && nothing.content.text == "abc", "the selection stays");
            }
            finally
            {
                CopyBuffer.SetValue(null, kept, null);
            }
        }

        [Test]
        public void KeysAreBoundWhateverTheCapsLock()
        {
            TextEditor editor = Editor("abcd", 2, 2);
            Assert.IsTrue(editor.HandleKeyEvent(Event.KeyboardEvent("left")) && editor.pos == 1, "left arrow");
            Event right = Event.KeyboardEvent("right");
            right.capsLock = true;
            Assert.IsTrue(editor.HandleKeyEvent(right) && editor.pos == 2, "right arrow with caps lock");
            Assert.IsTrue(right.capsLock, "the event keeps its modifiers");
            Assert.IsTrue(editor.HandleKeyEvent(Event.KeyboardEvent("#right")) && editor.SelectedText == "c", "shift extends the selection");
            Assert.IsTrue(editor.HandleKeyEvent(Event.KeyboardEvent("backspace")) && editor.content.text == "abd", "backspace deletes it");
            Assert.IsTrue(!editor.HandleKeyEvent(Event.KeyboardEvent("^q")), "an unbound key");

            Type op = typeof(TextEditor).GetNestedType("TextEditOp", kAny);
            MethodInfo perform = typeof(TextEditor).GetMethod("PerformOperation", kAny);
            bool result = true;
            int logged = 0;
            Application.RegisterLogCallback((condition, stackTrace, type) => logged++);
            try
            {
                result = (bool)perform.Invoke(editor, new object[] { Enum.ToObject(op, 8) });
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            Assert.IsTrue(!result && logged == 1, "a reserved operation is reported and does nothing");
        }
    }
}
