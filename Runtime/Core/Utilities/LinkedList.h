#pragma once
// Intrusive circular doubly linked list. A node lives inside its owner and knows it; a list
// is a sentinel node. Unlinking needs no list, so an owner can leave its list from its
// destructor. Not thread-safe.
#include <cstddef>

// The node an owner inherits, for lists whose members share one base class: a walk casts each
// element back to that class, and the list head is a bare element. Unlinked, both links are
// null; a head links to itself.
class ListElement
{
  public:
    ListElement() = default;
    ListElement(const ListElement&) = delete;
    ListElement& operator=(const ListElement&) = delete;
    ~ListElement() { RemoveFromList(); }

    bool IsInList() const { return m_Next != nullptr; }
    // Makes this element the head of an empty circular list.
    void MakeListHead() { m_Prev = m_Next = this; }
    // Links this element in just before `next` (before a head: at the end of its list).
    void InsertInListBefore(ListElement& next)
    {
        RemoveFromList();
        m_Prev = next.m_Prev;
        m_Next = &next;
        next.m_Prev->m_Next = this;
        next.m_Prev = this;
    }
    void RemoveFromList()
    {
        if (!m_Next)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }
    ListElement* GetNext() const { return m_Next; }
    ListElement* GetPrev() const { return m_Prev; }

  private:
    ListElement* m_Prev = nullptr;
    ListElement* m_Next = nullptr;
};

template <class T> class ListNode
{
  public:
    explicit ListNode(T* owner = nullptr) : m_Owner(owner) {}
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;
    ~ListNode() { RemoveFromList(); }

    bool IsInList() const { return m_Next != nullptr; }
    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }
    T* GetOwner() const { return m_Owner; }
    // For a node whose owner is known only after construction (a part of an object that links
    // the object itself).
    void SetOwner(T* owner) { m_Owner = owner; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrev() const { return m_Prev; }

  private:
    template <class> friend class List;
    ListNode* m_Next = nullptr;
    ListNode* m_Prev = nullptr;
    T* m_Owner;
};

template <class T> class List
{
  public:
    typedef ListNode<T> Node;

    List() { m_Root.m_Next = m_Root.m_Prev = &m_Root; }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() { clear(); }

    bool empty() const { return m_Root.m_Next == &m_Root; }
    // Unlinks the node from wherever it is and appends it.
    void push_back(Node& node)
    {
        node.RemoveFromList();
        node.m_Prev = m_Root.m_Prev;
        node.m_Next = &m_Root;
        m_Root.m_Prev->m_Next = &node;
        m_Root.m_Prev = &node;
    }
    // Unlinks the node from wherever it is and links it first.
    void push_front(Node& node) { insert_after(m_Root, node); }
    // Unlinks the node from wherever it is and links it in right after `position`, a node of
    // this list.
    void insert_after(Node& position, Node& node)
    {
        node.RemoveFromList();
        node.m_Prev = &position;
        node.m_Next = position.m_Next;
        position.m_Next->m_Prev = &node;
        position.m_Next = &node;
    }
    // Unlinks every node.
    void clear()
    {
        while (!empty())
            m_Root.m_Next->RemoveFromList();
    }
    size_t size() const
    {
        size_t count = 0;
        for (const Node* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++count;
        return count;
    }

    // Walk from First() while the node is not End().
    Node* First() const { return m_Root.m_Next; }
    const Node* End() const { return &m_Root; }
    T* front() const { return empty() ? nullptr : m_Root.m_Next->GetOwner(); }
    T* back() const { return empty() ? nullptr : m_Root.m_Prev->GetOwner(); }

  private:
    Node m_Root;
};
