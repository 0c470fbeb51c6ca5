/*
 * Builds a small humanoid rig in memory for the tests: a skeleton with its reference pose, the
 * human description with both hands, and an avatar constant that ties them together. The
 * constructor lists the body nodes in a table, appends generated finger nodes, then fills the
 * node, id and axes arrays in one pass and the bone lengths in a second. Human and avatar constant
 * point at the same skeleton and reference pose, so a change made through one is seen through the
 * other. Further poses are made on request from the rig's own allocator.
 */
#include "HumanTestRig.h"

#include <cmath>

#include "Runtime/Player/WebFiles/Crc32.h"

using namespace gaitrix;

namespace
{
// Quaternion for a turn by angle, in radians, about the axis (x, y, z). The axis must have unit
// length, or the result is not a unit quaternion. A quarter turn about z gives (0, 0, 0.7071,
// 0.7071).
float4 Turn(float x, float y, float z, float angle)
{
    const float s = std::sin(0.5f * angle);
    return {s * x, s * y, s * z, std::cos(0.5f * angle)};
}
constexpr float kRigPi = 3.14159265f;
// Pre and post rotations that point an Axes' x along the bone.
const float4 kAlongX{0, 0, 0, 1};
// Half a turn about z takes +x to -x, the direction in which the left arm extends.
const float4 kAlongMinusX = Turn(0, 0, 1, kRigPi);
// A quarter turn backwards about z takes +x to -y, along the legs; kUp turns the other way and
// takes it to +y, along the spine.
const float4 kDown = Turn(0, 0, 1, -0.5f * kRigPi);
const float4 kUp = Turn(0, 0, 1, 0.5f * kRigPi);
// A quarter turn backwards about y takes +x to +z, the direction of the feet, the eyes and the
// jaw.
const float4 kForward = Turn(0, 1, 0, -0.5f * kRigPi);

struct NodeSpec
{
    // The two name pointers are borrowed, so the strings behind them must outlive the table.
    const char* name;
    const char* parent;
    float4 t;
    int32_t bone;  // human bone, -1 for none (or a finger: see below)
    int32_t type;  // Axes type, -1 for no Axes
    float4 orient; // pre and post rotation
    float4 min, max;
};

// Min lies above max in this pair. The right lower arm uses it, and the skeleton tests find its
// muscle value applied directly as an angle.
const float4 kDefaultMin{1, 1, 1, 1}, kDefaultMax{-1, -1, -1, -1};
} // namespace

