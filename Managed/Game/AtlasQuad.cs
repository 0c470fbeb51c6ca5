using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // A rectangle of a material's main texture: the corner with the smallest coordinates in
    // texture pixels from the bottom left, and its size. The border `inset` is trimmed only by
    // the frame-animated sprite, from every frame of a grid.
    [Serializable]
    public class SpriteFrame
    {
        public Material material;
        public Vector2 position = new Vector2(0f, 0f);
        public Vector2 inset = new Vector2(0f, 0f);
        public Vector2 size = new Vector2(256f, 256f);
    }

    public class SpriteFrameAsset : ScriptableObject
    {
        public SpriteFrame frame;
    }

    // Shows one frame of a texture on a quad mesh of its own, and can scale its object so that a
    // texture pixel is a world unit (times Scale).
    public class AtlasQuad : MonoBehaviour
    {
        private static readonly Rect Empty = new Rect(0f, 0f, 0f, 0f);
        // Shared by every write: a quad's texture coordinates are copied into the mesh.
        private static readonly Vector2[] uvBuffer = new Vector2[4];
        private static Mesh quadTemplate;

        public SpriteFrameAsset FrameAsset;
        public UISpriteAtlas Atlas;
        public string SpriteName;
        public SpriteFrame currentFrame;
        [NonSerialized]
        public Mesh mesh;
        [SerializeField]
        private Vector2 frameOffset;
        public bool ScaleFromSprite = true;
        [SerializeField]
        private float scale = 1f;
        [NonSerialized]
        public Vector3 startScale;

        public Vector2 FrameOffset
        {
            get { return frameOffset; }
            set { frameOffset = value; Refresh(); }
        }

        public float Scale
        {
            get { return scale; }
            set { scale = value; Refresh(); }
        }

        void Awake()
        {
            startScale = transform.lossyScale;
        }

        void Start()
        {
            if (currentFrame != null)
                SetSprite(currentFrame);
            else if (FrameAsset != null)
                SetSprite(FrameAsset);
            else if (Atlas != null && !string.IsNullOrEmpty(SpriteName))
                SetSpriteByName(Atlas, SpriteName);
        }

        public void SetSprite(SpriteFrameAsset asset)
        {
            SetSprite(asset.frame);
        }

        public void SetSprite(SpriteFrame frame)
        {
            Renderer renderer = GetComponent<Renderer>();
            if (frame == currentFrame && renderer != null && renderer.sharedMaterial != null && mesh != null)
                return;
            currentFrame = frame;
            if (mesh == null)
                mesh = EnsureQuadMesh(gameObject);
            renderer = GetComponent<Renderer>();
            Material material = frame != null ? frame.material : null;
            if (renderer.sharedMaterial != material)
                renderer.sharedMaterial = material;
            Refresh();
        }

        // The atlas measures from the top of its texture, frames from the bottom.
        public void SetSpriteByName(UISpriteAtlas atlas, string spriteName)
        {
            UISpriteData data = atlas != null ? atlas.GetSprite(spriteName) : null;
            if (data == null)
                throw new ArgumentException("The atlas has no sprite \"" + spriteName + "\"");
            Texture texture = atlas.Texture;
            float height = texture != null ? texture.height : 0f;
            SpriteFrame frame = new SpriteFrame();
            frame.material = atlas.SpriteMaterial;
            frame.size = new Vector2(data.width, data.height);
            frame.position = new Vector2(data.x, height - data.y - data.height);
            SetSprite(frame);
        }

        public void Refresh()
        {
            Rect uv = ComputeRect();
            if (uv != Empty && mesh != null)
                SetMeshUv(mesh, uv);
        }

        private Rect ComputeRect()
        {
            SpriteFrame frame = currentFrame;
            if (frame == null || frame.material == null)
                return Empty;
            Texture texture = frame.material.mainTexture;
            if (texture == null)
                return Empty;
            if (ScaleFromSprite)
                ScreenFit.SetScale2D(Trunc(frame.size.x * startScale.x * scale),
                                     Trunc(frame.size.y * startScale.y * scale), transform);
            float x = frame.position.x + frameOffset.x * frame.size.x;
            float y = frame.position.y + frameOffset.y * frame.size.y;
            return PixelsToUv(Trunc(x), Trunc(y), Trunc(frame.size.x), Trunc(frame.size.y), texture.width, texture.height);
        }

        private static int Trunc(float value)
        {
            return (int)value;
        }

        public static Rect PixelsToUv(int x, int y, int width, int height, int textureWidth, int textureHeight)
        {
            float u = (float)x / textureWidth, v = (float)y / textureHeight;
            return new Rect(u, v, (float)(x + width) / textureWidth - u, (float)(y + height) / textureHeight - v);
        }

        // In the vertex order of the built-in quad: bottom left, top right, bottom right, top left.
        public static void SetMeshUv(Mesh mesh, Rect r)
        {
            uvBuffer[0] = new Vector2(r.x, r.y);
            uvBuffer[1] = new Vector2(r.x + r.width, r.y + r.height);
            uvBuffer[2] = new Vector2(r.x + r.width, r.y);
            uvBuffer[3] = new Vector2(r.x, r.y + r.height);
            mesh.uv = uvBuffer;
        }

        // A renderer without shadows and a filter when missing, and a copy of the one quad kept
        // for the process.
        public static Mesh EnsureQuadMesh(GameObject go)
        {
            if (go.GetComponent<Renderer>() == null)
            {
                MeshRenderer renderer = go.AddComponent<MeshRenderer>();
                renderer.castShadows = false;
                renderer.receiveShadows = false;
            }
            MeshFilter filter = go.GetComponent<MeshFilter>();
            if (filter == null)
                filter = go.AddComponent<MeshFilter>();
            if (quadTemplate == null)
            {
                GameObject primitive = GameObject.CreatePrimitive(PrimitiveType.Quad);
                quadTemplate = primitive.GetComponent<MeshFilter>().sharedMesh;
                Object.DontDestroyOnLoad(primitive);
                primitive.SetActive(false);
            }
            Mesh copy = (Mesh)Object.Instantiate(quadTemplate);
            filter.mesh = copy;
            return copy;
        }

        void OnDestroy()
        {
            if (mesh != null)
            {
                Object.Destroy(mesh);
                mesh = null;
                MeshFilter filter = GetComponent<MeshFilter>();
                if (filter != null)
                    filter.mesh = null;
            }
            Renderer renderer = GetComponent<Renderer>();
            if (renderer != null)
                renderer.sharedMaterial = null;
        }
    }
}
