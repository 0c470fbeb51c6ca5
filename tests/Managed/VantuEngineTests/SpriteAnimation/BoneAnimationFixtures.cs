using System;
using System.Collections.Generic;
using Glidebone;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.Fixtures
{
    // An engine state the tests set by hand.
    public class FakeState : ILegacyAnimationState
    {
        public float speed { get; set; }
        public int blendMode { get; set; }
        public int layer { get; set; }
        public float weight { get; set; }
        public bool enabled { get; set; }
        public string name { get; set; }
        public int wrapMode { get; set; }
        public float time { get; set; }
        public float length { get; set; }
        public float normalizedTime { get; set; }
        public List<Transform> mixing = new List<Transform>();

        public FakeState(string name, float length)
        {
            this.name = name;
            this.length = length;
            speed = 1f;
        }

        public void AddMixingTransform(Transform mix, bool recursive) { mixing.Add(mix); }
    }

    // A legacy animation component that answers from its states and records what it was asked.
    public class FakeAnimation : ILegacyAnimation
    {
        public Dictionary<string, FakeState> states = new Dictionary<string, FakeState>();
        public HashSet<string> playing = new HashSet<string>();
        public List<string> calls = new List<string>();

        public FakeState Add(string name, float length)
        {
            FakeState state = new FakeState(name, length);
            states[name] = state;
            return state;
        }

        public ILegacyAnimationState this[string name]
        {
            get { FakeState s; return states.TryGetValue(name, out s) ? s : null; }
        }
        public AnimationClip clip { get; set; }
        public bool playAutomatically { get; set; }
        public int wrapMode { get; set; }
        public bool animatePhysics { get; set; }
        public int cullingType { get; set; }
        public Bounds localBounds { get; set; }
        public bool isPlaying { get { return playing.Count > 0; } }

        public void Stop() { calls.Add("Stop"); playing.Clear(); }
        public void Stop(string name) { calls.Add("Stop " + name); playing.Remove(name); }
        public void Rewind() { calls.Add("Rewind"); }
        public void Rewind(string name) { calls.Add("Rewind " + name); }
        public void Sample() { calls.Add("Sample"); }
        public bool IsPlaying(string name) { return playing.Contains(name); }
        public bool Play() { calls.Add("Play"); return true; }
        public bool Play(string name) { calls.Add("Play " + name); playing.Add(name); return states.ContainsKey(name); }
        public bool Play(string name, int mode) { calls.Add("Play " + name + " " + mode); playing.Add(name); return states.ContainsKey(name); }
        public void CrossFade(string name) { calls.Add("CrossFade " + name); }
        public void CrossFade(string name, float fadeLength) { calls.Add("CrossFade " + name + " " + fadeLength); }
        public void CrossFade(string name, float fadeLength, int mode) { calls.Add("CrossFade " + name + " " + fadeLength + " " + mode); }
        public void Blend(string name) { calls.Add("Blend " + name); }
        public void Blend(string name, float targetWeight) { calls.Add("Blend " + name + " " + targetWeight); }
        public void Blend(string name, float targetWeight, float fadeLength) { calls.Add("Blend " + name); }
        private ILegacyAnimationState Queue(string name)
        {
            calls.Add("Queue " + name);
            return states.ContainsKey(name) ? new FakeState(name + BoneAnimation.QueuedStateSuffix, states[name].length) : null;
        }
        public ILegacyAnimationState PlayQueued(string name) { return Queue(name); }
        public ILegacyAnimationState PlayQueued(string name, int queue) { return Queue(name); }
        public ILegacyAnimationState PlayQueued(string name, int queue, int mode) { return Queue(name); }
        public ILegacyAnimationState CrossFadeQueued(string name) { return Queue(name); }
        public ILegacyAnimationState CrossFadeQueued(string name, float fadeLength) { return Queue(name); }
        public ILegacyAnimationState CrossFadeQueued(string name, float fadeLength, int queue) { return Queue(name); }
        public ILegacyAnimationState CrossFadeQueued(string name, float fadeLength, int queue, int mode) { return Queue(name); }
        public int GetClipCount() { return states.Count; }
        public void SyncLayer(int layer) { calls.Add("SyncLayer " + layer); }
        public void AddClip(AnimationClip clip, string newName) { }
        public void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame, bool addLoopFrame) { }
        public void RemoveClip(AnimationClip clip) { }
    }

    // A small character: a root with bones in a chain, each bone with a quad child, quads 2 x 2
    // units around their bone, clips "walk" (layer 0) and "wave" (layer 1) of 10 frames.
    public sealed class Character : IDisposable
    {
        public GameObject root;
        public BoneAnimation animation;
        public FakeAnimation engine = new FakeAnimation();
        public Material[] materials;
        public List<GameObject> objects = new List<GameObject>();

        public static Vector3[] Corners(float cx, float cy, float half)
        {
            return new Vector3[] { new Vector3(cx - half, cy + half, 0f), new Vector3(cx - half, cy - half, 0f),
                                   new Vector3(cx + half, cy - half, 0f), new Vector3(cx + half, cy + half, 0f) };
        }

        public Character(int boneCount)
        {
            root = new GameObject("Character");
            objects.Add(root);
            root.AddComponent<SkinnedMeshRenderer>();
            animation = root.AddComponent<BoneAnimation>();
            materials = new Material[] { new Material(RenderingAssets.SpriteShader("Test/Bone A")),
                                         new Material(RenderingAssets.SpriteShader("Test/Bone B")) };
            materials[0].name = "A";
            materials[1].name = "B";
            animation.materials = (Material[])materials.Clone();
            animation.animationComponent = engine;
            animation.bones = new BoneRecord[boneCount];
            animation.vertices = new Vector3[4 * boneCount];
            animation.uvs = new Vector2[4 * boneCount];
            animation.colors = new Color[4 * boneCount];
            Transform parent = root.transform;
            Transform[] skin = new Transform[2 * boneCount];
            for (int i = 0; i < boneCount; i++)
            {
                GameObject bone = new GameObject("bone" + i);
                bone.transform.parent = parent;
                bone.transform.localPosition = new Vector3(i == 0 ? 0f : 1f, 0f, 0f);
                GameObject quad = new GameObject("bone" + i + " quad");
                quad.transform.parent = bone.transform;
                quad.transform.localPosition = new Vector3(0f, 0f, 0f);
                objects.Add(bone);
                objects.Add(quad);
                BoneRecord record = new BoneRecord();
                record.boneName = "bone" + i;
                record.gameObject = bone;
                record.boneTransform = bone.transform;
                record.quadTransform = quad.transform;
                record.index = i;
                record.boneId = i;
                record.depth = boneCount - i;
                record.quad.triangles = new int[] { 4 * i, 4 * i + 3, 4 * i + 1, 4 * i + 3, 4 * i + 2, 4 * i + 1 };
                animation.bones[i] = record;
                Array.Copy(Corners(0f, 0f, 1f), 0, animation.vertices, 4 * i, 4);
                skin[2 * i] = bone.transform;
                skin[2 * i + 1] = quad.transform;
                parent = bone.transform;
            }
            root.GetComponent<SkinnedMeshRenderer>().bones = skin;
            animation.clips = new BoneClip[] { Clip("walk", 0, boneCount), Clip("wave", 1, boneCount) };
            FakeState walk = engine.Add("walk", 10f);
            walk.wrapMode = 2;
            engine.Add("wave", 10f);
            animation.triggerFrames = new TriggerFrameBoneSet[0];
        }

        private static BoneClip Clip(string name, int layer, int boneCount)
        {
            BoneClip clip = new BoneClip();
            clip.name = name;
            clip.layer = layer;
            clip.frameRate = 10f;
            for (int i = 0; i < boneCount; i++)
            {
                BoneColorTrack track = new BoneColorTrack();
                track.boneId = i;
                track.sourceBlend.keys.Add(new ColorCurveKey(0f, 0f, 0f, 0f));
                clip.colorTracks.Add(track);
            }
            return clip;
        }

        // A record of one clip and frame, added to the component's list; its index is the event's.
        public TriggerFrameBoneSet AddTrigger(int clipIndex, int frame, params TriggerFrameBone[] entries)
        {
            TriggerFrameBoneSet set = new TriggerFrameBoneSet();
            set.clipIndex = clipIndex;
            set.frame = frame;
            set.entries.AddRange(entries);
            List<TriggerFrameBoneSet> all = new List<TriggerFrameBoneSet>(animation.triggerFrames);
            all.Add(set);
            animation.triggerFrames = all.ToArray();
            return set;
        }

        public static TriggerFrameBone Entry(int bone, params TriggerFrameBone.TRIGGER_EVENT_TYPE[] types)
        {
            TriggerFrameBone entry = new TriggerFrameBone(bone);
            foreach (TriggerFrameBone.TRIGGER_EVENT_TYPE type in types)
                entry.AddEventType(type);
            return entry;
        }

        public Character Ready()
        {
            animation.Setup();
            return this;
        }

        public void Dispose()
        {
            for (int i = objects.Count - 1; i >= 0; i--)
                Object.DestroyImmediate(objects[i]);
            foreach (Material material in materials)
                Object.DestroyImmediate(material);
            GameObject manager = GameObject.Find(BoneAnimationManager.ObjectName);
            if (manager != null)
                Object.DestroyImmediate(manager);
        }

        public static List<string> Logged(Action action)
        {
            List<string> lines = new List<string>();
            Application.RegisterLogCallback((condition, stackTrace, type) => lines.Add(condition));
            try
            {
                action();
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            return lines;
        }

        // Within what a mesh's 8-bit vertex colours keep.
        public static bool Near(Color a, Color b)
        {
            const float within = 0.6f / 255f;
            return Math.Abs(a.r - b.r) < within && Math.Abs(a.g - b.g) < within && Math.Abs(a.b - b.b) < within &&
                   Math.Abs(a.a - b.a) < within;
        }
    }
}
