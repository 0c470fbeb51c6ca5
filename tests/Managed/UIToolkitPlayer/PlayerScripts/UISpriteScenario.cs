using VantuEngine;

namespace Game
{
    // Atlas sprites for the player's screenshot test, drawn by a camera of their own over the
    // texture widgets' picture, in corners that picture leaves black: an atlas of coloured cells
    // built here, two radial fills, a tiled sprite and a horizontally flipped sliced one.
    public class UISpriteScenario : MonoBehaviour
    {
        private const int Layer = 29;

        // 32 x 16 texels, rectangles counted down from the top: "cells" (0, 0) 8 x 8 red, green
        // over blue, white; "frame" (8, 0) 12 x 8 with a red border 4 wide on the left and a blue
        // one 1 wide on the right; "white" (20, 0) 8 x 8.
        private static Texture2D Cells()
        {
            Texture2D texture = new Texture2D(32, 16, TextureFormat.ARGB32, false);
            for (int ay = 0; ay < 16; ++ay)
                for (int ax = 0; ax < 32; ++ax)
                {
                    Color c = Color.black;
                    if (ay < 8 && ax < 8)
                        c = ay < 4 ? (ax < 4 ? Color.red : Color.green) : (ax < 4 ? Color.blue : Color.white);
                    else if (ay < 8 && ax < 20)
                        c = ax < 12 ? Color.red : ax == 19 ? Color.blue : Color.green;
                    else if (ay < 8 && ax < 28)
                        c = Color.white;
                    texture.SetPixel(ax, 15 - ay, c);
                }
            texture.Apply();
            return texture;
        }

        private static UISpriteData Record(string name, int x, int y, int w, int h)
        {
            UISpriteData d = new UISpriteData();
            d.name = name;
            d.SetRect(x, y, w, h);
            return d;
        }

        private static UISprite Sprite(GameObject parent, UISpriteAtlas atlas, string name, float x, float y, int w, int h)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = new Vector3(x, y, 0);
            go.transform.localScale = Vector3.one;
            UISprite s = go.AddComponent<UISprite>();
            s.atlas = atlas;
            s.spriteName = name;
            s.width = w;
            s.height = h;
            return s;
        }

        void Start()
        {
            GameObject eye = new GameObject("sprite camera");
            eye.transform.position = new Vector3(0, 0, -5);
            Camera camera = eye.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 1;
            camera.depth = 101;
            camera.cullingMask = 1 << Layer;
            camera.clearFlags = CameraClearFlags.Depth;

            GameObject atlasObject = new GameObject("sprite atlas");
            UISpriteAtlas atlas = atlasObject.AddComponent<UISpriteAtlas>();
            Material material = new Material(Shader.Find(UITextureWidget.DefaultShaderName));
            material.mainTexture = Cells();
            atlas.spriteMaterial = material;
            UISpriteData frame = Record("frame", 8, 0, 12, 8);
            frame.SetBorder(4, 0, 1, 0);
            atlas.sprites.Add(Record("cells", 0, 0, 8, 8));
            atlas.sprites.Add(frame);
            atlas.sprites.Add(Record("white", 20, 0, 8, 8));

            GameObject rootObject = new GameObject("sprite interface");
            rootObject.layer = Layer;
            UIRoot root = rootObject.AddComponent<UIRoot>();
            root.scaling = UIRoot.Scaling.Constrained;
            root.designWidth = 256;
            root.designHeight = 256;
            root.matchWidth = false;
            root.matchHeight = true;
            GameObject panel = new GameObject("sprite panel");
            panel.layer = Layer;
            panel.transform.parent = rootObject.transform;
            panel.transform.localPosition = Vector3.zero;
            panel.transform.localScale = Vector3.one;
            panel.AddComponent<UIPanel>();

            float[][] radials = { new[] { 96f, 96f, 0.25f }, new[] { 96f, -96f, 0.75f } };
            foreach (float[] r in radials)
            {
                UISprite radial = Sprite(panel, atlas, "white", r[0], r[1], 32, 32);
                radial.spriteType = UISpriteType.Filled;
                radial.fillDirection = UISpriteBase.UIFillDirection.Radial360;
                radial.fillAmount = r[2];
            }
            Sprite(panel, atlas, "cells", 0, -112, 32, 16).spriteType = UISpriteType.Tiled;
            UISprite sliced = Sprite(panel, atlas, "frame", 0, 112, 24, 8);
            sliced.spriteType = UISpriteType.Sliced;
            sliced.flip = UISpriteFlip.Horizontally;
            Debug.Log("UISpriteScenario: built");
        }
    }
}
