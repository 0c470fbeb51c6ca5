using VantuEngine;

namespace Game
{
    // Builds an interface in code over the running game for the player's screenshot test: a
    // root made by the widget tools, one white widget of 32 x 32 interface units right of the
    // screen's centre, and three lines on the debug overlay.
    public class UIRootScenario : MonoBehaviour
    {
        void Start()
        {
            UIPanel panel = UITools.CreateRootPanel(false);
            UIRoot root = panel.GetComponent<UIRoot>();
            root.scaling = UIRoot.Scaling.Constrained;
            root.designWidth = 256;
            root.designHeight = 256;
            Texture2D white = new Texture2D(2, 2, TextureFormat.ARGB32, false);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    white.SetPixel(x, y, Color.white);
            white.Apply();
            UITextureWidget w = UITools.AddChildWidget<UITextureWidget>(panel.gameObject);
            w.texture = white;
            w.width = w.height = 32;
            w.transform.localPosition = new Vector3(64, 0, 0);
            for (int i = 1; i <= 3; ++i)
                UIDebugOverlay.Log("overlay line " + i);
            Debug.Log("UIRootScenario: built on layer " + panel.gameObject.layer);
        }
    }
}
