using VantuEngine;

// The common base of the interactive controls; it holds nothing of its own.
public class UIControlBase : MonoBehaviour
{
}
