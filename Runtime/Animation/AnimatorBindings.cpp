/*
 * Merges the bindings of a controller's clips into one ordered layout, attaches that layout to a
 * scene hierarchy or a skeleton, and copies evaluated values into the scene. CreateAnimationSet
 * comes first, and the set it returns feeds CreateControllerBindings or
 * CreateOptimizedControllerBindings, whose value state points into that set, so the set has to
 * outlive the bindings. Each value is addressed by its index within its kind (position, rotation,
 * scale, float or object), and several functions derive that index again by counting entries in
 * set order, so the order must stay the same everywhere. Skeleton bindings are a separate path
 * that writes whole poses by node index. The write functions mostly set transforms quietly, and
 * NotifyTransforms sends the change bits afterwards. Bindings register destroy callbacks with
 * their own address as user data, which the destroy functions remove again.
 */
#include "Runtime/Animation/AnimatorBindings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Gaitrix/ClipMotion.h"
#include "Runtime/Gaitrix/Skeleton.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"
#include "Runtime/Player/WebFiles/Crc32.h"

using gaitrix::float4;
using gaitrix::ValueConstant;
using gaitrix::memory::Allocator;

namespace AnimatorBindings
{
namespace
{
constexpr int32_t kTransformClassID = ClassID_Transform;
constexpr int32_t kAnimatorClassID = ClassID_Animator;
constexpr uint8_t kParameterCustomType = 8;
// Compared per component by DiffersFromConstant, so a constant within this distance of the scene's
// value counts as already in place.
constexpr float kSceneTolerance = 0.00001f;

const gaitrix::Skeleton* SkeletonOf(const gaitrix::AvatarConstant* avatar)
{
    return avatar ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

// Zero for a null avatar, a missing skeleton or a missing ID array. The other helpers rely on
// this: a positive count means that SkeletonOf and its IDs can be dereferenced.
int32_t SkeletonNodeCount(const gaitrix::AvatarConstant* avatar)
{
    const gaitrix::Skeleton* skeleton = SkeletonOf(avatar);
    return skeleton && skeleton->m_ID.Get() ? int32_t(skeleton->m_Count) : 0;
}

// The skeleton node whose ID is the path hash, or -1.
int32_t SkeletonNodeOf(const gaitrix::AvatarConstant* avatar, uint32_t pathHash)
{
    // The count test has to come first, because SkeletonOf is dereferenced without a null check of
    // its own.
    return SkeletonNodeCount(avatar) > 0 ? gaitrix::SkeletonFindNode(*SkeletonOf(avatar), pathHash) : -1;
}

// The root-motion bone when it lies in the skeleton, else -1.
int32_t RootMotionNode(const gaitrix::AvatarConstant* avatar)
{
    return avatar && avatar->m_RootMotionBoneIndex >= 0 && avatar->m_RootMotionBoneIndex < SkeletonNodeCount(avatar)
               ? avatar->m_RootMotionBoneIndex
               : -1;
}

// The nodes an evaluation writes back to transforms: a human's human nodes (the hips first), or
// the root-motion bone of a generic avatar.
std::vector<int32_t> RequiredNodes(const gaitrix::AvatarConstant& avatar)
{
    // The order matters to CreateSkeletonBindings, which walks up the ancestors of the first entry
    // and marks just the node itself for the later ones.
    std::vector<int32_t> nodes;
    const int32_t nodeCount = SkeletonNodeCount(&avatar);
    if (avatar.IsHuman())
    {
        const int32_t* human = avatar.m_HumanSkeletonIndexArray.Get();
        // Entries outside the skeleton are skipped, and a null index array gives an empty list.
        for (uint32_t i = 0; human && i < avatar.m_HumanSkeletonIndexCount; ++i)
            if (human[i] >= 0 && human[i] < nodeCount)
                nodes.push_back(human[i]);
    }
    else if (RootMotionNode(&avatar) >= 0)
        nodes.push_back(RootMotionNode(&avatar));
    return nodes;
}

// The transform attribute of a binding (1 position, 2 rotation, 3 scale), or 0.
int32_t TransformAttribute(const GenericBinding& binding)
{
    if (binding.classID != kTransformClassID || binding.attribute < 1 || binding.attribute > 3)
        return 0;
    return int32_t(binding.attribute);
}

// How many consecutive curves a binding takes up in a clip. Summing this over a clip's bindings in
// order gives each one's first curve: position, rotation, float, float start at 0, 3, 7 and 8.
int32_t CurveCount(const GenericBinding& binding)
{
    const int32_t attribute = TransformAttribute(binding);
    return attribute == kBindRotation ? 4 : attribute != 0 ? 3 : 1;
}

bool IsParameterBinding(const GenericBinding& binding)
{
    return binding.classID == kAnimatorClassID && binding.customType == kParameterCustomType;
}

// The order of the merged bindings: transforms first by attribute then path; the others by
// class, object-reference flag, custom type, path, script and attribute.
struct BindingOrder
{
    // Bindings that compare equal share one entry of the merged map. For transforms just the
    // attribute and path count, so the same bone's position in two clips is one entry whatever
    // their other fields hold. Sorting by attribute also groups all positions, then rotations,
    // then scales.
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        const int32_t ta = TransformAttribute(a), tb = TransformAttribute(b);
        if ((ta != 0) != (tb != 0))
            return ta != 0;
        if (ta != 0)
            return ta != tb ? ta < tb : a.path < b.path;
        // Class, custom type and path come before the attribute, so float bindings on the same
        // component end up next to each other. SetFloatValues gains from this, since it wakes an
        // object once per run of writes.
        if (a.classID != b.classID)
            return a.classID < b.classID;
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        if (a.script.GetInstanceID() != b.script.GetInstanceID())
            return a.script.GetInstanceID() < b.script.GetInstanceID();
        return a.attribute < b.attribute;
    }
};

// What all clips together say about one binding. Once animated is set it stays set, and the
// constant then no longer matters; an entry that is not animated holds a constant on which all
// clips binding it agree.
struct MergedBinding
{
    bool animated = false;
    // Tells a stored constant from the zeros the array starts with, so that the first clip's
    // values are taken over and not compared.
    bool hasConstant = false;
    float constant[4] = {};
    // Filled in set order.
    uint32_t kind = 0;
    // The position within the binding's kind, not within the whole set. It stays -1 for kinds
    // without an index map, such as parameters.
    int32_t index = -1;
};

typedef std::map<GenericBinding, MergedBinding, BindingOrder> MergedBindings;

// Folds one clip's bindings into the merged map.
void MergeClip(AnimationClip& clip, const ClipMuscleConstant& muscle, MergedBindings& merged)
{
    const gaitrix::Clip& data = gaitrix::GetClip(muscle);
    // A clip numbers its curves streamed first, then dense, then constant, so any curve from this
    // number on reads from the constant array.
    const uint64_t animatedCurves = uint64_t(data.m_StreamedClip.curveCount) + data.m_DenseClip.m_CurveCount;
    const float* constants = data.m_ConstantClip.data.Get();
    const uint64_t constantCount = constants ? data.m_ConstantClip.dataSize : 0;
    uint64_t curve = 0;
    for (const GenericBinding& binding : clip.m_ClipBindingConstant.genericBindings)
    {
        const int32_t count = CurveCount(binding);
        MergedBinding& entry = merged[binding];
        const bool transform = TransformAttribute(binding) != 0;
        // This wraps around for a curve below animatedCurves, which is harmless because the next
        // test checks that case before it uses the index.
        const uint64_t constantIndex = curve - animatedCurves;
        // Only transform bindings that lie wholly in the constant array may stay constant. With 5
        // streamed and 2 dense curves, a rotation at curve 7 has constant index 0 and needs 4
        // constants; with just 3 present it counts as animated. Floats, object references and
        // parameters are always marked animated, which CreateAnimationSet relies on when it counts
        // constants.
        if (!transform || curve < animatedCurves || constantIndex + uint64_t(count) > constantCount)
            entry.animated = true;
        else if (!entry.animated)
        {
            const float* values = constants + constantIndex;
            // The first clip's constant becomes the reference. A later clip holding other values
            // makes the binding animated, since one stored constant could not serve both. The
            // comparison is bitwise, so 0 and -0 count as different.
            if (!entry.hasConstant)
            {
                std::memcpy(entry.constant, values, sizeof(float) * size_t(count));
                entry.hasConstant = true;
            }
            else if (std::memcmp(entry.constant, values, sizeof(float) * size_t(count)) != 0)
                entry.animated = true;
        }
        // The position advances for every binding, whatever branch was taken, as each later
        // binding's curve depends on the sizes of those before it.
        curve += uint64_t(count);
    }
}

// The checks run from special to general: a transform attribute decides first, then the
// object-reference flag, then the parameter type. Anything left is a plain float.
uint32_t ValueKindOf(const GenericBinding& binding)
{
    switch (TransformAttribute(binding))
    {
    case kBindPosition:
        return gaitrix::kPositionValue;
    case kBindRotation:
        return gaitrix::kRotationValue;
    case kBindScale:
        return gaitrix::kScaleValue;
    default:
        break;
    }
    if (binding.isPPtrCurve)
        return gaitrix::kObjectValue;
    if (IsParameterBinding(binding))
        return gaitrix::kParameterValue;
    return gaitrix::kFloatValue;
}

// Returns -1 for kinds that have no routing table. Parameters fall in this group, so they receive
// no index and appear in none of the set's binding lists.
int MapOfKind(uint32_t kind)
{
    switch (kind)
    {
    case gaitrix::kPositionValue:
        return gaitrix::kPositionMap;
    case gaitrix::kRotationValue:
        return gaitrix::kRotationMap;
    case gaitrix::kScaleValue:
        return gaitrix::kScaleMap;
    case gaitrix::kFloatValue:
        return gaitrix::kFloatMap;
    case gaitrix::kObjectValue:
        return gaitrix::kObjectMap;
    default:
        return -1;
    }
}

// Fills a clip entry's routing tables and bound curve count. A curve position the clip does not
// have (its bindings list more curves than it holds) routes nothing.
bool BuildClipEntry(gaitrix::AnimationSetClip& entry, AnimationClip& clip, const MergedBindings& merged,
                    const int32_t kindCounts[gaitrix::kIndexMapCount], Allocator& allocator)
{
    // One table per kind, as long as the set's count of that kind, with -1 meaning that this clip
    // has no curve for the value. Kinds without bindings get a size of 0 and no table.
    for (int map = 0; map < gaitrix::kIndexMapCount; ++map)
    {
        entry.m_IndexMapSizes[map] = kindCounts[map];
        if (kindCounts[map] == 0)
            continue;
        entry.m_IndexMaps[map] = allocator.AllocateArray<int16_t>(size_t(kindCounts[map]));
        // Tables allocated so far stay in the entry. The set already owns the entry, so the
        // caller's DestroyAnimationSet takes care of them.
        if (!entry.m_IndexMaps[map])
            return false;
        std::fill(entry.m_IndexMaps[map], entry.m_IndexMaps[map] + kindCounts[map], int16_t(-1));
    }
    const gaitrix::Clip& data = gaitrix::GetClip(*entry.m_Clip);
    // The same split as in MergeClip, here in signed 64-bit so that sums over long binding lists
    // cannot overflow.
    const int64_t animatedCurves = int64_t(data.m_StreamedClip.curveCount) + data.m_DenseClip.m_CurveCount;
    const int64_t totalCurves = gaitrix::GetClipCurveCount(*entry.m_Clip);
    int64_t curve = 0, evaluationCount = 0;
    for (const GenericBinding& binding : clip.m_ClipBindingConstant.genericBindings)
    {
        const int32_t count = CurveCount(binding);
        auto found = merged.find(binding);
        const int map = found != merged.end() ? MapOfKind(found->second.kind) : -1;
        // The table maps a set index to the binding's first curve in this clip. If a bone's
        // rotation is the set's rotation 2 and starts at curve 3 here, rotation entry 2 becomes 3.
        // Entries are 16 bits wide, so a curve beyond INT16_MAX is left at -1 and not truncated.
        if (map >= 0 && found->second.index >= 0 && curve + count <= totalCurves && curve <= INT16_MAX)
            entry.m_IndexMaps[map][found->second.index] = int16_t(curve);
        // Constant transforms do not raise the count by themselves, so a tail made up of them is
        // left out. With 7 animated curves followed by a constant position at 7 to 9 the count is
        // 7; a float at curve 10 after them raises it to 11.
        if (TransformAttribute(binding) == 0 || curve < animatedCurves)
            evaluationCount = curve + count;
        curve += count;
    }
    const gaitrix::staticvector<int32_t, ClipMuscleConstant::kIndexCount>& indices =
        entry.m_Clip->m_IndexArray;
    // Curves the muscle clip refers to through its index array must be covered as well, even when
    // no binding reached that far. A negative index cannot raise the count.
    for (int32_t i = 0; i < ClipMuscleConstant::kIndexCount; ++i)
        if (indices[i] < totalCurves)
            evaluationCount = std::max<int64_t>(evaluationCount, int64_t(indices[i]) + 1);
    // Bindings may list more curves than the clip holds, so the count is cut to the real total.
    entry.m_BoundCurveCount = int32_t(std::min(evaluationCount, totalCurves));
    return true;
}

// Sets the mask's flag of one value of the set's layout.
void SetMaskFlag(gaitrix::ValueArrayMask& mask, const ValueConstant& value, bool flag)
{
    OffsetPtr<bool>* flags = nullptr;
    uint32_t count = 0;
    switch (gaitrix::StorageOf(value.m_Type))
    {
    case gaitrix::kIntStorage:
        flags = &mask.m_IntValues, count = mask.m_IntCount;
        break;
    case gaitrix::kFloatStorage:
        flags = &mask.m_FloatValues, count = mask.m_FloatCount;
        break;
    case gaitrix::kPositionStorage:
        flags = &mask.m_PositionValues, count = mask.m_PositionCount;
        break;
    case gaitrix::kQuaternionStorage:
        flags = &mask.m_QuaternionValues, count = mask.m_QuaternionCount;
        break;
    case gaitrix::kScaleStorage:
        flags = &mask.m_ScaleValues, count = mask.m_ScaleCount;
        break;
    default:
        return;
    }
    // The flag arrays are sized from the mask's own counts, so an index beyond them is dropped and
    // not written.
    if (value.m_Index < count)
        flags->Get()[value.m_Index] = flag;
}

// Fills the runtime half of the set: clip entries, the list of bound values, one mask per layer,
// and the parameter lookups. The binding lists and counts in the set must be complete before this
// runs. False means an allocation failed, and the caller then destroys the set.
bool BuildSetConstant(AnimationSetBindings& set, const gaitrix::ControllerConstant& controller,
                      const std::vector<AnimationClip*>& resolved, const MergedBindings& merged,
                      const int32_t kindCounts[gaitrix::kIndexMapCount], Allocator& allocator)
{
    // Stored in the set at once, so that a failure further down still leaves it reachable for
    // DestroyAnimationSet.
    set.setConstant = gaitrix::CreateAnimationSet(controller, uint32_t(resolved.size()), allocator);
    if (!set.setConstant)
        return false;
    gaitrix::AnimationSet& constant = *set.setConstant;
    // Object-reference curves select an instance ID of the clip's table: one word per entry.
    static_assert(sizeof(PPtr<Object>) == sizeof(int32_t), "the integer table holds instance IDs");
    constant.m_IntegerStride = int32_t(sizeof(PPtr<Object>) / sizeof(int32_t));
    for (size_t i = 0; i < resolved.size(); ++i)
    {
        AnimationClip* clip = resolved[i];
        const ClipMuscleConstant* muscle = clip ? clip->GetRuntimeAsset() : nullptr;
        // A missing clip, or one without a runtime asset, leaves its entry as created. The entries
        // after it keep their positions, so clip indices still match the list passed in.
        if (!muscle)
            continue;
        gaitrix::AnimationSetClip& entry = constant.m_Clips[i];
        entry.m_Clip = muscle;
        entry.m_ClipIndex = int32_t(i);
        const auto& mapping = clip->m_ClipBindingConstant.pptrCurveMapping;
        // The table points into the clip's own mapping vector, and m_Clip into the clip's runtime
        // asset. Nothing is copied, so the clip has to stay loaded and its mapping unchanged for
        // as long as the set lives.
        entry.m_IntegerTable = reinterpret_cast<const int32_t*>(mapping.data());
        entry.m_IntegerCount = int32_t(mapping.size());
        if (!BuildClipEntry(entry, *clip, merged, kindCounts, allocator))
            return false;
    }

    // The bound values: floats, object references, transform values.
    const uint32_t valueCount =
        uint32_t(set.floatBindingCount + set.objectBindingCount + set.transformBindingCount);
    constant.m_BoundValues = gaitrix::CreateValueArrayConstant(valueCount, gaitrix::kFloatValue, allocator);
    if (!constant.m_BoundValues || constant.m_BoundValues->m_Count != valueCount)
        return false;
    ValueConstant* values = constant.m_BoundValues->m_ValueArray.Get();
    int32_t v = 0;
    // Floats and object references are identified by their attribute, transform values further
    // down by their path hash. The last field is the index within the kind in all three loops.
    for (int32_t i = 0; i < set.floatBindingCount; ++i)
        values[v++] = ValueConstant{set.floatBindings[i].attribute, 0, gaitrix::kFloatValue, uint32_t(i)};
    for (int32_t i = 0; i < set.objectBindingCount; ++i)
        values[v++] = ValueConstant{set.objectBindings[i].attribute, 0, gaitrix::kObjectValue, uint32_t(i)};
    // Indexed directly by the binding kind, which runs from 1 to 3, so slot 0 stays unused.
    int32_t withinKind[4] = {};
    for (int32_t i = 0; i < set.transformBindingCount; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        const uint32_t kind = binding.kind == kBindPosition   ? gaitrix::kPositionValue
                              : binding.kind == kBindRotation ? gaitrix::kRotationValue
                                                              : gaitrix::kScaleValue;
        // Counting here gives the same indices as MergedBinding::index, because the list was
        // written in the same order. Positions A and B followed by rotation A get 0, 1 and 0.
        values[v++] = ValueConstant{binding.pathHash, 0, kind, uint32_t(withinKind[binding.kind]++)};
    }

    // Per layer: floats always; everything else when the layer's mask lets its ID through. A
    // layer without mask elements lets everything through.
    for (uint32_t layer = 0; layer < constant.m_LayerCount; ++layer)
    {
        const gaitrix::SkeletonMask* skeletonMask = controller.Layer(layer).m_SkeletonMask.Get();
        const uint32_t elements = skeletonMask ? skeletonMask->m_Count : 0;
        // Each layer gets its own mask shaped like the bound values, with one flag for each value.
        gaitrix::ValueArrayMask* mask = gaitrix::CreateValueArrayMask(*constant.m_BoundValues, allocator);
        if (!mask)
            return false;
        constant.m_LayerMasks[layer] = mask;
        for (uint32_t i = 0; i < valueCount; ++i)
        {
            const ValueConstant& value = values[i];
            // Without mask elements the loop below does not run and this start value is final.
            // With elements, one with a matching ID and a weight above zero is enough to let the
            // value in.
            bool in = value.m_Type == gaitrix::kFloatValue || elements == 0;
            for (uint32_t e = 0; e < elements; ++e)
            {
                const gaitrix::SkeletonMaskElement& element = skeletonMask->m_Data.Get()[e];
                in = in || (element.m_PathHash == value.m_ID && element.m_Weight > 0);
            }
            SetMaskFlag(*mask, value, in);
        }
    }

    // Animator parameters driven by float curves.
    const gaitrix::ValueConstant* parameters =
        controller.m_Values.IsNull() ? nullptr : controller.m_Values->m_ValueArray.Get();
    // For each controller parameter the first float binding on the Animator class with the
    // parameter's ID is recorded. A parameter without a match keeps the entry it was created with.
    for (uint32_t p = 0; parameters && p < constant.m_ValueCount; ++p)
        for (int32_t i = 0; i < set.floatBindingCount; ++i)
            if (set.floatBindings[i].classID == kAnimatorClassID &&
                set.floatBindings[i].attribute == parameters[p].m_ID)
            {
                constant.m_ValueMap[p] = i;
                break;
            }
    const uint32_t gravityID = gaitrix::GetWellKnownValueID(gaitrix::kGravityWeightValue);
    // The first bound value with this ID wins, and its index within its kind is stored. When no
    // value carries the ID, the field keeps what CreateAnimationSet gave it.
    for (uint32_t i = 0; i < valueCount; ++i)
        if (values[i].m_ID == gravityID)
        {
            constant.m_GravityWeightIndex = int32_t(values[i].m_Index);
            break;
        }
    return true;
}
} // namespace

// Records the transform and everything below it, parents before children, with the CRC of each
// path relative to the starting transform. The unfinished CRC state is handed down, so a child
// hashes just its own name and not the full path again. Null children are skipped. The recursion
// goes as deep as the hierarchy.
void CollectTransformPaths(Transform& transform, uint32_t crcState, std::vector<TransformPathRecord>& records,
                           const gaitrix::AvatarConstant* avatar)
{
    TransformPathRecord record;
    // The finished hash is the inverted state. The state itself must stay as it is, since the
    // children go on from it.
    record.pathHash = ~crcState;
    record.transform = &transform;
    record.nodeIndex = SkeletonNodeOf(avatar, record.pathHash);
    records.push_back(record);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        if (!child)
            continue;
        // The separator is added only once some name has been hashed: a direct child of the root
        // hashes as "Hips" and its child as "Hips/Spine", with no leading slash. Each child starts
        // from a copy, so siblings do not affect each other.
        uint32_t state = crcState;
        if (state != Crc32Init())
            state = Crc32Update(state, "/", 1);
        const Vantu::GameObject* gameObject = child->GetGameObject();
        const char* name = gameObject ? gameObject->GetName() : "";
        state = Crc32Update(state, name, std::strlen(name));
        CollectTransformPaths(*child, state, records, avatar);
    }
}

