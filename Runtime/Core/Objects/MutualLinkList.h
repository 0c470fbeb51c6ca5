#pragma once
// Two-way links between an object and the objects that use it (a motion and the controllers
// that play it, an avatar and its animators). Each side of a link holds the position of the
// other side's entry, so either end removes the link in constant time, and the owner can tell
// every linked object about a change with one message.
//
// A MutualLinkList links to other lists (both sides list each other) and to MutualLinkNodes
// (one-way handles that sit in at most one list). Entries are unordered: a removal moves the
// last entry into the freed slot and repairs that entry's back-reference. Main thread only.
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;
class MutualLinkList;
class MutualLinkNode;
struct MutualLinkEntry;
struct MessageIdentifier;

struct MutualLinkEntry
{
    // A MutualLinkList when peerIndex >= 0, a MutualLinkNode when peerIndex is -1.
    void* peer = nullptr;
    // For a list peer: the position of the reciprocal entry in the peer's entries.
    int32_t peerIndex = -1;

    bool IsNodePeer() const { return peerIndex == -1; }
    MutualLinkList* GetPeerList() const
    {
        return IsNodePeer() ? nullptr : static_cast<MutualLinkList*>(peer);
    }
    MutualLinkNode* GetPeerNode() const
    {
        return IsNodePeer() ? static_cast<MutualLinkNode*>(peer) : nullptr;
    }
    // The object the peer is embedded in.
    Object* GetPeerOwner() const;
};

class MutualLinkList
{
  public:
    explicit MutualLinkList(Object* owner, MemoryLabel label = kMemDynamicArray);
    // Clears, so that no peer keeps a link into a list that is gone.
    ~MutualLinkList();
    MutualLinkList(const MutualLinkList&) = delete;
    MutualLinkList& operator=(const MutualLinkList&) = delete;

    // Links two distinct lists both ways. False (with an error) when they are the same list or
    // an entry could not be added; then neither list changes.
    static bool Link(MutualLinkList& a, MutualLinkList& b);
    // Moves the node into this list (out of any list it was in). Null (with an error) when the
    // entry could not be added; the node is then unlinked.
    MutualLinkEntry* Attach(MutualLinkNode& node);
    // Removes one entry and repairs the back-reference of the entry that moves into its slot.
    // The caller has already dealt with the removed entry's peer.
    void RemoveAt(int32_t position);
    // Removes every link on the far side, then releases the entries.
    void Clear();
    bool Reserve(int32_t count);
    // Sends the message with empty data to the owner of every peer, last entry first. A
    // receiver may unlink peers meanwhile; every peer still linked receives it once.
    void SendMessage(const MessageIdentifier& message);

    Object* GetOwner() const { return m_Owner; }
    int32_t GetSize() const { return int32_t(m_Entries.size()); }
    int32_t GetCapacity() const { return int32_t(m_Entries.capacity()); }
    const MutualLinkEntry& GetEntry(int32_t position) const { return m_Entries[size_t(position)]; }

  private:
    // Room for one more entry, doubling the capacity (from 0 to 1) when full.
    bool GrowForOne();
    void Append(void* peer, int32_t peerIndex);

    Object* m_Owner;
    dynamic_array<MutualLinkEntry> m_Entries;
};

class MutualLinkNode
{
  public:
    explicit MutualLinkNode(Object* owner) : m_Owner(owner) {}
    // Unlinks, so that its list keeps no entry for a node that is gone.
    ~MutualLinkNode() { Unlink(); }
    MutualLinkNode(const MutualLinkNode&) = delete;
    MutualLinkNode& operator=(const MutualLinkNode&) = delete;

    void Unlink();

    Object* GetOwner() const { return m_Owner; }
    MutualLinkList* GetList() const { return m_List; }
    int32_t GetIndex() const { return m_Index; }
    bool IsLinked() const { return m_List != nullptr; }

  private:
    friend class MutualLinkList;

    Object* m_Owner;
    MutualLinkList* m_List = nullptr;
    int32_t m_Index = -1;
};
