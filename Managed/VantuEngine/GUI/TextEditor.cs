using System;
using System.Collections.Generic;

namespace VantuEngine
{
    // The editing model behind a text field or text area: the text, the cursor and selection,
    // the scroll that keeps the cursor in view, drag and double-click selection, and a one-step
    // undo. Indexes count UTF-16 code units; pixel geometry comes from the style.
    public class TextEditor
    {
        public enum DblClickSnapping : byte
        {
            Words = 0,
            Paragraphs = 1,
        }

        public enum CharacterType
        {
            LetterLike = 0,
            Symbol = 1,
            WhiteSpace = 3,
        }

        public enum TextEditOp
        {
            MoveLeft = 0, MoveRight = 1, MoveUp = 2, MoveDown = 3, MoveLineStart = 4, MoveLineEnd = 5,
            MoveTextStart = 6, MoveTextEnd = 7, MoveGraphicalLineStart = 10, MoveGraphicalLineEnd = 11,
            MoveWordLeft = 12, MoveWordRight = 13, MoveParagraphForward = 14, MoveParagraphBackward = 15,
            MoveToNextBoundary = 16, MoveToPreviousBoundary = 17, SelectLeft = 18, SelectRight = 19, SelectUp = 20,
            SelectDown = 21, SelectTextStart = 22, SelectTextEnd = 23, ExpandSelectGraphicalLineStart = 26,
            ExpandSelectGraphicalLineEnd = 27, SelectGraphicalLineStart = 28, SelectGraphicalLineEnd = 29,
            SelectWordLeft = 30, SelectWordRight = 31, SelectToPreviousBoundary = 32, SelectToNextBoundary = 33,
            SelectParagraphBackward = 34, SelectParagraphForward = 35, Delete = 36, Backspace = 37,
            DeleteWordBack = 38, DeleteWordForward = 39, DeleteLineBack = 40, Cut = 41, Copy = 42, Paste = 43,
            SelectAll = 44, SelectNone = 45,
        }

        public TouchScreenKeyboard keyboardOnScreen;
        public GUIContent content = new GUIContent();
        public GUIStyle style = GUIStyle.blank;
        public string oldText;
        public int pos;
        public int selectPos;
        public int controlID;
        public Rect position;
        public bool multiline;
        public bool isPasswordField;
        public bool hasFocus;
        public Vector2 scrollOffset;
        public bool scrollUpdatePending;
        public Vector2 cursorPixelPos;
        public Vector2 graphicalSelectCursorPos;
        public bool dragSelectsWholeWords;
        public int dblClickInitPos;
        public DblClickSnapping dblClickSnap = DblClickSnapping.Words;
        public bool justSelected;
        public int altCursorPos = -1;
        public int oldPos;
        public int oldSelectPos;

        public static Dictionary<Event, TextEditOp> keyBindings;

        int Length { get { return content.text.Length; } }
        string Text { get { return content.text; } set { content.text = value; } }
        int Min { get { return Math.Min(pos, selectPos); } }
        int Max { get { return Math.Max(pos, selectPos); } }

        void ResetAlt() { altCursorPos = -1; }

        // Focus and housekeeping.

        public void OnFocus()
        {
            if (multiline)
                pos = selectPos = 0;
            else
                SelectAll();
            hasFocus = true;
        }

        public void OnLostFocus()
        {
            hasFocus = false;
            scrollOffset = Vector2.zero;
        }

        public void ClearCursorPos() { ResetAlt(); }

        // Brings indexes back into range after the text changed outside the editor.
        public void ClampIndexes()
        {
            int keyboard = GUIUtility.keyboardControl;
            if (hasFocus && controlID != keyboard)
            {
                hasFocus = false;
                scrollOffset = Vector2.zero;
            }
            if (!hasFocus && controlID == keyboard)
                OnFocus();
            pos = Mathf.Clamp(pos, 0, Length);
            selectPos = Mathf.Clamp(selectPos, 0, Length);
            if (altCursorPos > Length)
                altCursorPos = Length;
        }

        public void SaveUndoState()
        {
            oldText = Text;
            oldPos = pos;
            oldSelectPos = selectPos;
        }

        public void Undo()
        {
            // Nothing to go back to before a state was saved: the text is never lost to null.
            if (oldText == null)
                return;
            Text = oldText;
            pos = oldPos;
            selectPos = oldSelectPos;
            ScrollToCursor();
        }

