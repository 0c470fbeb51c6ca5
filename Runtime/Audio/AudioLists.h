#pragma once
// The manager's intrusive lists of sources, listeners and zones: each node belongs to its member
// object and leaves its list when the member is destroyed. Main thread only.
#include <vector>

template <class T> class AudioList;

template <class T> class AudioListNode
{
  public:
    explicit AudioListNode(T* owner) : m_Owner(owner) {}
    AudioListNode(const AudioListNode&) = delete;
    AudioListNode& operator=(const AudioListNode&) = delete;
    ~AudioListNode() { RemoveFromList(); }
    T* GetOwner() const { return m_Owner; }
    bool IsInList() const { return m_List != nullptr; }
    void RemoveFromList();

  private:
    friend class AudioList<T>;
    T* m_Owner;
    AudioList<T>* m_List = nullptr;
    AudioListNode* m_Prev = nullptr;
    AudioListNode* m_Next = nullptr;
};

template <class T> class AudioList
{
  public:
    AudioList() = default;
    AudioList(const AudioList&) = delete;
    AudioList& operator=(const AudioList&) = delete;
    ~AudioList() { Clear(); }
    // Moves the node to the end of this list.
    void PushBack(AudioListNode<T>& node)
    {
        node.RemoveFromList();
        node.m_List = this;
        node.m_Prev = m_Tail;
        if (m_Tail)
            m_Tail->m_Next = &node;
        else
            m_Head = &node;
        m_Tail = &node;
    }
    void Erase(AudioListNode<T>& node)
    {
        if (node.m_List != this)
            return;
        (node.m_Prev ? node.m_Prev->m_Next : m_Head) = node.m_Next;
        (node.m_Next ? node.m_Next->m_Prev : m_Tail) = node.m_Prev;
        node.m_Prev = node.m_Next = nullptr;
        node.m_List = nullptr;
    }
    void Clear()
    {
        while (m_Head)
            Erase(*m_Head);
    }
    bool Holds(const AudioListNode<T>& node) const { return node.m_List == this; }
    T* Front() const { return m_Head ? m_Head->m_Owner : nullptr; }
    bool Empty() const { return m_Head == nullptr; }
    // The members in order, copied, so that the caller may move them between lists.
    std::vector<T*> Snapshot() const
    {
        std::vector<T*> members;
        for (AudioListNode<T>* node = m_Head; node; node = node->m_Next)
            members.push_back(node->m_Owner);
        return members;
    }

  private:
    AudioListNode<T>* m_Head = nullptr;
    AudioListNode<T>* m_Tail = nullptr;
};

template <class T> void AudioListNode<T>::RemoveFromList()
{
    if (m_List)
        m_List->Erase(*this);
}
