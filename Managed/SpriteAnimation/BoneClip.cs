using System;
using System.Collections.Generic;
using VantuEngine;

namespace Glidebone
{
    [Serializable]
    public class ColorCurveKey
    {
        public float time;
        public float value;
        public float inTangent;
        public float outTangent;

        public ColorCurveKey()
        {
        }

        public ColorCurveKey(float time, float value, float inTangent, float outTangent)
        {
            this.time = time;
            this.value = value;
            this.inTangent = inTangent;
            this.outTangent = outTangent;
        }
    }

    // The stored keys of one colour channel (time in frames).
    [Serializable]
    public class ColorCurveSource
    {
        public List<ColorCurveKey> keys = new List<ColorCurveKey>();

        public AnimationCurve ToAnimationCurve()
        {
            AnimationCurve curve = new AnimationCurve();
            if (keys != null)
                foreach (ColorCurveKey key in keys)
                    curve.AddKey(new Keyframe(key.time, key.value, key.inTangent, key.outTangent));
            return curve;
        }
    }

    // The colour of one bone over a clip, from five curves built at set-up.
    [Serializable]
    public class BoneColorTrack
    {
        [NonSerialized] public AnimationCurve curveR, curveG, curveB, curveA, curveBlend;
        public ColorCurveSource sourceR = new ColorCurveSource();
        public ColorCurveSource sourceG = new ColorCurveSource();
        public ColorCurveSource sourceB = new ColorCurveSource();
        public ColorCurveSource sourceA = new ColorCurveSource();
        public ColorCurveSource sourceBlend = new ColorCurveSource();
        public int boneId;
        public bool mix;
        [NonSerialized] public bool hasColor;

        public void BuildCurves()
        {
            curveR = Curve(sourceR);
            curveG = Curve(sourceG);
            curveB = Curve(sourceB);
            curveA = Curve(sourceA);
            curveBlend = Curve(sourceBlend);
            // A blend that is 0 throughout, stored as its one key, never tints the bone.
            Keyframe[] blendKeys = curveBlend.keys;
            hasColor = !(blendKeys.Length == 1 && blendKeys[0].value == 0f);
        }

        private static AnimationCurve Curve(ColorCurveSource source)
        {
            return source != null ? source.ToAnimationCurve() : new AnimationCurve();
        }

        public bool Evaluate(float time, out Color color, out float weight)
        {
            color = Color.black;
            weight = 0f;
            if (!hasColor || curveR == null)
                return false;
            color = new Color(Mathf.Clamp01(curveR.Evaluate(time)), Mathf.Clamp01(curveG.Evaluate(time)),
                              Mathf.Clamp01(curveB.Evaluate(time)), Mathf.Clamp01(curveA.Evaluate(time)));
            weight = Mathf.Clamp01(curveBlend.Evaluate(time));
            return true;
        }
    }

    // The run-time form of a clip: the settings given to its engine state and a colour track per bone.
    [Serializable]
    public class BoneClip
    {
        public string name = "";
        public List<BoneColorTrack> colorTracks = new List<BoneColorTrack>();
        public float frameRate = 5f;
        public bool mixing;
        public int blendMode;
        public int layer;
        public float weight = 1f;

        public bool EvaluateBoneColor(int boneId, float time, out Color color, out float weight)
        {
            color = Color.black;
            weight = 0f;
            // Stored tracks are indexed by bone id; an id beyond them has no colour.
            if (colorTracks == null || boneId < 0 || boneId >= colorTracks.Count || colorTracks[boneId] == null)
                return false;
            BoneColorTrack track = colorTracks[boneId];
            if (mixing && !track.mix)
                return false;
            return track.Evaluate(time, out color, out weight);
        }
    }
}
