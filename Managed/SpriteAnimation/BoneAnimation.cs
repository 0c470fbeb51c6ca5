using System;
using System.Collections;
using System.Collections.Generic;
using VantuEngine;

namespace Glidebone
{
    // Plays the skeletal animation of a 2D sprite character: every bone carries one quad of one
    // skinned mesh; the bone motion comes from the legacy animation component's clips, and this
    // component adds what those clips cannot do on a sprite mesh: vertex colours, trigger frames,
    // submeshes in depth order, bone colliders and re-skinning. Clip time is counted in frames.
    public partial class BoneAnimation : MonoBehaviour, IEnumerable
    {
        // Removed from engine state names so that queued copies of a clip's state find their clip.
        public const string QueuedStateSuffix = " - Queued Clone";

        // Prepared data.
        public SkinnedMeshRenderer skinnedRenderer;
        // The legacy animation component on the same object; set-up finds it when it is not given.
        public Animation animationComponent;
        [NonSerialized] public Mesh mesh;
        public Vector3[] vertices;
        public Vector2[] uvs;
        public Color[] colors;
        public Material[] materials;
        public BoneRecord[] bones;
        public BoneColor[] boneColors;
        public Color[] lastBoneColors;
        public BoneColorFlash[] boneFlashes;
        public BoneOwner[] boneOwners;
        public TriggerFrameBoneSet[] triggerFrames;
        public AtlasAsset[] atlases;
        public BoneClip[] clips;
        public Color baseColor = Color.white;
        public float colliderScale = 1f;
        public bool updateColors = true;

        // Built at set-up.
        [NonSerialized] public int[] boneIndexById;
        [NonSerialized] public bool[] boneFlags;
        [NonSerialized] public TriggerFrameBone[] appliedBoneFrames;
        [NonSerialized] public List<DrawEntry> drawEntries;
        [NonSerialized] public DrawEntryComparer drawEntryComparer;
        [NonSerialized] public List<SubmeshBuilder> submeshes;
        [NonSerialized] public Material[] submeshMaterials;
        [NonSerialized] public Material[] authoredMaterials;
        [NonSerialized] public UserTriggerEvent userTriggerEvent;
        [NonSerialized] public ColliderTriggerEvent colliderTriggerEvent;
        [NonSerialized] public CollisionEvent collisionEvent;
        [NonSerialized] public List<UserTriggerCallback> userTriggerListeners;
        [NonSerialized] public List<ColliderTriggerCallback> colliderTriggerListeners;
        [NonSerialized] public List<CollisionCallback> collisionListeners;
        [NonSerialized] public BoneAnimationState[] states;
        [NonSerialized] public Transform cachedTransform;
        [NonSerialized] public int currentClipIndex;
        [NonSerialized] public float currentClipTime;
        [NonSerialized] public int currentTopLayer;

        // Working values; they carry nothing from one call to the next.
        private Color m_WorkColor;
        private readonly Rect m_EmptyRect = new Rect(0f, 0f, 0f, 0f);

        public BoneAnimation()
        {
            currentTopLayer = -1;
            currentClipIndex = -1;
            currentClipTime = -1f;
            userTriggerListeners = new List<UserTriggerCallback>();
            colliderTriggerListeners = new List<ColliderTriggerCallback>();
            collisionListeners = new List<CollisionCallback>();
            submeshes = new List<SubmeshBuilder>();
            m_WorkColor = Color.black;
        }

        private void Awake()
        {
            Setup();
        }

        private void Start()
        {
            if (animationComponent != null && animationComponent.playAutomatically)
                Play(0);
        }

        private void OnEnable()
        {
            BoneAnimationManager.Instance.Register(this);
        }

        private void OnDisable()
        {
            if (BoneAnimationManager.HasInstance)
                BoneAnimationManager.Instance.Unregister(this);
        }

        // The handler the clips' animation events name; the event's integer is the record index.
        // The engine hands it the clip's own event record, valid only during the call.
        public void OnBoneTriggerFrame(AnimationEvent animationEvent)
        {
            if (animationEvent != null)
                TriggerFrameRecord(animationEvent.intParameter);
        }

        // Applies the trigger-frame record of that index, as the clip event carrying it would.
        public void TriggerFrameRecord(int recordIndex)
        {
            if (triggerFrames == null || recordIndex < 0 || recordIndex >= triggerFrames.Length)
            {
                Debug.LogError("Trigger frame " + recordIndex + " is not among the " +
                               (triggerFrames != null ? triggerFrames.Length : 0) + " trigger frames of " + name);
                return;
            }
            ProcessTriggerFrame(triggerFrames[recordIndex]);
        }

        private int ClipCount { get { return clips != null ? clips.Length : 0; } }

        public int GetClipIndex(string clipName)
        {
            for (int i = 0; i < ClipCount; i++)
                if (clips[i] != null && string.Equals(clips[i].name, clipName, StringComparison.Ordinal))
                    return i;
            return -1;
        }

        public string GetClipName(int index)
        {
            return index >= 0 && index < ClipCount && clips[index] != null ? clips[index].name : "";
        }

