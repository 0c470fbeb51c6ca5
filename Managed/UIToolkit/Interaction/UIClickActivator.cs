using VantuEngine;

// Switches a target on or off when this object is clicked.
public class UIClickActivator : MonoBehaviour
{
    public GameObject Target;
    public bool State = true;

    private void OnClick()
    {
        if (Target != null)
            UITools.SetActive(Target, State);
    }
}
