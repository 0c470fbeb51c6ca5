using VantuEngine;

namespace Game
{
    // Builds a text field when it starts, over everything else: a UI camera that shows only the
    // interface's layer, a root that makes one interface unit one pixel of a 256-pixel high
    // screen, a dark 200 x 40 box at the centre and on it a label in the default content's UI
    // font with a text input that keeps its value in the preferences. It logs the value it
    // starts with and every submitted value.
    public class UITextFieldScenario : MonoBehaviour
    {
        private const int Layer = 30;
        public const string PrefsKey = "UITextFieldScenario.word";

        private static GameObject Child(GameObject parent, string name)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = Vector3.zero;
            go.transform.localScale = Vector3.one;
            return go;
        }

        void Start()
        {
            GameObject rootObject = ScenarioInterface.Root(Layer);
            GameObject panel = Child(rootObject, "panel");
            panel.AddComponent<UIPanel>();

            Texture2D dark = new Texture2D(2, 2, TextureFormat.ARGB32, false);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    dark.SetPixel(x, y, new Color(0.15f, 0.15f, 0.15f, 1f));
            dark.Apply();
            UITextureWidget box = Child(panel, "box").AddComponent<UITextureWidget>();
            box.texture = dark;
            box.width = 200;
            box.height = 40;

            GameObject fontObject = Resources.Load("fonts/ui") as GameObject;
            UIBitmapFont font = fontObject != null ? fontObject.GetComponent<UIBitmapFont>() : null;
            GameObject field = Child(panel, "field");
            UITextLabel label = field.AddComponent<UITextLabel>();
            label.depth = 1;
            label.BitmapFont = font;
            label.width = 196;
            label.height = 36;
            label.fontSize = 28;
            label.overflow = UITextLabel.OverflowRule.Clamp;
            label.maxLines = 1;
            label.color = Color.white;
            field.AddComponent<BoxCollider>().size = new Vector3(200, 40, 1);
            UITextInput input = field.AddComponent<UITextInput>();
            input.label = label;
            input.prefsKey = PrefsKey;
            UIEventCallback.Add(input.onSubmit, () => Debug.Log("UITextFieldScenario: submitted " + UITextInput.Current.Value));
            Debug.Log("UITextFieldScenario: built with " + (font != null && font.IsDynamic ? "the UI font" : "no font"));
        }

        void Update()
        {
            if (Time.frameCount == 3)
            {
                UITextInput input = FindObjectOfType(typeof(UITextInput)) as UITextInput;
                Debug.Log("UITextFieldScenario: starts with \"" + (input != null ? input.Value : "-") + "\"");
            }
        }
    }
}
