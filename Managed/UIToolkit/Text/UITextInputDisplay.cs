using VantuEngine;

// The display and device half of the text input: what it does on gaining and losing the focus,
// how it drives the on-screen keyboard or the IME each frame, and what its label shows (masked,
// scrolled so the caret stays visible) with a blinking caret and a selection highlight drawn by
// two texture widgets over the label. Its per-frame Update and its Cleanup are virtual: they stand
// with the class's other virtual operations, in the order of their slots.
public partial class UITextInput
{
    // The hidden keyboard field always holds this one character; each change of it is an edit
    // at the caret.
    public const string HiddenFieldPlaceholder = "|";
    public const string FallbackMask = "#";
    public const string SelectionWidgetName = "Selection";
    public const string CaretWidgetName = "Caret";
    public const float BlinkPeriod = 0.5f;

    private static bool HasOnScreenKeyboard
    {
        get
        {
            int p = (int)Application.platform;
            return p == 8 || p == 11 || (p >= 18 && p <= 22);
        }
    }

    public void OnSelectEvent()
    {
        Selected = this;
        if (needsInit)
            Init();
        if (label != null && UITools.IsBehaviourActive(this))
            selectFrame = Time.frameCount;
    }

    public void OnDeselectEvent()
    {
        if (needsInit)
            Init();
        // The object being active is enough: a field switched off while selected still gives its
        // keyboard back and shows its text again.
        if (label != null && UITools.GetActive(gameObject))
        {
            value = Value;
            if (Keyboard != null)
            {
                WaitingForKeyboard = false;
                Keyboard.active = false;
                Keyboard = null;
            }
            if (string.IsNullOrEmpty(value))
            {
                label.Text = defaultText;
                label.Color = emptyColor;
            }
            else
            {
                label.Text = value;
            }
            Input.imeCompositionMode = IMECompositionMode.Auto;
            RestorePivot();
        }
        Selected = null;
        UpdateLabel();
    }

    public void Init()
    {
        if (!needsInit || label == null)
            return;
        needsInit = false;
        defaultText = label.Text;
        emptyColor = label.color;
        label.ParseMarkup = false;
        if (label.alignment == 4)
        {
            label.Alignment = 1;
            Debug.LogWarning("A text input cannot show justified text: its label " + label.name +
                             " is aligned to the left instead", this);
        }
        savedPivot = (int)label.pivot;
        UpdateLabel();
    }

    public void SetPivotLeft()
    {
        Vector2 po = UIMath.GetPivotOffset((UIPivot)savedPivot);
        po.x = 0f;
        label.PivotPoint = (UIWidget.Pivot)(int)UIMath.GetPivotFromOffset(po);
    }

    public void SetPivotRight()
    {
        Vector2 po = UIMath.GetPivotOffset((UIPivot)savedPivot);
        po.x = 1f;
        label.PivotPoint = (UIWidget.Pivot)(int)UIMath.GetPivotFromOffset(po);
    }

    public void RestorePivot()
    {
        if (label != null && (int)label.pivot != savedPivot)
            label.PivotPoint = (UIWidget.Pivot)savedPivot;
    }

    private void OpenKeyboard()
    {
        string opening;
        TouchScreenKeyboardType kind = (TouchScreenKeyboardType)keyboardKind;
        bool hidden = HidesInput;
        if (hidden)
        {
            TouchScreenKeyboard.hideInput = true;
            opening = HiddenFieldPlaceholder;
        }
        else
        {
            TouchScreenKeyboard.hideInput = false;
            opening = value ?? "";
            if (inputKind == (int)InputKind.Masked)
                kind = TouchScreenKeyboardType.Default;
            selectionStart = selectionEnd;
        }
        if (inputKind == (int)InputKind.Masked)
            Keyboard = TouchScreenKeyboard.Open(opening, kind, false, false, true);
        else
            Keyboard = TouchScreenKeyboard.Open(opening, kind, !hidden && inputKind == (int)InputKind.Corrected,
                                                label.IsMultiline && !hideNativeInput, false, false, defaultText);
        WaitingForKeyboard = true;
    }

    private void StartComposition()
    {
        Input.imeCompositionMode = IMECompositionMode.On;
        Vector3 corner = label.WorldCorners[0];
        Camera cam = UICamera.currentCamera;
        Vector3 screen = cam != null ? cam.WorldToScreenPoint(corner) : corner;
        Input.compositionCursorPos = new Vector2(screen.x, Screen.height - screen.y);
    }

    private void ReadKeyboard()
    {
        string t = Keyboard.text;
        if (HidesInput)
        {
            if (t != HiddenFieldPlaceholder)
            {
                if (string.IsNullOrEmpty(t))
                    DoBackspace();
                else
                    Insert(t.Substring(1));
                Keyboard.text = HiddenFieldPlaceholder;
            }
        }
        else if (t != lastKeyboardText)
        {
            lastKeyboardText = t;
            Value = t;
        }
        if (Keyboard.done || !Keyboard.active)
        {
            if (!Keyboard.wasCanceled)
                Submit();
            Keyboard = null;
            IsSelected = false;
            lastKeyboardText = "";
        }
    }

