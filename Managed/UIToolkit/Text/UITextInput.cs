using System.Collections.Generic;
using System.Text;
using VantuEngine;

// The editable text field: it sits on a clickable widget's object and edits the text of a
// label. Selected through the UI camera, it takes text from the on-screen keyboard or from keys
// and the IME, filters every character, keeps a caret and a selection, and reports changes and
// submission through callback lists; optionally its value is kept in the preferences. What it
// shows and how it drives the keyboard is in UITextInputDisplay.cs.
public partial class UITextInput : MonoBehaviour
{
    // Names for the values of the int fields inputKind, returnAction and filter.
    public enum InputKind
    {
        PlainText = 0,
        Corrected = 1,
        Masked = 2,
    }

    public enum ReturnAction
    {
        ByContext = 0,
        Submit = 1,
        InsertLineBreak = 2,
    }

    public enum CharFilter
    {
        NoFilter = 0,
        IntegerOnly = 1,
        DecimalOnly = 2,
        LettersDigits = 3,
        LowercaseId = 4,
        PersonName = 5,
    }

    public delegate char CharValidator(string text, int position, char ch);

    public const string LineBreak = "\n";
    // Authored values write a line break as the two characters \ and n.
    public const string StartupFind = "\\n";
    public const string StartupReplace = "\n";
    // One platform hands text over with carriage returns before line feeds.
    public const string PlatformFind = "\r\n";
    public const string PlatformReplace = "\n";
    private const int PlatformWithCarriageReturns = 22;

    public UITextLabel label;
    public string prefsKey;
    public GameObject legacyNextField;
    public List<UIEventCallback> onSubmit = new List<UIEventCallback>();
    public List<UIEventCallback> onChange = new List<UIEventCallback>();
    [System.NonSerialized] public CharValidator charValidator;
    public string value;
    public string defaultText = "";
    [System.NonSerialized] public UITextureWidget selectionWidget;
    [System.NonSerialized] public UITextureWidget caretWidget;
    [System.NonSerialized] public Texture2D blankTexture;
    [System.NonSerialized] public string lastKeyboardText = "";
    public int inputKind = (int)InputKind.PlainText;
    public int returnAction = (int)ReturnAction.ByContext;
    public int keyboardKind = 0;
    public bool hideNativeInput = false;
    public int filter = (int)CharFilter.NoFilter;
    public int maxChars = 0;
    public Color activeColor = Color.white;
    public Color caretColor = new Color(1f, 1f, 1f, 0.8f);
    public Color selectionColor = new Color(1f, 0.8745098f, 0.5529412f, 0.5f);
    public Color emptyColor = Color.white;
    [System.NonSerialized] public bool needsInit = true;
    [System.NonSerialized] public int savedPivot = 0;
    [System.NonSerialized] public bool loadSavedValue = true;
    [System.NonSerialized] public int selectionStart = 0;
    [System.NonSerialized] public int selectionEnd = 0;
    [System.NonSerialized] public float nextBlink = 0f;
    [System.NonSerialized] public float lastAlpha = 0f;
    [System.NonSerialized] public int selectFrame = -1;

    public static UITextInput Selected;
    public static UITextInput Current;
    public static int ScrollStart = 0;
    public static string LastComposition = "";
    public static TouchScreenKeyboard Keyboard;
    public static bool WaitingForKeyboard = false;

    private int ValueLength
    {
        get { return value != null ? value.Length : 0; }
    }

    // ---- Properties ----

    public string Value
    {
        get { return value; }
        set { SetValue(value); }
    }

    public string Text
    {
        get { return Value; }
        set { Value = value; }
    }

    public string DefaultText
    {
        get
        {
            if (needsInit)
                Init();
            return defaultText;
        }
        set
        {
            if (needsInit)
                Init();
            defaultText = value;
            UpdateLabel();
        }
    }

    public bool IsSelected
    {
        get { return Selected == this; }
        set
        {
            if (value)
                UICamera.SelectedObject = gameObject;
            else if (Selected == this)
                UICamera.SelectedObject = null;
        }
    }

    // A second accessor pair doing what IsSelected does: it cannot be named Selected beside the
    // static Selected (the input that has the focus) in one class, so it is Focused.
    public bool Focused
    {
        get { return IsSelected; }
        set { IsSelected = value; }
    }