// Works in steps that depend on each other: merge all clips, give every binding a kind and an
// index, allocate the lists, fill them in the same order, then build the runtime constant. Returns
// null if an allocation fails, with everything built so far released. The result belongs to the
// caller, who frees it with DestroyAnimationSet and the same allocator.
AnimationSetBindings* CreateAnimationSet(const gaitrix::ControllerConstant& controller,
                                         const std::vector<PPtr<AnimationClip>>& clips, Allocator& allocator)
{
    std::vector<AnimationClip*> resolved;
    resolved.reserve(clips.size());
    MergedBindings merged;
    for (const PPtr<AnimationClip>& reference : clips)
    {
        AnimationClip* clip = reference;
        // Null clips are kept in the list too, so a clip's position here equals its position in
        // the input.
        resolved.push_back(clip);
        if (const ClipMuscleConstant* muscle = clip ? clip->GetRuntimeAsset() : nullptr)
            MergeClip(*clip, *muscle, merged);
    }

    AnimationSetBindings* set = allocator.AllocateArray<AnimationSetBindings>(1);
    if (!set)
        return nullptr;

    // Kinds and indices in set order: animated bindings first, then the constant ones.
    int32_t kindCounts[gaitrix::kIndexMapCount] = {};
    int32_t constantTransforms = 0, constantValues = 0;
    // Two passes over the sorted map put the animated bindings in front and the constant ones
    // behind, for each kind. With position A and rotation A animated and position B constant, the
    // position indices are A 0 and B 1, and the transform list becomes position A, rotation A,
    // position B.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& [binding, entry] : merged)
        {
            if (entry.animated != (pass == 0))
                continue;
            entry.kind = ValueKindOf(binding);
            const int map = MapOfKind(entry.kind);
            if (map >= 0)
                entry.index = kindCounts[map]++;
            // The second pass meets only transforms, because MergeClip marks everything else as
            // animated. That is why the kind needs no check before counting.
            if (pass == 1)
            {
                ++constantTransforms;
                constantValues += CurveCount(binding);
            }
        }
    set->floatBindingCount = kindCounts[gaitrix::kFloatMap];
    set->objectBindingCount = kindCounts[gaitrix::kObjectMap];
    set->transformBindingCount = kindCounts[gaitrix::kPositionMap] + kindCounts[gaitrix::kRotationMap] +
                                 kindCounts[gaitrix::kScaleMap];
    // Constant transforms form the tail of the list. In the example of three transforms with one
    // constant position this gives 3 - 1 = 2, and constantValueCount is 3.
    set->firstConstantTransformBinding = set->transformBindingCount - constantTransforms;
    set->constantValueCount = constantValues;
    set->floatBindings = allocator.AllocateArray<GenericBinding>(size_t(set->floatBindingCount));
    set->objectBindings = allocator.AllocateArray<GenericBinding>(size_t(set->objectBindingCount));
    set->transformBindings = allocator.AllocateArray<TransformBinding>(size_t(set->transformBindingCount));
    set->constantValues = allocator.AllocateArray<float>(size_t(set->constantValueCount));
    // A null array is a failure only when its count is above zero.
    const bool allocated = (set->floatBindingCount == 0 || set->floatBindings) &&
                           (set->objectBindingCount == 0 || set->objectBindings) &&
                           (set->transformBindingCount == 0 || set->transformBindings) &&
                           (set->constantValueCount == 0 || set->constantValues);
    if (!allocated)
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    int32_t transform = 0, constantValue = 0;
    // Must repeat the passes and the map order used above. The transform list is filled by a
    // running position, and the indices within each kind agree with it only because both loops
    // visit the entries in the same order.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [binding, entry] : merged)
        {
            if (entry.animated != (pass == 0))
                continue;
            // Floats and object references go to the index they were given. Parameters are left
            // out of every list.
            if (entry.kind == gaitrix::kFloatValue)
                set->floatBindings[entry.index] = binding;
            else if (entry.kind == gaitrix::kObjectValue)
                set->objectBindings[entry.index] = binding;
            else if (entry.kind != gaitrix::kParameterValue)
            {
                set->transformBindings[transform++] =
                    TransformBinding{binding.path, TransformAttribute(binding)};
                // Constants are packed without gaps, 3 floats for a position or scale and 4 for a
                // rotation. Readers must step through them with the same sizes, as CreateBindings
                // does.
                if (pass == 1)
                    for (int32_t c = 0; c < CurveCount(binding); ++c)
                        set->constantValues[constantValue++] = entry.constant[c];
            }
        }
    if (!BuildSetConstant(*set, controller, resolved, merged, kindCounts, allocator))
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    return set;
}