        public bool HasClip(string clipName)
        {
            return GetClipIndex(clipName) != -1;
        }

        public bool IsClipIndexValid(int index)
        {
            return index > -1 && index < ClipCount;
        }

        public bool CheckClipIndex(int index)
        {
            bool valid = IsClipIndexValid(index);
            if (!valid)
                Debug.LogError("Clip index " + index + " is outside the " + ClipCount + " clips");
            return valid;
        }

        public BoneAnimationState this[string clipName]
        {
            get
            {
                int index = GetClipIndex(clipName);
                if (index == -1)
                {
                    Debug.LogError("No clip named \"" + clipName + "\"");
                    return null;
                }
                return states != null && index < states.Length ? states[index] : null;
            }
        }

        public BoneAnimationState GetState(int index)
        {
            if (!CheckClipIndex(index))
                return null;
            return states != null && index < states.Length ? states[index] : null;
        }

        public IEnumerator GetEnumerator()
        {
            return new BoneAnimationEnumerator(states ?? new BoneAnimationState[0]);
        }

        private BoneRecord FindBone(string boneName)
        {
            if (bones == null)
                return null;
            for (int i = 0; i < bones.Length; i++)
                if (string.Equals(bones[i].boneName, boneName, StringComparison.Ordinal))
                    return bones[i];
            return null;
        }

        public int GetBoneId(string boneName)
        {
            BoneRecord bone = FindBone(boneName);
            return bone != null ? bone.boneId : -1;
        }

        public int GetBoneIndex(string boneName)
        {
            if (bones == null)
                return -1;
            for (int i = 0; i < bones.Length; i++)
                if (string.Equals(bones[i].boneName, boneName, StringComparison.Ordinal))
                    return i;
            return -1;
        }

        public Transform GetBoneTransform(string boneName)
        {
            BoneRecord bone = FindBone(boneName);
            return bone != null ? bone.boneTransform : null;
        }

        public Transform GetBoneQuadTransform(string boneName)
        {
            BoneRecord bone = FindBone(boneName);
            return bone != null ? bone.quadTransform : null;
        }

        public int GetAuthoredMaterialIndex(Material material)
        {
            if (authoredMaterials == null)
                return -1;
            for (int i = 0; i < authoredMaterials.Length; i++)
                if (authoredMaterials[i] == material)
                    return i;
            return -1;
        }

        public AtlasAsset GetAtlas(string atlasName)
        {
            if (atlases == null)
                return null;
            for (int i = 0; i < atlases.Length; i++)
                if (atlases[i] != null && atlases[i].name == atlasName)
                    return atlases[i];
            return null;
        }

        public void HideBone(string boneName, bool hide)
        {
            BoneRecord bone = FindBone(boneName);
            if (bone == null)
            {
                Debug.LogError("HideBone: no bone named \"" + boneName + "\"");
                return;
            }
            bone.shown = !hide;
            RebuildSubmeshes();
        }

        public bool IsBoneHidden(string boneName)
        {
            BoneRecord bone = FindBone(boneName);
            if (bone == null)
            {
                Debug.LogError("IsBoneHidden: no bone named \"" + boneName + "\"");
                return false;
            }
            return !bone.shown;
        }

        public void AttachToBone(Transform child, string boneName, Vector3 localPosition, Quaternion localRotation,
                                 Vector3 localScale)
        {
            if (child == null)
            {
                Debug.LogError("AttachToBone: no object to attach to bone " + boneName);
                return;
            }
            Transform bone = GetBoneTransform(boneName);
            if (bone == null)
            {
                Debug.LogError("AttachToBone: no bone named \"" + boneName + "\"");
                return;
            }
            child.parent = bone;
            child.localPosition = localPosition;
            child.localRotation = localRotation;
            child.localScale = localScale;
        }

        public void AttachToBone(Transform child, string boneName)
        {
            AttachToBone(child, boneName, new Vector3(0f, 0f, 0f), Quaternion.identity, new Vector3(1f, 1f, 1f));
        }

        public void TriggerFrame(int clipIndex, int frame)
        {
            if (!CheckClipIndex(clipIndex))
            {
                Debug.LogError("TriggerFrame: no clip of index " + clipIndex);
                return;
            }
            if (triggerFrames == null)
                return;
            for (int i = 0; i < triggerFrames.Length; i++)
            {
                TriggerFrameBoneSet set = triggerFrames[i];
                if (set != null && set.clipIndex == clipIndex && set.frame == frame)
                {
                    ProcessTriggerFrame(set);
                    return;
                }
            }
        }

        public void TriggerFrame(string clipName, int frame)
        {
            int index = GetClipIndex(clipName);
            if (index == -1)
            {
                Debug.LogError("TriggerFrame: no clip named " + clipName);
                return;
            }
            TriggerFrame(index, frame);
        }

        public UserTriggerEvent UserTriggerEvent { get { return userTriggerEvent; } }
        public ColliderTriggerEvent ColliderTriggerEvent { get { return colliderTriggerEvent; } }
        public CollisionEvent CollisionEvent { get { return collisionEvent; } }
    }
}