        public bool hasSelection { get { return pos != selectPos; } }

        void LowerIndexesToLength()
        {
            if (pos > Length)
                pos = Length;
            if (selectPos > Length)
                selectPos = Length;
        }

        public string SelectedText
        {
            get
            {
                LowerIndexesToLength();
                if (pos == selectPos)
                    return "";
                return Text.Substring(Min, Max - Min);
            }
        }

        public bool CanPaste() { return GUIUtility.systemCopyBuffer.Length != 0; }

        public void MouseDragSelectsWholeWords(bool on)
        {
            dragSelectsWholeWords = on;
            dblClickInitPos = pos;
        }

        public void DblClickSnap(DblClickSnapping snapping) { dblClickSnap = snapping; }

        // Text changes; each is true when the text changed.

        public bool DeleteSelection()
        {
            LowerIndexesToLength();
            if (pos == selectPos)
                return false;
            int min = Min, max = Max;
            Text = Text.Substring(0, min) + Text.Substring(max);
            pos = selectPos = min;
            ResetAlt();
            return true;
        }

        public void ReplaceSelection(string replace)
        {
            DeleteSelection();
            Text = Text.Insert(pos, replace);
            pos = selectPos = pos + replace.Length;
            ResetAlt();
            ScrollToCursor();
            scrollUpdatePending = true;
        }

        public void Insert(char c) { ReplaceSelection(c.ToString()); }

        public void MoveSelectionToAltCursor()
        {
            if (altCursorPos == -1)
                return;
            int p = altCursorPos;
            string moved = SelectedText;
            Text = Text.Insert(p, moved);
            if (p < pos)
            {
                pos += moved.Length;
                selectPos += moved.Length;
            }
            DeleteSelection();
            pos = selectPos = p;
            ResetAlt();
            ScrollToCursor();
        }

        public bool Delete()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            if (pos < Length)
            {
                Text = Text.Remove(pos, 1);
                return true;
            }
            return false;
        }

