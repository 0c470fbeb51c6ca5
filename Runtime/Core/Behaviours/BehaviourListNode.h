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

    // Calls visit(behaviour) for the nodes listed when the walk starts, in order, leaving them
    // in place. The calls may unlink, move or destroy any node: a node unlinked before its
    // turn is not visited, and nodes listed anew are appended to other lists (pending ones),
    // never to a list being walked. The walk keeps its next node in a cursor that unlinking
    // advances, so each step writes one pointer instead of relinking the node.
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
        BehaviourListNode* const head = &m_Head;
        WalkCursor cursor{m_Head.m_Next, s_Walks};
        s_Walks = &cursor;
        BehaviourListNode* node = cursor.next;
        size_t step = 0;
        while (node != head)
        {
            BehaviourListNode* next = node->m_Next;
            cursor.next = next;
            if (next != head)
            {
                // The behaviour's fields before its node are usually on the line before.
                BehaviourListNode* const after = next->m_Next;
                PrefetchNode(after);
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
            // The expected node stays in a register, so the next step need not wait for the
            // cursor to be read back; only a change made by the call takes the slow path.
            BehaviourListNode* const current = cursor.next;
            asm("" : "+r"(next));
            if (__builtin_expect(current != next, 0))
                next = Resync(current);
            node = next;
        }
        if (hints && hints->size() > step)
            hints->resize(step);
        s_Walks = cursor.outer;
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
    friend class BehaviourListNode;

    // The walks in progress, innermost first (a visited behaviour may run another pass).
    struct WalkCursor
    {
        BehaviourListNode* next;
        WalkCursor* outer;
    };
    // Main thread only, like the lists.
    inline static WalkCursor* s_Walks = nullptr;

    // The node's own line, the line before it (where the behaviour's fields usually are) and
    // the one after its links (the flags that follow them in the behaviour).
    static void PrefetchNode(const void* node)
    {
        __builtin_prefetch(node);
        __builtin_prefetch(static_cast<const char*>(node) - 64);
        __builtin_prefetch(static_cast<const char*>(node) + 32);
    }

    [[gnu::noinline]] static BehaviourListNode* Resync(BehaviourListNode* current) { return current; }

    BehaviourListNode m_Head;
};

inline void BehaviourListNode::Unlink()
{
    if (!m_Prev)
        return;
    for (BehaviourList::WalkCursor* walk = BehaviourList::s_Walks; walk; walk = walk->outer)
        if (walk->next == this)
            walk->next = m_Next;
    m_Prev->m_Next = m_Next;
    m_Next->m_Prev = m_Prev;
    m_Prev = nullptr;
    m_Next = nullptr;
}
