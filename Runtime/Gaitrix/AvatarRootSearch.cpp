/*
 * Scores the transforms of a subtree against a skeleton and picks the best as the avatar root.
 * FindAvatarRoot lists the subtree in pre-order, then scores each entry with MatchSkeleton or
 * CountNameMatches. Both look only below the candidate, so its own name plays no part.
 */
#include "Runtime/Gaitrix/AvatarRootSearch.h"

#include <vector>

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Gaitrix/ValueArray.h"

namespace gaitrix
{
namespace
{
std::string NameOf(Transform& t)
{
    const Vantu::GameObject* gameObject = t.GetGameObject();
    return gameObject ? std::string(gameObject->GetName()) : std::string();
}

void ListPreOrder(Transform& t, std::vector<Transform*>& list)
{
    list.push_back(&t);
    for (int i = 0; i < t.GetChildrenCount(); ++i)
        if (Transform* child = t.GetChild(i))
            ListPreOrder(*child, list);
}
} // namespace

// Walks skeleton and transforms down together. A node without a matching child ends its branch, so
// nothing beneath it counts; a chain of two matched nodes scores 2.
int32_t MatchSkeleton(const Skeleton& skeleton, Transform& t, uint32_t node, uint32_t state)
{
    if (node >= skeleton.m_Count)
        return 0;
    const Node* nodes = skeleton.m_Node.Get();
    const uint32_t* ids = skeleton.m_ID.Get();
    const int childCount = t.GetChildrenCount();
    int32_t matched = 0, total = 0;
    // Starting at node is enough because parents come before their children in a validated
    // skeleton.
    for (uint32_t k = node; k < skeleton.m_Count; ++k)
    {
        if (nodes[k].m_ParentId != int32_t(node))
            continue;
        // Start where the previous sibling's match left off, so that repeated names under one
        // parent take successive children.
        for (int i = 0; i < childCount; ++i)
        {
            Transform* child = t.GetChild((matched + i) % childCount);
            if (!child)
                continue;
            const uint32_t childState = AppendPathState(state, NameOf(*child));
            // childState stays open so that deeper names can be appended; only the finished ID is
            // comparable with the skeleton's.
            if (FinishPathID(childState) != ids[k])
                continue;
            total += 1 + MatchSkeleton(skeleton, *child, k, childState);
            ++matched;
            break;
        }
    }
    return total;
}

// Counts pairs: a child whose name ID occurs at two nodes adds 2, and two children matching one
// node also add 2.
int32_t CountNameMatches(const Skeleton& skeleton, const uint32_t* nameIDs, Transform& t)
{
    if (!nameIDs)
        return 0;
    int32_t total = 0;
    for (int i = 0; i < t.GetChildrenCount(); ++i)
    {
        Transform* child = t.GetChild(i);
        if (!child)
            continue;
        const uint32_t id = ComputeNameID(NameOf(*child));
        for (uint32_t n = 0; n < skeleton.m_Count; ++n)
            if (nameIDs[n] == id)
                ++total;
    }
    return total;
}

Transform* FindAvatarRoot(const Skeleton& skeleton, const uint32_t* nameIDs, Transform& root,
                          bool hasTransformHierarchy)
{
    std::vector<Transform*> list;
    // Only a starting capacity; the list grows when the subtree is larger.
    list.reserve(size_t(skeleton.m_Count) * 2);
    ListPreOrder(root, list);
    Transform* chosen = nullptr;
    int32_t best = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const int32_t score = hasTransformHierarchy ? MatchSkeleton(skeleton, *list[i], 0, kEmptyPathState)
                                                    : CountNameMatches(skeleton, nameIDs, *list[i]);
        // Starting from 0 with a strict comparison keeps chosen null when nothing matches and lets
        // the first of equal scores win. With 10 transforms, a best of 6 at index 3 ends the
        // search, since 6 remain.
        if (score > best)
        {
            best = score;
            chosen = list[i];
        }
        // No later transform can beat a score that covers every transform after this one.
        if (best >= int32_t(list.size() - i - 1))
            break;
    }
    return chosen;
}
} // namespace gaitrix
