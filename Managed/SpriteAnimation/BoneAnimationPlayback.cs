using VantuEngine;

namespace Glidebone
{
    // The legacy animation component's play control, forwarded; each form taking a clip name also
    // takes a clip index.
    public partial class BoneAnimation
    {
        public AnimationClip clip { get { return animationComponent.clip; } set { animationComponent.clip = value; } }
        public bool playAutomatically
        {
            get { return animationComponent.playAutomatically; }
            set { animationComponent.playAutomatically = value; }
        }
        public WrapMode wrapMode { get { return animationComponent.wrapMode; } set { animationComponent.wrapMode = value; } }
        public bool animatePhysics
        {
            get { return animationComponent.animatePhysics; }
            set { animationComponent.animatePhysics = value; }
        }
        public AnimationCullingType cullingType { get { return animationComponent.cullingType; } set { animationComponent.cullingType = value; } }
        public Bounds localBounds { get { return animationComponent.localBounds; } set { animationComponent.localBounds = value; } }
        public bool isPlaying { get { return animationComponent.isPlaying; } }

        public void Stop() { animationComponent.Stop(); }
        public void Stop(string name) { animationComponent.Stop(name); }
        public void Stop(int index) { if (CheckClipIndex(index)) animationComponent.Stop(GetClipName(index)); }
        public void Rewind() { animationComponent.Rewind(); }
        public void Rewind(string name) { animationComponent.Rewind(name); }
        public void Rewind(int index) { if (CheckClipIndex(index)) animationComponent.Rewind(GetClipName(index)); }
        public void Sample() { animationComponent.Sample(); }
        public bool IsPlaying(string name) { return animationComponent.IsPlaying(name); }
        public bool IsPlaying(int index) { return CheckClipIndex(index) && animationComponent.IsPlaying(GetClipName(index)); }
        public bool Play() { return animationComponent.Play(); }
        public bool Play(PlayMode mode) { return animationComponent.Play(mode); }
        public bool Play(AnimationPlayMode mode) { return animationComponent.Play(mode); }
        public bool Play(string name) { return animationComponent.Play(name); }
        public bool Play(string name, AnimationPlayMode mode) { return animationComponent.Play(name, mode); }
        public bool Play(int index, AnimationPlayMode mode)
        {
            return CheckClipIndex(index) && animationComponent.Play(GetClipName(index), mode);
        }
        public bool Play(string name, PlayMode mode) { return animationComponent.Play(name, mode); }
        public bool Play(int index) { return CheckClipIndex(index) && animationComponent.Play(GetClipName(index)); }
        public bool Play(int index, PlayMode mode) { return CheckClipIndex(index) && animationComponent.Play(GetClipName(index), mode); }
        public void CrossFade(string name) { animationComponent.CrossFade(name); }
        public void CrossFade(string name, float fadeLength) { animationComponent.CrossFade(name, fadeLength); }
        public void CrossFade(string name, float fadeLength, PlayMode mode) { animationComponent.CrossFade(name, fadeLength, mode); }
        public void CrossFade(int index) { if (CheckClipIndex(index)) animationComponent.CrossFade(GetClipName(index)); }
        public void CrossFade(int index, float fadeLength)
        {
            if (CheckClipIndex(index))
                animationComponent.CrossFade(GetClipName(index), fadeLength);
        }
        public void CrossFade(int index, float fadeLength, PlayMode mode)
        {
            if (CheckClipIndex(index))
                animationComponent.CrossFade(GetClipName(index), fadeLength, mode);
        }
        public void Blend(string name) { animationComponent.Blend(name); }
        public void Blend(string name, float targetWeight) { animationComponent.Blend(name, targetWeight); }
        public void Blend(string name, float targetWeight, float fadeLength) { animationComponent.Blend(name, targetWeight, fadeLength); }
        public void Blend(int index) { if (CheckClipIndex(index)) animationComponent.Blend(GetClipName(index)); }
        public void Blend(int index, float targetWeight)
        {
            if (CheckClipIndex(index))
                animationComponent.Blend(GetClipName(index), targetWeight);
        }
        public void Blend(int index, float targetWeight, float fadeLength)
        {
            if (CheckClipIndex(index))
                animationComponent.Blend(GetClipName(index), targetWeight, fadeLength);
        }

        // A queued copy plays at the frame rate of the clip it copies.
        private AnimationState AtClipSpeed(AnimationState queued, string name)
        {
            if (queued != null)
            {
                AnimationState source = animationComponent[name];
                if (source != null)
                    queued.speed = source.speed;
            }
            return queued;
        }

        public AnimationState PlayQueued(string name) { return AtClipSpeed(animationComponent.PlayQueued(name), name); }
        public AnimationState PlayQueued(string name, QueueMode queue)
        {
            return AtClipSpeed(animationComponent.PlayQueued(name, queue), name);
        }
        public AnimationState PlayQueued(string name, QueueMode queue, PlayMode mode)
        {
            return AtClipSpeed(animationComponent.PlayQueued(name, queue, mode), name);
        }
        public AnimationState PlayQueued(int index) { return PlayQueued(GetClipName(index)); }
        public AnimationState PlayQueued(int index, QueueMode queue) { return PlayQueued(GetClipName(index), queue); }
        public AnimationState PlayQueued(int index, QueueMode queue, PlayMode mode)
        {
            return CheckClipIndex(index) ? PlayQueued(GetClipName(index), queue, mode) : null;
        }
        public AnimationState CrossFadeQueued(string name)
        {
            return AtClipSpeed(animationComponent.CrossFadeQueued(name), name);
        }
        public AnimationState CrossFadeQueued(string name, float fadeLength)
        {
            return AtClipSpeed(animationComponent.CrossFadeQueued(name, fadeLength), name);
        }
        public AnimationState CrossFadeQueued(string name, float fadeLength, QueueMode queue)
        {
            return AtClipSpeed(animationComponent.CrossFadeQueued(name, fadeLength, queue), name);
        }
        public AnimationState CrossFadeQueued(string name, float fadeLength, QueueMode queue, PlayMode mode)
        {
            return AtClipSpeed(animationComponent.CrossFadeQueued(name, fadeLength, queue, mode), name);
        }
        public AnimationState CrossFadeQueued(int index)
        {
            return CheckClipIndex(index) ? CrossFadeQueued(GetClipName(index)) : null;
        }
        public AnimationState CrossFadeQueued(int index, float fadeLength)
        {
            return CheckClipIndex(index) ? CrossFadeQueued(GetClipName(index), fadeLength) : null;
        }
        public AnimationState CrossFadeQueued(int index, float fadeLength, QueueMode queue)
        {
            return CheckClipIndex(index) ? CrossFadeQueued(GetClipName(index), fadeLength, queue) : null;
        }
        public AnimationState CrossFadeQueued(int index, float fadeLength, QueueMode queue, PlayMode mode)
        {
            return CheckClipIndex(index) ? CrossFadeQueued(GetClipName(index), fadeLength, queue, mode) : null;
        }
        public int GetClipCount() { return animationComponent.GetClipCount(); }
        public void SyncLayer(int layer) { animationComponent.SyncLayer(layer); }
        public void AddClip(AnimationClip clip, string newName) { animationComponent.AddClip(clip, newName); }
        public void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame, bool addLoopFrame)
        {
            animationComponent.AddClip(clip, newName, firstFrame, lastFrame, addLoopFrame);
        }
        public void RemoveClip(AnimationClip clip) { animationComponent.RemoveClip(clip); }
    }
}
