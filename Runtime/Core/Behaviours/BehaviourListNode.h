#pragma once
// An entry of an update list, embedded in the behaviour for each manager it may join, so that
// joining and leaving a list never allocates. Lists are circular and doubly linked through a
// head that is itself a node without a behaviour; a node in no list has null links.
#include <cstddef>

class Behaviour;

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
        BehaviourListNode* const head = &m_Head;
        WalkCursor cursor{m_Head.m_Next, s_Walks};
        s_Walks = &cursor;
        BehaviourListNode* node = cursor.next;
        while (node != head)
        {
            BehaviourListNode* next = node->m_Next;
            cursor.next = next;
            if (next != head)
            {
                // The behaviour's fields before its node are usually on the line before.
                BehaviourListNode* const after = next->m_Next;
                __builtin_prefetch(after);
                __builtin_prefetch(reinterpret_cast<const char*>(after) - 64);
                ahead(next->m_Behaviour);
            }
            visit(node->m_Behaviour);
            // The expected node stays in a register, so the next step need not wait for the
            // cursor to be read back; only a change made by the call takes the slow path.
            BehaviourListNode* const current = cursor.next;
            asm("" : "+r"(next));
            if (__builtin_expect(current != next, 0))
                next = Resync(current);
            node = next;
        }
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
