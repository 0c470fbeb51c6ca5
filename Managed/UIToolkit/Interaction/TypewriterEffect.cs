using System.Collections.Generic;
using System.Text;
using VantuEngine;

// Reveals the text of the label beside it character by character on real time, with pauses
// after sentence ends and line breaks and an optional fade-in of each new piece. Markup codes
// are revealed together with the character after them, so a code never shows half-written.
public class TypewriterEffect : MonoBehaviour
{
    public struct FadeEntry
    {
        public int Index;
        public string Text;
        public float Alpha;
    }

    // The effect whose finished handlers are running.
    public static TypewriterEffect Current;

    // Text after it is laid out, so the label has the size of the whole text, but drawn clear.
    private const string HidingMarker = "[00]";

    public int CharactersPerSecond = 20;
    public float FadeDuration = 0f;
    public float PunctuationPause = 0f;
    public float LineBreakPause = 0f;
    public UIScrollArea ScrollArea;
    public bool KeepFullDimensions = false;
    public List<UIEventCallback> FinishedHandlers = new List<UIEventCallback>();

    [System.NonSerialized] private UITextLabel label;
    [System.NonSerialized] private string fullText = "";
    [System.NonSerialized] private BetterList<FadeEntry> fades = new BetterList<FadeEntry>();
    [System.NonSerialized] private int offset = 0;
    [System.NonSerialized] private float nextCharTime = 0f;
    [System.NonSerialized] private bool reset = true;
    [System.NonSerialized] private bool active = false;

    public bool IsActive
    {
        get { return active; }
    }

    // A duration of zero or below means no fading: a negative one would never reach full
    // opacity.
    private bool Fading
    {
        get { return FadeDuration > 0f; }
    }

    public void Restart()
    {
        Finish();
        reset = true;
        active = true;
        nextCharTime = 0f;
        offset = 0;
    }

    public void Finish()
    {
        if (!active)
            return;
        active = false;
        if (!reset)
        {
            offset = fullText.Length;
            fades.Clear();
            if (label != null)
                label.Text = fullText;
        }
        if (KeepFullDimensions && ScrollArea != null)
            ScrollArea.RealignContent();
        RunFinished();
    }

    private void OnEnable()
    {
        reset = true;
        active = true;
    }

    private void Update()
    {
        if (!active)
            return;
        if (reset)
        {
            offset = 0;
            reset = false;
            label = GetComponent<UITextLabel>();
            if (label == null)
            {
                // Nothing to reveal: the effect goes idle without announcing anything.
                fullText = "";
                active = false;
                return;
            }
            fullText = label.ProcessedText ?? "";
            fades.Clear();
            if (KeepFullDimensions && ScrollArea != null)
                ScrollArea.RealignContent();
        }
        while (offset < fullText.Length && nextCharTime <= UITime.RealTime)
            Step();
        bool fadesBefore = fades.count > 0;
        if (fadesBefore)
            UpdateFades();
        else if (offset == fullText.Length)
        {
            RunFinished();
            active = false;
        }
    }

    private void Step()
    {
        int last = offset;
        CharactersPerSecond = Mathf.Max(1, CharactersPerSecond);
        float alpha = UITextLayout.AlphaFactor;
        while (UITextLayout.ReadMarkupTag(fullText, ref offset))
        {
        }
        UITextLayout.AlphaFactor = alpha;
        // A text ending in a code has no character after it to reveal.
        offset = Mathf.Min(offset + 1, fullText.Length);

        float delay = 1f / CharactersPerSecond;
        char c = last < fullText.Length ? fullText[last] : '\0';
        if (c == '\n')
        {
            delay += LineBreakPause;
        }
        else if (last + 1 == fullText.Length || (last + 1 < fullText.Length && fullText[last + 1] <= ' '))
        {
            if (c == '.' || c == '!' || c == '?')
                delay += PunctuationPause;
        }
        if (nextCharTime == 0f)
            nextCharTime = UITime.RealTime + delay;
        else
            nextCharTime += delay;

        if (Fading)
        {
            FadeEntry entry = new FadeEntry();
            entry.Index = last;
            entry.Text = fullText.Substring(last, offset - last);
            entry.Alpha = 0f;
            fades.Add(entry);
        }
        else
        {
            label.Text = Revealed();
            if (!KeepFullDimensions && ScrollArea != null)
                ScrollArea.RealignContent();
        }
    }

    private string Revealed()
    {
        string shown = fullText.Substring(0, offset);
        if (KeepFullDimensions)
            shown += HidingMarker + fullText.Substring(offset);
        return shown;
    }

    private void UpdateFades()
    {
        float step = Fading ? UITime.RealDeltaTime / FadeDuration : 1f;
        for (int i = 0; i < fades.count;)
        {
            FadeEntry entry = fades[i];
            entry.Alpha += step;
            if (entry.Alpha < 1f)
            {
                fades[i] = entry;
                ++i;
            }
            else
            {
                fades.RemoveAt(i);
            }
        }
        if (fades.count == 0)
        {
            label.Text = Revealed();
            return;
        }
        StringBuilder text = new StringBuilder();
        text.Append(fullText, 0, fades[0].Index);
        for (int i = 0; i < fades.count; ++i)
        {
            FadeEntry entry = fades[i];
            text.Append('[').Append(UITextLayout.WriteHexAlpha(entry.Alpha)).Append(']').Append(entry.Text);
        }
        if (KeepFullDimensions)
            text.Append(HidingMarker).Append(fullText, offset, fullText.Length - offset);
        label.Text = text.ToString();
    }

    private void RunFinished()
    {
        Current = this;
        try
        {
            UIEventCallback.ExecuteList(FinishedHandlers);
        }
        finally
        {
            Current = null;
        }
    }
}
