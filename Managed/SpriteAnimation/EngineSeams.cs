using System.Collections.Generic;
using VantuEngine;

namespace Glidebone
{
    // What the bone animation asks of the engine's legacy animation component. Scripts cannot reach
    // that component yet, so the component that plays a character's clips is handed in through this
    // interface; every operation means what the engine's own operation of the same name means. Modes
    // are the engine's integer values (play mode 0 stops the same layer, 4 all; queue mode 0
    // completes the others, 2 plays now; wrap mode 4 ping-pong, 8 clamp forever).
    public interface ILegacyAnimation
    {
        ILegacyAnimationState this[string name] { get; }
        AnimationClip clip { get; set; }
        bool playAutomatically { get; set; }
        int wrapMode { get; set; }
        bool animatePhysics { get; set; }
        int cullingType { get; set; }
        Bounds localBounds { get; set; }
        bool isPlaying { get; }

        void Stop();
        void Stop(string name);
        void Rewind();
        void Rewind(string name);
        void Sample();
        bool IsPlaying(string name);
        bool Play();
        bool Play(string name);
        bool Play(string name, int mode);
        void CrossFade(string name);
        void CrossFade(string name, float fadeLength);
        void CrossFade(string name, float fadeLength, int mode);
        void Blend(string name);
        void Blend(string name, float targetWeight);
        void Blend(string name, float targetWeight, float fadeLength);
        ILegacyAnimationState PlayQueued(string name);
        ILegacyAnimationState PlayQueued(string name, int queue);
        ILegacyAnimationState PlayQueued(string name, int queue, int mode);
        ILegacyAnimationState CrossFadeQueued(string name);
        ILegacyAnimationState CrossFadeQueued(string name, float fadeLength);
        ILegacyAnimationState CrossFadeQueued(string name, float fadeLength, int queue);
        ILegacyAnimationState CrossFadeQueued(string name, float fadeLength, int queue, int mode);
        int GetClipCount();
        void SyncLayer(int layer);
        void AddClip(AnimationClip clip, string newName);
        void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame, bool addLoopFrame);
        void RemoveClip(AnimationClip clip);
    }

    // One clip's playback state in the legacy animation component.
    public interface ILegacyAnimationState
    {
        float speed { get; set; }
        int blendMode { get; set; }
        int layer { get; set; }
        float weight { get; set; }
        bool enabled { get; set; }
        string name { get; }
        int wrapMode { get; set; }
        float time { get; set; }
        float length { get; }
        float normalizedTime { get; set; }
        void AddMixingTransform(Transform mix, bool recursive);
    }

    // One key of a float curve: time, value and the slopes on either side.
    public struct CurveKey
    {
        public float time;
        public float value;
        public float inTangent;
        public float outTangent;

        public CurveKey(float time, float value, float inTangent, float outTangent)
        {
            this.time = time;
            this.value = value;
            this.inTangent = inTangent;
            this.outTangent = outTangent;
        }
    }

    // A float curve evaluated as cubic Hermite segments between time-sorted keys and held at its
    // end values outside them. It stands where the engine's animation curve would, which scripts
    // cannot build yet.
    public sealed class KeyedCurve
    {
        private readonly List<CurveKey> m_Keys = new List<CurveKey>();

        public CurveKey[] keys { get { return m_Keys.ToArray(); } }
        public int length { get { return m_Keys.Count; } }

        // Keeps the keys sorted by time; a key at the time of an existing one is refused (-1).
        public int AddKey(CurveKey key)
        {
            int at = 0;
            while (at < m_Keys.Count && m_Keys[at].time < key.time)
                at++;
            if (at < m_Keys.Count && m_Keys[at].time == key.time)
                return -1;
            m_Keys.Insert(at, key);
            return at;
        }

        public float Evaluate(float time)
        {
            int count = m_Keys.Count;
            if (count == 0)
                return 0f;
            if (!(time > m_Keys[0].time))
                return m_Keys[0].value;
            if (time >= m_Keys[count - 1].time)
                return m_Keys[count - 1].value;
            int right = 1;
            while (m_Keys[right].time < time)
                right++;
            CurveKey a = m_Keys[right - 1], b = m_Keys[right];
            float span = b.time - a.time;
            float t = (time - a.time) / span;
            float t2 = t * t, t3 = t2 * t;
            return (2f * t3 - 3f * t2 + 1f) * a.value + (t3 - 2f * t2 + t) * span * a.outTangent +
                   (-2f * t3 + 3f * t2) * b.value + (t3 - t2) * span * b.inTangent;
        }
    }
}
