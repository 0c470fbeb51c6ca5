/*
 * Poses a hierarchy at one moment of a clip by binding each curve afresh, evaluating it and
 * writing the result into the bound object. The time is wrapped first, then rotations, positions,
 * scales and float curves are written in that order. A transform value is stored whole through a
 * raw pointer and the transform is woken after it, while float curves go through the binding
 * cache's own setter. No binding is kept past its curve, so a later change to the hierarchy leaves
 * nothing stale here.
 */
#include "Runtime/Animation/GameObjectClipSampling.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Mono/MonoScript.h"

namespace
{
// Stores the floats at the transform's bound location, then wakes the transform as after
// loading, which drops its cached matrices and tells its components of the new pose.
void StoreTransformValue(const GenericBoundCurve& bound, const float* values, int count)
{
    float* location = static_cast<float*>(bound.targetPtr);
    for (int i = 0; i < count; ++i)
        location[i] = values[i];
    bound.targetObject->AwakeAfterLoad(0);
}

// The attribute has to be one of the three local pose names: for those BindCurve gives the address
// of x, from which the caller may write three or four floats.
bool BindTransformValue(Transform& root, const std::string& path, const char* attribute,
                        GenericBoundCurve& bound)
{
    return GetGenericAnimationBindingCache().BindCurve(root, path, ClassID_Transform, attribute, nullptr,
                                                       bound) == 1;
}
} // namespace

void SampleClipCurves(Transform& root, AnimationClip& clip, float wrappedTime)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    for (QuaternionCurve& record : clip.GetRotationCurves())
    {
        GenericBoundCurve bound;
        if (record.curve.GetKeyCount() < 2 ||
            !BindTransformValue(root, record.path, "m_LocalRotation", bound))
            continue;
        Quaternionf q = record.curve.Evaluate(wrappedTime);
        const float length = Magnitude(q);
        // A result of (0, 0, 0, 2) is stored as (0, 0, 0, 1). One of length zero has no direction
        // and would divide by zero, hence the identity.
        q = length >= 1e-5f ? Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length)
                            : Quaternionf(0, 0, 0, 1);
        const float values[4] = {q.x, q.y, q.z, q.w};
        StoreTransformValue(bound, values, 4);
    }
    for (bool scale : {false, true})
        for (Vector3Curve& record : scale ? clip.GetScaleCurves() : clip.GetPositionCurves())
        {
            GenericBoundCurve bound;
            if (record.curve.GetKeyCount() < 2 ||
                !BindTransformValue(root, record.path, scale ? "m_LocalScale" : "m_LocalPosition", bound))
                continue;
            const Vector3f v = record.curve.Evaluate(wrappedTime);
            const float values[3] = {v.x, v.y, v.z};
            StoreTransformValue(bound, values, 3);
        }
    for (FloatCurve& record : clip.GetFloatCurves())
    {
        GenericBoundCurve bound;
        if (record.curve.GetKeyCount() < 2)
            continue;
        MonoScript* script = record.script;
        if (cache.BindCurve(root, record.path, record.classID, record.attribute, script, bound) != 1)
            continue;
        // The wrapped time lies in the clip's range, which can reach past this curve's own keys,
        // so the clamped evaluation is used.
        GenericAnimationBindingCache::SetFloatAndApply(bound, record.curve.EvaluateClamped(wrappedTime));
    }
}

void SampleAnimation(Vantu::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    const float wrapped = AnimationState::WrapTime(time, clip.GetRange(), wrapMode);
    if (Transform* root = gameObject.GetTransform())
        SampleClipCurves(*root, clip, wrapped);
}