    public bool HidesInput
    {
        get { return hideNativeInput && label != null && label.maxLines == 1 && inputKind != (int)InputKind.Masked; }
    }

    // The caret and selection are the input's own only while no visible keyboard field holds
    // the text.
    private bool OwnsCaret
    {
        get { return IsSelected && (Keyboard == null || HidesInput); }
    }

    public int CursorPosition
    {
        get { return OwnsCaret ? selectionEnd : ValueLength; }
        set
        {
            if (!OwnsCaret)
                return;
            selectionEnd = ClampIndex(value);
            UpdateLabel();
        }
    }

    public int SelectionEnd
    {
        get { return CursorPosition; }
        set { CursorPosition = value; }
    }

    public int SelectionStart
    {
        get
        {
            if (Keyboard != null && !HidesInput)
                return 0;
            return IsSelected ? selectionStart : ValueLength;
        }
        set
        {
            if (!OwnsCaret)
                return;
            selectionStart = ClampIndex(value);
            UpdateLabel();
        }
    }

    // An index past the value would cut the texts left and right of the selection out of range.
    private int ClampIndex(int index)
    {
        return Mathf.Clamp(index, 0, ValueLength);
    }

    public UITextureWidget CaretWidget
    {
        get { return caretWidget; }
    }

    // ---- Text operations ----

    private void SetValue(string text)
    {
        if (needsInit)
            Init();
        ScrollStart = 0;
        if (text != null && (int)Application.platform == PlatformWithCarriageReturns)
            text = text.Replace(PlatformFind, PlatformReplace);
        text = Validate(text);
        if (IsSelected && Keyboard != null && lastKeyboardText != text)
        {
            Keyboard.text = text;
            lastKeyboardText = text;
        }
        if (text == value)
            return;
        value = text;
        loadSavedValue = false;
        if (IsSelected)
        {
            selectionStart = text.Length;
            selectionEnd = selectionStart;
        }
        else
        {
            SaveValue();
        }
        UpdateLabel();
        ExecuteOnChange();
    }

    public string Validate(string text)
    {
        if (string.IsNullOrEmpty(text))
            return "";
        StringBuilder sb = new StringBuilder(text.Length);
        for (int i = 0; i < text.Length; ++i)
        {
            char c = FilterChar(sb.ToString(), sb.Length, text[i]);
            if (c != 0)
                sb.Append(c);
        }
        if (maxChars > 0 && sb.Length > maxChars)
            return sb.ToString(0, maxChars);
        return sb.ToString();
    }

    private char FilterChar(string text, int position, char ch)
    {
        if (charValidator != null)
            return charValidator(text, position, ch);
        if (filter != (int)CharFilter.NoFilter)
            return BuiltInFilter(text, position, ch);
        return ch;
    }

    protected char BuiltInFilter(string text, int pos, char ch)
    {
        if (filter == (int)CharFilter.NoFilter || !enabled)
            return ch;
        switch ((CharFilter)filter)
        {
            case CharFilter.IntegerOnly:
                if (ch >= '0' && ch <= '9')
                    return ch;
                if (ch == '-' && pos == 0 && text.IndexOf('-') == -1)
                    return ch;
                return (char)0;
            case CharFilter.DecimalOnly:
                if (ch >= '0' && ch <= '9')
                    return ch;
                if (ch == '-' && pos == 0 && text.IndexOf('-') == -1)
                    return ch;
                if (ch == '.' && text.IndexOf('.') == -1)
                    return ch;
                return (char)0;
            case CharFilter.LettersDigits:
                if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
                    return ch;
                return (char)0;
            case CharFilter.LowercaseId:
                if (ch >= 'A' && ch <= 'Z')
                    return (char)(ch - 'A' + 'a');
                if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
                    return ch;
                return (char)0;
            case CharFilter.PersonName:
                return PersonNameFilter(text, pos, ch);
            default:
                return (char)0;
        }
    }

