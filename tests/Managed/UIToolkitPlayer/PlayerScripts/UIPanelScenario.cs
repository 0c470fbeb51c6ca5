using VantuEngine;

namespace Game
{
    // Builds an interface when it starts, over everything else, for the player's screenshot
    // test: a camera of its own that shows only the interface's layer, a root that makes one
    // interface unit one pixel of a 256-pixel-high screen, and seven groups of texture widgets
    // (a sliced frame, two overlapping widgets of two batches, a panel at half alpha, a soft
    // clip, two nested clips, a mask texture and a turned clip region).
    public class UIPanelScenario : MonoBehaviour
    {
        private const int Layer = 30;

        private static Texture2D Filled(int size, Color border, Color centre, int borderWidth)
        {
            Texture2D texture = new Texture2D(size, size, TextureFormat.ARGB32, false);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    bool edge = x < borderWidth || y < borderWidth || x >= size - borderWidth || y >= size - borderWidth;
                    texture.SetPixel(x, y, edge ? border : centre);
                }
            texture.Apply();
            return texture;
        }

        private static GameObject Child(GameObject parent, string name, float x, float y)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = new Vector3(x, y, 0);
            go.transform.localScale = Vector3.one;
            return go;
        }

        private static UITextureWidget Picture(GameObject parent, Texture texture, int depth, float x, float y, int size)
        {
            UITextureWidget w = Child(parent, "picture", x, y).AddComponent<UITextureWidget>();
            w.texture = texture;
            w.depth = depth;
            w.width = w.height = size;
            return w;
        }

        private static UIPanel Clipper(GameObject parent, float x, float y, UIPanel.ClippingMode mode, Vector4 region,
                                       float softness)
        {
            UIPanel panel = Child(parent, "clipper", x, y).AddComponent<UIPanel>();
            panel.clipping = mode;
            panel.clipRegion = region;
            panel.edgeSoftness = new Vector2(softness, softness);
            return panel;
        }

        void Start()
        {
            GameObject eye = new GameObject("interface camera");
            eye.transform.position = new Vector3(0, 0, -5);
            Camera camera = eye.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 1;
            camera.depth = 100;
            camera.cullingMask = 1 << Layer;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = Color.black;

            GameObject rootObject = new GameObject("interface");
            rootObject.layer = Layer;
            UIRoot root = rootObject.AddComponent<UIRoot>();
            root.scaling = UIRoot.Scaling.Constrained;
            root.designWidth = 256;
            root.designHeight = 256;
            root.matchWidth = false;
            root.matchHeight = true;
            GameObject panel = Child(rootObject, "panel", 0, 0);
            panel.AddComponent<UIPanel>();

            Texture2D white = Filled(2, Color.white, Color.white, 0);
            UITextureWidget frame = Picture(panel, Filled(16, Color.red, Color.green, 4), 0, -80, 80, 48);
            frame.spriteType = UISpriteType.Sliced;
            frame.border = new Vector4(4, 4, 4, 4);

            Picture(panel, Filled(2, Color.red, Color.red, 0), 2, 48, 80, 24);
            Picture(panel, Filled(2, Color.blue, Color.blue, 0), 1, 32, 80, 24);

            UIPanel faded = Child(rootObject, "faded", -80, 0).AddComponent<UIPanel>();
            faded.Alpha = 0.5f;
            Picture(faded.gameObject, white, 0, 0, 0, 24);

            UIPanel soft = Clipper(rootObject, 40, 0, UIPanel.ClippingMode.SoftClip, new Vector4(0, 0, 32, 32), 8);
            Picture(soft.gameObject, white, 0, 0, 0, 60);

            UIPanel outer = Clipper(rootObject, -80, -80, UIPanel.ClippingMode.SoftClip, new Vector4(-8, 0, 32, 64), 0);
            UIPanel inner = Clipper(outer.gameObject, 0, 0, UIPanel.ClippingMode.SoftClip, new Vector4(8, 0, 32, 64), 0);
            Picture(inner.gameObject, white, 0, 0, 0, 40);

            UIPanel masked = Clipper(rootObject, 40, -80, UIPanel.ClippingMode.TextureMask, new Vector4(0, 0, 32, 32), 0);
            Texture2D mask = new Texture2D(8, 8, TextureFormat.ARGB32, false);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    mask.SetPixel(x, y, new Color(1, 1, 1, x < 4 ? 0f : 1f));
            mask.Apply();
            masked.maskTexture = mask;
            Picture(masked.gameObject, white, 0, 0, 0, 32);

            UIPanel turned = Clipper(rootObject, 100, 0, UIPanel.ClippingMode.SoftClip, new Vector4(0, 0, 24, 24), 0);
            turned.transform.localRotation = Quaternion.Euler(0, 0, 45);
            Picture(turned.gameObject, white, 0, 0, 0, 60);
            Debug.Log("UIPanelScenario: built");
        }
    }
}
