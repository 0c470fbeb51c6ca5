using VantuEngine;

// Remembers the choice made with the control on its object in the preferences and restores it
// when the object is enabled again: a dropdown list's entry, a single switch's state, or else
// which of the switches below the object is on.
public class UIStoredChoice : MonoBehaviour
{
    public const string KeyPrefix = "UIChoice.";

    public string KeyName = "";
    [System.NonSerialized] private UIDropdownList dropdown;
    [System.NonSerialized] private UISwitch choiceSwitch;

    public string Key
    {
        get { return !string.IsNullOrEmpty(KeyName) ? KeyName : KeyPrefix + name; }
    }

    private void Awake()
    {
        dropdown = GetComponent<UIDropdownList>();
        choiceSwitch = GetComponent<UISwitch>();
    }

    private void OnEnable()
    {
        if (dropdown != null)
            UIEventCallback.Add(dropdown.ChangeHandlers, SaveDropdownSelection);
        if (choiceSwitch != null)
            UIEventCallback.Add(choiceSwitch.ChangeHandlers, SaveSwitchState);

        if (dropdown != null)
        {
            string s = PlayerPrefs.GetString(Key);
            if (!string.IsNullOrEmpty(s))
                dropdown.Value = s;
        }
        else if (choiceSwitch != null)
        {
            choiceSwitch.Value = PlayerPrefs.GetInt(Key, 1) != 0;
        }
        else
        {
            string s = PlayerPrefs.GetString(Key);
            UISwitch[] switches = GetComponentsInChildren<UISwitch>(true);
            for (int i = 0; i < switches.Length; ++i)
                switches[i].Value = string.Equals(switches[i].name, s, System.StringComparison.Ordinal);
        }
    }

    private void OnDisable()
    {
        if (choiceSwitch != null)
            UIEventCallback.Remove(choiceSwitch.ChangeHandlers, SaveSwitchState);
        if (dropdown != null)
            UIEventCallback.Remove(dropdown.ChangeHandlers, SaveDropdownSelection);
        if (dropdown != null || choiceSwitch != null)
            return;
        UISwitch[] switches = GetComponentsInChildren<UISwitch>(true);
        for (int i = 0; i < switches.Length; ++i)
        {
            if (switches[i].Value)
            {
                PlayerPrefs.SetString(Key, switches[i].name);
                return;
            }
        }
    }

    public void SaveDropdownSelection()
    {
        if (UIDropdownList.Current != null)
            PlayerPrefs.SetString(Key, UIDropdownList.Current.Value);
    }

    public void SaveSwitchState()
    {
        if (UISwitch.Current != null)
            PlayerPrefs.SetInt(Key, UISwitch.Current.Value ? 1 : 0);
    }
}
