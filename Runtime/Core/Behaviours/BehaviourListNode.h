#pragma once
// An entry of an update list, embedded in the behaviour for each manager it may join, so that
// joining and leaving a list never allocates. Lists are circular and doubly linked through a
// head that is itself a node without a behaviour; a node in no list has null links.
#include <cstddef>
#include <vector>

class Behaviour;

// What a walk remembers of each step for the next walk of the same list: the node and two
// addresses its call reads first. A list walked every frame seldom changes, so the next walk
// can ask for the memory of calls several steps ahead from here, with no load that depends on
// the list's links. Only prefetched, never read through: a stale entry costs nothing but a
// wasted hint.
struct BehaviourWalkHint
{
    const void* node;
    const void* first;
    const void* second;
};
typedef std::vector<BehaviourWalkHint> BehaviourWalkHints;

class BehaviourListNode
{
  public:
    explicit BehaviourListNode(Behaviour* owner = nullptr) : m_Behaviour(owner) {}
    // A node never outlives its place in a list: a destroyed behaviour cannot be visited.
    ~BehaviourListNode() { Unlink(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    Behaviour* GetBehaviour() const { return m_Behaviour; }

    // Constant time, from whatever list holds the node; nothing for a node in no list.
    inline void Unlink();

  private:
    friend class BehaviourList;
    BehaviourListNode* m_Prev = nullptr;
    BehaviourListNode* m_Next = nullptr;
    Behaviour* m_Behaviour;
};

// The head of one circular list: its previous link is the last node, its next the first.
class BehaviourList
{
  public:
    BehaviourList() { m_Head.m_Prev = m_Head.m_Next = &m_Head; }
    ~BehaviourList() { ClearLinks(); }
    BehaviourList(const BehaviourList&) = delete;
    BehaviourList& operator=(const BehaviourList&) = delete;

    bool IsEmpty() const { return m_Head.m_Next == &m_Head; }

    void PushBack(BehaviourListNode& node)
    {
        node.Unlink();
        node.m_Prev = m_Head.m_Prev;
        node.m_Next = &m_Head;
        m_Head.m_Prev->m_Next = &node;
        m_Head.m_Prev = &node;
    }

    // Moves every node of other onto the end of this list, in order; other becomes empty.
    void SpliceBack(BehaviourList& other)
    {
        if (other.IsEmpty())
            return;
        BehaviourListNode* first = other.m_Head.m_Next;
        BehaviourListNode* last = other.m_Head.m_Prev;
        first->m_Prev = m_Head.m_Prev;
        m_Head.m_Prev->m_Next = first;
        last->m_Next = &m_Head;
        m_Head.m_Prev = last;
        other.m_Head.m_Prev = other.m_Head.m_Next = &other.m_Head;
    }

    // Calls visit(behaviour) for the nodes listed when the walk starts, in order. The walk first
    // moves them all onto a waiting list whose head lives on the stack, then takes each from
    // its front and appends it back to this list just before its call. So a call may unlink,
    // move or destroy any node (one unlinked before its turn has left the waiting list and is
    // not visited), and a pass run again from inside a call sees only the nodes already put
    // back: every node is visited at most once per walk. Nodes listed anew go to other lists
    // (pending ones), never to a list being walked.
    //
    // ahead(behaviour) is called for the node after the current one, just before the current
    // one is visited, and the node after that is prefetched: the memory the next visit needs
    // is on its way while the current call runs, instead of each visit waiting for its own.
    // It is a hint only (what ahead may do is prefetch); the links read for it are the live
    // ones, read at that moment.
    template <class Visit, class Ahead> void VisitEach(Visit visit, Ahead ahead)
    {
        VisitEach(visit, ahead, nullptr, [](const Behaviour*) { return BehaviourWalkHint{}; });
    }

    // The same, remembering each step in hints (hint(behaviour) gives the two addresses of a
    // step, read just before its call) and prefetching, at each step, what the previous walk
    // remembered a few steps further on. One step ahead is as far as the links alone can
    // reach, and one call is too short to hide a miss on every object of a long list.
    template <class Visit, class Ahead, class Hint>
    void VisitEach(Visit visit, Ahead ahead, BehaviourWalkHints* hints, Hint hint)
    {
        constexpr size_t kHintDistance = 12;
        BehaviourList waiting;
        waiting.SpliceBack(*this);
        BehaviourListNode* const rest = &waiting.m_Head;
        size_t step = 0;
        while (!waiting.IsEmpty())
        {
            BehaviourListNode* const node = rest->m_Next;
            PushBack(*node);
            BehaviourListNode* const next = rest->m_Next;
            if (next != rest)
            {
                // The behaviour's fields before its node are usually on the line before.
                PrefetchNode(next->m_Next);
                ahead(next->m_Behaviour);
            }
            if (hints)
            {
                // Indexed afresh each time: a call may walk this list again and resize them.
                if (step + kHintDistance < hints->size())
                {
                    const BehaviourWalkHint& later = (*hints)[step + kHintDistance];
                    PrefetchNode(later.node);
                    if (later.first)
                        __builtin_prefetch(later.first);
                    if (later.second)
                        __builtin_prefetch(later.second);
                }
                BehaviourWalkHint record = hint(node->m_Behaviour);
                record.node = node;
                if (step < hints->size())
                    (*hints)[step] = record;
                else
                    hints->push_back(record);
            }
            ++step;
            visit(node->m_Behaviour);
        }
        if (hints && hints->size() > step)
            hints->resize(step);
        // The waiting head leaves scope empty; its destructor would clear the links of any
        // node still on it.
    }

    // Leaves every node unlinked (null links) and the list empty.
    void ClearLinks()
    {
        BehaviourListNode* node = m_Head.m_Next;
        while (node != &m_Head)
        {
            BehaviourListNode* next = node->m_Next;
            node->m_Prev = node->m_Next = nullptr;
            node = next;
        }
        m_Head.m_Prev = m_Head.m_Next = &m_Head;
    }

  private:
    // The node's own line, the line before it (where the behaviour's fields usually are) and
    // the one after its links (the flags that follow them in the behaviour).
    static void PrefetchNode(const void* node)
    {
        __builtin_prefetch(node);
        __builtin_prefetch(static_cast<const char*>(node) - 64);
        __builtin_prefetch(static_cast<const char*>(node) + 32);
    }

    BehaviourListNode m_Head;
};

inline void BehaviourListNode::Unlink()
{
    if (!m_Prev)
        return;
    m_Prev->m_Next = m_Next;
    m_Next->m_Prev = m_Prev;
    m_Prev = nullptr;
    m_Next = nullptr;
}
