// Sampling of the legacy Animation component: binds every distinct curve of all states once,
// decides per binding which states contribute with which weight (layers, normalisation),
// evaluates, blends, applies additive states, writes and notifies the animated transforms.
#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Core/Transform/Transform.h"

namespace
{
// Weights up to this value count as zero, both when choosing states and when dividing by a total.
constexpr float kWeightEpsilon = 0.0001f;

// Additive states are left out here: they take no share of the normalised weights and are applied
// after the blend.
bool ParticipatesInBlend(const AnimationState& state)
{
    return state.GetClip() && state.IsEnabled() && state.GetWeight() > kWeightEpsilon &&
           state.GetBlendMode() == AnimationState::kBlend;
}

// A sum that has nearly cancelled out has no usable direction; identity avoids dividing by almost
// zero.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < 0.00001f)
        return Quaternionf(0, 0, 0, 1);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// The tables hold untyped pointers, so the caller must name the curve type that belongs to the
// binding's kind. Null means that this state does not drive the binding.
template <class Curve> Curve* CurveAt(const AnimationState& state, size_t index)
{
    const AnimationState::Curves& curves = state.GetCurves();
    return index < curves.size() ? static_cast<Curve*>(const_cast<void*>(curves[index])) : nullptr;
}

// Accumulates one binding over a list of (state, weight) contributions.
struct Contribution
{
    const AnimationState* state;
    float weight;
};

// Blends and writes one bound curve; false when no state contributed.
bool BlendBinding(const AnimationBoundCurve& bound, size_t index, const Contribution* contributions,
                  int count, Object*& lastWoken)
{
    // Every listed state must have a curve at this index, because the curves below are used
    // without a null test. Both blend paths ensure it when they build the list. An empty list
    // leaves the target's value as it was.
    if (count == 0)
        return false;
    const uint32_t kind = bound.GetKind();
    switch (kind)
    {
    case kBindUnbound:
        return false;
    case kBindPosition:
    case kBindScale:
    {
        // The first contribution starts the sum: most bindings have only one, at full weight.
        const Contribution& first = contributions[0];
        Vector3f sum =
            CurveAt<AnimationCurveVector3>(*first.state, index)->Evaluate(first.state->GetWrappedTime());
        if (first.weight != 1.0f)
            sum = sum * first.weight;
        for (int k = 1; k < count; ++k)
        {
            auto* curve = CurveAt<AnimationCurveVector3>(*contributions[k].state, index);
            // The weights already add up to one, so no division follows. Values 4 and 8 at weights
            // 0.25 and 0.75 give 1 + 6 = 7.
            sum = sum + curve->Evaluate(contributions[k].state->GetWrappedTime()) * contributions[k].weight;
        }
        Transform& transform = *static_cast<Transform*>(bound.targetObject);
        if (kind == kBindPosition)
            transform.SetLocalPositionQuietly(sum);
        else
            transform.SetLocalScaleQuietly(sum);
        return true;
    }
    case kBindRotation:
    {
        Quaternionf sum(0, 0, 0, 0);
        for (int k = 0; k < count; ++k)
        {
            auto* curve = CurveAt<AnimationCurveQuaternion>(*contributions[k].state, index);
            const Quaternionf q = curve->Evaluate(contributions[k].state->GetWrappedTime());
            // A quaternion and its negation are the same rotation, so one that points away from
            // the sum is subtracted instead of added. For w = 1 and w = -1 at weight 0.5 each, the
            // second has a negative dot product and the sum becomes w = 1; plain addition would
            // give zero.
            const float w = Dot(q, sum) < 0 ? -contributions[k].weight : contributions[k].weight;
            sum = Quaternionf(sum.x + q.x * w, sum.y + q.y * w, sum.z + q.z * w, sum.w + q.w * w);
        }
        static_cast<Transform*>(bound.targetObject)->SetLocalRotationQuietly(NormalizeOrIdentity(sum));
        return true;
    }
    default:
    {
        float sum = 0;
        for (int k = 0; k < count; ++k)
        {
            auto* curve = CurveAt<AnimationCurve>(*contributions[k].state, index);
            sum += curve->EvaluateClamped(contributions[k].state->GetWrappedTime()) * contributions[k].weight;
        }
        const bool written = bound.SetFloatValue(sum);
        // Waking is delayed until a curve of another object is written, so a run of curves on one
        // object wakes it once. For curves on A, A and B, A is woken at B's first write, and B by
        // the caller after its loop. Without that last call the final object would never be woken.
        if (written && (kind == kBindFloat || kind == kBindBool) && bound.targetObject != lastWoken)
        {
            if (lastWoken)
                lastWoken->AwakeAfterLoad(0);
            lastWoken = bound.targetObject;
        }
        return written;
    }
    }
}
} // namespace

