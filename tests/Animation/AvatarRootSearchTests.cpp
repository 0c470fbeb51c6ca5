// Finding an avatar's root below an animator: by skeleton paths when the skeleton exists as
// transforms, by name counting when it does not; ties, repeated names and no match at all.
#include <string>
#include <vector>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Runtime/Gaitrix/Allocator.h"
#include "Runtime/Gaitrix/AvatarRootSearch.h"
#include "Runtime/Gaitrix/ValueArray.h"

namespace
{
struct AvatarRootSearchTest : GameObjectFixture
{
    gaitrix::memory::ChainedAllocator memory{4096};
    std::vector<uint32_t> nameIDs;

    // One node per entry: its parent index and its path below the skeleton's root ("" for the
    // root itself); the name IDs are those of each path's last element.
    gaitrix::Skeleton MakeSkeleton(const std::vector<std::pair<int32_t, std::string>>& nodes)
    {
        gaitrix::Skeleton skeleton;
        skeleton.m_Count = uint32_t(nodes.size());
        auto* nodeArray = memory.AllocateArray<gaitrix::Node>(nodes.size());
        auto* ids = memory.AllocateArray<uint32_t>(nodes.size());
        nameIDs.clear();
        for (size_t n = 0; n < nodes.size(); ++n)
        {
            nodeArray[n].m_ParentId = nodes[n].first;
            const std::string& path = nodes[n].second;
            ids[n] = path.empty() ? 0 : gaitrix::ComputeNameID(path);
            const size_t slash = path.rfind('/');
            nameIDs.push_back(
                gaitrix::ComputeNameID(slash == std::string::npos ? path : path.substr(slash + 1)));
        }
        skeleton.m_Node.Reset(nodeArray);
        skeleton.m_ID.Reset(ids);
        return skeleton;
    }
    static Transform& T(Vantu::GameObject* gameObject) { return *gameObject->GetTransform(); }
};
} // namespace

TEST_F(AvatarRootSearchTest, PathsFindTheRigBelowTheAnimatorAndTheEarlierOfEqualScores)
{
    const gaitrix::Skeleton skeleton = MakeSkeleton({{-1, ""}, {0, "hips"}, {1, "hips/spine"}});
    Vantu::GameObject* animator = NewGameObject("animator");
    Vantu::GameObject* rig = NewGameObject("rig", &T(animator));
    NewGameObject("spine", &T(NewGameObject("hips", &T(rig))));
    EXPECT_EQ(gaitrix::MatchSkeleton(skeleton, T(rig), 0, gaitrix::kEmptyPathState), 2);
    EXPECT_EQ(gaitrix::FindAvatarRoot(skeleton, nameIDs.data(), T(animator), true), &T(rig));

    // Two rigs with only the hips score 1 each: the earlier one in pre-order is kept.
    Vantu::GameObject* tied = NewGameObject("tied");
    Vantu::GameObject* first = NewGameObject("first", &T(tied));
    NewGameObject("hips", &T(first));
    Vantu::GameObject* second = NewGameObject("second", &T(tied));
    NewGameObject("hips", &T(second));
    EXPECT_EQ(gaitrix::FindAvatarRoot(skeleton, nameIDs.data(), T(tied), true), &T(first));

    // Nothing matches: null, whatever the mode.
    Vantu::GameObject* empty = NewGameObject("empty");
    NewGameObject("other", &T(empty));
    EXPECT_EQ(gaitrix::FindAvatarRoot(skeleton, nameIDs.data(), T(empty), true), nullptr);
    EXPECT_EQ(gaitrix::FindAvatarRoot(skeleton, nameIDs.data(), T(empty), false), nullptr);
}

TEST_F(AvatarRootSearchTest, RepeatedNamesUnderOneParentTakeSuccessiveChildren)
{
    // Two nodes named "finger" below the root; only the second has a tip.
    const gaitrix::Skeleton skeleton =
        MakeSkeleton({{-1, ""}, {0, "finger"}, {0, "finger"}, {2, "finger/tip"}});
    Vantu::GameObject* hand = NewGameObject("hand");
    NewGameObject("finger", &T(hand));
    NewGameObject("tip", &T(NewGameObject("finger", &T(hand))));
    // Both fingers and the second one's tip: the second node starts at the second child.
    EXPECT_EQ(gaitrix::MatchSkeleton(skeleton, T(hand), 0, gaitrix::kEmptyPathState), 3);
    EXPECT_EQ(gaitrix::MatchSkeleton(skeleton, T(hand), 4, gaitrix::kEmptyPathState), 0);
}

TEST_F(AvatarRootSearchTest, WithoutHierarchyTheParentOfTheMostNamedChildrenWins)
{
    const gaitrix::Skeleton skeleton =
        MakeSkeleton({{-1, ""}, {0, "hips"}, {1, "hips/spine"}, {1, "hips/leg"}});
    Vantu::GameObject* animator = NewGameObject("animator");
    Vantu::GameObject* one = NewGameObject("one", &T(animator));
    NewGameObject("leg", &T(one));
    Vantu::GameObject* flat = NewGameObject("flat", &T(animator));
    NewGameObject("hips", &T(flat));
    NewGameObject("spine", &T(flat));
    EXPECT_EQ(gaitrix::CountNameMatches(skeleton, nameIDs.data(), T(flat)), 2);
    EXPECT_EQ(gaitrix::FindAvatarRoot(skeleton, nameIDs.data(), T(animator), false), &T(flat));
    // A name that two nodes carry counts twice for one child.
    nameIDs[3] = nameIDs[1];
    EXPECT_EQ(gaitrix::CountNameMatches(skeleton, nameIDs.data(), T(flat)), 3);
    EXPECT_EQ(gaitrix::CountNameMatches(skeleton, nullptr, T(flat)), 0);
}
