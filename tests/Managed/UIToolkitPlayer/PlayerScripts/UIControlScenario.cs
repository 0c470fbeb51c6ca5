using VantuEngine;

namespace Game
{
    // Logs the presses its object receives, with the frame, for the controls' replay.
    public class UIControlLogger : MonoBehaviour
    {
        void OnPress(bool down)
        {
            Debug.Log("UIControlScenario: " + name + " press " + down + " frame " + Time.frameCount);
        }
    }

    // The controls of a 256 x 256 screen, one interface unit a pixel, the origin at the centre,
    // with the game's time scale at 0: a blue button "Play" at (-80, 80) that turns red while
    // pressed; a blue button "Key" at (80, 80) clicked by the K key; a radio group of three grey
    // boxes at (-80, -10), (0, -10) and (80, -10), the middle one on, each with a green check mark;
    // a white popup moved by a legacy animation along y = -90 on real time; and a typewriter
    // label "HHHHHHHH" at (0, 30) revealed at 10 characters a second.
    public class UIControlScenario : MonoBehaviour
    {
        private const int Layer = 29;

        private static Texture2D white;

        private static GameObject Child(GameObject parent, string name, float x, float y)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = new Vector3(x, y, 0);
            go.transform.localScale = Vector3.one;
            return go;
        }

        private static UITextureWidget Box(GameObject parent, string name, float x, float y, int w, int h,
                                           Color color, int depth)
        {
            UITextureWidget widget = Child(parent, name, x, y).AddComponent<UITextureWidget>();
            widget.texture = white;
            widget.width = w;
            widget.height = h;
            widget.color = color;
            widget.depth = depth;
            return widget;
        }

        private static UIClickButton Button(GameObject panel, string name, float x, float y)
        {
            UITextureWidget widget = Box(panel, name, x, y, 48, 48, Color.blue, 1);
            widget.gameObject.AddComponent<BoxCollider>().size = new Vector3(48, 48, 1);
            widget.gameObject.AddComponent<UIControlLogger>();
            UIClickButton button = widget.gameObject.AddComponent<UIClickButton>();
            button.PressedColor = Color.red;
            button.HoverColor = Color.blue;
            button.Duration = 0f;
            UIEventCallback.Add(button.ClickHandlers, () =>
                Debug.Log("UIControlScenario: " + name + " click frame " + Time.frameCount));
            return button;
        }

        void Start()
        {
            white = new Texture2D(2, 2, TextureFormat.ARGB32, false);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    white.SetPixel(x, y, Color.white);
            white.Apply();

            GameObject eye = new GameObject("interface camera");
            eye.layer = Layer;
            eye.transform.position = new Vector3(0, 0, -5);
            Camera camera = eye.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 1;
            camera.depth = 100;
            camera.cullingMask = 1 << Layer;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = Color.black;
            eye.AddComponent<UICamera>();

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

            Button(panel, "Play", -80, 80);
            Button(panel, "Key", 80, 80).gameObject.AddComponent<UIHotkey>().Key = KeyCode.K;

            for (int i = 0; i < 3; ++i)
            {
                UITextureWidget box = Box(panel, "Choice" + i, -80 + 80 * i, -10, 48, 24, Color.gray, 1);
                box.gameObject.AddComponent<BoxCollider>().size = new Vector3(48, 24, 1);
                UISwitch choice = box.gameObject.AddComponent<UISwitch>();
                choice.Group = 1;
                choice.StartsOn = i == 1;
                choice.CheckMark = Box(box.gameObject, "check", 0, 0, 16, 16, Color.green, 2);
                int index = i;
                UIEventCallback.Add(choice.ChangeHandlers, () =>
                    Debug.Log("UIControlScenario: Choice" + index + " " + UISwitch.Current.Value));
            }

            UITextureWidget popup = Box(panel, "popup", -100, -90, 24, 24, Color.white, 1);
            Animation anim = popup.gameObject.AddComponent<Animation>();
            AnimationClip clip = new AnimationClip();
            clip.name = "pop";
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, -100, 2, 100));
            clip.SetCurve("", typeof(Transform), "localPosition.y", AnimationCurve.Linear(0, -90, 2, -90));
            anim.AddClip(clip, "pop");
            anim.clip = clip;
            Time.timeScale = 0f;
            UIAnimationPlayer.Play(anim, "pop", UIPlayDirection.Forward);

            GameObject fontObject = Resources.Load("fonts/ui") as GameObject;
            UIBitmapFont font = fontObject != null ? fontObject.GetComponent<UIBitmapFont>() : null;
            UITextLabel label = Child(panel, "typed", 0, 30).AddComponent<UITextLabel>();
            label.depth = 1;
            label.BitmapFont = font;
            label.width = 220;
            label.height = 40;
            label.fontSize = 28;
            label.color = Color.white;
            label.text = "HHHHHHHH";
            label.gameObject.AddComponent<TypewriterEffect>().CharactersPerSecond = 10;
            Debug.Log("UIControlScenario: built");
        }
    }
}