// Also called on sets that are only partly built, so any of the arrays may still be null. The set
// itself goes last because its fields are read until then.
void DestroyAnimationSet(AnimationSetBindings* set, Allocator& allocator)
{
    if (!set)
        return;
    gaitrix::DestroyAnimationSet(set->setConstant, allocator);
    allocator.DeallocateArray(set->floatBindings);
    allocator.DeallocateArray(set->objectBindings);
    allocator.DeallocateArray(set->transformBindings);
    allocator.DeallocateArray(set->constantValues);
    allocator.DeallocateArray(set);
}

namespace
{
float4 ToFloat4(const Vector3f& v)
{
    return float4{v.x, v.y, v.z, 0};
}
float4 ToFloat4(const Quaternionf& q)
{
    return float4{q.x, q.y, q.z, q.w};
}

// Whether a value differs from the constant by the tolerance or more in any component.
bool DiffersFromConstant(const float4& value, int32_t kind, const float* constant)
{
    float scene[4];
    std::memcpy(scene, &value, sizeof(scene));
    // The fourth component of a position or scale is padding and is not compared. A rotation is
    // compared component by component, so a quaternion and its negation count as different
    // although they describe the same rotation.
    const int count = kind == kBindRotation ? 4 : 3;
    for (int c = 0; c < count; ++c)
        if (std::fabs(scene[c] - constant[c]) >= kSceneTolerance)
            return true;
    return false;
}

float4 LocalValue(const Transform& transform, int32_t kind)
{
    return kind == kBindPosition   ? ToFloat4(transform.GetLocalPosition())
           : kind == kBindRotation ? ToFloat4(transform.GetLocalRotation())
                                   : ToFloat4(transform.GetLocalScale());
}

// The pose is indexed by skeleton node. Null means that the path is no skeleton node, or that the
// default pose is missing or too short for it.
const gaitrix::xform* DefaultPoseOf(const gaitrix::AvatarConstant& avatar, uint32_t pathHash)
{
    const int32_t node = SkeletonNodeOf(&avatar, pathHash);
    const gaitrix::SkeletonPose* pose = avatar.m_DefaultPose.Get();
    return node >= 0 && pose && pose->m_X.Get() && uint32_t(node) < pose->m_Count ? &pose->m_X.Get()[node]
                                                                                   : nullptr;
}

float4 PoseValue(const gaitrix::xform& pose, int32_t kind)
{
    return kind == kBindPosition ? pose.t : kind == kBindRotation ? pose.q : pose.s;
}

// A linear search in depth-first order. When siblings share a name, and therefore a path hash, the
// first one found is used.
Transform* FindRecord(const std::vector<TransformPathRecord>& records, uint32_t pathHash)
{
    for (const TransformPathRecord& record : records)
        if (record.pathHash == pathHash)
            return record.transform;
    return nullptr;
}

// How the two forms of controller bindings find the scene.
struct BindingScene
{
    // Refers to the caller's list without copying it, so a BindingScene must not outlive the list
    // it was made from.
    const std::vector<TransformPathRecord>& records;
    const gaitrix::AvatarConstant* avatar;
    // When set, transform values come from the avatar's default pose and targets are matched by
    // skeleton node and not by path hash.
    bool optimized;

