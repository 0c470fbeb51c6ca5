/*
 * Turns spine, chest, neck, head and eyes towards a target in up to four weighted steps.
 * HumanLookAt fills a LookAt with references to the caller's poses, and its methods edit those
 * poses directly. The clamp rewrites the shared target, so it runs before the body, head and eye
 * steps, each of which aims from the pose the previous one left. LookAtRotation supplies every
 * turn.
 */
#include "Runtime/Gaitrix/HumanLookAt.h"

#include "Runtime/Gaitrix/HumanMath.h"
#include "Runtime/Gaitrix/HumanMuscles.h"

namespace gaitrix
{
namespace
{
float Clamp01(float v)
{
    return std::fmin(1.0f, std::fmax(0.0f, v));
}

struct LookAt
{
    const Human& human;
    const Skeleton& skeleton;
    SkeletonPose& local;
    SkeletonPose& global;
    float4 target;
    int32_t spine, chest, neck, head, leftEye, rightEye;

    xform& G(int32_t node) { return global.m_X.Get()[node]; }
    float4 Position(int32_t node) { return Vector3(G(node).t); }
    float4 Frame(int32_t node)
    {
        float4 frame;
        ApplyAxesPostRotation(frame, human, node, G(node).q);
        return frame;
    }

    // The eyes' midpoint of the reference pose carried by the head as it is now.
    float4 EyePoint()
    {
        if (leftEye == -1 || rightEye == -1)
            return Position(head);
        const xform* reference = human.m_SkeletonPose->m_X.Get();
        const float4 middle = 0.5f * (reference[leftEye].t + reference[rightEye].t);
        const xform& h = G(head);
        return Vector3(h.t + QuatRotate(h.q, h.s * Vector3(middle)));
    }

    // r is a turn in global space, hence on the left. Only this node's rotation is updated in both
    // poses; the nodes below it stay stale until their chain is rebuilt.
    void Turn(int32_t node, const float4& r)
    {
        G(node).q = Normalize(QuatMul(r, G(node).q));
        SkeletonPoseComputeLocalRotationChain(skeleton, global, local, node, node);
    }

    // The target moved onto the edge of the cone of (1 − wc)·180° about the head's look ray.
    void ClampTarget(float wc)
    {
        const float4 e = EyePoint();
        const float4 toTarget = target - e;
        const float d = Length3(toTarget);
        const float4 v = -1.0f * QuatRotate(Frame(head), float4{0, d, 0, 0});
        const float4 q = ShortestArc(v, toTarget);
        // c is the cosine of half the allowed angle, to match q.w. With wc 0.5 the limit is 90°
        // and c about 0.707; a target 120° off has q.w 0.5, which gives k about 0.29 and a new
        // target about 75° off the ray.
        const float c = std::cos((1 - wc) * 180 * 0.017453292f * 0.5f);
        float4 clamped = q;
        if (c > q.w)
        {
            const float k = (c - q.w) / c;
            clamped = {(1 - k) * q.x, (1 - k) * q.y, (1 - k) * q.z, c + (1 - c) * k};
        }
        // The rotation formula of a unit quaternion applied to the unnormalised one.
        const float4 u = Vector3(clamped);
        const float w = clamped.w;
        target = e + (2 * w * w - 1) * v + (2 * w) * Cross3(u, v) + (2 * Dot3(u, v)) * u;
    }

    void Body(float wb)
    {
        const float4 up{0, 1, 0, 0};
        const int32_t bones[2] = {spine, chest};
        for (int i = 0; i < 2; ++i)
        {
            if (bones[i] == -1)
                continue;
            // With a chest the spine takes half the weight and the chest all of it: 0.4 and 0.8
            // for wb 0.8. Without one the spine takes it all.
            const float w = i == 0 && chest != -1 ? 0.5f * wb : wb;
            Turn(bones[i], LookAtRotation(Position(bones[i]), Position(head), Frame(head), up, target, w));
            SkeletonPoseComputeGlobalChain(skeleton, local, global, head, spine);
        }
    }

    void Head(float wh)
    {
        const float4 up{0, 1, 0, 0};
        if (neck != -1)
            Turn(neck, LookAtRotation(Position(neck), EyePoint(), Frame(head), up, target, 0.5f * wh));
        // The ray starts at the eyes but turns about the head joint, so each turn moves its
        // origin; the later passes aim again from the new eye point.
        for (int pass = 0; pass < 3; ++pass)
        {
            Turn(head, LookAtRotation(Position(head), EyePoint(), Frame(head), up, target, wh * wh));
            SkeletonPoseComputeGlobalChain(skeleton, local, global, head, head);
        }
    }

    void Eyes(float we)
    {
        for (int32_t eye : {leftEye, rightEye})
        {
            if (eye == -1)
                continue;
            SkeletonPoseComputeGlobalChain(skeleton, local, global, eye, spine);
            const float4 p = Position(eye);
            // Pivot and origin coincide, so the ray only changes direction. LookAtRotation
            // subtracts the axis, so −X here means an eye looks along +X of its frame.
            Turn(eye, LookAtRotation(p, p, Frame(eye), float4{-1, 0, 0, 0}, target, we));
        }
    }
};
} // namespace

float4 LookAtRotation(const float4& pivot, const float4& origin, const float4& frame, const float4& axis,
                      const float4& target, float weight)
{
    const float d = Length3(target - origin);
    const float4 along = Vector3(origin) - QuatRotate(frame, d * Vector3(axis));
    const float4 f = ShortestArc(along - pivot, target - pivot);
    // Scaling x, y and z but not w shrinks the angle unevenly: weight 0.5 makes about 53° of a 90°
    // turn. A half turn has w 0, so normalising restores it in full.
    return Normalize(float4{weight * f.x, weight * f.y, weight * f.z, f.w});
}

void HumanLookAt(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    // EyePoint reads the eyes' places from the reference pose, so there is no look-at without it.
    if (!skeleton || human.m_SkeletonPose.IsNull())
        return;
    const float4& weights = pose.m_LookAtWeight;
    const float wc = Clamp01(weights.x), wb = Clamp01(weights.y), wh = Clamp01(weights.z),
                we = Clamp01(weights.w);
    const int32_t* nodes = human.m_HumanBoneIndex.data;
    LookAt step{human,           *skeleton,     local,        global,       Vector3(pose.m_LookAtPosition),
                nodes[kSpine],   nodes[kChest], nodes[kNeck], nodes[kHead], nodes[kLeftEye],
                nodes[kRightEye]};
    if (step.spine == -1 || step.head == -1)
        return;
    if (wc > 0)
        step.ClampTarget(wc);
    if (wb > 0)
        step.Body(wb);
    if (wh > 0)
        step.Head(wh);
    if (we > 0)
        step.Eyes(we);
}
} // namespace gaitrix
