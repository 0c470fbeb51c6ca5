using VantuEngine;

// The button and the choice list are not built yet; these hold only what the text widgets read
// of them.

// Only the normal-state sprite name of the button, and the object it shows it on.
public class UIClickButton : MonoBehaviour
{
    public GameObject EffectTarget;
    [System.NonSerialized] private string normalSprite;

    public string NormalSprite
    {
        get { return normalSprite; }
        set { normalSprite = value; }
    }
}

// Only the chosen value and whether entries are shown translated; Current is the list whose
// change is being announced.
public class UIDropdownList : MonoBehaviour
{
    public static UIDropdownList Current;
    public bool TranslateEntries;
    [System.NonSerialized] private string value;

    public string Value
    {
        get { return value; }
        set { this.value = value; }
    }
}