    private static char PersonNameFilter(string text, int pos, char ch)
    {
        int n = text.Length;
        char prev = n > 0 ? text[Mathf.Clamp(pos, 0, n - 1)] : ' ';
        char next = n > 0 ? text[Mathf.Clamp(pos + 1, 0, n - 1)] : '\n';
        if (ch >= 'a' && ch <= 'z')
            return prev == ' ' ? (char)(ch - 'a' + 'A') : ch;
        if (ch >= 'A' && ch <= 'Z')
            return prev == ' ' || prev == '\'' ? ch : (char)(ch - 'A' + 'a');
        if (ch == '\'')
        {
            if (prev != ' ' && prev != '\'' && next != '\'' && text.IndexOf('\'') == -1)
                return ch;
            return (char)0;
        }
        if (ch == ' ')
        {
            if (prev != ' ' && prev != '\'' && next != ' ' && next != '\'')
                return ch;
            return (char)0;
        }
        return (char)0;
    }

    public string GetLeftText()
    {
        int index = Mathf.Min(selectionStart, selectionEnd);
        if (string.IsNullOrEmpty(value) || index < 0)
            return "";
        return value.Substring(0, Mathf.Min(index, value.Length));
    }

    public string GetRightText()
    {
        int index = Mathf.Max(selectionStart, selectionEnd);
        if (string.IsNullOrEmpty(value) || index >= value.Length)
            return "";
        return value.Substring(Mathf.Max(index, 0));
    }

    public string GetSelection()
    {
        if (string.IsNullOrEmpty(value) || selectionStart == selectionEnd)
            return "";
        int from = Mathf.Clamp(Mathf.Min(selectionStart, selectionEnd), 0, value.Length);
        int to = Mathf.Clamp(Mathf.Max(selectionStart, selectionEnd), 0, value.Length);
        return value.Substring(from, to - from);
    }

    public void DoBackspace()
    {
        if (string.IsNullOrEmpty(value))
            return;
        if (selectionStart == selectionEnd)
        {
            if (selectionStart == 0)
                return;
            --selectionEnd;
        }
        Insert("");
    }

    private void DoDelete()
    {
        if (string.IsNullOrEmpty(value))
            return;
        if (selectionStart == selectionEnd)
        {
            if (selectionStart >= value.Length)
                return;
            ++selectionEnd;
        }
        Insert("");
    }

    public void Submit()
    {
        if (!UITools.IsBehaviourActive(this))
            return;
        // Taking the value again lets a derived field settle it first.
        value = Value;
        if (Current == null)
        {
            Current = this;
            UIEventCallback.ExecuteList(onSubmit);
            Current = null;
        }
        SaveValue();
    }

    public void RemoveFocus()
    {
        IsSelected = false;
    }

    public void SaveValue()
    {
        if (string.IsNullOrEmpty(prefsKey))
            return;
        if (string.IsNullOrEmpty(value))
            PlayerPrefs.DeleteKey(prefsKey);
        else
            PlayerPrefs.SetString(prefsKey, value);
    }

    public void LoadValue()
    {
        if (string.IsNullOrEmpty(prefsKey))
            return;
        string v = value != null ? value.Replace(StartupFind, StartupReplace) : "";
        value = "";
        if (PlayerPrefs.HasKey(prefsKey))
            v = PlayerPrefs.GetString(prefsKey);
        Value = v;
    }

    public void ExecuteOnChange()
    {
        if (Current == null && UIEventCallback.IsValidList(onChange))
        {
            Current = this;
            UIEventCallback.ExecuteList(onChange);
            Current = null;
        }
    }

    // ---- Messages ----

    public void Start()
    {
        ConvertLegacyNextField();
        if (loadSavedValue && !string.IsNullOrEmpty(prefsKey))
            LoadValue();
        else
            Value = value != null ? value.Replace(StartupFind, StartupReplace) : value;
    }

    public void OnDisable()
    {
        Cleanup();
    }

    // Older data names the next field to select here: it becomes the target below this field of
    // a directional focus on the field's object (added when the object has none, so that Tab and
    // the down arrow reach it), unless that focus already has a target below; the field is then
    // cleared.
    private void ConvertLegacyNextField()
    {
        if (legacyNextField == null)
            return;
        UIDirectionalFocus focus = GetComponent<UIDirectionalFocus>();
        if (focus == null)
            focus = gameObject.AddComponent<UIDirectionalFocus>();
        if (focus.DownTarget == null)
            focus.DownTarget = legacyNextField;
        legacyNextField = null;
    }