// Turns raw state weights into shares that add up to one. The states must be sorted by layer,
// highest first, with equal layers adjacent. A negative weight on entry marks a state that does
// not drive the binding; it takes no share and leaves as zero.
void Animation::CalculateWeights(const AnimationState* const* states, int count, float* weights)
{
    float remaining = 1.0f;
    int groupStart = 0;
    while (groupStart < count)
    {
        int groupEnd = groupStart + 1;
        while (groupEnd < count && states[groupEnd]->GetLayer() == states[groupStart]->GetLayer())
            ++groupEnd;
        float groupWeight = 0;
        for (int i = groupStart; i < groupEnd; ++i)
            if (weights[i] >= 0)
                groupWeight += weights[i];
        // A layer whose weights exceed one is scaled down to fit what the higher layers left; a
        // lighter layer keeps its own proportions. Two states at weight 1 on the top layer get 0.5
        // each.
        const float scale = remaining / std::max(groupWeight, 1.0f);
        for (int i = groupStart; i < groupEnd; ++i)
            if (weights[i] >= 0)
                weights[i] *= scale;
        // The next layer gets what this one left uncovered. A top layer at 0.4 leaves 0.6, so a
        // state at weight 1 below it gets 0.6. A layer weight of one or more leaves nothing.
        remaining = std::max(remaining - remaining * groupWeight, 0.0f);
        groupStart = groupEnd;
    }
    float total = 0;
    for (int i = 0; i < count; ++i)
        if (weights[i] >= 0)
            total += weights[i];
    // Fills up a total below one: a lone state at weight 0.5 is divided by 0.5 and drives the
    // binding fully.
    for (int i = 0; i < count; ++i)
        weights[i] = weights[i] >= 0 && total > kWeightEpsilon ? weights[i] / total : 0.0f;
}

void Animation::WatchTargets()
{
    // Drops the old registrations first and resets both flags, so the loop starts from a clean
    // state after each rebuild.
    UnwatchTargets();
    for (const AnimationBoundCurve& bound : m_BoundCurves)
    {
        Object* target = bound.GetKind() == kBindUnbound ? nullptr : bound.targetObject;
        // The curves of one object come one after another: most repeats are the last one.
        if (!target || (!m_WatchedTargets.empty() && m_WatchedTargets.back() == target) ||
            target->HasEventCallback(this, &Animation::OnTargetEvent))
            continue;
        target->AddEventCallback(this, &Animation::OnTargetEvent);
        // Registration is confirmed by asking again. If an object did not take the callback, its
        // destruction would go unnoticed, so validation falls back to looking up targets by
        // instance ID.
        if (!target->HasEventCallback(this, &Animation::OnTargetEvent))
            m_LookUpTargets = true;
        else
            m_WatchedTargets.push_back(target);
    }
}

void Animation::UnwatchTargets()
{
    // These pointers are dereferenced, which is valid because OnTargetEvent takes an object off
    // the list when it is about to be destroyed.
    for (Object* target : m_WatchedTargets)
        target->RemoveEventCallback(this, &Animation::OnTargetEvent);
    m_WatchedTargets.clear();
    m_TargetGone = false;
    m_LookUpTargets = false;
}

void Animation::OnTargetEvent(void* userData, Object* sender, int32_t eventType)
{
    if (eventType != kWillDestroyEvent)
        return;
    Animation& animation = *static_cast<Animation*>(userData);
    // The destroyed object's observers go with it: it is no longer watched.
    auto found = std::find(animation.m_WatchedTargets.begin(), animation.m_WatchedTargets.end(), sender);
    if (found != animation.m_WatchedTargets.end())
    {
        *found = animation.m_WatchedTargets.back();
        animation.m_WatchedTargets.pop_back();
    }
    // Only a flag is set during the destruction; the bindings are dropped at the start of the next
    // sampling.
    animation.m_TargetGone = true;
}

