using VantuEngine;

namespace Game
{
    // Logs every interface event its button receives, and grows the button with a scale tween
    // when it is clicked.
    public class UITouchButton : MonoBehaviour
    {
        private void Say(string what)
        {
            Debug.Log("UITouchScenario: " + name + " " + what);
        }

        void OnPress(bool down) { Say("OnPress " + down); }
        void OnSelect(bool on) { Say("OnSelect " + on); }
        void OnDoubleClick() { Say("OnDoubleClick"); }
        void OnDragStart() { Say("OnDragStart"); }
        void OnDragOver(GameObject dragged) { Say("OnDragOver " + dragged.name); }
        void OnDragOut(GameObject dragged) { Say("OnDragOut " + dragged.name); }
        void OnDragEnd() { Say("OnDragEnd"); }
        void OnDrop(GameObject dragged) { Say("OnDrop " + dragged.name); }

        void OnClick()
        {
            Say("OnClick");
            UIScaleTween.Begin(gameObject, 0.1f, new Vector3(1.5f, 1.5f, 1f));
        }
    }

    // Builds a touchable interface when it starts, over everything else: a UI camera that shows
    // only the interface's layer, a root that makes one interface unit one pixel of a 256-pixel
    // high screen, and two 64-pixel buttons with box colliders, red at (-60, 0) and blue at
    // (60, 0), the blue one a drop target.
    public class UITouchScenario : MonoBehaviour
    {
        private const int Layer = 30;

        private static Texture2D Plain(Color color)
        {
            return ScenarioInterface.Plain(color);
        }

        private static void Button(GameObject panel, string name, float x, Color color)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            go.transform.parent = panel.transform;
            go.transform.localPosition = new Vector3(x, 0, 0);
            go.transform.localScale = Vector3.one;
            UITextureWidget w = go.AddComponent<UITextureWidget>();
            w.texture = Plain(color);
            w.width = w.height = 64;
            go.AddComponent<BoxCollider>().size = new Vector3(64, 64, 1);
            go.AddComponent<UITouchButton>();
        }

        void Start()
        {
            GameObject rootObject = ScenarioInterface.Root(Layer);
            GameObject panel = new GameObject("panel");
            panel.layer = Layer;
            panel.transform.parent = rootObject.transform;
            panel.AddComponent<UIPanel>();
            Button(panel, "Red", -60, Color.red);
            Button(panel, "Blue", 60, Color.blue);
            Debug.Log("UITouchScenario: built");
        }
    }
}