    // The target of a float or object binding: by path, or without a hierarchy the exposed
    // transform of the binding's skeleton node.
    Transform* Target(uint32_t pathHash) const
    {
        if (!optimized)
            return FindRecord(records, pathHash);
        // A path outside the skeleton has no target here, even if some transform has the same path
        // hash. A node that no transform in the records stands for gives null as well.
        const int32_t node = SkeletonNodeOf(avatar, pathHash);
        if (node < 0)
            return nullptr;
        for (const TransformPathRecord& record : records)
            if (record.nodeIndex == node)
                return record.transform;
        return nullptr;
    }
    // What the scene holds for a transform binding; false when nothing is known.
    bool Value(const TransformBinding& binding, float4& value) const
    {
        if (optimized)
        {
            // The avatar is dereferenced unchecked, so it may not be null in the optimized form.
            // CreateOptimizedControllerBindings ensures this by taking it by reference.
            const gaitrix::xform* pose = DefaultPoseOf(*avatar, binding.pathHash);
            if (pose)
                value = PoseValue(*pose, binding.kind);
            return pose != nullptr;
        }
        const Transform* transform = FindRecord(records, binding.pathHash);
        if (transform)
            value = LocalValue(*transform, binding.kind);
        return transform != nullptr;
    }
};

// Clears every entry that points to the object being destroyed, so that later writes and the
// callback removal do not touch it. Other events are ignored.
void ForgetDestroyedTarget(void* userData, Object* sender, int32_t eventType)
{
    if (eventType != kWillDestroyEvent)
        return;
    auto* bindings = static_cast<ControllerBindings*>(userData);
    // Transform entries keep their kind even without a target. WriteTransforms counts entries by
    // kind to find each value's index, so a changed kind would shift all later values of that kind
    // to the wrong transforms. Float and object entries are found by their own position and can
    // simply become unbound.
    auto forget = [sender](GenericBoundCurve* entries, int32_t count, bool keepKind)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            if (entries[i].targetObject != sender)
                continue;
            entries[i].targetObject = nullptr;
            entries[i].targetPtr = nullptr;
            entries[i].customBinding = nullptr;
            if (!keepKind)
                entries[i].kind = GenericBoundCurve::kUnbound;
        }
    };
    forget(bindings->transformEntries, bindings->transformCount, true);
    forget(bindings->floatEntries, bindings->floatCount, false);
    forget(bindings->objectEntries, bindings->objectCount, false);
}

