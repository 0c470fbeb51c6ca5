using VantuEngine;

// Ties a bar (usually a slider) to the interface sound volume, which the preferences keep.
public class UIVolumeSliderLink : MonoBehaviour
{
    [System.NonSerialized] private UIValueBar bar;

    private void Awake()
    {
        bar = GetComponent<UIValueBar>();
        if (bar == null)
            return;
        // Set before the handler is hooked, so that showing the volume never writes it back.
        bar.Value = UITools.EffectsVolume;
        UIEventCallback.Add(bar.ChangeHandlers, OnBarChanged);
    }

    public void OnBarChanged()
    {
        if (UIValueBar.Current != null)
            UITools.EffectsVolume = UIValueBar.Current.Value;
    }
}
