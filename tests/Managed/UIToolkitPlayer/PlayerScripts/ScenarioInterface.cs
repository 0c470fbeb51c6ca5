using VantuEngine;

namespace Game
{
    // What the interface scenarios share: a UI camera over one layer and a root on a 256-pixel
    // design height, so that one interface unit is one pixel and the origin is the screen's
    // centre; plain-coloured textures; positioned children; pictures of a given size.
    public static class ScenarioInterface
    {
        public static GameObject Root(int layer)
        {
            GameObject eye = new GameObject("interface camera");
            eye.layer = layer;
            eye.transform.position = new Vector3(0, 0, -5);
            Camera camera = eye.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 1;
            camera.depth = 100;
            camera.cullingMask = 1 << layer;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = Color.black;
            eye.AddComponent<UICamera>();

            GameObject rootObject = new GameObject("interface");
            rootObject.layer = layer;
            UIRoot root = rootObject.AddComponent<UIRoot>();
            root.scaling = UIRoot.Scaling.Constrained;
            root.designWidth = 256;
            root.designHeight = 256;
            root.matchWidth = false;
            root.matchHeight = true;
            return rootObject;
        }

        public static Texture2D Plain(Color color)
        {
            Texture2D texture = new Texture2D(2, 2, TextureFormat.ARGB32, false);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    texture.SetPixel(x, y, color);
            texture.Apply();
            return texture;
        }

        public static GameObject Make(string name, GameObject parent, float x, float y, int layer)
        {
            GameObject go = new GameObject(name);
            go.layer = layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = new Vector3(x, y, 0);
            go.transform.localScale = Vector3.one;
            return go;
        }

        public static UITextureWidget Picture(GameObject go, Texture2D texture, int w, int h, int depth)
        {
            UITextureWidget widget = go.AddComponent<UITextureWidget>();
            widget.texture = texture;
            widget.width = w;
            widget.height = h;
            widget.depth = depth;
            return widget;
        }
    }
}
