using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The named frame sequences one kind of sprite can play.
    public class SpriteType : ScriptableObject
    {
        [Serializable]
        public class AnimationSequence
        {
            public string name;
            // When set, its frame is the grid and `frames` is not read.
            public SpriteFrameAsset frameSource;
            public SpriteFrame frames;
            // Extra seconds on frame i, for i below the length.
            public float[] frameDelays;
            // One pass over all frames; 0 or less: frames do not advance by time.
            public float duration;
            public bool loop;
            public int frameCount = 1;
            // Frames per row; below 1 the rows wrap at the texture's right edge.
            public int columns;
        }

        public AnimationSequence[] sequences;

        public AnimationSequence FindSequence(string name)
        {
            if (string.IsNullOrEmpty(name) || sequences == null)
                return null;
            foreach (AnimationSequence sequence in sequences)
                if (sequence != null && string.Equals(sequence.name, name, StringComparison.Ordinal))
                    return sequence;
            return null;
        }
    }

    public delegate void SequenceEndHandler(SpriteType.AnimationSequence sequence, Sprite2D sprite);

    // Draws one frame of a sprite sheet at a time on a quad of its own and plays the named
    // sequences of its sprite type. A non-looping sequence calls its end handler once as it reaches
    // its last frame (the handler is cleared first), may destroy the object then, and otherwise
    // rests on that frame.
    public class Sprite2D : MonoBehaviour
    {
        public SpriteType spriteType;
        public string StartSequence;
        [NonSerialized]
        public SequenceEndHandler onSequenceEnd;
        [NonSerialized]
        public SpriteFrame lastFrameSet;
        [NonSerialized]
        public Mesh mesh;
        [NonSerialized]
        private SpriteType.AnimationSequence currentSequence;
        [NonSerialized]
        private SpriteFrame frameSet;
        public bool ScaleFromFrame = true;
        public float Speed = 1f;
        public bool RandomStart;
        public bool DestroyOnEnd;
        [SerializeField]
        private float scale = 1f;
        // A picture drawn instead of the frames' own texture, with the frames' layout (a
        // character's preview at its level); the frames' material is copied once for it.
        [NonSerialized]
        public Texture pictureOverride;
        [NonSerialized]
        private Material m_OverrideMaterial;
        [NonSerialized]
        private Material m_OverrideSource;
        [NonSerialized]
        public float timer;
        [NonSerialized]
        public Vector3 startScale;
        [NonSerialized]
        public bool stopped;
        [NonSerialized]
        private int frameIndex;
        // Set once the object is to go: nothing more is advanced or drawn.
        [NonSerialized]
        private bool ending;
        // The time the last advance gave its frame.
        [NonSerialized]
        private float frameTime;
        // A grid that cannot be drawn is reported once per sequence played.
        [NonSerialized]
        private bool reportedGrid;

        public SpriteType.AnimationSequence CurrentSequence
        {
            get { return currentSequence; }
            set { currentSequence = value; }
        }

        public SpriteFrame FrameSet
        {
            get { return frameSet; }
            set { frameSet = value; }
        }

        public int FrameIndex
        {
            get { return frameIndex; }
            set { frameIndex = value; }
        }

        public float Scale
        {
            get { return scale; }
            set
            {
                scale = value;
                if (currentSequence != null && frameSet != null && mesh != null)
                {
                    lastFrameSet = null;
                    DrawFrame(frameIndex);
                }
            }
        }

        void Awake()
        {
            startScale = transform.lossyScale;
        }

        void Start()
        {
            if (spriteType != null)
                PlayTypeSequence(spriteType, StartSequence);
        }

        public void PlayTypeFirst(SpriteType type)
        {
            PlayTypeSequence(type, "");
        }

        public void PlayTypeSequence(SpriteType type, string sequenceName)
        {
            Renderer renderer = GetComponent<Renderer>();
            bool same = type == spriteType && renderer != null && renderer.sharedMaterial != null && mesh != null;
            if (!same)
            {
                if (type == null || type.sequences == null || type.sequences.Length == 0)
                    throw new ArgumentException("Sprite type " + (type == null ? "(none)" : type.name) +
                                                " has no sequences to play on " + name);
                spriteType = type;
                currentSequence = null;
            }
            if (string.IsNullOrEmpty(sequenceName))
                sequenceName = spriteType.sequences[0] != null ? spriteType.sequences[0].name : null;
            Play(sequenceName);
        }

        public void Play(string sequenceName)
        {
            PlayWithCallback(sequenceName, null, false);
        }

        public void PlayWithCallback(string sequenceName, SequenceEndHandler handler, bool restart)
        {
            onSequenceEnd = handler;
            if (currentSequence != null && currentSequence.name == sequenceName && !restart)
                return;
            SpriteType.AnimationSequence seq = spriteType != null ? spriteType.FindSequence(sequenceName) : null;
            if (seq == null)
                throw new ArgumentException("No sequence \"" + sequenceName + "\" in sprite type " +
                                            (spriteType == null ? "(none)" : spriteType.name) + " on " + name);
            currentSequence = seq;
            m_Starts++;
            frameSet = seq.frameSource != null ? seq.frameSource.frame : seq.frames;
            reportedGrid = false;
            stopped = false;
            timer = 0f;
            frameIndex = -1;
            if (RandomStart)
            {
                RandomStart = false;
                if (seq.frameCount >= 2)
                    frameIndex = BoardRandom.Range(-1, seq.frameCount - 2);
            }
            if (mesh == null)
                mesh = AtlasQuad.EnsureQuadMesh(gameObject);
            Renderer renderer = GetComponent<Renderer>();
            Material material = FrameMaterial(frameSet != null ? frameSet.material : null);
            if (renderer.sharedMaterial != material)
                renderer.sharedMaterial = material;
            AdvanceFrame(frameIndex + 1);
            if (currentSequence == seq && !seq.loop && seq.frameCount == 1)
                stopped = true;
        }

        void Update()
        {
            SpriteType.AnimationSequence seq = currentSequence;
            if (seq == null || stopped || ending)
                return;
            if (seq.frameCount <= 1 && (seq.loop || (!DestroyOnEnd && onSequenceEnd == null)))
                return;
            timer -= Time.deltaTime * Speed;
            // A frame whose time is not positive, or too small to move the timer, ends the
            // catch-up, which would otherwise never end.
            int starts = m_Starts;
            while (timer < 0f)
            {
                float before = timer;
                AdvanceFrame(frameIndex + 1);
                if (m_Starts != starts || stopped || ending || frameTime <= 0f || timer <= before)
                    break;
            }
        }

        // Counts the sequences started, so that an end handler's restart of its own sequence is
        // seen as a start.
        private int m_Starts;

        public void AdvanceFrame(int index)
        {
            SpriteType.AnimationSequence seq = currentSequence;
            if (seq == null || ending)
                return;
            if (!seq.loop && index >= seq.frameCount - 1)
            {
                SequenceEndHandler handler = onSequenceEnd;
                if (handler != null)
                {
                    onSequenceEnd = null;
                    int starts = m_Starts;
                    handler(seq, this);
                    // The handler started a sequence (another, or this one again): that one has
                    // drawn its own frame.
                    if (m_Starts != starts)
                        return;
                }
                if (DestroyOnEnd)
                {
                    timer = 0f;
                    ending = true;
                    Object.Destroy(gameObject);
                    return;
                }
                // Rests on its last frame.
                index = Math.Max(0, seq.frameCount - 1);
                stopped = true;
            }
            frameIndex = index;
            if (index >= seq.frameCount && seq.loop)
                frameIndex = 0;
            if (seq.duration > 0f && seq.frameCount >= 2 && (seq.loop || frameIndex < seq.frameCount - 1))
            {
                frameTime = seq.duration / seq.frameCount;
                if (seq.frameDelays != null && seq.frameDelays.Length > frameIndex)
                    frameTime += seq.frameDelays[frameIndex];
                timer += frameTime;
            }
            else
            {
                frameTime = 0f;
                timer = 0f;
            }
            DrawFrame(frameIndex);
        }

        private void DrawFrame(int k)
        {
            SpriteFrame g = frameSet;
            Texture texture = g != null && g.material != null ? g.material.mainTexture : null;
            if (texture == null)
            {
                ReportGrid("has no texture to take its frames from");
                return;
            }
            int w0 = texture.width, h0 = texture.height;
            int fw = (int)g.size.x, fh = (int)g.size.y, ox = (int)g.position.x, oy = (int)g.position.y;
            int columns = currentSequence.columns;
            // Rows that wrap at the texture's edge need a frame that fits it.
            if (columns < 1 && (fw < 1 || fw > w0))
            {
                ReportGrid("has frames " + fw + " pixels wide on a texture " + w0 + " pixels wide");
                return;
            }
            int x, y;
            if (k < 1)
            {
                x = ox;
                y = oy;
            }
            else if (columns >= 1)
            {
                x = ox + (k % columns) * fw;
                y = oy - (k / columns) * fh;
            }
            else
            {
                int first = (w0 - ox) / fw, perRow = w0 / fw;
                if (k < first)
                {
                    x = ox + k * fw;
                    y = oy;
                }
                else
                {
                    int j = k - first;
                    x = (j % perRow) * fw;
                    y = oy - fh - (j / perRow) * fh;
                }
            }
            float w = g.size.x - 2f * g.inset.x, h = g.size.y - 2f * g.inset.y;
            if (lastFrameSet == null || lastFrameSet.size != g.size)
            {
                if (ScaleFromFrame)
                    ScreenFit.SetScale2D((int)(w * startScale.x * scale), (int)(h * startScale.y * scale), transform);
                lastFrameSet = g;
            }
            AtlasQuad.SetMeshUv(mesh, AtlasQuad.PixelsToUv(x + (int)g.inset.x, y + (int)g.inset.y, (int)w, (int)h, w0, h0));
        }

        private void ReportGrid(string problem)
        {
            if (reportedGrid)
                return;
            reportedGrid = true;
            Debug.LogError("Sequence \"" + currentSequence.name + "\" on " + name + " " + problem);
        }

        private Material FrameMaterial(Material material)
        {
            if (pictureOverride == null || material == null)
                return material;
            if (m_OverrideMaterial == null || m_OverrideSource != material)
            {
                if (m_OverrideMaterial != null)
                    Object.Destroy(m_OverrideMaterial);
                m_OverrideMaterial = new Material(material);
                m_OverrideMaterial.mainTexture = pictureOverride;
                // The copy keeps the frames' queue (a preview draws in front of its screen).
                m_OverrideMaterial.renderQueue = material.renderQueue;
                m_OverrideSource = material;
            }
            return m_OverrideMaterial;
        }

        void OnDestroy()
        {
            if (m_OverrideMaterial != null)
            {
                Object.Destroy(m_OverrideMaterial);
                m_OverrideMaterial = null;
            }
            if (mesh != null)
            {
                Object.Destroy(mesh);
                mesh = null;
                MeshFilter filter = GetComponent<MeshFilter>();
                if (filter != null)
                    filter.mesh = null;
            }
            onSequenceEnd = null;
            currentSequence = null;
            frameSet = null;
            lastFrameSet = null;
            frameIndex = 0;
            timer = 0f;
            Renderer renderer = GetComponent<Renderer>();
            if (renderer != null)
                renderer.sharedMaterial = null;
        }
    }
}
