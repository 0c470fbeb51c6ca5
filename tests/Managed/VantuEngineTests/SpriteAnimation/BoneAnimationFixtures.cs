using System;
using System.Collections.Generic;
using Glidebone;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.Fixtures
{
    // A small character: a root with bones in a chain, each bone with a quad child, quads 2 x 2
    // units around their bone, clips "walk" (layer 0, looping, moving bone 0 up a unit a frame)
    // and "wave" (layer 1, scaling bone 0's quad) of 10 frames, in the root's Animation.
    public sealed class Character : IDisposable
    {
        public GameObject root;
        public BoneAnimation animation;
        public Animation engine;
        public List<AnimationClip> engineClips = new List<AnimationClip>();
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
            engine = root.AddComponent<Animation>();
            engine.playAutomatically = false;
            animation = root.AddComponent<BoneAnimation>();
            materials = new Material[] { new Material(RenderingAssets.SpriteShader("Test/Bone A")),
                                         new Material(RenderingAssets.SpriteShader("Test/Bone B")) };
            materials[0].name = "A";
            materials[1].name = "B";
            animation.materials = (Material[])materials.Clone();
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
            AddEngineClip("walk", WrapMode.Loop, boneCount > 0 ? "bone0" : "", "localPosition", 10f);
            AddEngineClip("wave", WrapMode.Once, boneCount > 0 ? "bone0/bone0 quad" : "", "localScale", 0f);
            animation.triggerFrames = new TriggerFrameBoneSet[0];
        }

        // An engine clip keyed in frames: x and z stay 0 (1 for a scale), y goes from its start to
        // its start plus rise over frames 0 to 10.
        private void AddEngineClip(string name, WrapMode wrapMode, string path, string property, float rise)
        {
            AnimationClip clip = new AnimationClip();
            clip.name = name;
            float rest = property == "localScale" ? 1f : 0f;
            clip.SetCurve(path, typeof(Transform), property + ".x", AnimationCurve.Linear(0f, rest, 10f, rest));
            clip.SetCurve(path, typeof(Transform), property + ".y", AnimationCurve.Linear(0f, rest, 10f, rest + rise));
            clip.SetCurve(path, typeof(Transform), property + ".z", AnimationCurve.Linear(0f, rest, 10f, rest));
            clip.wrapMode = wrapMode;
            engine.AddClip(clip, name);
            engineClips.Add(clip);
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
            foreach (AnimationClip clip in engineClips)
                Object.DestroyImmediate(clip);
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
