using System.Collections.Generic;
using VantuEngine;

// The toolkit's on/off control: check box, radio button or tab. A click inverts it; switches
// sharing a non-zero group are radio buttons. A change fades the check mark, plays the
// animation and is announced to the change handlers, once per change.
public class UISwitch : UIControlBase
{
    // Every enabled switch.
    public static BetterList<UISwitch> AllSwitches = new BetterList<UISwitch>();
    // The switch whose change is being announced.
    public static UISwitch Current;

    public UIWidget CheckMark;
    public Animation CheckAnimation;
    public List<UIEventCallback> ChangeHandlers = new List<UIEventCallback>();
    public UIWidget LegacyCheckMark;
    public Animation LegacyAnimation;
    public GameObject LegacyReceiver;
    public string LegacyFunctionName = "OnActivate";
    public int Group = 0;
    public bool StartsOn = false;
    public bool NoTransition = false;
    public bool NoneAllowed = false;
    public bool LegacyStartsChecked = false;

    [System.NonSerialized] private bool isOn = true;
    [System.NonSerialized] private bool started = false;

    public bool Value
    {
        get { return started ? isOn : StartsOn; }
        set
        {
            if (!started)
                StartsOn = value;
            else if (Group == 0 || value || NoneAllowed)
                Set(value);
        }
    }

    public bool LegacyChecked
    {
        get { return Value; }
        set { Value = value; }
    }

    public static UISwitch GetActiveSwitch(int group)
    {
        for (int i = 0; i < AllSwitches.count; ++i)
        {
            UISwitch s = AllSwitches[i];
            if (s != null && s.Group == group && s.isOn)
                return s;
        }
        return null;
    }

    private void OnEnable()
    {
        AllSwitches.Add(this);
    }

    private void OnDisable()
    {
        AllSwitches.Remove(this);
    }

    public void Start()
    {
        if (LegacyStartsChecked)
        {
            LegacyStartsChecked = false;
            StartsOn = true;
        }
        if (!Application.isPlaying)
        {
            if (LegacyCheckMark != null && CheckMark == null)
            {
                CheckMark = LegacyCheckMark;
                LegacyCheckMark = null;
            }
            if (LegacyAnimation != null && CheckAnimation == null)
            {
                CheckAnimation = LegacyAnimation;
                LegacyAnimation = null;
            }
            if (UIEventCallback.IsValidList(ChangeHandlers))
            {
                LegacyReceiver = null;
                LegacyFunctionName = null;
            }
            return;
        }
        if (started)
            return;
        // The first application is a change, shown at once and announced.
        isOn = !StartsOn;
        started = true;
        bool transition = NoTransition;
        NoTransition = true;
        Set(StartsOn);
        NoTransition = transition;
    }

    private void OnClick()
    {
        if (enabled)
            Value = !Value;
    }

    public void Set(bool state)
    {
        if (!started)
        {
            isOn = StartsOn = state;
            if (CheckMark != null)
                CheckMark.Alpha = state ? 1f : 0f;
            return;
        }
        if (state == isOn)
            return;
        if (Group != 0 && state)
            TurnOffGroup();
        isOn = state;
        bool active = UITools.IsBehaviourActive(this);
        if (CheckMark != null)
        {
            if (!NoTransition && active)
                UIAlphaTween.Begin(CheckMark.gameObject, 0.15f, state ? 1f : 0f);
            else
                CheckMark.Alpha = state ? 1f : 0f;
        }
        if (Current == null)
        {
            Current = this;
            try
            {
                if (UIEventCallback.IsValidList(ChangeHandlers))
                    UIEventCallback.ExecuteList(ChangeHandlers);
                else if (LegacyReceiver != null && !string.IsNullOrEmpty(LegacyFunctionName))
                    LegacyReceiver.SendMessage(LegacyFunctionName, state, SendMessageOptions.DontRequireReceiver);
            }
            finally
            {
                Current = null;
            }
        }
        if (CheckAnimation != null)
        {
            UIAnimationPlayer player = UIAnimationPlayer.Play(CheckAnimation, null,
                                                              state ? UIPlayDirection.Forward : UIPlayDirection.Reverse,
                                                              UIEnableCondition.IgnoreInactive,
                                                              UIDisableCondition.DoNotDisable);
            if (player != null && (NoTransition || !active))
                player.Finish();
        }
    }

    // Turns the other members of the group off. A handler that enables or disables a switch
    // changes the list under the walk, which then starts again; handlers that keep doing so
    // would restart it for ever, so it gives up after as many restarts as the group has members.
    private void TurnOffGroup()
    {
        int members = 0;
        for (int i = 0; i < AllSwitches.count; ++i)
            if (AllSwitches[i] != null && AllSwitches[i].Group == Group)
                ++members;
        int restarts = 0;
        int count = AllSwitches.count;
        for (int i = 0; i < count; ++i)
        {
            UISwitch s = AllSwitches[i];
            if (s != null && s != this && s.Group == Group)
                s.Set(false);
            if (AllSwitches.count != count)
            {
                count = AllSwitches.count;
                if (++restarts > members)
                    break;
                i = -1;
            }
        }
    }
}
