using VantuEngine;

namespace Glidebone
{
    public partial class BoneAnimation
    {
        // The enabled state of the highest layer (the lowest slot among equals) and its time in
        // frames, wrapped as its wrap mode says.
        public void FindCurrentClip()
        {
            currentTopLayer = -1;
            int clipIndex = -1;
            float time = -1f;
            if (states != null)
                for (int i = 0; i < states.Length; i++)
                {
                    if (states[i] == null || states[i].state == null)
                        continue;
                    AnimationState s = states[i].state;
                    if (!s.enabled)
                        continue;
                    string stateName = s.name.Replace(QueuedStateSuffix, "");
                    int c = GetClipIndex(stateName);
                    if (c == -1)
                    {
                        Debug.LogError("The animation state \"" + stateName + "\" matches no clip of " + name);
                        break;
                    }
                    if (currentTopLayer < s.layer)
                    {
                        currentTopLayer = s.layer;
                        clipIndex = c;
                        time = ClipTime(s);
                    }
                }
            currentClipIndex = clipIndex;
            currentClipTime = time;
        }

        // A clip of no length sits at frame 0 rather than at the remainder of a division by zero.
        public static float ClipTime(AnimationState s)
        {
            return ClipTime(s.wrapMode, s.time, s.length, s.normalizedTime);
        }

        public static float ClipTime(WrapMode wrapMode, float time, float length, float normalizedTime)
        {
            if (!(length > 0f))
                return 0f;
            switch (wrapMode)
            {
                case WrapMode.PingPong:
                {
                    float t = time % length;
                    if (Mathf.FloorToInt(normalizedTime) % 2 == 1)
                        t = length - t;
                    return t;
                }
                case WrapMode.ClampForever:
                    return Mathf.Clamp(time, 0f, length);
                default:
                    return time % length;
            }
        }

        // The per-frame colour pass.
        // While the per-frame pass runs, changed bones only mark the colours as changed and the
        // pass hands the mesh its colours once at its end: the mesh converts and uploads the whole
        // array on every assignment.
        private bool m_InColorPass;
        private bool m_ColorsChangedInPass;

        public void UpdateColors()
        {
            if (!updateColors)
                return;
            FindCurrentClip();
            if (boneFlashes == null)
                return;
            m_InColorPass = true;
            m_ColorsChangedInPass = false;
            try
            {
                for (int i = 0; i < boneFlashes.Length; i++)
                {
                    BoneColorFlash flash = boneFlashes[i];
                    // IsFlashing, read from its field: a call for every bone otherwise.
                    if (flash.timer > 0f)
                    {
                        if (flash.Update(Time.deltaTime))
                            ApplyBoneColor(i, flash.currentColor, flash.currentBlend);
                        else if (flash.restoreWhenDone)
                            ApplyBoneColor(i, flash.restoreColor, flash.restoreBlend);
                        else
                            ApplyBoneColor(i, flash.currentColor, flash.currentBlend);
                    }
                    else
                    {
                        ApplyBoneColor(i, boneColors[i].color, boneColors[i].blend);
                    }
                }
            }
            finally
            {
                m_InColorPass = false;
                if (m_ColorsChangedInPass && mesh != null)
                    mesh.colors = colors;
                m_ColorsChangedInPass = false;
            }
        }

        public void ApplyBoneColor(int boneId, Color color, float blend)
        {
            if (boneIndexById == null || boneId < 0 || boneId >= boneIndexById.Length)
                return;
            int k = boneIndexById[boneId];
            if (k == -1)
                return;
            blend = Mathf.Clamp01(blend);
            BoneColor stored = boneColors[boneId];
            stored.color = color;
            stored.blend = blend;
            // Color.Lerp's formula with the blend already clamped, written out: this runs for every
            // bone of every character each frame, and the runtime compiles it without inlining.
            Color b = baseColor;
            Color c2 = new Color(b.r + (color.r - b.r) * blend, b.g + (color.g - b.g) * blend,
                                 b.b + (color.b - b.b) * blend, b.a + (color.a - b.a) * blend);
            if (currentClipIndex != -1)
            {
                float clipWeight;
                if (clips[currentClipIndex].EvaluateBoneColor(boneId, currentClipTime, out m_WorkColor, out clipWeight))
                    c2 = Color.Lerp(c2, m_WorkColor, clipWeight);
            }
            if (ColorsDiffer(c2, lastBoneColors[boneId]))
            {
                SetQuadColor(4 * k, c2);
                if (m_InColorPass)
                    m_ColorsChangedInPass = true;
                else if (mesh != null)
                    mesh.colors = colors;
                lastBoneColors[boneId] = c2;
            }
        }

