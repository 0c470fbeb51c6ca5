using VantuEngine;

namespace Game
{
    // The travelling viewpoint of the floating effects. An animation clip moves the rig along the
    // newest segment; two tweens on the offset object add the framing of the next character on
    // top. The clip's two events become two notices for the owner: advance the scene, and arrived.
    public class EffectsRig : MonoBehaviour
    {
        // The one state the segment clips play under.
        public const string RigClipName = "EffectsRigClip";

        public UIRotationTween rotationTween;
        public UIPositionTween positionTween;
        [System.NonSerialized] public UIEventCallback.Callback onAdvance;
        [System.NonSerialized] public UIEventCallback.Callback onFinished;
        public float completionSpeed;
        [System.NonSerialized] public int pendingMoves;
        [System.NonSerialized] public bool completed;
        [System.NonSerialized] public Vector3 targetRotation;
        [System.NonSerialized] public Vector3 targetPosition;

        // What a move installs as the position tween's finished callback: the easing back to zero
        // ends nothing.
        private static UIEventCallback.Callback s_Nothing;

        private static UIEventCallback.Callback Nothing
        {
            get
            {
                if (s_Nothing == null)
                    s_Nothing = DoNothing;
                return s_Nothing;
            }
        }

        private static void DoNothing()
        {
        }

        private Animation Clips
        {
            get { return GetComponent<Animation>(); }
        }

        private Transform OffsetObject
        {
            get { return rotationTween != null ? rotationTween.transform : transform; }
        }

        private void SetRigSpeed(float speed)
        {
            Animation clips = Clips;
            AnimationState state = clips != null ? clips[RigClipName] : null;
            if (state != null)
                state.speed = speed;
        }

        public void Setup(AnimationClip clip, UIEventCallback.Callback finished, UIEventCallback.Callback advance)
        {
            onFinished = finished;
            onAdvance = advance;
            Animation clips = Clips;
            if (clips == null || clip == null)
                return;
            clips.AddClip(clip, RigClipName);
            clips.Play(RigClipName);
        }

        public void Play(Vector3 position, Vector3 rotation)
        {
            if (completed)
                return;
            targetPosition = position;
            targetRotation = rotation;
            pendingMoves++;
            SetRigSpeed(1f);
            Transform offset = OffsetObject;
            BeginRotation(rotationTween, offset.localEulerAngles, Vector3.zero);
            BeginMove(positionTween, offset.localPosition, Vector3.zero);
            if (positionTween != null)
                positionTween.SetOnFinished(Nothing);
        }

        public void OnArriveEvent()
        {
            if (completed || pendingMoves <= 0)
                return;
            pendingMoves--;
            if (pendingMoves != 0)
                return;
            SetRigSpeed(0f);
            if (rotationTween == null || positionTween == null ||
                (targetRotation.x == rotationTween.to.x && targetRotation.y == rotationTween.to.y &&
                 targetRotation.z == rotationTween.to.z && targetPosition.x == positionTween.to.x &&
                 targetPosition.y == positionTween.to.y && targetPosition.z == positionTween.to.z))
            {
                if (onFinished != null)
                    onFinished();
                return;
            }
            Transform offset = OffsetObject;
            BeginRotation(rotationTween, offset.localEulerAngles, targetRotation);
            BeginMove(positionTween, offset.localPosition, targetPosition);
            positionTween.SetOnFinished(Arrived);
        }

        private void Arrived()
        {
            if (onFinished != null)
                onFinished();
        }

        public void OnAdvanceEvent()
        {
            if (completed)
                return;
            if (onAdvance != null)
                onAdvance();
        }

        public void PlayClip(AnimationClip clip)
        {
            Animation clips = Clips;
            if (clips == null || clip == null)
                return;
            if (clips.GetClip(clip.name) == null)
                clips.AddClip(clip, clip.name);
            clips.Blend(clip.name);
            AnimationState state = clips[clip.name];
            if (state != null)
                state.blendMode = AnimationBlendMode.Additive;
        }

        public void Complete()
        {
            StopAllCoroutines();
            SetRigSpeed(completionSpeed);
            completed = true;
        }

        // Angles read from a rotation lie in [0, 360): they start in (-180, 180] so that the
        // easing takes the short way back to zero.
        public static void BeginRotation(UIRotationTween tween, Vector3 from, Vector3 to)
        {
            if (tween == null)
                return;
            tween.from = new Vector3(Signed(from.x), Signed(from.y), Signed(from.z));
            tween.to = to;
            tween.Factor = 0f;
            tween.enabled = true;
        }

        public static void BeginMove(UIPositionTween tween, Vector3 from, Vector3 to)
        {
            if (tween == null)
                return;
            tween.from = from;
            tween.to = to;
            tween.Factor = 0f;
            tween.enabled = true;
        }

        private static float Signed(float angle)
        {
            return angle > 180f ? angle - 360f : angle;
        }
    }
}
