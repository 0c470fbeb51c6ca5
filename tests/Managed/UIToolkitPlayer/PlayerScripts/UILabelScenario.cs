using VantuEngine;

namespace Game
{
    // Four labels in the default content's UI font for the player's screenshot test, one in each
    // quarter of a 256 x 256 screen over a dark picture, one interface unit a pixel, the origin at
    // the centre: plain white "HH" centred at (-64, 64) in 80 x 40; the same at (64, 64) with a red
    // shadow moved 4 right and 4 down; "III" centred at (-64, -64) in 80 x 48 with a gradient from
    // red at the top to blue at the bottom; "HHHHHHHH" shrunk into 60 x 20 centred at (64, -64).
    public class UILabelScenario : MonoBehaviour
    {
        private const int Layer = 28;

        private static GameObject Child(GameObject parent, string name, float x, float y)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = new Vector3(x, y, 0);
            go.transform.localScale = Vector3.one;
            return go;
        }

        private static UITextLabel Label(GameObject panel, UIBitmapFont font, string name, float x, float y,
                                         int w, int h, int size, string text)
        {
            UITextLabel label = Child(panel, name, x, y).AddComponent<UITextLabel>();
            label.depth = 1;
            label.BitmapFont = font;
            label.width = w;
            label.height = h;
            label.fontSize = size;
            label.overflow = UITextLabel.OverflowRule.Clamp;
            label.color = Color.white;
            label.text = text;
            return label;
        }

        private UITextLabel shrunk;

        void Start()
        {
            GameObject eye = new GameObject("label camera");
            eye.transform.position = new Vector3(0, 0, -5);
            Camera camera = eye.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 1;
            camera.depth = 100;
            camera.cullingMask = 1 << Layer;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = Color.black;

            GameObject rootObject = new GameObject("label interface");
            rootObject.layer = Layer;
            UIRoot root = rootObject.AddComponent<UIRoot>();
            root.scaling = UIRoot.Scaling.Constrained;
            root.designWidth = 256;
            root.designHeight = 256;
            root.matchWidth = false;
            root.matchHeight = true;
            GameObject panel = Child(rootObject, "panel", 0, 0);
            panel.AddComponent<UIPanel>();

            Texture2D dark = new Texture2D(2, 2, TextureFormat.ARGB32, false);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    dark.SetPixel(x, y, new Color(0.1f, 0.1f, 0.1f, 1f));
            dark.Apply();
            UITextureWidget back = Child(panel, "back", 0, 0).AddComponent<UITextureWidget>();
            back.texture = dark;
            back.width = 256;
            back.height = 256;

            GameObject fontObject = Resources.Load("fonts/ui") as GameObject;
            UIBitmapFont font = fontObject != null ? fontObject.GetComponent<UIBitmapFont>() : null;
            Label(panel, font, "plain", -64, 64, 80, 40, 28, "HH");
            UITextLabel shadow = Label(panel, font, "shadow", 64, 64, 80, 40, 28, "HH");
            shadow.effectKind = EffectKind.Shadow;
            shadow.effectOffset = new Vector2(4f, 4f);
            shadow.effectColor = Color.red;
            UITextLabel gradient = Label(panel, font, "gradient", -64, -64, 80, 48, 40, "III");
            gradient.useGradient = true;
            gradient.gradientTop = Color.red;
            gradient.gradientBottom = Color.blue;
            shrunk = Label(panel, font, "shrunk", 64, -64, 60, 20, 28, "HHHHHHHH");
            shrunk.overflow = UITextLabel.OverflowRule.Shrink;
            Debug.Log("UILabelScenario: built with " + (font != null && font.IsDynamic ? "the UI font" : "no font"));
        }

        void Update()
        {
            if (Time.frameCount == 3)
                Debug.Log("UILabelScenario: shrunk " + (shrunk.Scale < 1f ? "below" : "at") + " full size");
        }
    }
}