// An object bound by several entries is visited once for each of them, so the function passed in
// must cope with repeats.
template <class F> void ForEachTarget(const ControllerBindings& bindings, F f)
{
    for (const auto& [entries, count] : {std::make_pair(bindings.transformEntries, bindings.transformCount),
                                         std::make_pair(bindings.floatEntries, bindings.floatCount),
                                         std::make_pair(bindings.objectEntries, bindings.objectCount)})
        for (int32_t i = 0; i < count; ++i)
            if (entries[i].targetObject)
                f(*entries[i].targetObject);
}

// Sizes the arrays for all bindings of the set, including constants that CreateBindings decides
// not to bind, so indices within a kind hold for both. The counts are incremented in place and
// must start at zero.
bool AllocateValues(gaitrix::ValueArray& values, const AnimationSetBindings& set, Allocator& allocator)
{
    for (int32_t i = 0; i < set.transformBindingCount; ++i)
    {
        const int32_t kind = set.transformBindings[i].kind;
        ++(kind == kBindPosition   ? values.m_PositionCount
           : kind == kBindRotation ? values.m_QuaternionCount
                                   : values.m_ScaleCount);
    }
    values.m_FloatCount = set.floatBindingCount;
    values.m_IntCount = set.objectBindingCount;
    // The four-component values are aligned to 16 bytes, the plain floats and integers below to 4.
    values.m_PositionValues.Reset(allocator.AllocateArray<float4>(values.m_PositionCount, 16));
    values.m_QuaternionValues.Reset(allocator.AllocateArray<float4>(values.m_QuaternionCount, 16));
    values.m_ScaleValues.Reset(allocator.AllocateArray<float4>(values.m_ScaleCount, 16));
    values.m_FloatValues.Reset(allocator.AllocateArray<float>(values.m_FloatCount, 4));
    values.m_IntValues.Reset(allocator.AllocateArray<int32_t>(values.m_IntCount, 4));
    return (values.m_PositionCount == 0 || values.m_PositionValues.Get()) &&
           (values.m_QuaternionCount == 0 || values.m_QuaternionValues.Get()) &&
           (values.m_ScaleCount == 0 || values.m_ScaleValues.Get()) &&
           (values.m_FloatCount == 0 || values.m_FloatValues.Get()) &&
           (values.m_IntCount == 0 || values.m_IntValues.Get());
}

// Creates the value arrays and the tables that lead from skeleton nodes and layers to them. The
// avatar, controller and set constant are only pointed to and must outlive the state.
bool MakeValueState(ControllerBindings& bindings, const AnimationSetBindings& set,
                    const gaitrix::AvatarConstant* avatar, const gaitrix::ControllerConstant& controller,
                    Allocator& allocator)
{
    AnimatorValueState* state = allocator.AllocateArray<AnimatorValueState>(1);
    // Attached before any check, so that DestroyControllerBindings can release a half-built state.
    bindings.state = state;
    if (!state || !AllocateValues(state->values, set, allocator))
        return false;
    state->avatar = avatar;
    state->controller = &controller;
    state->setConstant = set.setConstant;
    state->nodeCount = SkeletonNodeCount(avatar);
    // Ordered as position, rotation, scale, so that the kind minus 1 picks the table in the last
    // loop.
    int32_t** nodeMaps[3] = {&state->nodePositionIndex, &state->nodeRotationIndex, &state->nodeScaleIndex};
    for (int32_t** map : nodeMaps)
    {
        *map = allocator.AllocateArray<int32_t>(size_t(state->nodeCount));
        if (state->nodeCount > 0 && !*map)
            return false;
        // -1 marks a node for which the set has no value of that kind.
        std::fill(*map, *map + state->nodeCount, -1);
    }
    state->layerCount = int32_t(controller.m_LayerCount);
    state->layerFlags = allocator.AllocateArray<uint8_t>(size_t(state->layerCount));
    if (state->layerCount > 0 && !state->layerFlags)
        return false;
    const int32_t rootMotionNode = RootMotionNode(avatar);
    for (int32_t layer = 0; layer < state->layerCount; ++layer)
    {
        // The flag becomes 1 when the layer's mask lists the root-motion bone with a weight above
        // zero. It stays 0 for a layer without a mask and for an avatar without such a bone.
        uint8_t flag = 0;
        const gaitrix::SkeletonMask* mask = controller.Layer(uint32_t(layer)).m_SkeletonMask.Get();
        if (rootMotionNode >= 0 && mask)
            for (uint32_t e = 0; e < mask->m_Count; ++e)
            {
                const gaitrix::SkeletonMaskElement& element = mask->m_Data.Get()[e];
                // SkeletonOf and its ID array are valid here, because RootMotionNode returns a
                // node only for a skeleton that has IDs.
                flag |= element.m_PathHash == SkeletonOf(avatar)->m_ID.Get()[rootMotionNode] && element.m_Weight > 0;
            }
        state->layerFlags[layer] = flag;
    }
    int32_t withinKind[4] = {};
    for (int32_t i = 0; i < set.transformBindingCount; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        // Counted before the node lookup, so bindings outside the skeleton still use up their
        // index. If the first rotation is not a node and the second is node 5, then
        // nodeRotationIndex[5] is 1.
        const int32_t index = withinKind[binding.kind]++;
        const int32_t node = SkeletonNodeOf(avatar, binding.pathHash);
        if (node >= 0)
            (*nodeMaps[binding.kind - 1])[node] = index;
    }
    return true;
}

// The scene's current values as the value array's defaults; transform values from the avatar's
// default pose where the hierarchy is optimised away.
void FillDefaults(const ControllerBindings& bindings, const AnimationSetBindings& set,
                  const BindingScene& scene)
{
    gaitrix::ValueArray& values = bindings.state->values;
    int32_t withinKind[4] = {};
    // Covers the whole transform list and runs only for an optimized hierarchy. Values that the
    // default pose lacks are left untouched.
    for (int32_t i = 0; scene.optimized && i < set.transformBindingCount; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        const int32_t index = withinKind[binding.kind]++;
        float4 value;
        if (!scene.Value(binding, value))
            continue;
        (binding.kind == kBindPosition   ? values.m_PositionValues.Get()
         : binding.kind == kBindRotation ? values.m_QuaternionValues.Get()
                                         : values.m_ScaleValues.Get())[index] = value;
    }
    // An optimized hierarchy has no transform entries, so this loop and the one above do not both
    // run, and they can share the counters.
    for (int32_t i = 0; i < bindings.transformCount; ++i)
    {
        const GenericBoundCurve& entry = bindings.transformEntries[i];
        // Has to advance for entries without a target too, or the following values would land in
        // the wrong slots.
        const int32_t index = withinKind[entry.kind]++;
        const auto* transform = static_cast<const Transform*>(entry.targetObject);
        if (!transform)
            continue;
        if (entry.kind == kBindPosition)
            values.m_PositionValues.Get()[index] = ToFloat4(transform->GetLocalPosition());
        else if (entry.kind == kBindRotation)
            values.m_QuaternionValues.Get()[index] = ToFloat4(transform->GetLocalRotation());
        else
            values.m_ScaleValues.Get()[index] = ToFloat4(transform->GetLocalScale());
    }
    // Unbound entries are skipped, as they have no object to read from. Their slots keep the value
    // they were allocated with.
    for (int32_t i = 0; i < bindings.floatCount; ++i)
        if (bindings.floatEntries[i].kind != GenericBoundCurve::kUnbound)
            values.m_FloatValues.Get()[i] = bindings.floatEntries[i].GetValue();
    for (int32_t i = 0; i < bindings.objectCount; ++i)
        if (bindings.objectEntries[i].kind != GenericBoundCurve::kUnbound)
            values.m_IntValues.Get()[i] = bindings.objectEntries[i].GetPPtrValue();
}

