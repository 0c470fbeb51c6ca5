/*
 * Keeps two-way links consistent while either end adds, removes or destroys them. An entry records
 * where its counterpart sits, so whenever an entry changes position the peer's stored position
 * must change in the same step. Link and Attach make room before they write, RemoveAt fills the
 * gap with the last entry, and Clear and Unlink detach the other side.
 */
#include "Runtime/Core/Objects/MutualLinkList.h"

#include <climits>

#include "Runtime/Core/Objects/MessageIdentifier.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

// The peer is an untyped pointer, so peerIndex alone decides the cast.
Object* MutualLinkEntry::GetPeerOwner() const
{
    if (IsNodePeer())
        return static_cast<MutualLinkNode*>(peer)->GetOwner();
    return static_cast<MutualLinkList*>(peer)->GetOwner();
}

MutualLinkList::MutualLinkList(Object* owner, MemoryLabel label) : m_Owner(owner), m_Entries(label) {}

MutualLinkList::~MutualLinkList()
{
    Clear();
}

bool MutualLinkList::GrowForOne()
{
    const size_t size = m_Entries.size();
    // Positions are 32-bit on both sides of a link.
    if (size >= size_t(INT32_MAX))
        return false;
    if (size < m_Entries.capacity())
        return true;
    // Capacity goes 0, 1, 2, 4 and so on; at 2^30 the doubled value, 2^31, would pass the limit
    // and is cut to INT32_MAX.
    const size_t doubled = size == 0 ? 1 : size * 2;
    return m_Entries.reserve(doubled > size_t(INT32_MAX) ? size_t(INT32_MAX) : doubled);
}

void MutualLinkList::Append(void* peer, int32_t peerIndex)
{
    MutualLinkEntry entry;
    entry.peer = peer;
    entry.peerIndex = peerIndex;
    m_Entries.push_back(entry); // room was made by GrowForOne
}

bool MutualLinkList::Link(MutualLinkList& a, MutualLinkList& b)
{
    if (&a == &b)
    {
        ErrorString("MutualLinkList::Link: a list cannot link to itself");
        return false;
    }
    // Both sides get room first, so that a failure leaves no half link.
    if (!a.GrowForOne() || !b.GrowForOne())
    {
        ErrorString("MutualLinkList::Link: no room for another link");
        return false;
    }
    // Both sizes are read before either append, as they are the positions the new entries will
    // take. With 2 entries in a and none in b, a's new entry stores 0 and b's stores 2.
    const int32_t sizeA = a.GetSize();
    const int32_t sizeB = b.GetSize();
    a.Append(&b, sizeB);
    b.Append(&a, sizeA);
    return true;
}

MutualLinkEntry* MutualLinkList::Attach(MutualLinkNode& node)
{
    // Unlinking comes first because the node may already be in this very list, which would change
    // the size used as its index below.
    node.Unlink();
    if (!GrowForOne())
    {
        ErrorString("MutualLinkList::Attach: no room for another link");
        return nullptr;
    }
    node.m_List = this;
    node.m_Index = GetSize();
    Append(&node, -1);
    // The pointer holds only until the entries next grow or are removed.
    return &m_Entries.back();
}

void MutualLinkList::RemoveAt(int32_t position)
{
    const int32_t size = GetSize();
    if (position < 0 || position >= size)
    {
        ErrorString(FormatString("MutualLinkList::RemoveAt: position %d is outside the list (size %d)",
                                 position, size)
                        .c_str());
        return;
    }
    const int32_t last = size - 1;
    if (position != last)
    {
        // Removing position 1 of 4 copies entry 3 into slot 1, then tells its peer that the
        // position is now 1.
        MutualLinkEntry& moved = m_Entries[size_t(position)];
        moved = m_Entries[size_t(last)];
        if (moved.IsNodePeer())
            moved.GetPeerNode()->m_Index = position;
        else
            moved.GetPeerList()->m_Entries[size_t(moved.peerIndex)].peerIndex = position;
    }
    m_Entries.pop_back();
}

void MutualLinkList::Clear()
{
    // Removals on the far side may move entries whose peer is this list: they rewrite
    // peerIndex fields of this list's entries, which are still in place until the end.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const MutualLinkEntry& entry = m_Entries[i];
        if (entry.IsNodePeer())
        {
            // The node is reset directly: Unlink would call RemoveAt on this list and shift
            // entries during the loop.
            MutualLinkNode* node = entry.GetPeerNode();
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
            entry.GetPeerList()->RemoveAt(entry.peerIndex);
    }
    m_Entries.clear_dealloc();
}

bool MutualLinkList::Reserve(int32_t count)
{
    if (count < 0)
    {
        ErrorString(FormatString("MutualLinkList::Reserve: invalid count %d", count).c_str());
        return false;
    }
    return m_Entries.reserve(size_t(count));
}

void MutualLinkList::SendMessage(const MessageIdentifier& message)
{
    int32_t n = GetSize();
    while (n > 0)
    {
        --n;
        // Indexed afresh on each pass, since a receiver that changes links can reallocate the
        // entries. A peer without an owner is skipped.
        if (Object* receiver = m_Entries[size_t(n)].GetPeerOwner())
        {
            MessageData data;
            receiver->SendMessage(message, data);
        }
        // Receivers may have removed entries: never read beyond the current size.
        if (GetSize() < n)
            n = GetSize();
    }
}

void MutualLinkNode::Unlink()
{
    if (!m_List)
        return;
    // Needs m_Index as it stands, so the fields are reset only afterwards.
    m_List->RemoveAt(m_Index);
    m_List = nullptr;
    m_Index = -1;
}
