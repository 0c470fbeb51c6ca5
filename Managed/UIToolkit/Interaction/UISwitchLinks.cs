using System.Collections.Generic;
using VantuEngine;

// Enables the behaviours of one list and disables those of the other as the switch on the same
// object turns on, and the reverse as it turns off.
public class UISwitchBehaviourLink : MonoBehaviour
{
    public List<Behaviour> EnableList = new List<Behaviour>();
    public List<Behaviour> DisableList = new List<Behaviour>();
    public Behaviour LegacyTarget;
    public bool LegacyInverse = false;

    private void Awake()
    {
        UISwitchLinkTools.ConvertLegacyTarget(ref LegacyTarget, LegacyInverse, EnableList, DisableList);
        UISwitch s = GetComponent<UISwitch>();
        if (s != null)
            UIEventCallback.Add(s.ChangeHandlers, Apply);
    }

    // Only meaningful while a switch announces its change; called at any other time it does
    // nothing.
    public void Apply()
    {
        UISwitch s = UISwitch.Current;
        if (!enabled || s == null)
            return;
        bool state = s.Value;
        for (int i = 0; i < EnableList.Count; ++i)
            if (EnableList[i] != null)
                EnableList[i].enabled = state;
        for (int i = 0; i < DisableList.Count; ++i)
            if (DisableList[i] != null)
                DisableList[i].enabled = !state;
    }
}

// Activates the objects of one list and deactivates those of the other as the switch on the same
// object turns on, and the reverse as it turns off.
public class UISwitchObjectLink : MonoBehaviour
{
    public List<GameObject> ActivateList = new List<GameObject>();
    public List<GameObject> DeactivateList = new List<GameObject>();
    public GameObject LegacyTarget;
    public bool LegacyInverse = false;

    private void Awake()
    {
        UISwitchLinkTools.ConvertLegacyTarget(ref LegacyTarget, LegacyInverse, ActivateList, DeactivateList);
        UISwitch s = GetComponent<UISwitch>();
        if (s != null)
            UIEventCallback.Add(s.ChangeHandlers, Apply);
    }

    public void Apply()
    {
        UISwitch s = UISwitch.Current;
        if (!enabled || s == null)
            return;
        bool state = s.Value;
        for (int i = 0; i < ActivateList.Count; ++i)
            SetObjectActive(ActivateList[i], state);
        for (int i = 0; i < DeactivateList.Count; ++i)
            SetObjectActive(DeactivateList[i], !state);
    }

    public void SetObjectActive(GameObject go, bool state)
    {
        if (go != null)
            UITools.SetActive(go, state);
    }
}

internal static class UISwitchLinkTools
{
    // An older single target moves into the list its inverse flag names, unless the lists were
    // already filled, in which case it is dropped.
    public static void ConvertLegacyTarget<T>(ref T legacy, bool inverse, List<T> on, List<T> off) where T : Object
    {
        if (legacy == null)
            return;
        if (on.Count == 0 && off.Count == 0)
            (inverse ? off : on).Add(legacy);
        else
            legacy = null;
    }
}
