#pragma once
// Sampling one clip once onto a game object's hierarchy, curve by curve, through the generic
// binding cache: the service behind GameObject.SampleAnimation when no animator samples the
// clip itself.
class AnimationClip;
class Transform;
namespace Vantu
{
class GameObject;
}

// The clip's curves at a time already wrapped into its range, written below the root: every
// rotation (normalised; the identity when shorter than 1e-5), position and scale, then every
// float curve clamped to its own keys. Curves of fewer than two keys and curves that do not
// bind are left out, without a message.
void SampleClipCurves(Transform& root, AnimationClip& clip, float wrappedTime);
// The time wrapped into the clip's range by the wrap mode (the state wrap modes), then the
// clip's curves on the game object's hierarchy.
void SampleAnimation(Vantu::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