// Shared by both public creators. Bindings without a target keep their place as empty entries,
// since an entry's position is what ties it to its value. Returns null when an allocation fails,
// after releasing what was built.
ControllerBindings* CreateBindings(const AnimationSetBindings& set, Transform& root,
                                   const gaitrix::AvatarConstant* avatar,
                                   const gaitrix::ControllerConstant& controller, bool compareWithScene,
                                   Allocator& allocator, bool optimized)
{
    std::vector<TransformPathRecord> records;
    CollectTransformPaths(root, Crc32Init(), records, avatar);
    const BindingScene scene{records, avatar, optimized};

    // Constant bindings past the last one the scene does not hold already need no writing.
    int32_t toBind = set.transformBindingCount;
    if (compareWithScene)
    {
        toBind = set.firstConstantTransformBinding;
        int32_t constantOffset = 0;
        // Finds the last constant that the scene does not match. With constants at 4, 5 and 6 of
        // which only 5 differs, toBind becomes 6: entry 4 is bound although it matches, and 6 is
        // dropped. Cutting only at the end keeps the entries a prefix of the set's list, so the
        // indices within each kind still agree.
        for (int32_t i = set.firstConstantTransformBinding; i < set.transformBindingCount; ++i)
        {
            const TransformBinding& binding = set.transformBindings[i];
            const int32_t count = binding.kind == kBindRotation ? 4 : 3;
            float4 value;
            // A binding for which the scene has no value does not count as different, as there is
            // nothing to write it to.
            if (scene.Value(binding, value) && constantOffset + count <= set.constantValueCount &&
                DiffersFromConstant(value, binding.kind, set.constantValues + constantOffset))
                toBind = i + 1;
            // Advances for skipped bindings as well, because the constants are packed in list
            // order.
            constantOffset += count;
        }
    }

    ControllerBindings* bindings = allocator.AllocateArray<ControllerBindings>(1);
    if (!bindings)
        return nullptr;
    // Also true when the set has no constant transforms at all, but never when the comparison was
    // not asked for.
    bindings->allConstantsMatch = compareWithScene && toBind == set.firstConstantTransformBinding;
    // Without a hierarchy there are no transforms to write one by one, so the list stays empty
    // while floats and objects are bound as usual.
    bindings->transformCount = optimized ? 0 : toBind;
    bindings->floatCount = set.floatBindingCount;
    bindings->objectCount = set.objectBindingCount;
    bindings->transformEntries = allocator.AllocateArray<GenericBoundCurve>(size_t(bindings->transformCount));
    bindings->floatEntries = allocator.AllocateArray<GenericBoundCurve>(size_t(set.floatBindingCount));
    bindings->objectEntries = allocator.AllocateArray<GenericBoundCurve>(size_t(set.objectBindingCount));
    if ((bindings->transformCount > 0 && !bindings->transformEntries) ||
        (set.floatBindingCount > 0 && !bindings->floatEntries) ||
        (set.objectBindingCount > 0 && !bindings->objectEntries))
    {
        DestroyControllerBindings(bindings, allocator);
        return nullptr;
    }

    int32_t withinKind[4] = {};
    for (int32_t i = 0; i < bindings->transformCount; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        GenericBoundCurve& entry = bindings->transformEntries[i];
        // Taken before the target lookup so that a missing transform does not shift the indices
        // after it.
        const int32_t index = withinKind[binding.kind]++;
        entry.kind = binding.kind;
        entry.targetObject = FindRecord(records, binding.pathHash);
        if (!entry.targetObject)
            continue;
        // Any bound transform sets both the position and the rotation bit, whatever its kind, and
        // scale adds bit 8. A single bound scale therefore gives 11.
        bindings->changeMask |= 1 | 2 | (binding.kind == kBindScale ? 8 : 0);
        // Remembers which value of each kind belongs to the root, so WriteRootTransform can reach
        // it without a search.
        if (entry.targetObject == &root)
            (binding.kind == kBindPosition   ? bindings->rootPosition
             : binding.kind == kBindRotation ? bindings->rootRotation
                                             : bindings->rootScale) = index;
    }
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    for (int32_t i = 0; i < set.floatBindingCount; ++i)
    {
        GenericBoundCurve& entry = bindings->floatEntries[i];
        Transform* target = scene.Target(set.floatBindings[i].path);
        // A failed bind resets the entry, so nothing half filled in stays behind and the write
        // functions see it as unbound.
        if (!target || cache.BindGeneric(set.floatBindings[i], *target, entry) == -1)
            entry = GenericBoundCurve();
    }
    for (int32_t i = 0; i < set.objectBindingCount; ++i)
    {
        GenericBoundCurve& entry = bindings->objectEntries[i];
        Transform* target = scene.Target(set.objectBindings[i].path);
        if (!target || cache.BindPPtrGeneric(set.objectBindings[i], *target, entry) == -1)
            entry = GenericBoundCurve();
    }
    if (!MakeValueState(*bindings, set, avatar, controller, allocator))
    {
        DestroyControllerBindings(bindings, allocator);
        return nullptr;
    }
    // Registered under the address of the bindings, which must therefore not move until
    // DestroyControllerBindings. The check keeps a target with several entries from getting the
    // callback more than once.
    ForEachTarget(*bindings,
                  [bindings](Object& target)
                  {
                      if (!target.HasEventCallback(bindings, &ForgetDestroyedTarget))
                          target.AddEventCallback(bindings, &ForgetDestroyedTarget);
                  });
    // Has to follow MakeValueState, which allocates the arrays filled here, and the binding loops,
    // whose entries are read.
    FillDefaults(*bindings, set, scene);
    return bindings;
}
} // namespace

// The avatar may be null here: targets are found by path, and the node tables are then simply
// empty.
ControllerBindings* CreateControllerBindings(const AnimationSetBindings& set, Transform& root,
                                             const gaitrix::AvatarConstant* avatar,
                                             const gaitrix::ControllerConstant& controller,
                                             bool compareWithScene, Allocator& allocator)
{
    return CreateBindings(set, root, avatar, controller, compareWithScene, allocator, false);
}

// Use this when the bones have no transforms of their own. Transform values then exist only in the
// value state, and the skeleton maps tell which node each belongs to.
ControllerBindings* CreateOptimizedControllerBindings(const AnimationSetBindings& set, Transform& root,
                                                      const gaitrix::AvatarConstant& avatar,
                                                      const gaitrix::ControllerConstant& controller,
                                                      bool compareWithScene, Allocator& allocator)
{
    return CreateBindings(set, root, &avatar, controller, compareWithScene, allocator, true);
}

void DestroyControllerBindings(ControllerBindings* bindings, Allocator& allocator)
{
    if (!bindings)
        return;
    // Must run before the entries are freed, since they are the list of targets to unregister
    // from. Targets destroyed earlier were already cleared by ForgetDestroyedTarget and are not
    // visited.
    ForEachTarget(*bindings, [bindings](Object& target)
                  { target.RemoveEventCallback(bindings, &ForgetDestroyedTarget); });
    if (AnimatorValueState* state = bindings->state)
    {
        // Only the arrays that the state allocated are freed. The avatar, controller and set
        // constant belong to others.
        allocator.DeallocateArray(state->values.m_PositionValues.Get());
        allocator.DeallocateArray(state->values.m_QuaternionValues.Get());
        allocator.DeallocateArray(state->values.m_ScaleValues.Get());
        allocator.DeallocateArray(state->values.m_FloatValues.Get());
        allocator.DeallocateArray(state->values.m_IntValues.Get());
        allocator.DeallocateArray(state->nodePositionIndex);
        allocator.DeallocateArray(state->nodeRotationIndex);
        allocator.DeallocateArray(state->nodeScaleIndex);
        allocator.DeallocateArray(state->layerFlags);
        allocator.DeallocateArray(state);
    }
    allocator.DeallocateArray(bindings->transformEntries);
    allocator.DeallocateArray(bindings->floatEntries);
    allocator.DeallocateArray(bindings->objectEntries);
    allocator.DeallocateArray(bindings);
}