    // ---- The virtual operations, in the order of their slots ----

    public virtual void Cleanup()
    {
        if (selectionWidget != null)
            selectionWidget.enabled = false;
        if (caretWidget != null)
            caretWidget.enabled = false;
        if (blankTexture != null)
        {
            UITools.DetachAndDestroy(blankTexture);
            blankTexture = null;
        }
    }

    public virtual void OnDrag(Vector2 delta)
    {
        if (label != null && (UICamera.currentScheme == UICamera.ControlScheme.Mouse ||
                              UICamera.currentScheme == UICamera.ControlScheme.Touch))
            SelectionEnd = GetCharUnderPointer();
    }

    public virtual void OnPress(bool pressed)
    {
        if (!pressed || !IsSelected || label == null)
            return;
        if (UICamera.currentScheme != UICamera.ControlScheme.Mouse && UICamera.currentScheme != UICamera.ControlScheme.Touch)
            return;
        SelectionEnd = GetCharUnderPointer();
        if (!Input.GetKey(KeyCode.LeftShift) && !Input.GetKey(KeyCode.RightShift))
            SelectionStart = selectionEnd;
    }

    public virtual void Insert(string text)
    {
        string left = GetLeftText();
        string right = GetRightText();
        StringBuilder sb = new StringBuilder(left);
        // Whether the builder holds characters that the value does not have yet.
        bool pending = false;
        if (text != null)
        {
            for (int i = 0; i < text.Length; ++i)
            {
                char ch = text[i];
                if (ch == '\b')
                {
                    // The backspace runs on the value as typed so far, and the rest of the text
                    // goes on from what it left: the builder's text, written back at the end,
                    // would otherwise undo it (lost input).
                    if (pending)
                    {
                        value = sb.ToString() + right;
                        selectionStart = selectionEnd = sb.Length;
                    }
                    DoBackspace();
                    left = GetLeftText();
                    right = GetRightText();
                    sb = new StringBuilder(left);
                    pending = false;
                    continue;
                }
                if (maxChars > 0 && sb.Length + right.Length >= maxChars)
                    break;
                ch = FilterChar(sb.ToString(), sb.Length, ch);
                if (ch != 0)
                {
                    sb.Append(ch);
                    pending = true;
                }
            }
        }
        selectionStart = sb.Length;
        selectionEnd = selectionStart;
        for (int i = 0; i < right.Length; ++i)
        {
            char ch = FilterChar(sb.ToString(), sb.Length, right[i]);
            if (ch != 0)
                sb.Append(ch);
        }
        value = sb.ToString();
        UpdateLabel();
        ExecuteOnChange();
    }