void Animation::ValidateBoundCurves()
{
    bool valid = !m_TargetGone;
    // The lookup is needed only when some target could not be watched; otherwise the destroy
    // events alone decide.
    if (valid && m_LookUpTargets)
    {
        // One hold of the registry lock for the whole pass; consecutive records of one target
        // share one lookup.
        int32_t checkedID = 0;
        const Object* checkedObject = nullptr;
        LockObjectRegistry();
        for (const AnimationBoundCurve& bound : m_BoundCurves)
        {
            if (bound.GetKind() == kBindUnbound)
                continue;
            if (checkedID != 0 && bound.targetInstanceID == checkedID && bound.targetObject == checkedObject)
                continue;
            // Compares pointers without dereferencing the target, which may already be gone.
            // Looking up by ID also catches a new object that was created at the old address.
            if (Object::IDToPointerUnlocked(bound.targetInstanceID) != bound.targetObject)
            {
                valid = false;
                break;
            }
            checkedID = bound.targetInstanceID;
            checkedObject = bound.targetObject;
        }
        UnlockObjectRegistry();
    }
    if (valid)
        return;
    // The bindings hold raw target pointers, so one lost target discards them all. The dirty flag
    // makes SampleInternal bind again in the same pass.
    DropBindings();
    m_DirtyFlags |= kRebindDirty;
}

void Animation::SortStates()
{
    // CalculateWeights relies on this order: it shares out weight from the highest layer down and
    // finds a layer by its adjacent states. The name settles the order within a layer, and states
    // equal in both keep their places.
    std::stable_sort(m_States.begin(), m_States.end(),
                     [](const AnimationState* a, const AnimationState* b)
                     {
                         if (a->GetLayer() != b->GetLayer())
                             return a->GetLayer() > b->GetLayer();
                         return a->GetName() > b->GetName();
                     });
}

void Animation::RebuildBindings()
{
    CurveKeySet keys;
    Vantu::GameObject* gameObject = GetGameObject();
    Transform* root = gameObject ? gameObject->GetTransform() : nullptr;
    auto keyOf = [](const std::string& path, int32_t classID, const std::string& attribute,
                    MonoScript* script, uint32_t& cachedHash)
    {
        CurveBindingKey key{path, classID, attribute, script, cachedHash};
        // The hash is written back into the clip's curve through the reference, so other states
        // and later rebuilds reuse it. Zero stands for not yet computed.
        if (cachedHash == 0)
        {
            AnimationBinder::HashKey(key);
            cachedHash = key.hash;
        }
        return key;
    };
    static const std::string kRotation = "m_LocalRotation", kPosition = "m_LocalPosition",
                             kScale = "m_LocalScale";
    // Visits every curve of a clip with its key.
    auto visit = [&](AnimationClip& clip, auto&& use)
    {
        for (QuaternionCurve& c : clip.GetRotationCurves())
            use(keyOf(c.path, ClassID_Transform, kRotation, nullptr, c.hash), c.curve.GetKeyCount(),
                &c.curve);
        for (Vector3Curve& c : clip.GetPositionCurves())
            use(keyOf(c.path, ClassID_Transform, kPosition, nullptr, c.hash), c.curve.GetKeyCount(),
                &c.curve);
        for (Vector3Curve& c : clip.GetScaleCurves())
            use(keyOf(c.path, ClassID_Transform, kScale, nullptr, c.hash), c.curve.GetKeyCount(), &c.curve);
        for (FloatCurve& c : clip.GetFloatCurves())
            use(keyOf(c.path, c.classID, c.attribute, c.script, c.hash), c.curve.GetKeyCount(), &c.curve);
    };
    if (root)
    {
        // The first pass only gathers keys. Curves of different clips with the same path, class,
        // attribute and script share one key, and so one binding.
        for (AnimationState* state : m_States)
            if (AnimationClip* clip = state->GetClip())
                visit(*clip, [&](const CurveBindingKey& key, int, const void*)
                      { AnimationBinder::InsertKey(keys, key); });
        // Gives each key the index of its binding. The second pass uses that index to place every
        // state's curves, so slot i means the same target in all tables.
        GetAnimationBinder().BindCurves(keys, *root, m_BoundCurves, m_AnimatedTransforms,
                                        m_TransformChangeMask);
    }
    for (AnimationState* state : m_States)
    {
        state->AllocateCurves(m_BoundCurves.size());
        AnimationClip* clip = state->GetClip();
        if (!clip || !root)
            continue;
        AnimationState::Curves& curves = state->GetOwnCurves();
        visit(*clip,
              [&](const CurveBindingKey& key, int keyCount, const void* curve)
              {
                  // Leaving such a slot empty also guarantees that any curve found in a table has
                  // at least two keys, which ApplyAdditiveStates needs when it reads the first
                  // one.
                  if (keyCount < 2)
                      return; // a single key is bound but never sampled
                  auto found = keys.find(key);
                  if (found == keys.end())
                      return;
                  const AnimationBoundCurve& bound = m_BoundCurves[size_t(found->index)];
                  const uint32_t kind = bound.GetKind();
                  // A state that does not mix this transform keeps an empty slot and so takes no
                  // weight from the states that do.
                  if ((kind == kBindPosition || kind == kBindRotation || kind == kBindScale) &&
                      !state->ShouldMixTransform(*static_cast<Transform*>(bound.targetObject)))
                      return;
                  curves[size_t(found->index)] = curve;
              });
    }
    WatchTargets();
    // The cached state masks belong to the old bindings. A count of zero no longer matches any
    // non-empty active set, so CollectActiveStates computes them again.
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~uint32_t(kRebindDirty);
}

