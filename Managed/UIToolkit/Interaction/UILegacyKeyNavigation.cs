using VantuEngine;

// Directional focus that still reads its targets from the older per-direction component
// settings, moving each into an empty target when enabled.
public class UILegacyKeyNavigation : UIDirectionalFocus
{
    public Component LegacyClick;
    public Component LegacyUp;
    public Component LegacyDown;
    public Component LegacyLeft;
    public Component LegacyRight;

    protected override void OnEnable()
    {
        Convert(ref ClickTarget, ref LegacyClick);
        Convert(ref LeftTarget, ref LegacyLeft);
        Convert(ref RightTarget, ref LegacyRight);
        Convert(ref UpTarget, ref LegacyUp);
        Convert(ref DownTarget, ref LegacyDown);
        base.OnEnable();
    }

    private static void Convert(ref GameObject target, ref Component legacy)
    {
        if (target == null && legacy != null)
        {
            target = legacy.gameObject;
            legacy = null;
        }
    }
}
