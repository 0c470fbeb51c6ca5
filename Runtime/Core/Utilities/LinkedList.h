#pragma once
// Intrusive circular doubly linked list. A node lives inside its owner and knows it; a list
// is a sentinel node. Unlinking needs no list, so an owner can leave its list from its
// destructor. Not thread-safe.
#include <cstddef>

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