void SetObjectValues(const ControllerBindings& bindings, const gaitrix::ValueArray& values)
{
    // The shorter of the two lengths is used, so a value array of another size is not read past
    // its end.
    const int32_t count = std::min(bindings.objectCount, int32_t(values.m_IntCount));
    for (int32_t i = 0; i < count; ++i)
        if (bindings.objectEntries[i].kind != GenericBoundCurve::kUnbound)
            bindings.objectEntries[i].SetPPtrValue(values.m_IntValues.Get()[i]);
}

void SetFloatValues(const ControllerBindings& bindings, const gaitrix::ValueArray& values)
{
    const int32_t count = std::min(bindings.floatCount, int32_t(values.m_FloatCount));
    Object* pending = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        const GenericBoundCurve& entry = bindings.floatEntries[i];
        if (entry.kind == GenericBoundCurve::kUnbound)
            continue;
        entry.SetValue(values.m_FloatValues.Get()[i]);
        // Entries that are not serialized fields need no waking and do not end a run either. A
        // target equal to the pending one just extends the run.
        if (!entry.IsSerializedField() || entry.targetObject == pending)
            continue;
        // Fields were written directly: wake the object once per run of writes to it.
        if (pending)
            pending->AwakeAfterLoad(16);
        // For fields on A, A and B, A is woken once B's first value has been written, and B after
        // the loop. With A, B, A the object A is woken twice.
        pending = entry.targetObject;
    }
    // The last run has no following entry to end it, so its object is woken here.
    if (pending)
        pending->AwakeAfterLoad(16);
}

float4 NormalizeRotation(const float4& q)
{
    const float squared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Written as a negated test so that NaN is caught along with zero. Both give the identity
    // rotation and avoid a division by zero.
    if (!(squared > 0))
        return float4{0, 0, 0, 1};
    // An estimate of 1/sqrt, then two Newton steps. The estimate is the correctly rounded
    // quotient, at least as close as any hardware estimate: two steps from a coarser guess leave
    // a rotation shrunk by some millionths.
    float estimate = 1.0f / std::sqrt(squared);
    // An exact estimate is left as it is: for (0, 0, 0, 2) the squared length is 4 and the
    // estimate 0.5, and each step gives 0.5 * (1.5 - 0.5 * 4 * 0.25) = 0.5, so w becomes 1.
    for (int step = 0; step < 2; ++step)
        estimate = estimate * (1.5f - 0.5f * squared * estimate * estimate);
    return float4{q.x * estimate, q.y * estimate, q.z * estimate, q.w * estimate};
}

namespace
{
// Uses the quiet setters. WriteRootTransform follows up with a single notification, while
// WriteTransforms sends none itself. Rotations are normalized first, so an all-zero quaternion
// arrives as the identity.
void WriteValue(Transform& transform, int32_t kind, const float4& value)
{
    if (kind == kBindPosition)
        transform.SetLocalPositionQuietly(Vector3f(value.x, value.y, value.z));
    else if (kind == kBindRotation)
    {
        const float4 q = NormalizeRotation(value);
        transform.SetLocalRotationQuietly(Quaternionf(q.x, q.y, q.z, q.w));
    }
    else
        transform.SetLocalScaleQuietly(Vector3f(value.x, value.y, value.z));
}

// Null for an index outside the array, which includes the -1 that marks a root value without a
// binding. Callers take null as nothing to write.
const float4* ValueOfKind(const gaitrix::ValueArray& values, int32_t kind, int32_t index)
{
    const int32_t count = kind == kBindPosition   ? values.m_PositionCount
                          : kind == kBindRotation ? values.m_QuaternionCount
                                                  : values.m_ScaleCount;
    const float4* array = kind == kBindPosition   ? values.m_PositionValues.Get()
                          : kind == kBindRotation ? values.m_QuaternionValues.Get()
                                                  : values.m_ScaleValues.Get();
    return index >= 0 && index < count ? array + index : nullptr;
}
} // namespace

// Expects values laid out in the order of the set from which the bindings were made. A null
// excluded transform excludes nothing.
void WriteTransforms(const ControllerBindings& bindings, const gaitrix::ValueArray& values,
                     const Transform* excluded)
{
    int32_t withinKind[4] = {};
    for (int32_t i = 0; i < bindings.transformCount; ++i)
    {
        const GenericBoundCurve& entry = bindings.transformEntries[i];
        // Counted for every entry, also for those without a target and the excluded one, so each
        // value stays with its own transform.
        const int32_t index = withinKind[entry.kind]++;
        auto* transform = static_cast<Transform*>(entry.targetObject);
        const float4* value = ValueOfKind(values, entry.kind, index);
        if (transform && transform != excluded && value)
            WriteValue(*transform, entry.kind, *value);
    }
}

void WriteRootTransform(const ControllerBindings& bindings, const gaitrix::ValueArray& values,
                        Transform& root)
{
    uint32_t changed = 0;
    const std::pair<int32_t, int32_t> roots[3] = {{kBindPosition, bindings.rootPosition},
                                                  {kBindRotation, bindings.rootRotation},
                                                  {kBindScale, bindings.rootScale}};
    // The bits for position, rotation and scale, in the order of the roots array. A root with
    // position and scale bound is notified once with 1 | 8 = 9.
    const uint32_t bits[3] = {1, 2, 8};
    for (int k = 0; k < 3; ++k)
    {
        const float4* value = ValueOfKind(values, roots[k].first, roots[k].second);
        if (!value)
            continue;
        WriteValue(root, roots[k].first, *value);
        changed |= bits[k];
    }
    if (changed)
        root.NotifyTransformChanged(changed);
}

bool HasRootBindings(const ControllerBindings& bindings)
{
    return bindings.rootPosition != -1 || bindings.rootRotation != -1 || bindings.rootScale != -1;
}