HumanTestRig::HumanTestRig()
{
    // A parent must be listed before its children, because the lookup below searches earlier
    // entries alone. Offsets are relative to the parent, with the left side at negative x.
    // LeftForeArmRoll has neither a human bone nor Axes. It splits the left forearm into 0.15 +
    // 0.15, so the left hand is as far from its lower arm as the right hand with its single 0.3,
    // but one node deeper.
    std::vector<NodeSpec> specs = {
        {"Root", nullptr, {0, 0, 0, 0}, -1, -1, kAlongX, kDefaultMin, kDefaultMax},
        {"Hips", "Root", {0, 1, 0, 0}, kHips, 3, kUp, kDefaultMin, kDefaultMax},
        {"LeftUpperLeg",
         "Hips",
         {-0.1f, 0, 0, 0},
         kLeftUpperLeg,
         2,
         kDown,
         {-1, -1, -1.5f, 0},
         {1, 1, 1.5f, 0}},
        {"LeftLowerLeg",
         "LeftUpperLeg",
         {0, -0.45f, 0, 0},
         kLeftLowerLeg,
         2,
         kDown,
         {-1, 1, -2.5f, 0},
         {1, -1, 0.2f, 0}},
        {"LeftFoot",
         "LeftLowerLeg",
         {0, -0.45f, 0, 0},
         kLeftFoot,
         1,
         kForward,
         {-1, -0.5f, -0.8f, 0},
         {1, 0.5f, 0.8f, 0}},
        {"LeftToes",
         "LeftFoot",
         {0, -0.05f, 0.15f, 0},
         kLeftToes,
         0,
         kForward,
         {-1, -1, -1, 0},
         {1, 1, 1, 0}},
        {"RightUpperLeg",
         "Hips",
         {0.1f, 0, 0, 0},
         kRightUpperLeg,
         2,
         kDown,
         {-1, -1, -1.5f, 0},
         {1, 1, 1.5f, 0}},
        {"RightLowerLeg",
         "RightUpperLeg",
         {0, -0.45f, 0, 0},
         kRightLowerLeg,
         2,
         kDown,
         {-1, 1, -2.5f, 0},
         {1, -1, 0.2f, 0}},
        {"RightFoot",
         "RightLowerLeg",
         {0, -0.45f, 0, 0},
         kRightFoot,
         1,
         kForward,
         {-1, -0.5f, -0.8f, 0},
         {1, 0.5f, 0.8f, 0}},
        {"RightToes",
         "RightFoot",
         {0, -0.05f, 0.15f, 0},
         kRightToes,
         0,
         kForward,
         {-1, -1, -1, 0},
         {1, 1, 1, 0}},
        {"Spine", "Hips", {0, 0.1f, 0, 0}, kSpine, 3, kUp, {-0.5f, -0.5f, -0.5f, 0}, {3, 3, 3, 0}},
        {"Chest", "Spine", {0, 0.2f, 0, 0}, kChest, 3, kUp, kDefaultMin, kDefaultMax},
        {"Neck", "Chest", {0, 0.2f, 0, 0}, kNeck, 3, kUp, kDefaultMin, kDefaultMax},
        {"Head", "Neck", {0, 0.1f, 0, 0}, kHead, 3, kUp, kDefaultMin, kDefaultMax},
        {"LeftEye",
         "Head",
         {-0.03f, 0.05f, 0.08f, 0},
         kLeftEye,
         0,
         kForward,
         {-0.3f, -0.3f, -0.3f, 0},
         {0.3f, 0.3f, 0.3f, 0}},
        {"RightEye",
         "Head",
         {0.03f, 0.05f, 0.08f, 0},
         kRightEye,
         0,
         kForward,
         {-0.3f, -0.3f, -0.3f, 0},
         {0.3f, 0.3f, 0.3f, 0}},
        {"Jaw", "Head", {0, -0.02f, 0.05f, 0}, kJaw, 0, kForward, {0, -0.2f, -0.2f, 0}, {0, 0.2f, 0.2f, 0}},
        {"LeftShoulder",
         "Chest",
         {-0.05f, 0.2f, 0, 0},
         kLeftShoulder,
         1,
         kAlongMinusX,
         {-1, -0.3f, -0.3f, 0},
         {1, 0.3f, 0.3f, 0}},
        {"LeftUpperArm",
         "LeftShoulder",
         {-0.1f, 0, 0, 0},
         kLeftUpperArm,
         1,
         kAlongMinusX,
         {-1, -1.5f, -1.5f, 0},
         {1, 1.5f, 1.5f, 0}},
        {"LeftLowerArm",
         "LeftUpperArm",
         {-0.3f, 0, 0, 0},
         kLeftLowerArm,
         1,
         kAlongMinusX,
         kDefaultMin,
         kDefaultMax},
        {"LeftForeArmRoll", "LeftLowerArm", {-0.15f, 0, 0, 0}, -1, -1, kAlongX, kDefaultMin, kDefaultMax},
        {"LeftHand",
         "LeftForeArmRoll",
         {-0.15f, 0, 0, 0},
         kLeftHand,
         1,
         kAlongMinusX,
         {-1, -1, -1, 0},
         {1, 1, 1, 0}},
        {"RightShoulder",
         "Chest",
         {0.05f, 0.2f, 0, 0},
         kRightShoulder,
         1,
         kAlongX,
         {-1, -0.3f, -0.3f, 0},
         {1, 0.3f, 0.3f, 0}},
        {"RightUpperArm",
         "RightShoulder",
         {0.1f, 0, 0, 0},
         kRightUpperArm,
         1,
         kAlongX,
         {-1, -1.5f, -1.5f, 0},
         {1, 1.5f, 1.5f, 0}},
        {"RightLowerArm",
         "RightUpperArm",
         {0.3f, 0, 0, 0},
         kRightLowerArm,
         1,
         kAlongX,
         kDefaultMin,
         kDefaultMax},
        {"RightHand",
         "RightLowerArm",
         {0.3f, 0, 0, 0},
         kRightHand,
         1,
         kAlongX,
         {-1, -1, -1, 0},
         {1, 1, 1, 0}},
    };
    static const char* const kFingers[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
    static const char* const kPhalanges[kPhalangeCount] = {"Proximal", "Intermediate", "Distal"};
    // Finger bones after the body, with bone 100 + 15·side + 3·finger + phalanx.
    std::vector<std::string> fingerNames(2 * 2 * kHandBoneCount); // name and parent of each
    for (int side = 0; side < 2; ++side)
        for (int f = 0; f < kFingerCount; ++f)
            for (int k = 0; k < kPhalangeCount; ++k)
            {
                // The place within both hands, left hand first. The right index finger's distal
                // bone gives 15 + 3 · 1 + 2 = 20, hence bone 120, named RightIndexDistal with
                // RightIndexIntermediate as its parent.
                const int index = side * kHandBoneCount + kPhalangeCount * f + k;
                const std::string prefix = side == 0 ? "Left" : "Right";
                fingerNames[2 * index] = prefix + kFingers[f] + kPhalanges[k];
                // The first phalanx hangs from the hand and each later one from the phalanx before
                // it. The loop order thus also puts parents ahead of children.
                fingerNames[2 * index + 1] =
                    k == 0 ? prefix + "Hand" : prefix + kFingers[f] + kPhalanges[k - 1];
                const float x = (side == 0 ? -1.f : 1.f) * (k == 0 ? 0.08f : 0.03f);
                // Fingers fan out across the hand from z = -0.08 for the thumb to 0.08 for the
                // little finger, with the middle finger at 0. Later phalanges add no z of their
                // own, as they follow their parent.
                const float z = k == 0 ? 0.04f * float(f - 2) : 0;
                specs.push_back({fingerNames[2 * index].c_str(),
                                 fingerNames[2 * index + 1].c_str(),
                                 {x, 0, z, 0},
                                 100 + index,
                                 1,
                                 side == 0 ? kAlongMinusX : kAlongX,
                                 {-1, -0.3f, -1.5f, 0},
                                 {1, 0.3f, 0.5f, 0}});
            }

    // Taken after the fingers are appended, since every per-node array below is sized by it.
    const uint32_t count = uint32_t(specs.size());
    skeleton = allocator.Construct<Skeleton>();
    skeleton->m_Count = count;
    gaitrix::Node* nodes = allocator.AllocateArray<gaitrix::Node>(count);
    uint32_t* ids = allocator.AllocateArray<uint32_t>(count);
    // One entry per node is the upper limit; nodes without Axes take none, and m_AxesCount later
    // records how many are in use.
    Axes* axes = allocator.AllocateArray<Axes>(count, 16);
    reference = allocator.Construct<SkeletonPose>(16);
    reference->m_Count = count;
    reference->m_X.Reset(allocator.AllocateArray<xform>(count, 16));
    human = allocator.Construct<Human>(16);
    Hand* hands[2] = {allocator.Construct<Hand>(), allocator.Construct<Hand>()};

    uint32_t axesCount = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const NodeSpec& spec = specs[i];
        names.push_back(spec.name);
        int32_t parent = -1;
        // A null parent skips the search, so the root keeps -1. LeftFoot, node 4, finds
        // LeftLowerLeg at 3.
        for (uint32_t j = 0; j < i && spec.parent; ++j)
            if (names[j] == spec.parent)
                parent = int32_t(j);
        nodes[i].m_ParentId = parent;
        // Paths leave out the root's name: the root itself has an empty path, its child is "Hips",
        // and the next level is "Hips/LeftUpperLeg". The parent's path is already there because
        // parents come first.
        paths.push_back(parent <= 0 ? (parent == 0 ? std::string(spec.name) : std::string())
                                    : paths[parent] + "/" + spec.name);
        // The id is the CRC-32 of the whole path and not of the bare name, so moving a node under
        // another parent changes its id.
        ids[i] = Crc32Final(Crc32Update(Crc32Init(), paths[i].data(), paths[i].size()));
        // The reference pose gets its translations here; rotation and scale stay as the allocation
        // left them.
        reference->m_X.Get()[i].t = spec.t;
        if (spec.type >= 0)
        {
            Axes& a = axes[axesCount];
            a.m_PreQ = a.m_PostQ = spec.orient;
            a.m_Type = uint32_t(spec.type);
            a.m_Limit.m_Min = spec.min;
            a.m_Limit.m_Max = spec.max;
            // Axes are packed, so their index falls behind the node index: Hips is node 1 but has
            // Axes 0. Go through m_AxesId and do not use a node index directly.
            nodes[i].m_AxesId = int32_t(axesCount++);
        }
        // Fingers must be tested first, since their numbers would also pass the test for body
        // bones. Bone 120 gives 20 / 15 = 1, the right hand, and 20 % 15 = 5 as the place in it.
        if (spec.bone >= 100)
            hands[(spec.bone - 100) / kHandBoneCount]->m_HandBoneIndex[(spec.bone - 100) % kHandBoneCount] =
                int32_t(i);
        else if (spec.bone >= 0)
            human->m_HumanBoneIndex[spec.bone] = int32_t(i);
        // Remembers the node that belongs to the skeleton but to no human bone.
        if (spec.name == std::string("LeftForeArmRoll"))
            extraNode = int32_t(i);
    }
    // Each bone's length reaches its first child.
    std::vector<bool> measured(count, false);
    // Starts at 1 because the root has no parent to measure.
    for (uint32_t i = 1; i < count; ++i)
    {
        const int32_t parent = nodes[i].m_ParentId;
        // The first child in table order decides. Hips measure 0.1 to LeftUpperLeg and not to the
        // spine, and LeftLowerArm measures 0.15 to its roll node while the right one measures 0.3.
        // Bones without children, such as toes and eyes, keep the length they started with.
        if (nodes[parent].m_AxesId < 0 || measured[parent])
            continue;
        const float4 t = reference->m_X.Get()[i].t;
        axes[nodes[parent].m_AxesId].m_Length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
        measured[parent] = true;
    }
    skeleton->m_Node.Reset(nodes);
    skeleton->m_ID.Reset(ids);
    skeleton->m_AxesCount = axesCount;
    skeleton->m_AxesArray.Reset(axes);

    human->m_Skeleton.Reset(skeleton);
    human->m_SkeletonPose.Reset(reference);
    human->m_LeftHand.Reset(hands[0]);
    human->m_RightHand.Reset(hands[1]);
    human->m_HasLeftHand = human->m_HasRightHand = true;

    constant = allocator.Construct<AvatarConstant>(16);
    constant->m_AvatarSkeleton.Reset(skeleton);
    constant->m_AvatarSkeletonPose.Reset(reference);
    // The default pose is the reference pose itself and not a copy, so editing one edits the
    // other.
    constant->m_DefaultPose.Reset(reference);
    constant->m_SkeletonNameIDCount = count;
    constant->m_SkeletonNameIDArray.Reset(ids);
    constant->m_Human.Reset(human);
    // Human and avatar skeleton are the same here, so node i maps to node i. That mapping is its
    // own inverse, which lets the forward and reverse arrays share the same memory.
    int32_t* map = allocator.AllocateArray<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i)
        map[i] = int32_t(i);
    constant->m_HumanSkeletonIndexCount = count;
    constant->m_HumanSkeletonIndexArray.Reset(map);
    constant->m_HumanSkeletonReverseIndexCount = count;
    constant->m_HumanSkeletonReverseIndexArray.Reset(map);
}

// Returns a reference into the rig, so a test can change limits or lengths in place. The node must
// have Axes; the root and LeftForeArmRoll do not, and this is not checked.
Axes& HumanTestRig::AxesOf(int32_t node) const
{
    return skeleton->m_AxesArray.Get()[skeleton->m_Node.Get()[node].m_AxesId];
}

// A separate copy of the reference pose on each call, which a test can change without disturbing
// the rig.
SkeletonPose* HumanTestRig::NewPose()
{
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPoseCopy(*reference, *pose);
    return pose;
}

// Leaves the local pose as it is and returns the global one as a new pose, so results of earlier
// calls stay valid for comparison.
SkeletonPose* HumanTestRig::Global(const SkeletonPose& local)
{
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPoseComputeGlobal(*skeleton, local, *pose);
    return pose;
}