        public bool Backspace()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            if (pos > 0)
            {
                Text = Text.Remove(pos - 1, 1);
                pos = selectPos = pos - 1;
                ResetAlt();
                return true;
            }
            return false;
        }

        public bool DeleteWordBack()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            int p = FindPreviousBoundary(pos);
            if (p == pos)
                return false;
            Text = Text.Remove(p, pos - p);
            pos = selectPos = p;
            return true;
        }

        public bool DeleteWordForward()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            int p = FindNextBoundary(pos);
            if (pos >= Length)
                return false;
            Text = Text.Remove(pos, p - pos);
            return true;
        }

        public bool DeleteLineBack()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            int p = pos > 0 ? Text.LastIndexOf('\n', pos - 1) + 1 : 0;
            if (p == pos)
                return false;
            Text = Text.Remove(p, pos - p);
            pos = selectPos = p;
            return true;
        }

        public bool Cut()
        {
            if (isPasswordField)
                return false;
            Copy();
            return DeleteSelection();
        }

        public void Copy()
        {
            if (!hasSelection || isPasswordField)
                return;
            GUIUtility.systemCopyBuffer = Text.Substring(Min, Max - Min);
        }

        public bool Paste()
        {
            string pasted = GUIUtility.systemCopyBuffer;
            if (pasted == "")
                return false;
            ReplaceSelection(pasted);
            return true;
        }

        // Cursor movement; a selection collapses.

        public void MoveLeft()
        {
            ResetAlt();
            if (hasSelection)
                pos = selectPos = Min;
            else
                selectPos = pos = Math.Max(pos - 1, 0);
            ScrollToCursor();
        }

        public void MoveRight()
        {
            ResetAlt();
            if (hasSelection)
            {
                pos = selectPos = Max;
            }
            else
            {
                pos = pos + 1;
                ClampIndexes();
                selectPos = pos;
            }
            ScrollToCursor();
        }

        int IndexAt(Vector2 pixel) { return style.GetCursorStringIndex(position, content, pixel); }

        public void MoveUp()
        {
            pos = selectPos = Max;
            GrabGraphicalCursorPos();
            cursorPixelPos.y -= 1;
            pos = selectPos = IndexAt(cursorPixelPos);
            if (pos < 1)
                ResetAlt();
            ScrollToCursor();
        }

        public void MoveDown()
        {
            pos = selectPos = Min;
            GrabGraphicalCursorPos();
            cursorPixelPos.y += style.lineHeight + 5;
            pos = selectPos = IndexAt(cursorPixelPos);
            if (pos == Length)
                ResetAlt();
            ScrollToCursor();
        }

        public void MoveLineStart()
        {
            int from = Min;
            int newline = from > 0 ? Text.LastIndexOf('\n', from - 1) : -1;
            if (newline != -1)
            {
                pos = selectPos = newline + 1;
                return;
            }
            pos = selectPos = 0;
            ScrollToCursor();
        }

        public void MoveLineEnd()
        {
            int newline = Text.IndexOf('\n', Max);
            if (newline != -1)
            {
                pos = selectPos = newline;
                return;
            }
            pos = selectPos = Length;
            ScrollToCursor();
        }

        public void MoveGraphicalLineStart()
        {
            pos = selectPos = GetGraphicalLineStart(Min);
            ScrollToCursor();
        }

        public void MoveGraphicalLineEnd()
        {
            pos = selectPos = GetGraphicalLineEnd(Max);
            ScrollToCursor();
        }

        public void MoveTextStart()
        {
            pos = selectPos = 0;
            ScrollToCursor();
        }

        public void MoveTextEnd()
        {
            pos = selectPos = Length;
            ScrollToCursor();
        }

        // The newline after the index (searching from it), or the length.
        int NextNewlineFrom(int from)
        {
            if (from >= Length)
                return Length;
            int newline = Text.IndexOf('\n', from);
            return newline == -1 ? Length : newline;
        }

        // The last newline at or before the index, or -1.
        int LastNewlineAtOrBefore(int at)
        {
            if (at < 0 || Length == 0)
                return -1;
            return Text.LastIndexOf('\n', Math.Min(at, Length - 1));
        }

        public void MoveParagraphForward()
        {
            pos = Max;
            if (pos < Length)
                pos = selectPos = NextNewlineFrom(pos + 1);
            ScrollToCursor();
        }

        public void MoveParagraphBackward()
        {
            pos = Min;
            if (pos >= 2)
                pos = selectPos = 1 + LastNewlineAtOrBefore(pos - 2);
            else
                pos = selectPos = 0;
            ScrollToCursor();
        }

        public void MoveWordLeft()
        {
            pos = Min;
            pos = selectPos = FindStartOfPreviousWord(pos);
            ScrollToCursor();
        }

        public void MoveWordRight()
        {
            pos = Max;
            pos = selectPos = FindEndOfNextWord(pos);
            ResetAlt();
            ScrollToCursor();
        }

        public void MoveToNextBoundary()
        {
            ResetAlt();
            if (hasSelection)
            {
                MoveRight();
                return;
            }
            pos = selectPos = FindNextBoundary(pos);
            ScrollToCursor();
        }

        public void MoveToPreviousBoundary()
        {
            ResetAlt();
            if (hasSelection)
            {
                MoveLeft();
                return;
            }
            pos = selectPos = FindPreviousBoundary(pos);
            ScrollToCursor();
        }

        public void MoveCursorToPosition(Vector2 cursorPosition)
        {
            selectPos = IndexAt(cursorPosition + scrollOffset);
            if (!Event.current.shift)
                pos = selectPos;
            ClampIndexes();
            ScrollToCursor();
        }

        public void MoveAltCursorToPosition(Vector2 cursorPosition)
        {
            altCursorPos = IndexAt(cursorPosition + scrollOffset);
            ClampIndexes();
            ScrollToCursor();
        }

        public bool IsOverSelection(Vector2 cursorPosition)
        {
            int p = IndexAt(cursorPosition + scrollOffset);
            return p < Max && p > Min;
        }

        // Selection changes; the anchor stays unless said otherwise.

        public void SelectAll()
        {
            pos = 0;
            selectPos = Length;
            ResetAlt();
        }

        public void SelectNone()
        {
            selectPos = pos;
            ResetAlt();
        }

        void SwapIndexes()
        {
            int kept = pos;
            pos = selectPos;
            selectPos = kept;
        }

        public void SelectLeft()
        {
            if (justSelected && pos > selectPos)
                SwapIndexes();
            justSelected = false;
            pos = Math.Max(pos - 1, 0);
            ScrollToCursor();
        }

        public void SelectRight()
        {
            if (justSelected && pos < selectPos)
                SwapIndexes();
            justSelected = false;
            pos = Math.Min(pos + 1, Length);
            ScrollToCursor();
        }

        public void SelectUp()
        {
            GrabGraphicalCursorPos();
            cursorPixelPos.y -= 1;
            pos = IndexAt(cursorPixelPos);
            ScrollToCursor();
        }

        public void SelectDown()
        {
            GrabGraphicalCursorPos();
            cursorPixelPos.y += style.lineHeight + 5;
            pos = IndexAt(cursorPixelPos);
            ScrollToCursor();
        }

        public void SelectTextEnd()
        {
            pos = Length;
            ScrollToCursor();
        }

        public void SelectTextStart()
        {
            pos = 0;
            ScrollToCursor();
        }

        public void SelectGraphicalLineStart()
        {
            ResetAlt();
            pos = GetGraphicalLineStart(pos);
            ScrollToCursor();
        }

        public void SelectGraphicalLineEnd()
        {
            ResetAlt();
            pos = GetGraphicalLineEnd(pos);
            ScrollToCursor();
        }

        public void ExpandSelectGraphicalLineStart()
        {
            ResetAlt();
            if (pos < selectPos)
            {
                pos = GetGraphicalLineStart(pos);
            }
            else
            {
                int oldPos = pos;
                pos = GetGraphicalLineStart(selectPos);
                selectPos = oldPos;
            }
            ScrollToCursor();
        }

        public void ExpandSelectGraphicalLineEnd()
        {
            ResetAlt();
            if (pos > selectPos)
            {
                pos = GetGraphicalLineEnd(pos);
            }
            else
            {
                int oldPos = pos;
                pos = GetGraphicalLineEnd(selectPos);
                selectPos = oldPos;
            }
            ScrollToCursor();
        }

        public void SelectWordRight()
        {
            ResetAlt();
            int anchor = selectPos, oldPos = pos;
            selectPos = pos;
            MoveWordRight();
            selectPos = anchor;
            if (oldPos < anchor && pos > anchor)
                pos = anchor;
            ScrollToCursor();
        }

        public void SelectWordLeft()
        {
            ResetAlt();
            int anchor = selectPos, oldPos = pos;
            selectPos = pos;
            MoveWordLeft();
            selectPos = anchor;
            if (oldPos > anchor && pos < anchor)
                pos = anchor;
            ScrollToCursor();
        }

        public void SelectToNextBoundary()
        {
            ResetAlt();
            pos = FindNextBoundary(pos);
            ScrollToCursor();
        }

        public void SelectToPreviousBoundary()
        {
            ResetAlt();
            pos = FindPreviousBoundary(pos);
            ScrollToCursor();
        }

        public void SelectParagraphForward()
        {
            ResetAlt();
            bool backwards = pos < selectPos;
            if (pos < Length)
            {
                pos = NextNewlineFrom(pos + 1);
                if (backwards && pos > selectPos)
                    pos = selectPos;
            }
            ScrollToCursor();
        }

        public void SelectParagraphBackward()
        {
            ResetAlt();
            bool forwards = pos > selectPos;
            if (pos >= 2)
            {
                pos = 1 + LastNewlineAtOrBefore(pos - 2);
                if (forwards && pos < selectPos)
                    pos = selectPos;
            }
            else
            {
                pos = selectPos = 0;
            }
            ScrollToCursor();
        }

        public void SelectCurrentWord()
        {
            ResetAlt();
            selectPos = pos;
            if (Length == 0)
                return;
            if (pos >= Length)
                pos = Length - 1;
            if (selectPos >= Length)
                selectPos = Length - 1;
            if (pos < selectPos)
            {
                pos = FindEndOfClassification(pos, -1);
                selectPos = FindEndOfClassification(selectPos, 1);
            }
            else
            {
                pos = FindEndOfClassification(pos, 1);
                selectPos = FindEndOfClassification(selectPos, -1);
            }
            justSelected = true;
        }

        public void SelectCurrentParagraph()
        {
            ResetAlt();
            if (pos < Length)
            {
                int newline = Text.IndexOf('\n', pos);
                pos = newline == -1 ? Length : newline + 1;
            }
            if (selectPos != 0)
                selectPos = 1 + LastNewlineAtOrBefore(selectPos - 1);
        }

        public void SelectToPosition(Vector2 cursorPosition)
        {
            int p = IndexAt(cursorPosition + scrollOffset);
            if (!dragSelectsWholeWords)
            {
                pos = p;
            }
            else if (dblClickSnap == DblClickSnapping.Words)
            {
                if (p < dblClickInitPos)
                {
                    pos = FindEndOfClassification(p, -1);
                    selectPos = FindEndOfClassification(dblClickInitPos, 1);
                }
                else
                {
                    if (p >= Length)
                        p = Length - 1;
                    // Recorded difference: both are held at 0 at least. On an empty text p is
                    // lowered to -1, and a double click at index 0 searches the anchor from -1; the
                    // search returns an index outside the text unchanged, and the next edit at -1
                    // (Delete, Insert, Paste) would throw.
                    pos = Math.Max(FindEndOfClassification(p, 1), 0);
                    selectPos = Math.Max(FindEndOfClassification(dblClickInitPos - 1, -1), 0);
                }
            }
            else if (p < dblClickInitPos)
            {
                pos = p > 0 ? 1 + LastNewlineAtOrBefore(p - 2) : 0;
                // In the first paragraph there is no newline before the double click: the anchor is
                // the start of the text, not an index before it.
                selectPos = Math.Max(LastNewlineAtOrBefore(dblClickInitPos), 0);
            }
            else
            {
                int newline = p + 1 < Length ? Text.IndexOf('\n', p + 1) : -1;
                pos = p < Length && newline != -1 ? newline + 1 : Length;
                selectPos = 1 + LastNewlineAtOrBefore(dblClickInitPos - 2);
            }
            ScrollToCursor();
        }

        // Keys.

        public bool HandleKeyEvent(Event e)
        {
            InitKeyActions();
            EventModifiers kept = e.modifiers;
            e.modifiers &= ~EventModifiers.CapsLock;
            TextEditOp op;
            if (keyBindings.TryGetValue(e, out op))
            {
                PerformOperation(op);
                e.modifiers = kept;
                ScrollToCursor();
                return true;
            }
            e.modifiers = kept;
            return false;
        }

        public bool PerformOperation(TextEditOp operation)
        {
            switch (operation)
            {
            case TextEditOp.MoveLeft: MoveLeft(); break;
            case TextEditOp.MoveRight: MoveRight(); break;
            case TextEditOp.MoveUp: MoveUp(); break;
            case TextEditOp.MoveDown: MoveDown(); break;
            case TextEditOp.MoveLineStart: MoveLineStart(); break;
            case TextEditOp.MoveLineEnd: MoveLineEnd(); break;
            case TextEditOp.MoveTextStart: MoveTextStart(); break;
            case TextEditOp.MoveTextEnd: MoveTextEnd(); break;
            case TextEditOp.MoveGraphicalLineStart: MoveGraphicalLineStart(); break;
            case TextEditOp.MoveGraphicalLineEnd: MoveGraphicalLineEnd(); break;
            case TextEditOp.MoveWordLeft: MoveWordLeft(); break;
            case TextEditOp.MoveWordRight: MoveWordRight(); break;
            case TextEditOp.MoveParagraphForward: MoveParagraphForward(); break;
            case TextEditOp.MoveParagraphBackward: MoveParagraphBackward(); break;
            case TextEditOp.MoveToNextBoundary: MoveToNextBoundary(); break;
            case TextEditOp.MoveToPreviousBoundary: MoveToPreviousBoundary(); break;
            case TextEditOp.SelectLeft: SelectLeft(); break;
            case TextEditOp.SelectRight: SelectRight(); break;
            case TextEditOp.SelectUp: SelectUp(); break;
            case TextEditOp.SelectDown: SelectDown(); break;
            case TextEditOp.SelectTextStart: SelectTextStart(); break;
            case TextEditOp.SelectTextEnd: SelectTextEnd(); break;
            case TextEditOp.ExpandSelectGraphicalLineStart: ExpandSelectGraphicalLineStart(); break;
            case TextEditOp.ExpandSelectGraphicalLineEnd: ExpandSelectGraphicalLineEnd(); break;
            case TextEditOp.SelectGraphicalLineStart: SelectGraphicalLineStart(); break;
            case TextEditOp.SelectGraphicalLineEnd: SelectGraphicalLineEnd(); break;
            case TextEditOp.SelectWordLeft: SelectWordLeft(); break;
            case TextEditOp.SelectWordRight: SelectWordRight(); break;
            case TextEditOp.SelectToPreviousBoundary: SelectToPreviousBoundary(); break;
            case TextEditOp.SelectToNextBoundary: SelectToNextBoundary(); break;
            case TextEditOp.SelectParagraphBackward: SelectParagraphBackward(); break;
            case TextEditOp.SelectParagraphForward: SelectParagraphForward(); break;
            case TextEditOp.Delete: return Delete();
            case TextEditOp.Backspace: return Backspace();
            case TextEditOp.DeleteWordBack: return DeleteWordBack();
            case TextEditOp.DeleteWordForward: return DeleteWordForward();
            case TextEditOp.DeleteLineBack: return DeleteLineBack();
            case TextEditOp.Cut: return Cut();
            case TextEditOp.Copy: Copy(); break;
            case TextEditOp.Paste: return Paste();
            case TextEditOp.SelectAll: SelectAll(); break;
            case TextEditOp.SelectNone: SelectNone(); break;
            default:
                Debug.Log("Unimplemented: " + operation);
                break;
            }
            return false;
        }

        public static void MapKey(string key, TextEditOp action) { keyBindings[Event.KeyboardEvent(key)] = action; }

        public static void InitKeyActions()
        {
            if (keyBindings != null)
                return;
            keyBindings = new Dictionary<Event, TextEditOp>();
            MapKey("left", TextEditOp.MoveLeft);
            MapKey("right", TextEditOp.MoveRight);
            MapKey("up", TextEditOp.MoveUp);
            MapKey("down", TextEditOp.MoveDown);
            MapKey("#left", TextEditOp.SelectLeft);
            MapKey("#right", TextEditOp.SelectRight);
            MapKey("#up", TextEditOp.SelectUp);
            MapKey("#down", TextEditOp.SelectDown);
            MapKey("delete", TextEditOp.Delete);
            MapKey("backspace", TextEditOp.Backspace);
            MapKey("#backspace", TextEditOp.Backspace);
            RuntimePlatform platform = Application.platform;
            if (platform == RuntimePlatform.OSXEditor || platform == RuntimePlatform.OSXPlayer ||
                platform == RuntimePlatform.OSXWebPlayer || platform == RuntimePlatform.OSXDashboardPlayer)
            {
                MapKey("^left", TextEditOp.MoveGraphicalLineStart);
                MapKey("^right", TextEditOp.MoveGraphicalLineEnd);
                MapKey("%left", TextEditOp.MoveWordLeft);
                MapKey("%right", TextEditOp.MoveWordRight);
                MapKey("%up", TextEditOp.MoveParagraphBackward);
                MapKey("%down", TextEditOp.MoveParagraphForward);
                MapKey("&left", TextEditOp.MoveGraphicalLineStart);
                MapKey("&right", TextEditOp.MoveGraphicalLineEnd);
                MapKey("&up", TextEditOp.MoveTextStart);
                MapKey("&down", TextEditOp.MoveTextEnd);
                MapKey("#home", TextEditOp.SelectTextStart);
                MapKey("#end", TextEditOp.SelectTextEnd);
                MapKey("#^left", TextEditOp.ExpandSelectGraphicalLineStart);
                MapKey("#^right", TextEditOp.ExpandSelectGraphicalLineEnd);
                MapKey("#^up", TextEditOp.SelectParagraphBackward);
                MapKey("#^down", TextEditOp.SelectParagraphForward);
                MapKey("#%left", TextEditOp.SelectWordLeft);
                MapKey("#%right", TextEditOp.SelectWordRight);
                MapKey("#&up", TextEditOp.SelectParagraphBackward);
                MapKey("#&down", TextEditOp.SelectParagraphForward);
                MapKey("#&left", TextEditOp.ExpandSelectGraphicalLineStart);
                MapKey("#&right", TextEditOp.ExpandSelectGraphicalLineEnd);
                MapKey("#%up", TextEditOp.SelectTextStart);
                MapKey("#%down", TextEditOp.SelectTextEnd);
                MapKey("^a", TextEditOp.SelectAll);
                MapKey("^x", TextEditOp.Cut);
                MapKey("^c", TextEditOp.Copy);
                MapKey("^v", TextEditOp.Paste);
                MapKey("^d", TextEditOp.Delete);
                MapKey("^h", TextEditOp.Backspace);
                MapKey("^b", TextEditOp.MoveLeft);
                MapKey("^f", TextEditOp.MoveRight);
                MapKey("%a", TextEditOp.MoveLineStart);
                MapKey("%e", TextEditOp.MoveLineEnd);
                MapKey("^delete", TextEditOp.DeleteWordForward);
                MapKey("^backspace", TextEditOp.DeleteWordBack);
                MapKey("%backspace", TextEditOp.DeleteLineBack);
            }
            else
            {
                MapKey("home", TextEditOp.MoveGraphicalLineStart);
                MapKey("end", TextEditOp.MoveGraphicalLineEnd);
                MapKey("&left", TextEditOp.MoveWordLeft);
                MapKey("&right", TextEditOp.MoveWordRight);
                MapKey("&up", TextEditOp.MoveParagraphBackward);
                MapKey("&down", TextEditOp.MoveParagraphForward);
                MapKey("^left", TextEditOp.MoveToPreviousBoundary);
                MapKey("^right", TextEditOp.MoveToNextBoundary);
                MapKey("^up", TextEditOp.MoveParagraphBackward);
                MapKey("^down", TextEditOp.MoveParagraphForward);
                MapKey("#^left", TextEditOp.SelectToPreviousBoundary);
                MapKey("#^right", TextEditOp.SelectToNextBoundary);
                MapKey("#^up", TextEditOp.SelectParagraphBackward);
                MapKey("#^down", TextEditOp.SelectParagraphForward);
                MapKey("#home", TextEditOp.SelectGraphicalLineStart);
                MapKey("#end", TextEditOp.SelectGraphicalLineEnd);
                MapKey("&delete", TextEditOp.DeleteWordForward);
                MapKey("&backspace", TextEditOp.DeleteWordBack);
                MapKey("%backspace", TextEditOp.DeleteLineBack);
                MapKey("%a", TextEditOp.SelectAll);
                MapKey("%x", TextEditOp.Cut);
                MapKey("%c", TextEditOp.Copy);
                MapKey("%v", TextEditOp.Paste);
                MapKey("#delete", TextEditOp.Cut);
                MapKey("^insert", TextEditOp.Copy);
                MapKey("#insert", TextEditOp.Paste);
            }
        }

        // Drawing and scrolling.

        public void GrabGraphicalCursorPos()
        {
            cursorPixelPos = style.GetCursorPixelPosition(position, content, pos);
            graphicalSelectCursorPos = style.GetCursorPixelPosition(position, content, selectPos);
        }

        // Keeps the cursor inside the field's rectangle.
        public void ScrollToCursor()
        {
            Rect local = new Rect(0, 0, position.width, position.height);
            cursorPixelPos = style.GetCursorPixelPosition(local, content, pos);
            RectOffset padding = style.paddingOffsets;
            Rect r = padding.Remove(position);
            Vector2 contentSize = new Vector2(style.CalcSize(content).x, style.CalcHeight(content, position.width));
            if (contentSize.x < position.width)
            {
                scrollOffset.x = 0;
            }
            else
            {
                if (cursorPixelPos.x + 1 > scrollOffset.x + r.width)
                    scrollOffset.x = cursorPixelPos.x - r.width;
                if (cursorPixelPos.x < scrollOffset.x + padding.left)
                    scrollOffset.x = cursorPixelPos.x - padding.left;
            }
            float lineHeight = style.lineHeight;
            if (contentSize.y < r.height)
            {
                scrollOffset.y = 0;
            }
            else
            {
                if (cursorPixelPos.y + lineHeight > scrollOffset.y + r.height + padding.top)
                    scrollOffset.y = cursorPixelPos.y - r.height - padding.top + lineHeight;
                if (cursorPixelPos.y < scrollOffset.y + padding.top)
                    scrollOffset.y = cursorPixelPos.y - padding.top;
            }
            if (scrollOffset.y > 0 && contentSize.y - scrollOffset.y < r.height)
                scrollOffset.y = contentSize.y - r.height - padding.top - padding.bottom;
            if (scrollOffset.y < 0)
                scrollOffset.y = 0;
        }

        public void ScrollIfPending()
        {
            if (!scrollUpdatePending)
                return;
            ScrollToCursor();
            scrollUpdatePending = false;
        }

        public void DrawCursor(string newText)
        {
            string kept = Text;
            int cursor = pos;
            string composition = Input.compositionString;
            if (composition.Length > 0)
            {
                Text = newText.Substring(0, pos) + composition + newText.Substring(selectPos);
                cursor += composition.Length;
            }
            else
            {
                Text = newText;
            }
            cursorPixelPos = style.GetCursorPixelPosition(new Rect(0, 0, position.width, position.height), content, cursor);
            Vector2 keptOffset = style.contentOffset;
            style.contentOffset = keptOffset - scrollOffset;
            style.Internal_clipOffset = scrollOffset;
            Input.compositionCursorPos = cursorPixelPos + new Vector2(position.x, position.y + style.lineHeight) - scrollOffset;
            if (composition.Length > 0)
                style.DrawWithTextSelection(position, content, controlID, pos, pos + composition.Length, true);
            else
                style.DrawWithTextSelection(position, content, controlID, pos, selectPos);
            if (altCursorPos != -1)
                style.DrawCursor(position, content, controlID, altCursorPos);
            style.contentOffset = keptOffset;
            style.Internal_clipOffset = Vector2.zero;
            Text = kept;
        }

        // Word and boundary search.

        public int GetGraphicalLineStart(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, p);
            point.x = 0;
            return IndexAt(point);
        }

        public int GetGraphicalLineEnd(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, p);
            point.x += 5000;
            return IndexAt(point);
        }

        public bool IsLetterLikeChar(char c) { return char.IsLetterOrDigit(c) || c == '\''; }

        public CharacterType ClassifyChar(char c)
        {
            if (char.IsWhiteSpace(c))
                return CharacterType.WhiteSpace;
            if (IsLetterLikeChar(c))
                return CharacterType.LetterLike;
            return CharacterType.Symbol;
        }

        public int FindEndOfNextWord(int p)
        {
            string text = Text;
            while (p < text.Length && !IsLetterLikeChar(text[p]))
                p++;
            while (p < text.Length && IsLetterLikeChar(text[p]))
                p++;
            return p;
        }

        public int FindStartOfPreviousWord(int p)
        {
            string text = Text;
            int i = p - 1;
            while (i > 0 && !IsLetterLikeChar(text[i]))
                i--;
            while (i >= 0 && IsLetterLikeChar(text[i]))
                i--;
            return i + 1;
        }

        public int FindNextBoundary(int p)
        {
            string text = Text;
            if (p >= text.Length)
                return text.Length;
            char c = text[p];
            CharacterType type = ClassifyChar(c);
            if (type == CharacterType.WhiteSpace)
            {
                if (c == '\t' || c == '\n')
                    return p + 1;
                if (c != ' ')
                    return p;
                while (p < text.Length && char.IsWhiteSpace(text[p]))
                    p++;
                return p;
            }
            while (p < text.Length && ClassifyChar(text[p]) == type)
                p++;
            if (p < text.Length && text[p] == ' ')
            {
                while (p < text.Length && char.IsWhiteSpace(text[p]))
                    p++;
            }
            return p;
        }

        public int FindPreviousBoundary(int p)
        {
            string text = Text;
            if (p <= 0)
                return 0;
            p--;
            while (p > 0 && text[p] == ' ')
                p--;
            if (!char.IsWhiteSpace(text[p]))
            {
                CharacterType type = ClassifyChar(text[p]);
                while (p > 0 && ClassifyChar(text[p - 1]) == type)
                    p--;
            }
            return p;
        }

        public int FindEndOfClassification(int p, int dir)
        {
            string text = Text;
            if (p < 0 || p >= text.Length)
                return p;
            CharacterType type = ClassifyChar(text[p]);
            do
            {
                p += dir;
                if (p < 0)
                    return 0;
                if (p >= text.Length)
                    return text.Length;
            } while (ClassifyChar(text[p]) == type);
            return dir == 1 ? p : p + 1;
        }
    }
}
