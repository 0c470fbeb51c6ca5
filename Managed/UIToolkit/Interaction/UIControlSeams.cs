using VantuEngine;

// The choice list is not built yet; this holds only what the text widgets read of it.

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
