using VantuEngine;

// Fills the dropdown list on its object with the languages the localization knows and sets the
// language the player picks.
public class UILanguagePicker : MonoBehaviour
{
    [System.NonSerialized] private UIDropdownList list;

    private void Start()
    {
        list = GetComponent<UIDropdownList>();
        if (list == null)
        {
            Debug.LogWarning("UILanguagePicker on " + name + " has no dropdown list to fill", this);
            return;
        }
        if (Localization.LanguageList != null)
        {
            list.ClearEntries();
            for (int i = 0; Localization.LanguageList != null && i < Localization.LanguageList.Length; ++i)
                list.AddEntry(Localization.LanguageList[i]);
            list.Value = Localization.Language;
        }
        UIEventCallback.Add(list.ChangeHandlers, OnLanguageChosen);
    }

    private void OnLanguageChosen()
    {
        if (UIDropdownList.Current != null)
            Localization.Language = UIDropdownList.Current.Value;
    }
}
