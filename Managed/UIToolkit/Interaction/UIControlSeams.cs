using VantuEngine;

// The controls are not built yet; these hold only what the text widgets read of them.

// A value between 0 and 1 whose change handlers run once per change; the bar whose handlers
// run is Current meanwhile.
public class UIValueBar : MonoBehaviour
{
    public static UIValueBar Current;
    public BetterList<UIEventCallback> ChangeHandlers = new BetterList<UIEventCallback>();
    [System.NonSerialized] private float value = 1f;

    public float Value
    {
        get { return value; }
        set
        {
            float v = Mathf.Clamp01(value);
            if (this.value == v)
                return;
            this.value = v;
            if (Current == null && UITools.IsBehaviourActive(this) && UIEventCallback.IsValidList(ChangeHandlers))
            {
                Current = this;
                UIEventCallback.ExecuteList(ChangeHandlers);
                Current = null;
            }
        }
    }
}

// A value bar whose movable section has a length.
public class UIScrollTrack : UIValueBar
{
    [System.NonSerialized] private float barSize = 1f;

    public float BarSize
    {
        get { return barSize; }
        set { barSize = Mathf.Clamp01(value); }
    }
}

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
