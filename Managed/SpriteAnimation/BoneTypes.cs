using System;
using System.Collections;
using System.Collections.Generic;
using VantuEngine;

namespace Glidebone
{
    // A bone's two triangles: six indices of its four mesh vertices.
    [Serializable]
    public class BoneQuad
    {
        public int[] triangles = new int[6];
    }

    // A bone colour and its weight against the component's base colour.
    [Serializable]
    public class BoneColor
    {
        public float blend;
        public Color color = Color.white;

        public BoneColor()
        {
        }

        public BoneColor(float blend, Color color)
        {
            this.blend = blend;
            this.color = color;
        }
    }

    // A run-time bone: its transforms, its quad and what the trigger frames set on it.
    [Serializable]
    public class BoneRecord
    {
        public string boneName = "";
        public BoneQuad quad = new BoneQuad();
        public GameObject gameObject;
        public Transform boneTransform;
        public Transform quadTransform;
        public BoneCollider collider;
        public BoneColor boneColor = new BoneColor(0f, Color.white);
        public int index;
        public int boneId;
        public bool shown = true;
        public bool visible = true;
        public int materialIndex;
        public int depth;

        public void InitCollider(BoneAnimation owner)
        {
            if (collider != null)
                collider.Initialize(owner, this);
        }

        public void SetBoxCollider(Vector3 center, Vector3 size, string tag)
        {
            if (collider != null)
                collider.SetBox(center, size, tag);
        }

        public void DisableBoxCollider()
        {
            if (collider != null)
                collider.DisableBox();
        }

        public void SetSphereCollider(Vector3 center, float radius, string tag)
        {
            if (collider != null)
                collider.SetSphere(center, radius, tag);
        }

        public void DisableSphereCollider()
        {
            if (collider != null)
                collider.DisableSphere();
        }

        public void SetColliderIsTrigger(bool value)
        {
            if (collider != null)
                collider.SetIsTrigger(value);
        }

        public void SetLayer(int layer)
        {
            if (gameObject != null)
                gameObject.layer = layer;
        }
    }

    // A colour flash on one bone: passes from one colour to another, repeated.
    [Serializable]
    public class BoneColorFlash
    {
        public Color fromColor;
        public float fromBlend;
        public Color toColor;
        public float toBlend;
        public float duration;
        public int repeats;
        public bool restoreWhenDone = true;
        public Color restoreColor;
        public float restoreBlend;
        public float timer;
        public Color currentColor;
        public float currentBlend;

        public bool IsFlashing { get { return timer > 0f; } }

        public void Start(Color fromColor, float fromBlend, Color toColor, float toBlend, float duration, int repeats,
                          bool restoreWhenDone, Color restoreColor, float restoreBlend)
        {
            this.fromColor = fromColor;
            this.fromBlend = fromBlend;
            this.toColor = toColor;
            this.toBlend = toBlend;
            this.duration = duration;
            this.repeats = repeats;
            this.restoreWhenDone = restoreWhenDone;
            this.restoreColor = restoreColor;
            this.restoreBlend = restoreBlend;
            if (repeats != 0)
                timer = duration;
            else
                Stop();
        }

        public void Stop()
        {
            timer = 0f;
            repeats = 0;
            Evaluate();
        }

        public bool Update(float deltaTime)
        {
            timer -= deltaTime;
            if (timer <= 0f)
            {
                if (repeats < 0)
                {
                    timer = duration;
                }
                else
                {
                    int before = repeats;
                    repeats--;
                    if (before >= 2)
                        timer = duration;
                    else
                        Stop();
                }
            }
            Evaluate();
            return timer > 0f;
        }

        public void Evaluate()
        {
            // A flash of no duration is at its end at once, never at a NaN progress.
            float progress = duration > 0f ? (duration - timer) / duration : 1f;
            currentColor = Color.Lerp(fromColor, toColor, progress);
            currentBlend = Mathf.Lerp(fromBlend, toBlend, progress);
        }
    }

    // The clip that last applied a trigger frame to a bone, and its layer.
    [Serializable]
    public class BoneOwner
    {
        public string clipName = "";
        public int layer;
    }

    // One bone's place in the draw order (depth -1: not drawn).
    public class DrawEntry
    {
        public BoneQuad quad;
        public int materialIndex;
        public int depth;

        public DrawEntry(BoneQuad quad, int materialIndex, int depth)
        {
            this.quad = quad;
            this.materialIndex = materialIndex;
            this.depth = depth;
        }
    }

    // Higher depth first.
    public class DrawEntryComparer : IComparer<DrawEntry>
    {
        public int Compare(DrawEntry a, DrawEntry b)
        {
            if (a.depth < b.depth)
                return 1;
            if (a.depth > b.depth)
                return -1;
            return 0;
        }
    }

    // The quads of one submesh, all of one material.
    public class SubmeshBuilder
    {
        public List<BoneQuad> quads = new List<BoneQuad>();
        public int materialIndex;

        public SubmeshBuilder(int materialIndex)
        {
            this.materialIndex = materialIndex;
        }

        public void Reset(int materialIndex)
        {
            this.materialIndex = materialIndex;
            quads.Clear();
        }

        public void Add(BoneQuad quad)
        {
            quads.Add(quad);
        }
    }

    // A clip's engine state with the frame rate it was given at set-up.
    public class BoneAnimationState
    {
        public AnimationState state;
        public float frameRate;

        public BoneAnimationState()
        {
        }

        public BoneAnimationState(AnimationState state, float frameRate)
        {
            this.state = state;
            this.frameRate = frameRate;
        }

        public float normalizedTime
        {
            set { state.normalizedTime = value; }
        }
    }

    public class BoneAnimationEnumerator : IEnumerator
    {
        private readonly BoneAnimationState[] m_States;
        private int m_Index = -1;

        public BoneAnimationEnumerator(BoneAnimationState[] states)
        {
            m_States = states;
        }

        public bool MoveNext()
        {
            m_Index++;
            return m_Index < m_States.Length;
        }

        public object Current { get { return m_States[m_Index]; } }

        public void Reset()
        {
            m_Index = -1;
        }
    }
}