namespace
{
// With childrenOnly the root itself is not told, just each of its direct children. Zero bits send
// nothing, which the two-part NotifyTransforms relies on.
void Notify(Transform& root, bool childrenOnly, uint32_t bits)
{
    if (bits == 0)
        return;
    if (!childrenOnly)
    {
        root.NotifyTransformChanged(bits);
        return;
    }
    for (int i = 0; i < root.GetChildrenCount(); ++i)
        if (Transform* child = root.GetChild(i))
            child->NotifyTransformChanged(bits);
}

// Empties the slots of a transform that is being destroyed. The slots stay in place because
// nodeTransforms is indexed by node, and the write functions skip null.
void ForgetDestroyedNode(void* userData, Object* sender, int32_t eventType)
{
    if (eventType != kWillDestroyEvent)
        return;
    auto* bindings = static_cast<SkeletonBindings*>(userData);
    for (int32_t i = 0; i < bindings->nodeCount; ++i)
        if (bindings->nodeTransforms[i] == sender)
            bindings->nodeTransforms[i] = nullptr;
    for (int32_t i = 0; i < bindings->exposedCount; ++i)
        if (bindings->exposed[i].transform == sender)
            bindings->exposed[i].transform = nullptr;
}

// A transform that stands in several slots is visited once for each, which is why WatchNodes
// checks before it adds a callback.
template <class F> void ForEachNode(const SkeletonBindings& bindings, F f)
{
    for (int32_t i = 0; i < bindings.nodeCount; ++i)
        if (bindings.nodeTransforms[i])
            f(*bindings.nodeTransforms[i]);
    for (int32_t i = 0; i < bindings.exposedCount; ++i)
        if (bindings.exposed[i].transform)
            f(*bindings.exposed[i].transform);
}

// To be called once the arrays are filled, since only transforms already in them are watched. The
// address of the bindings serves as the key for removal later.
void WatchNodes(SkeletonBindings& bindings)
{
    SkeletonBindings* owner = &bindings;
    ForEachNode(bindings,
                [owner](Transform& transform)
                {
                    if (!transform.HasEventCallback(owner, &ForgetDestroyedNode))
                        transform.AddEventCallback(owner, &ForgetDestroyedNode);
                });
}

Vector3f ToVector3(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf ToRotation(const float4& q)
{
    const float4 n = NormalizeRotation(q);
    return Quaternionf(n.x, n.y, n.z, n.w);
}
} // namespace

// Links skeleton nodes to transforms, but only the nodes an evaluation has to write back. The
// other slots stay null. Returns null if an allocation fails.
SkeletonBindings* CreateSkeletonBindings(Transform& root, const gaitrix::AvatarConstant& avatar,
                                         Allocator& allocator)
{
    std::vector<TransformPathRecord> records;
    CollectTransformPaths(root, Crc32Init(), records, &avatar);
    const int32_t nodeCount = SkeletonNodeCount(&avatar);
    SkeletonBindings* bindings = allocator.AllocateArray<SkeletonBindings>(1);
    if (!bindings)
        return nullptr;
    bindings->nodeCount = nodeCount;
    bindings->nodeTransforms = allocator.AllocateArray<Transform*>(size_t(nodeCount));
    if (nodeCount > 0 && !bindings->nodeTransforms)
    {
        DestroySkeletonBindings(bindings, allocator);
        return nullptr;
    }
    // The first required node needs its whole chain of ancestors, the others only themselves.
    std::vector<bool> marked(size_t(nodeCount), false);
    const std::vector<int32_t> required = RequiredNodes(avatar);
    const gaitrix::Skeleton* skeleton = SkeletonOf(&avatar);
    const gaitrix::Node* nodes = skeleton ? skeleton->m_Node.Get() : nullptr;
    // If the first required node is 3, with parent 1 and grandparent 0, then 3, 1 and 0 are
    // marked. A second required node 7 marks just 7.
    for (size_t r = 0; r < required.size(); ++r)
    {
        int32_t node = required[r];
        // A malformed parent list cannot make the walk go on for ever.
        for (int32_t steps = 0; node >= 0 && node < nodeCount && steps <= nodeCount; ++steps)
        {
            marked[size_t(node)] = true;
            // Without a node array the parents are unknown, so even the first node is marked
            // alone.
            if (r != 0 || !nodes)
                break;
            node = nodes[node].m_ParentId;
        }
    }
    for (const TransformPathRecord& record : records)
    {
        // A transform whose path is not in the skeleton has index -1, which must be ruled out
        // before it is used on the marks.
        if (record.nodeIndex < 0 || !marked[size_t(record.nodeIndex)])
            continue;
        bindings->nodeTransforms[record.nodeIndex] = record.transform;
        // Position and rotation, the two parts that WriteSkeletonPose sets.
        bindings->changeBits = 3;
    }
    WatchNodes(*bindings);
    return bindings;
}

// Collects the root's direct children that follow a skeleton node, for a hierarchy whose bones are
// not transforms. Children that neither are a node nor carry a skinned mesh with a known root bone
// are left out.
SkeletonBindings* CreateExposedBindings(Transform& root, const gaitrix::AvatarConstant& avatar,
                                        Allocator& allocator)
{
    std::vector<TransformPathRecord> records;
    CollectTransformPaths(root, Crc32Init(), records, &avatar);
    std::vector<ExposedTransform> exposed;
    for (const TransformPathRecord& record : records)
    {
        // Deeper transforms are skipped, and so is the root's own record, as the root is not its
        // own parent.
        if (record.transform->GetParent() != &root)
            continue;
        // Both indices start as the transform's own node, and only nodeIndex can be redirected to
        // a bone below.
        ExposedTransform entry{record.transform, record.nodeIndex, record.nodeIndex};
        // A skinned mesh is placed by its root bone.
        Vantu::GameObject* gameObject = record.transform->GetGameObject();
        auto* skin = gameObject ? static_cast<SkinnedMeshRenderer*>(
                                      gameObject->QueryComponentDerivedFrom(ClassID_SkinnedMeshRenderer))
                                : nullptr;
        Mesh* mesh = skin ? skin->GetMesh() : nullptr;
        if (mesh && mesh->GetRootBoneNameHash() != 0)
        {
            const int32_t bone = SkeletonNodeOf(&avatar, mesh->GetRootBoneNameHash());
            // An unknown root bone leaves the transform's own node in place. A mesh object that is
            // no node itself can still be accepted through its bone.
            if (bone >= 0)
                entry.nodeIndex = bone;
        }
        if (entry.nodeIndex != -1)
            exposed.push_back(entry);
    }
    SkeletonBindings* bindings = allocator.AllocateArray<SkeletonBindings>(1);
    if (!bindings)
        return nullptr;
    bindings->exposedCount = int32_t(exposed.size());
    bindings->exposed = allocator.AllocateArray<ExposedTransform>(exposed.size());
    if (!exposed.empty() && !bindings->exposed)
    {
        DestroySkeletonBindings(bindings, allocator);
        return nullptr;
    }
    std::copy(exposed.begin(), exposed.end(), bindings->exposed);
    WatchNodes(*bindings);
    return bindings;
}

void DestroySkeletonBindings(SkeletonBindings* bindings, Allocator& allocator)
{
    if (!bindings)
        return;
    // The callbacks are removed while the arrays can still be read. Transforms destroyed earlier
    // have been set to null and are skipped.
    ForEachNode(*bindings, [bindings](Transform& transform)
                { transform.RemoveEventCallback(bindings, &ForgetDestroyedNode); });
    allocator.DeallocateArray(bindings->nodeTransforms);
    allocator.DeallocateArray(bindings->exposed);
    allocator.DeallocateArray(bindings);
}

// Writes local positions and rotations quietly and leaves scale alone, so the caller has to notify
// afterwards.
void WriteSkeletonPose(const SkeletonBindings& bindings, const gaitrix::xform* pose, int32_t poseCount)
{
    const int32_t count = std::min(bindings.nodeCount, poseCount);
    // Starts at 1, so the transform of node 0 is not written here even when it is linked.
    for (int32_t node = 1; node < count; ++node)
    {
        Transform* transform = bindings.nodeTransforms[node];
        if (!transform)
            continue;
        transform->SetLocalPositionQuietly(ToVector3(pose[node].t));
        transform->SetLocalRotationQuietly(ToRotation(pose[node].q));
    }
}

// Takes poses in the space that SetPositionAndRotation works in, not relative to the parent node.
// The order of entries does not matter, because CreateExposedBindings accepts only direct children
// of the root, and none of them is the parent of another.
void WriteExposedTransforms(const SkeletonBindings& bindings, const gaitrix::xform* globalPose,
                            int32_t poseCount)
{
    for (int32_t i = 0; i < bindings.exposedCount; ++i)
    {
        const ExposedTransform& entry = bindings.exposed[i];
        // The transform may have been destroyed since binding, and the pose may hold fewer nodes
        // than the avatar had then.
        if (!entry.transform || entry.nodeIndex < 0 || entry.nodeIndex >= poseCount)
            continue;
        const gaitrix::xform& pose = globalPose[entry.nodeIndex];
        entry.transform->SetPositionAndRotation(ToVector3(pose.t), ToRotation(pose.q));
    }
}

// Only bits that are in both the mask and the bindings' own change bits are sent.
void NotifyTransforms(Transform& root, const SkeletonBindings& bindings, bool childrenOnly, int32_t mask)
{
    Notify(root, childrenOnly, uint32_t(mask & bindings.changeBits));
}

void NotifyTransforms(Transform& root, const ControllerBindings& controller, const SkeletonBindings& skeleton,
                      bool childrenOnly)
{
    Notify(root, childrenOnly, uint32_t(controller.changeMask));
    // Leaves out the bits already sent for the controller, so nobody is told the same change
    // twice. With a controller mask of 3 and skeleton bits of 3 nothing remains and Notify returns
    // at once; with a controller mask of 0 all 3 are sent here.
    Notify(root, childrenOnly, uint32_t(skeleton.changeBits & ~controller.changeMask));
}
} // namespace AnimatorBindings
