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
    // with the game's time scale at 0, drawn from the default content's control sprites
    // (resource "interface/controls"): a button "Play" at (-80, 80) showing its pressed sprite while
    // pressed, with the content's click sound; a button "Key" at (80, 80) clicked by the K key; a
    // radio group of three grey boxes at (-80, -10), (0, -10) and (80, -10), the middle one on,
    // each with a check mark; a popup played in by the content's legacy clip ("interface/popup") on
    // real time; a typewriter label "HHHHHHHH" at (0, 30) revealed at 10 characters a second; and
    // a frame 120 x 20 at (0, -110), the button sprite drawn in nine parts, on a white ground.
    public class UIControlScenario : MonoBehaviour
    {
        private const int Layer = 29;

        private static Texture2D white;
        private static UISpriteAtlas atlas;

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

        private static UISprite Sprite(GameObject parent, string name, float x, float y, int w, int h,
                                       string sprite, int depth)
        {
            UISprite widget = Child(parent, name, x, y).AddComponent<UISprite>();
            widget.Atlas = atlas;
            widget.SpriteName = sprite;
            widget.width = w;
            widget.height = h;
            widget.depth = depth;
            return widget;
        }

        // The sprites alone show the state: the tint's colours are all white.
        private static UIClickButton Button(GameObject panel, string name, float x, float y)
        {
            UISprite widget = Sprite(panel, name, x, y, 48, 48, "button", 1);
            widget.gameObject.AddComponent<BoxCollider>().size = new Vector3(48, 48, 1);
            widget.gameObject.AddComponent<UIControlLogger>();
            UIClickButton button = widget.gameObject.AddComponent<UIClickButton>();
            button.HoverSprite = "button-hover";
            button.PressedSprite = "button-pressed";
            button.DisabledSprite = "button-disabled";
            button.HoverColor = button.PressedColor = Color.white;
            button.Duration = 0f;
            UIEventCallback.Add(button.ClickHandlers, () =>
                Debug.Log("UIControlScenario: " + name + " click frame " + Time.frameCount));
            return button;
        }

        void Start()
        {
            white = ScenarioInterface.Plain(Color.white);
            GameObject atlasObject = Resources.Load("interface/controls") as GameObject;
            atlas = atlasObject != null ? atlasObject.GetComponent<UISpriteAtlas>() : null;

            GameObject rootObject = ScenarioInterface.Root(Layer);
            GameObject panel = Child(rootObject, "panel", 0, 0);
            panel.AddComponent<UIPanel>();

            UIClickButton play = Button(panel, "Play", -80, 80);
            UISoundTrigger sound = play.gameObject.AddComponent<UISoundTrigger>();
            sound.Clip = Resources.Load("interface/click") as AudioClip;
            Button(panel, "Key", 80, 80).gameObject.AddComponent<UIHotkey>().Key = KeyCode.K;

            for (int i = 0; i < 3; ++i)
            {
                UISprite box = Sprite(panel, "Choice" + i, -80 + 80 * i, -10, 48, 24, "button-disabled", 1);
                box.gameObject.AddComponent<BoxCollider>().size = new Vector3(48, 24, 1);
                UISwitch choice = box.gameObject.AddComponent<UISwitch>();
                choice.Group = 1;
                choice.StartsOn = i == 1;
                choice.CheckMark = Sprite(box.gameObject, "check", 0, 0, 16, 16, "check", 2);
                int index = i;
                UIEventCallback.Add(choice.ChangeHandlers, () =>
                    Debug.Log("UIControlScenario: Choice" + index + " " + UISwitch.Current.Value));
            }

            UISprite popup = Sprite(panel, "popup", 0, -60, 48, 48, "button", 3);
            Animation anim = popup.gameObject.AddComponent<Animation>();
            AnimationClip clip = Resources.Load("interface/popup") as AnimationClip;
            if (clip != null)
            {
                anim.AddClip(clip, "popup");
                anim.clip = clip;
            }
            Time.timeScale = 0f;
            UIAnimationPlayer.Play(anim, "popup", UIPlayDirection.Forward);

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
            Box(panel, "ground", 0, -110, 140, 30, Color.white, 0);
            UISprite frame = Sprite(panel, "frame", 0, -110, 120, 20, "button", 1);
            frame.spriteType = UISpriteType.Sliced;
            Debug.Log("UIControlScenario: built with " + (atlas != null ? "the control sprites" : "no sprites") +
                      (sound.Clip != null ? ", the click sound" : "") + (clip != null ? " and the popup clip" : ""));
        }
    }
}