        // Color's != (its four components as a vector, squared distance against the equality
        // threshold) in one call instead of five.
        private static bool ColorsDiffer(Color lhs, Color rhs)
        {
            Vector4 d = new Vector4(lhs.r - rhs.r, lhs.g - rhs.g, lhs.b - rhs.b, lhs.a - rhs.a);
            return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w >= kColorEqualitySqrThreshold;
        }

        // The tolerant operators' threshold: a squared distance of (1e-5)^2.
        private const float kColorEqualitySqrThreshold = 9.99999944E-11f;

        public void SetBaseColor(Color color)
        {
            baseColor = color;
        }

        public void SetBoneColor(string boneName, Color color, float blend)
        {
            int id = GetBoneId(boneName);
            if (id == -1)
                return;
            FindCurrentClip();
            ApplyBoneColor(id, color, blend);
        }

        private BoneColorFlash FlashOf(int id)
        {
            return boneFlashes != null && id >= 0 && id < boneFlashes.Length ? boneFlashes[id] : null;
        }

        public void FlashBone(string boneName, Color fromColor, float fromBlend, Color toColor, float toBlend,
                              float duration, int repeats, bool restoreWhenDone)
        {
            int id = GetBoneId(boneName);
            BoneColorFlash flash = FlashOf(id);
            if (flash == null)
                return;
            BoneColor bc = FindBone(boneName).boneColor;
            if (flash.IsFlashing)
            {
                bc.color = flash.restoreColor;
                bc.blend = flash.restoreBlend;
            }
            flash.Start(fromColor, fromBlend, toColor, toBlend, duration, repeats, restoreWhenDone, bc.color, bc.blend);
            if (flash.IsFlashing)
                SetBoneColor(boneName, fromColor, fromBlend);
        }

        public void StopFlash(string boneName)
        {
            BoneColorFlash flash = FlashOf(GetBoneId(boneName));
            if (flash == null)
                return;
            flash.Stop();
            ShowFlashEnd(boneName, flash);
        }

        private void ShowFlashEnd(string boneName, BoneColorFlash flash)
        {
            if (flash.restoreWhenDone)
                SetBoneColor(boneName, flash.restoreColor, flash.restoreBlend);
            else
                SetBoneColor(boneName, flash.currentColor, flash.currentBlend);
        }

        public void StopAllFlashes()
        {
            for (int id = 0; boneFlashes != null && id < boneFlashes.Length; id++)
            {
                if (!boneFlashes[id].IsFlashing)
                    continue;
                boneFlashes[id].Stop();
                BoneRecord bone = BoneOfId(id);
                if (bone != null)
                    ShowFlashEnd(bone.boneName, boneFlashes[id]);
            }
        }

        public void StopFlashShowBaseColor(string boneName)
        {
            BoneColorFlash flash = FlashOf(GetBoneId(boneName));
            if (flash == null)
                return;
            flash.Stop();
            BoneColor bc = FindBone(boneName).boneColor;
            SetBoneColor(boneName, bc.color, bc.blend);
        }

        public void ResetAllBoneColors()
        {
            for (int id = 0; boneFlashes != null && id < boneFlashes.Length; id++)
            {
                boneFlashes[id].Stop();
                BoneRecord bone = BoneOfId(id);
                if (bone != null)
                    SetBoneColor(bone.boneName, bone.boneColor.color, bone.boneColor.blend);
            }
        }

        private BoneRecord BoneOfId(int id)
        {
            if (boneIndexById == null || id < 0 || id >= boneIndexById.Length || boneIndexById[id] == -1)
                return null;
            return bones[boneIndexById[id]];
        }
    }
}
