using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The static picture of a level around its board, built once from the level's theme: the
    // camera colour, the board art with decorations strewn around it, the middle and top art above
    // the board and full-width backdrop layers over the rest of the screen, some scrolling. It also
    // says how large one layout pixel is on this device (GetScale, GetRect). The world is laid out
    // in screen pixels around the screen's centre.
    public class ScreenLayout : MonoBehaviour
    {
        public const string BoardArtName = "Board Art";
        public const string MiddleArtName = "Middle Art";
        public const string TopArtName = "Top Art";
        public const string LayerNamePrefix = "Backdrop Layer ";
        public const string SecondLayoutMessage = "A screen layout is already live in this scene";

        private static ScreenLayout s_Instance;

        public LayerPlacement[] placements;
        public Transform backdropParent;
        public Transform boardArtParent;
        [NonSerialized]
        public AtlasQuad boardQuad;
        [NonSerialized]
        public AtlasQuad[] layerQuads;
        [NonSerialized]
        public List<Sprite2D> decorations = new List<Sprite2D>();
        [NonSerialized]
        public AtlasQuad middleQuad;
        public LevelTheme Theme { get; set; }
        [NonSerialized]
        public Vector2 boardSize;
        public Vector2 sizeFactor = new Vector2(1f, 1f);
        public Vector2 offset;
        public Vector2 BackdropArea { get; set; }

        public static ScreenLayout Instance { get { return s_Instance; } }

        // A predecessor that is being destroyed (its behaviours are already switched off until the
        // frame ends) gives way: a backdrop replaced within one frame builds at once. A second live
        // layout is refused.
        void Awake()
        {
            ScreenLayout previous = s_Instance;
            if (previous != null && previous != this && previous.enabled)
                throw new InvalidOperationException(SecondLayoutMessage);
            s_Instance = this;
        }

        public static ScreenLayout Instantiate(LevelTheme theme)
        {
            ScreenLayout layout = (ScreenLayout)Object.Instantiate(theme.layoutPrefab);
            layout.Theme = theme;
            // Prefabs are kept inactive in the scene: the clone wakes once it has its theme.
            if (!layout.gameObject.activeSelf)
                layout.gameObject.SetActive(true);
            return layout;
        }

        // The interface scale, 1 without a bootstrap or for an unusable 0.
        public static double InterfaceScale()
        {
            AppBootstrap bootstrap = AppBootstrap.Instance;
            float u = bootstrap != null ? bootstrap.UiScale : 1f;
            return u != 0f ? u : 1.0;
        }

        public Vector2 GetScale()
        {
            double u = InterfaceScale();
            Rect reference = Theme != null ? Theme.referenceRect : new Rect(0f, 0f, 0f, 0f);
            double x = reference.width == 0f ? 0.0 : (double)boardSize.x * u / reference.width * sizeFactor.x;
            double y = reference.height == 0f ? 0.0 : (double)boardSize.y * u / reference.height * sizeFactor.y;
            return new Vector2((float)x, (float)y);
        }

        public Rect GetRect()
        {
            Vector2 s = GetScale();
            Rect r = Theme != null ? Theme.referenceRect : new Rect(0f, 0f, 0f, 0f);
            return new Rect((float)((double)r.x * sizeFactor.x * s.x), (float)((double)r.y * sizeFactor.y * s.y),
                            (float)((double)r.width * sizeFactor.x * s.x), (float)((double)r.height * sizeFactor.y * s.y));
        }

        public static AtlasQuad CreateQuad(string name, SpriteFrame definition, string layerName)
        {
            GameObject primitive = GameObject.CreatePrimitive(PrimitiveType.Quad);
            primitive.name = name;
            int layer = LayerMask.NameToLayer(layerName ?? "");
            primitive.layer = layer >= 0 ? layer : 0;
            Renderer renderer = primitive.GetComponent<Renderer>();
            if (renderer != null)
            {
                renderer.castShadows = false;
                renderer.receiveShadows = false;
            }
            Collider collider = primitive.GetComponent<Collider>();
            if (collider != null)
                Object.Destroy(collider);
            AtlasQuad quad = primitive.GetComponent<AtlasQuad>();
            if (quad == null)
                quad = primitive.AddComponent<AtlasQuad>();
            quad.ScaleFromSprite = false;
            quad.SetSprite(definition);
            return quad;
        }

        void Start()
        {
            LevelTheme theme = Theme;
            if (theme == null)
            {
                Debug.LogError("ScreenLayout: no theme to build from");
                return;
            }
            Camera main = Camera.main;
            if (main != null)
                main.backgroundColor = theme.backgroundColor;
            Vector2 s = GetScale();
            float halfScreen = Screen.height * 0.5f;
            float boardTop;
            if (theme.boardArt != null)
            {
                boardQuad = CreateQuad(BoardArtName, theme.boardArt.definition, theme.boardArtLayerName);
                Transform b = boardQuad.transform;
                b.parent = boardArtParent != null ? boardArtParent : backdropParent != null ? backdropParent : transform;
                b.localScale = new Vector3(boardSize.x, boardSize.y, 1f);
                b.localPosition = new Vector3(b.localScale.x * 0.5f, b.localScale.y * 0.5f, 2f);
                boardTop = halfScreen + b.position.y + boardSize.y * b.parent.lossyScale.y * 0.5f;
                b.localScale = b.localScale * theme.boardScaleFactor;
                Vector3 p = b.localPosition;
                b.localPosition = new Vector3(p.x, (float)(p.y * theme.boardScaleFactor - GetRect().y / InterfaceScale()), p.z);
                PlaceDecorations(-2f, -1f, -1f, 6f, b.parent);
                PlaceDecorations(7f, 8f, -1f, 6f, b.parent);
                PlaceDecorations(0f, 6f, -1f, -1f, b.parent);
            }
            else
                boardTop = s.y * boardSize.y;
            Transform artParent = backdropParent != null ? backdropParent : transform;
            if (theme.middleArt != null)
            {
                middleQuad = CreateQuad(MiddleArtName, theme.middleArt.definition, theme.middleArtLayerName);
                Transform m = middleQuad.transform;
                m.parent = artParent;
                Vector2 middleSize = TextureSize(theme.middleArt.definition);
                m.localScale = new Vector3(s.x * middleSize.x, s.y * middleSize.y, 1f);
                m.localPosition = new Vector3(0f, boardTop - halfScreen + m.lossyScale.y * 0.5f, -1f);
                if (theme.topArt != null)
                {
                    AtlasQuad top = CreateQuad(TopArtName, theme.topArt.definition, theme.topArtLayerName);
                    Transform q = top.transform;
                    q.parent = artParent;
                    Vector2 topSize = TextureSize(theme.topArt.definition);
                    q.localScale = new Vector3(s.x * middleSize.x, s.y * topSize.y * theme.topArtHeightFactor, 1f);
                    q.localPosition = new Vector3(0f, m.localPosition.y + m.lossyScale.y * 0.5f +
                                                          (q.lossyScale.y - theme.topArtOverlap * s.y) * 0.5f, 0f);
                }
            }
            BackdropLayer[] layers = theme.backdropLayers ?? new BackdropLayer[0];
            layerQuads = new AtlasQuad[layers.Length];
            BackdropArea = new Vector2(Screen.width, Screen.height - boardTop);
            Vector2 a = BackdropArea;
            for (int i = 0; i < layers.Length; i++)
            {
                BackdropLayer layer = layers[i] ?? new BackdropLayer();
                LayerPlacement placement = placements != null && i < placements.Length ? placements[i] : null;
                Transform parent = backdropParent != null ? backdropParent
                                   : placement != null && placement.parent != null ? placement.parent : transform;
                AtlasQuad r = CreateQuad(LayerNamePrefix + (i + 1), layer.definition, layer.layerName);
                Transform x = r.transform;
                x.localScale = new Vector3(a.x + layer.extraWidth * a.x, a.y + layer.extraHeight * a.y, 1f);
                x.position = new Vector3(0f, halfScreen - x.lossyScale.y * 0.5f + layer.extraHeight * a.y, -i);
                x.parent = parent;
                Vector3 local = x.localPosition;
                x.localPosition = new Vector3(local.x, local.y, placement != null ? placement.depth : -i);
                if (layer.scrollSpeed != Vector2.zero)
                {
                    MaterialUvScroller scroller = r.GetComponent<MaterialUvScroller>();
                    if (scroller == null)
                        scroller = r.gameObject.AddComponent<MaterialUvScroller>();
                    scroller.speed = layer.scrollSpeed;
                }
                layerQuads[i] = r;
            }
            transform.localPosition = transform.localPosition + new Vector3(offset.x, offset.y, 0f);
        }

        private static Vector2 TextureSize(SpriteFrame definition)
        {
            Texture texture = definition != null && definition.material != null ? definition.material.mainTexture : null;
            return texture != null ? new Vector2(texture.width, texture.height) : Vector2.zero;
        }

        // Random decorations in the board cells of the block, each at its cell's centre. Without a
        // board (a backdrop of the map) there are no cells to put them in.
        public void PlaceDecorations(float xFrom, float xTo, float yFrom, float yTo, Transform parent)
        {
            GameObject[] prefabs = Theme != null ? Theme.decorationPrefabs : null;
            Board board = Board.Instance;
            if (prefabs == null || prefabs.Length == 0 || board == null)
                return;
            for (int x = (int)xFrom; x <= (int)xTo; x++)
            {
                for (int y = (int)yFrom; y <= (int)yTo; y++)
                {
                    Vector3 p = board.CellToWorld(x, y, true);
                    int pick = Mathf.Min((int)(Random01() * prefabs.Length), prefabs.Length - 1);
                    if (prefabs[pick] == null)
                        continue;
                    GameObject clone = (GameObject)Object.Instantiate(prefabs[pick]);
                    if (!clone.activeSelf)
                        clone.SetActive(true);
                    Sprite2D d = clone.GetComponent<Sprite2D>();
                    Transform t = clone.transform;
                    t.parent = parent;
                    t.localScale = board.spriteScale;
                    t.localPosition = p;
                    if (d != null)
                        decorations.Add(d);
                }
            }
        }

        private static float Random01()
        {
            return BoardRandom.Range(0f, 1f);
        }

        public void PlayOnAll(bool highlighted)
        {
            Board board = Board.Instance;
            string sequence = board == null ? null : highlighted ? board.dimmedAnimation : board.idleAnimation;
            if (sequence == null)
                return;
            foreach (Sprite2D d in decorations)
                if (d != null)
                    d.Play(sequence);
        }

        public AtlasQuad GetLayerQuad(int i)
        {
            return layerQuads[i];
        }

        public int LayerCount { get { return layerQuads == null ? 0 : layerQuads.Length; } }

        public Vector2 GetLayerFrame(int i)
        {
            return layerQuads[i].FrameOffset;
        }

        void OnDestroy()
        {
            if (boardQuad != null)
                Object.Destroy(boardQuad);
            if (middleQuad != null)
                Object.Destroy(middleQuad);
            if (layerQuads != null)
                foreach (AtlasQuad q in layerQuads)
                    if (q != null)
                        Object.Destroy(q);
            layerQuads = null;
            if (s_Instance == this)
                s_Instance = null;
        }
    }
}