// Finds the states that blend now and caches, per binding, which of them have a curve. The masks
// are rebuilt only when the set or its order changes; a mere change of weight keeps them. False
// means there are too many states for the fast path.
bool Animation::CollectActiveStates()
{
    AnimationState* active[kMaxActiveStates];
    int count = 0;
    for (AnimationState* state : m_States)
    {
        if (!ParticipatesInBlend(*state))
            continue;
        // Returns before the cached set is touched, so that set and its masks still match each
        // other when the number of states drops again.
        if (count == kMaxActiveStates)
            return false;
        active[count++] = state;
    }
    bool same = count == m_ActiveStateCount;
    for (int k = 0; same && k < count; ++k)
        same = active[k] == m_ActiveStates[k];
    if (same)
        return true;
    std::copy(active, active + count, m_ActiveStates);
    m_ActiveStateCount = count;
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        uint32_t mask = 0;
        for (int k = 0; k < count; ++k)
        {
            const AnimationState::Curves& curves = active[k]->GetCurves();
            // Bit k stands for the active state at position k. With A, B and C active and curves
            // in A and C, the mask is 1 + 4 = 5. The maximum number of active states must
            // therefore fit the 32 bits.
            if (i < curves.size() && curves[i])
                mask |= 1u << k;
        }
        m_BoundCurves[i].stateMask = mask;
    }
    return true;
}

// Blends using the cached masks. Current weights are read on every pass, so a fade needs no new
// masks.
void Animation::BlendFastPath()
{
    float weights[kMaxActiveStates];
    Contribution contributions[kMaxActiveStates];
    int contributionCount = 0;
    uint32_t previousMask = 0;
    Object* lastWoken = nullptr;
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        const AnimationBoundCurve& bound = m_BoundCurves[i];
        const uint32_t mask = bound.stateMask;
        if (mask == 0)
            continue;
        // Shares depend only on which states drive the binding, so neighbours with equal masks
        // reuse them. For mask 5 and three active states, the middle one enters as -1 and the
        // other two share the whole weight.
        if (mask != previousMask || contributionCount == 0)
        {
            previousMask = mask;
            for (int k = 0; k < m_ActiveStateCount; ++k)
                weights[k] = (mask & (1u << k)) ? m_ActiveStates[k]->GetWeight() : -1.0f;
            CalculateWeights(m_ActiveStates, m_ActiveStateCount, weights);
            contributionCount = 0;
            for (int k = 0; k < m_ActiveStateCount; ++k)
                if (mask & (1u << k))
                    contributions[contributionCount++] = Contribution{m_ActiveStates[k], weights[k]};
        }
        BlendBinding(bound, i, contributions, contributionCount, lastWoken);
    }
    if (lastWoken)
        lastWoken->AwakeAfterLoad(0);
}

// Does the same blend over all states with no limit on their number. It works out participation
// and shares anew for every binding instead of using the cached masks.
void Animation::BlendSlowPath()
{
    const int count = int(m_States.size());
    std::vector<float> weights(static_cast<size_t>(count));
    std::vector<Contribution> contributions;
    contributions.reserve(size_t(count));
    Object* lastWoken = nullptr;
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        for (int k = 0; k < count; ++k)
        {
            const AnimationState& state = *m_States[size_t(k)];
            const AnimationState::Curves& curves = state.GetCurves();
            const bool has = i < curves.size() && curves[i];
            // Testing for the curve here keeps states without one out of the contributions, since
            // -1 comes back from CalculateWeights as zero.
            weights[size_t(k)] = ParticipatesInBlend(state) && has ? state.GetWeight() : -1.0f;
        }
        CalculateWeights(m_States.data(), count, weights.data());
        contributions.clear();
        for (int k = 0; k < count; ++k)
            if (weights[size_t(k)] > kWeightEpsilon)
                contributions.push_back(Contribution{m_States[size_t(k)], weights[size_t(k)]});
        BlendBinding(m_BoundCurves[i], i, contributions.data(), int(contributions.size()), lastWoken);
    }
    if (lastWoken)
        lastWoken->AwakeAfterLoad(0);
}

