using VantuEngine;

// Puts the translated text of a key on the widget of its object: a label's text, the default
// text of the input that owns the label, or the name of a sprite, so that a picture can change
// with the language too. Refreshed at start and on every language change after it.
public class UILocalizedValue : MonoBehaviour
{
    public string key;
    [System.NonSerialized] private bool started = false;

    protected void Start()
    {
        started = true;
        Refresh();
    }

    // The message the translation tables send to every root when the language changes.
    protected void OnLanguageChanged()
    {
        if (started)
            Refresh();
    }

    // Without a key the label's own text becomes the key, once: the label then shows the
    // translation, and the next language change looks the original text up again.
    public void Refresh()
    {
        if (string.IsNullOrEmpty(key))
        {
            UITextLabel label = GetComponent<UITextLabel>();
            if (label != null)
                key = label.Text;
        }
        if (string.IsNullOrEmpty(key))
            return;
        SetValue(Localization.Lookup(key));
    }

    public void SetValue(string value)
    {
        if (string.IsNullOrEmpty(value))
            return;
        UIWidget widget = GetComponent<UIWidget>();
        UITextLabel label = widget as UITextLabel;
        if (label != null)
        {
            UITextInput input = label.GetComponent<UITextInput>();
            if (input != null && input.label == label)
                input.DefaultText = value;
            else
                label.Text = value;
            return;
        }
        UISprite sprite = widget as UISprite;
        if (sprite != null)
        {
            UIClickButton button = sprite.GetComponent<UIClickButton>();
            if (button != null && button.EffectTarget == sprite.gameObject)
                button.NormalSprite = value;
            sprite.SpriteName = value;
            sprite.MakePixelPerfect();
        }
    }
}