    public virtual bool ProcessEvent(Event ev)
    {
        if (label == null)
            return false;
        int platform = (int)Application.platform;
        EventModifiers mods = ev.modifiers;
        bool command = platform == 0 || platform == 1 || platform == 3 ? (mods & EventModifiers.Command) != 0
                                                                      : (mods & EventModifiers.Control) != 0;
        if ((mods & EventModifiers.Alt) != 0)
            command = false;
        bool shift = (mods & EventModifiers.Shift) != 0;
        int length = ValueLength;

        switch (ev.keyCode)
        {
            case KeyCode.Backspace:
                ev.Use();
                DoBackspace();
                return true;
            case KeyCode.Delete:
                ev.Use();
                DoDelete();
                return true;
            case KeyCode.LeftArrow:
                ev.Use();
                if (length > 0)
                    Moved(Mathf.Max(selectionEnd - 1, 0), shift);
                return true;
            case KeyCode.RightArrow:
                ev.Use();
                if (length > 0)
                    Moved(Mathf.Min(selectionEnd + 1, length), shift);
                return true;
            case KeyCode.PageUp:
                ev.Use();
                if (length > 0)
                    Moved(0, shift);
                return true;
            case KeyCode.PageDown:
                ev.Use();
                if (length > 0)
                    Moved(length, shift);
                return true;
            case KeyCode.Home:
                ev.Use();
                if (length > 0)
                    Moved(label.IsMultiline ? label.StepCharIndex(selectionEnd, KeyCode.Home) : 0, shift);
                return true;
            case KeyCode.End:
                ev.Use();
                if (length > 0)
                    Moved(label.IsMultiline ? label.StepCharIndex(selectionEnd, KeyCode.End) : length, shift);
                return true;
            case KeyCode.UpArrow:
                ev.Use();
                if (length > 0)
                {
                    int up = label.StepCharIndex(selectionEnd, KeyCode.UpArrow);
                    if (up != 0)
                        up += ScrollStart;
                    Moved(up, shift);
                }
                return true;
            case KeyCode.DownArrow:
                ev.Use();
                if (length > 0)
                {
                    int down = label.StepCharIndex(selectionEnd, KeyCode.DownArrow);
                    string shown = label.ProcessedText;
                    if (down == (shown != null ? shown.Length : 0))
                        down = length;
                    else
                        down += ScrollStart;
                    Moved(down, shift);
                }
                return true;
            case KeyCode.A:
                if (command)
                {
                    ev.Use();
                    selectionStart = 0;
                    selectionEnd = length;
                    UpdateLabel();
                }
                return true;
            case KeyCode.C:
                if (command)
                {
                    ev.Use();
                    UITools.Clipboard = GetSelection();
                }
                return true;
            case KeyCode.V:
                if (command)
                {
                    ev.Use();
                    Insert(UITools.Clipboard);
                }
                return true;
            case KeyCode.X:
                if (command)
                {
                    ev.Use();
                    UITools.Clipboard = GetSelection();
                    Insert("");
                }
                return true;
            case KeyCode.Return:
            case KeyCode.KeypadEnter:
                ev.Use();
                bool lineBreak = returnAction == (int)ReturnAction.InsertLineBreak ||
                                 (returnAction == (int)ReturnAction.ByContext && label.IsMultiline && !command &&
                                  label.overflow != UITextLabel.OverflowRule.Clamp && filter == (int)CharFilter.NoFilter);
                if (lineBreak)
                {
                    Insert(LineBreak);
                }
                else
                {
                    UICamera.currentScheme = UICamera.ControlScheme.Controller;
                    UICamera.currentKey = ev.keyCode;
                    Submit();
                    UICamera.currentKey = KeyCode.None;
                }
                return true;
        }
        return false;
    }

    public virtual void Update()
    {
        if (!IsSelected)
            return;
        if (needsInit)
            Init();
        if (label == null)
            return;
        if (WaitingForKeyboard)
        {
            if (Keyboard != null && !Keyboard.active)
                return;
            WaitingForKeyboard = false;
        }

        if (selectFrame != -1 && selectFrame != Time.frameCount)
        {
            selectFrame = -1;
            selectionStart = 0;
            selectionEnd = ValueLength;
            ScrollStart = 0;
            label.Color = activeColor;
            if (HasOnScreenKeyboard)
                OpenKeyboard();
            else
                StartComposition();
            UpdateLabel();
            if (string.IsNullOrEmpty(Input.inputString))
                return;
        }

        if (Keyboard != null)
            ReadKeyboard();
        else
            ReadTypedText();

        if (caretWidget != null && nextBlink < UITime.RealTime)
        {
            nextBlink = UITime.RealTime + BlinkPeriod;
            caretWidget.enabled = !caretWidget.enabled;
        }
        if (IsSelected && label != null && lastAlpha != label.finalAlpha)
            UpdateLabel();
    }

    public virtual void OnSelect(bool selected)
    {
        if (selected)
            OnSelectEvent();
        else
            OnDeselectEvent();
    }

    public void OnGUI()
    {
        if (!IsSelected)
            return;
        Event ev = Event.current;
        if (ev != null && ev.rawType == EventType.KeyDown)
            ProcessEvent(ev);
    }

    private void Moved(int caret, bool shift)
    {
        selectionEnd = ClampIndex(caret);
        if (!shift)
            selectionStart = selectionEnd;
        UpdateLabel();
    }

    public int GetCharUnderPointer()
    {
        Vector3[] corners = label.WorldCorners;
        Plane plane = new Plane(corners[0], corners[1], corners[2]);
        Ray ray = UICamera.CurrentRay;
        float distance;
        if (!plane.Raycast(ray, out distance))
            return 0;
        return ScrollStart + label.CharIndexAtPoint(ray.GetPoint(distance));
    }
}
