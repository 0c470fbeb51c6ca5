using VantuEngine;

namespace Game
{
    // Builds, when it starts, a scrolling interface over everything else on a 256-pixel screen
    // where one interface unit is one pixel and the origin is the centre: a clipped list of 20
    // rows (red, green, blue in turn, 40 apart) in a cell grid with a vertical scroll track, a
    // five-step slider with a thumb, a horizontal recycling list of 10 items over indexes 0..99
    // and a centred horizontal list that turns pages. It logs what a replay checks.
    public class UIScrollScenario : MonoBehaviour
    {
        private const int Layer = 30;
        private UIScrollArea listArea;
        private bool released;

        private static void Say(string what)
        {
            Debug.Log("UIScrollScenario: " + what + " @" + Time.frameCount);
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

        // An item a drag that starts on it scrolls its list with.
        private static void Touchable(GameObject go, int w, int h)
        {
            go.AddComponent<BoxCollider>().size = new Vector3(w, h, 1);
            go.AddComponent<UIScrollForwarder>();
        }

        private static UIScrollArea ClippedArea(GameObject parent, string name, float x, float y, float w, float h,
                                                UIScrollAxis axis)
        {
            GameObject go = Make(name, parent, x, y);
            UIPanel panel = go.AddComponent<UIPanel>();
            panel.clipping = UIPanel.ClippingMode.SoftClip;
            panel.clipRegion = new Vector4(0, 0, w, h);
            panel.edgeSoftness = Vector2.zero;
            panel.sortingDepth = 1;
            UIScrollArea area = go.AddComponent<UIScrollArea>();
            area.Axis = axis;
            area.EaseDragStart = false;
            return area;
        }

        void Start()
        {
            GameObject rootObject = ScenarioInterface.Root(Layer);
            GameObject panel = Make("panel", rootObject, 0, 0);
            panel.AddComponent<UIPanel>();
            Texture2D[] colours = { Plain(Color.red), Plain(Color.green), Plain(Color.blue) };
            Texture2D white = Plain(Color.white), blue = Plain(Color.blue), yellow = Plain(Color.yellow);

            // The list: a region 96 x 160 centred at (-64, 32), its first row's top at the
            // region's top, and a track on its right.
            listArea = ClippedArea(panel, "list", -64, 32, 96, 160, UIScrollAxis.Vertical);
            GameObject grid = Make("rows", listArea.gameObject, 0, 62);
            for (int i = 0; i < 20; ++i)
            {
                GameObject row = Make("row" + (i < 10 ? "0" : "") + i, grid, 0, 0);
                Picture(row, colours[i % 3], 90, 36, 2);
                Touchable(row, 90, 36);
            }
            UICellGrid cells = grid.AddComponent<UICellGrid>();
            cells.LineLength = 1;
            cells.CellSizeY = 40;
            cells.OrderBy = UICellGrid.SortMode.ByName;
            UIScrollTrack track = Make("track", panel, -8, 32).AddComponent<UIScrollTrack>();
            track.Foreground = Picture(Make("track section", panel, -8, 32), white, 8, 160, 1);
            // At the top: the track announces its value when it starts, and the list follows it.
            track.rawValue = 0f;
            track.fillDirection = UIValueBar.UIFillDirection.TopToBottom;
            listArea.enabled = false;
            listArea.VerticalBar = track;
            listArea.BarVisibility = UIBarVisibility.Always;
            listArea.enabled = true;
            listArea.DragFinishedHandler = () =>
            {
                released = true;
                Say("released at " + Mathf.Round(listArea.transform.localPosition.y - 32f));
            };
            listArea.MomentumMoveHandler = () => Say("glide");
            listArea.StoppedMovingHandler = () =>
            {
                if (released)
                    Say("stopped at " + Mathf.Round(listArea.transform.localPosition.y - 32f));
                released = false;
            };

            // The slider: 100 x 20 centred at (64, -96), five steps, a yellow thumb.
            UIDragSlider slider = Make("slider", panel, 64, -96).AddComponent<UIDragSlider>();
            GameObject back = Make("slider back", panel, 64, -96);
            Picture(back, blue, 100, 20, 1);
            back.AddComponent<BoxCollider>().size = new Vector3(100, 20, 1);
            slider.Background = back.GetComponent<UIWidget>();
            slider.Foreground = Picture(Make("slider fill", panel, 64, -96), white, 100, 20, 2);
            slider.Thumb = Picture(Make("slider thumb", panel, 114, -96), yellow, 8, 24, 3).transform;
            slider.Steps = 5;
            UIEventCallback.Add(slider.ChangeHandlers, () => Say("slider " + UIValueBar.Current.Value.ToString("0.##")));

            // The recycling list: a region 96 x 30 centred at (64, 48), ten items 24 apart.
            UIScrollArea strip = ClippedArea(panel, "strip", 64, 48, 96, 30, UIScrollAxis.Horizontal);
            GameObject items = Make("items", strip.gameObject, -36, 0);
            for (int i = 0; i < 10; ++i)
            {
                GameObject item = Make("item" + i, items, i * 24, 0);
                Picture(item, colours[i % 3], 24, 24, 2);
                Touchable(item, 24, 24);
            }
            UIRecyclingList recycling = items.AddComponent<UIRecyclingList>();
            recycling.ItemSpacing = 24;
            recycling.MaxIndex = 99;
            recycling.ItemInitHandler = (go, slot, real) => Say("item " + slot + " " + real);
            // The centred list: a region 96 x 30 centred at (64, -30), five squares 48 apart in a
            // grid sorted by name, the first at the centre; a swipe of 16 pixels turns a page.
            UIScrollArea pages = ClippedArea(panel, "pages", 64, -30, 96, 30, UIScrollAxis.Horizontal);
            GameObject pageRow = Make("page row", pages.gameObject, 0, 0);
            for (int i = 0; i < 5; ++i)
            {
                GameObject page = Make("page" + i, pageRow, 0, 0);
                Picture(page, colours[i % 3], 32, 24, 2);
                Touchable(page, 32, 24);
            }
            UICellGrid pageGrid = pageRow.AddComponent<UICellGrid>();
            pageGrid.CellSizeX = 48;
            pageGrid.OrderBy = UICellGrid.SortMode.ByName;
            UIChildCentrer centrer = pageRow.AddComponent<UIChildCentrer>();
            centrer.PageSwipeThreshold = 16;
            centrer.OnCenter = go => Say("centred " + (go != null ? go.name : "none"));
            Say("built");
        }
    }
}