    private void ReadTypedText()
    {
        string composition = Input.compositionString ?? "";
        string typed = Input.inputString;
        if (composition.Length == 0 && !string.IsNullOrEmpty(typed))
        {
            for (int i = 0; i < typed.Length; ++i)
            {
                char ch = typed[i];
                // Below the space are control characters; U+F700..U+F703 are arrow keys.
                if (ch < ' ' || (ch >= '\uF700' && ch <= '\uF703'))
                    continue;
                Insert(ch.ToString());
            }
        }
        if (LastComposition != composition)
        {
            selectionEnd = composition.Length == 0 ? selectionStart : ValueLength + composition.Length;
            LastComposition = composition;
            UpdateLabel();
            ExecuteOnChange();
        }
    }

    public void UpdateLabel()
    {
        if (label == null)
            return;
        if (needsInit)
            Init();
        bool selected = IsSelected;
        string full = Value ?? "";
        string composition = Input.compositionString ?? "";
        bool empty = full.Length == 0 && composition.Length == 0;
        label.Color = empty && !selected ? emptyColor : activeColor;

        string shown;
        int caret = 0;
        if (empty)
        {
            shown = selected ? "" : defaultText;
            RestorePivot();
        }
        else
        {
            shown = inputKind == (int)InputKind.Masked ? MaskOf(full.Length) : full;
            caret = selected ? Mathf.Min(shown.Length, CursorPosition) : 0;
            string insert = selected ? composition : "";
            shown = shown.Substring(0, caret) + insert + shown.Substring(caret);
        }
        // Scrolling follows either case: an emptied field starts from its first character again.
        if (selected && label.maxLines == 1 && label.overflow == UITextLabel.OverflowRule.Clamp)
            shown = Scroll(shown, caret);
        else
        {
            ScrollStart = 0;
            RestorePivot();
        }
        label.Text = shown;

        if (selected && (Keyboard == null || HidesInput))
            ShowCaretAndSelection();
        else
            Cleanup();
    }

    private string MaskOf(int length)
    {
        string mask = "*";
        UIBitmapFont font = label.BitmapFont;
        if (font != null && font.GlyphData != null && font.GlyphData.GetGlyph(42) == null)
            mask = FallbackMask;
        System.Text.StringBuilder sb = new System.Text.StringBuilder(length * mask.Length);
        for (int i = 0; i < length; ++i)
            sb.Append(mask);
        return sb.ToString();
    }

    // A single-line field too narrow for its text shows the part around the caret: the label
    // is held to the right while the caret is at the end, to the left when it went back.
    private string Scroll(string shown, int caret)
    {
        int drop = label.OffsetToFit(shown);
        if (drop == 0)
        {
            ScrollStart = 0;
            RestorePivot();
        }
        else if (caret < ScrollStart)
        {
            ScrollStart = caret;
            SetPivotLeft();
        }
        else if (drop < ScrollStart)
        {
            ScrollStart = drop;
            SetPivotLeft();
        }
        else
        {
            int d = label.OffsetToFit(shown.Substring(0, caret));
            if (d > ScrollStart)
            {
                ScrollStart = d;
                SetPivotRight();
            }
        }
        if (ScrollStart != 0)
            shown = shown.Substring(Mathf.Min(ScrollStart, shown.Length));
        return shown;
    }

    private void ShowCaretAndSelection()
    {
        int s = selectionStart - ScrollStart;
        int e = selectionEnd - ScrollStart;
        if (blankTexture == null)
        {
            blankTexture = new Texture2D(2, 2, (TextureFormat)5, false);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    blankTexture.SetPixel(x, y, Color.white);
            blankTexture.Apply();
        }
        if (s != e)
            selectionWidget = MakeOrRefresh(selectionWidget, SelectionWidgetName);
        caretWidget = MakeOrRefresh(caretWidget, CaretWidgetName);
        if (s == e)
        {
            label.FillCaretAndSelection(s, e, caretWidget.geometry, null, caretColor, selectionColor);
            if (selectionWidget != null)
                selectionWidget.enabled = false;
        }
        else
        {
            label.FillCaretAndSelection(s, e, caretWidget.geometry, selectionWidget.geometry, caretColor,
                                        selectionColor);
            selectionWidget.enabled = selectionWidget.geometry.verts.count > 0;
        }
        nextBlink = UITime.RealTime + BlinkPeriod;
        lastAlpha = label.finalAlpha;
    }

    private UITextureWidget MakeOrRefresh(UITextureWidget widget, string widgetName)
    {
        if (widget == null)
        {
            widget = UITools.AddChildWidget<UITextureWidget>(label.gameObject);
            widget.name = widgetName;
            widget.MainTexture = blankTexture;
            widget.fillGeometry = false;
            widget.PivotPoint = label.pivot;
            widget.SetAnchor(label.CachedTransform);
        }
        else
        {
            widget.PivotPoint = label.pivot;
            widget.MainTexture = blankTexture;
            widget.MarkAsChanged();
            widget.enabled = true;
        }
        return widget;
    }
}
