using VantuEngine;

namespace Game
{
    // A draggable item that says where it was dropped, for the drag replay.
    public class UIDragScenarioItem : UIDraggableItem
    {
        public override void AfterDrop()
        {
            Debug.Log("UIDragScenario: " + name + " dropped into " + transform.parent.name + " @" + Time.frameCount);
        }
    }

    // Builds, when it starts, an interface over everything else on a 256-pixel screen where one
    // interface unit is one pixel and the origin is the centre: two lists in cell grids (the first
    // at (-90, 90) holding a red, a green and a blue item 40 x 24, 30 apart downwards; the second
    // at (-30, 90), empty, with a drop zone over it) and a drag layer; a dropdown of four entries
    // at (60, 100) with its choice stored; a language picker at (60, -20) offering English and
    // French, with two labels of translated keys at (-60, -40) and (-60, -65); and a volume
    // slider 100 x 20 at (-60, -110). Both dropdowns open below themselves. It logs what the
    // replay checks.
    public class UIDragScenario : MonoBehaviour
    {
        private const int Layer = 30;
        private UIDropdownList choice, languages;
        private bool reported;

        private static void Say(string what)
        {
            Debug.Log("UIDragScenario: " + what + " @" + Time.frameCount);
        }

        private static Texture2D Plain(Color color)
        {
            return ScenarioInterface.Plain(color);
        }

        private static GameObject Make(string name, GameObject parent, float x, float y)
        {
            return ScenarioInterface.Make(name, parent, x, y, Layer);
        }

        private static UITextureWidget Picture(GameObject go, Texture2D texture, int w, int h, int depth)
        {
            return ScenarioInterface.Picture(go, texture, w, h, depth);
        }

        private static UICellGrid List(GameObject panel, string name, float x)
        {
            UICellGrid grid = Make(name, panel, x, 90).AddComponent<UICellGrid>();
            grid.Layout = UICellGrid.Arrangement.Vertical;
            grid.CellSizeX = 40;
            grid.CellSizeY = 30;
            return grid;
        }

        private static UIDropdownList Dropdown(GameObject panel, string name, float y, UISpriteAtlas atlas,
                                               UIBitmapFont font, params string[] entries)
        {
            GameObject go = Make(name, panel, 60, y);
            UISprite face = go.AddComponent<UISprite>();
            face.Atlas = atlas;
            face.SpriteName = "button";
            face.width = 80;
            face.height = 24;
            face.depth = 1;
            go.AddComponent<BoxCollider>().size = new Vector3(80, 24, 1);
            UIDropdownList list = go.AddComponent<UIDropdownList>();
            list.SpriteAtlas = atlas;
            list.LabelBitmapFont = font;
            list.FrameSprite = "dropdown-frame";
            list.MarkerSprite = "dropdown-marker";
            list.OpenSide = UIDropdownSide.BelowControl;
            list.LabelColor = Color.black;
            list.ClearEntries();
            foreach (string entry in entries)
                list.AddEntry(entry);
            return list;
        }

        private static UITextLabel Label(GameObject panel, string key, float y, UIBitmapFont font)
        {
            UITextLabel label = Make("label " + key, panel, -60, y).AddComponent<UITextLabel>();
            label.depth = 1;
            label.BitmapFont = font;
            label.width = 120;
            label.height = 24;
            label.fontSize = 20;
            label.color = Color.white;
            label.gameObject.AddComponent<UILocalizedValue>().key = key;
            return label;
        }

        void Start()
        {
            GameObject rootObject = ScenarioInterface.Root(Layer);
            GameObject panel = Make("panel", rootObject, 0, 0);
            panel.AddComponent<UIPanel>();

            GameObject atlasObject = Resources.Load("interface/controls") as GameObject;
            UISpriteAtlas atlas = atlasObject != null ? atlasObject.GetComponent<UISpriteAtlas>() : null;
            GameObject fontObject = Resources.Load("fonts/ui") as GameObject;
            UIBitmapFont font = fontObject != null ? fontObject.GetComponent<UIBitmapFont>() : null;

            UICellGrid first = List(panel, "first", -90);
            UICellGrid second = List(panel, "second", -30);
            GameObject zone = Make("drop zone", panel, -30, 50);
            zone.AddComponent<BoxCollider>().size = new Vector3(50, 110, 1);
            zone.AddComponent<UIDropTarget>().ReparentTarget = second.transform;
            Make("drag layer", panel, 0, 0).AddComponent<UIDragLayer>();
            Color[] colours = { Color.red, Color.green, Color.blue };
            string[] names = { "red", "green", "blue" };
            for (int i = 0; i < 3; ++i)
            {
                GameObject item = Make(names[i], first.gameObject, 0, 0);
                Picture(item, Plain(colours[i]), 40, 24, 2);
                item.AddComponent<BoxCollider>().size = new Vector3(40, 24, 1);
                item.AddComponent<UIDragScenarioItem>();
            }
            first.LayoutRequested = true;

            choice = Dropdown(panel, "Choice", 100, atlas, font, "One", "Two", "Three", "Four");
            choice.Value = "One";
            choice.gameObject.AddComponent<UIStoredChoice>();
            UIEventCallback.Add(choice.ChangeHandlers, () => Say("choice " + UIDropdownList.Current.Value));

            languages = Dropdown(panel, "Languages", -20, atlas, font, "English", "French");
            languages.gameObject.AddComponent<UILanguagePicker>();
            UIEventCallback.Add(languages.ChangeHandlers, () => Say("language " + UIDropdownList.Current.Value));
            Label(panel, "Greeting", -40, font);
            Label(panel, "Title", -65, font);

            Texture2D blue = Plain(Color.blue), white = Plain(Color.white), yellow = Plain(Color.yellow);
            UIDragSlider slider = Make("volume", panel, -60, -110).AddComponent<UIDragSlider>();
            GameObject back = Make("volume back", panel, -60, -110);
            Picture(back, blue, 100, 20, 1);
            back.AddComponent<BoxCollider>().size = new Vector3(100, 20, 1);
            slider.Background = back.GetComponent<UIWidget>();
            slider.Foreground = Picture(Make("volume fill", panel, -60, -110), white, 100, 20, 2);
            slider.Thumb = Picture(Make("volume thumb", panel, -10, -110), yellow, 8, 24, 3).transform;
            slider.gameObject.AddComponent<UIVolumeSliderLink>();
            UIEventCallback.Add(slider.ChangeHandlers, () => Say("volume " + UIValueBar.Current.Value.ToString("0.00")));
            Debug.Log("UIDragScenario: built with " + (atlas != null ? "the control sprites" : "no sprites") +
                      (font != null ? " and the font" : ""));
        }

        void Update()
        {
            if (reported || Time.frameCount < 5)
                return;
            reported = true;
            // A language file names only its own language, so the picker lists the one loaded:
            // the other is offered here.
            foreach (string language in new[] { "English", "French" })
                if (!languages.Entries.Contains(language))
                    languages.AddEntry(language);
            Say("at start: choice " + choice.Value + ", language " + Localization.Language + ", volume " +
                UITools.EffectsVolume.ToString("0.00"));
        }
    }
}