// Adds each additive state's change since its first key to the value the transform holds, so it
// has to run after the blend. Layers play no part, and each weight is clamped to 0 to 1 on its
// own. Bindings other than position, rotation and scale are skipped.
void Animation::ApplyAdditiveStates()
{
    std::vector<AnimationState*> additive;
    for (AnimationState* state : m_States)
        if (state->GetBlendMode() == AnimationState::kAdditive && state->GetClip() && state->IsEnabled() &&
            state->GetWeight() > kWeightEpsilon)
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        const AnimationBoundCurve& bound = m_BoundCurves[i];
        const uint32_t kind = bound.GetKind();
        if (kind != kBindPosition && kind != kBindRotation && kind != kBindScale)
            continue;
        Transform& transform = *static_cast<Transform*>(bound.targetObject);
        bool any = false;
        if (kind == kBindRotation)
        {
            Quaternionf value = transform.GetLocalRotation();
            for (AnimationState* state : additive)
            {
                auto* curve = CurveAt<AnimationCurveQuaternion>(*state, i);
                if (!curve)
                    continue;
                any = true;
                const float a = std::clamp(state->GetWeight(), 0.0f, 1.0f);
                const Quaternionf r = curve->GetKey(0).value;
                const Quaternionf q = curve->Evaluate(state->GetWrappedTime());
                // The rotation from the first key to the current pose. Flipping it to a
                // non-negative w makes the scaling below take the shorter way round.
                Quaternionf d = Conjugate(r) * q;
                if (d.w < 0)
                    d = Quaternionf(-d.x, -d.y, -d.z, -d.w);
                // Moves from identity towards the change by the weight, then normalises. A 90
                // degree turn about z is (0, 0, 0.707, 0.707); at weight 0.5 it becomes (0, 0,
                // 0.354, 0.854), normalised (0, 0, 0.383, 0.924), which is 45 degrees.
                const Quaternionf scaled =
                    NormalizeOrIdentity(Quaternionf(a * d.x, a * d.y, a * d.z, 1 + a * (d.w - 1)));
                // Multiplication order matters for rotations, so additive states act in their
                // sorted order.
                value = value * scaled;
            }
            if (any)
                transform.SetLocalRotationQuietly(NormalizeOrIdentity(value));
            continue;
        }
        Vector3f value = kind == kBindPosition ? transform.GetLocalPosition() : transform.GetLocalScale();
        for (AnimationState* state : additive)
        {
            auto* curve = CurveAt<AnimationCurveVector3>(*state, i);
            if (!curve)
                continue;
            any = true;
            const float a = std::clamp(state->GetWeight(), 0.0f, 1.0f);
            // With a first key of 1, a current value of 3 and weight 0.5, this adds 1. At the
            // first key's value it adds nothing.
            value = value + (curve->Evaluate(state->GetWrappedTime()) - curve->GetKey(0).value) * a;
        }
        if (!any)
            continue;
        if (kind == kBindPosition)
            transform.SetLocalPositionQuietly(value);
        else
            transform.SetLocalScaleQuietly(value);
    }
}

// Runs one sampling pass in a fixed order: stale targets are dropped before anything dereferences
// them, bindings and state order are brought up to date before weights are computed, and additive
// states follow the blend.
void Animation::SampleInternal()
{
    ValidateBoundCurves();
    if (m_DirtyFlags & kRebindDirty)
        RebuildBindings();
    if (m_DirtyFlags & kResortDirty)
    {
        SortStates();
        // Mask bits follow state positions, so a new order needs the active set and its masks
        // collected again.
        m_ActiveStateCount = 0;
        m_DirtyFlags &= ~uint32_t(kResortDirty);
    }
    if (m_BoundCurves.empty())
        return;
    if (!CollectActiveStates())
        BlendSlowPath();
    else if (m_ActiveStateCount > 0)
        BlendFastPath();
    ApplyAdditiveStates();
    // The quiet setters leave notification to this point, so a transform with several animated
    // properties is notified once, after its blended and additive values are final.
    const uint32_t mask = m_TransformChangeMask | (m_AnimatePhysics ? 16u : 0u);
    for (Transform* transform : m_AnimatedTransforms)
        transform->NotifyTransformChanged(mask);
}
