/*
 * Maps polygon references to search nodes through a chained hash and orders open nodes in a binary
 * min-heap of pointers to them. The pool hands out its array entries in order, so chains need only
 * 16-bit indices and clear forgets every node by resetting the bucket heads. The heap compares
 * node totals but does not notice changes: after lowering a queued node's total, reposition must
 * run before the order can be relied on. Re-initialising the pool leaves pointers held by a heap
 * dangling.
 */
#include "Runtime/Navigation/NavNodePool.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"

// The mixing lets high bits of the reference affect the bucket. The final mask is a modulo only
// because hashSize is a power of two: 256 buckets keep the low 8 bits.
uint32_t SearchNodePool::bucketOf(NavPolyRef ref, int32_t hashSize)
{
    uint32_t a = ref;
    a += ~(a << 15);
    a ^= (a >> 10);
    a += (a << 3);
    a ^= (a >> 6);
    a += ~(a << 11);
    a ^= (a >> 16);
    return a & uint32_t(hashSize - 1);
}

bool SearchNodePool::init(int32_t maxNodes, int32_t hashSize)
{
    destroy();
    // The upper bound of 65535 nodes gives indices 0 to 65534, so kNavNullIndex can end a chain
    // without naming a node.
    if (maxNodes < 1 || maxNodes > kNavMaxNodes || hashSize < 1 || (hashSize & (hashSize - 1)) != 0)
        return false;
    m_Nodes = static_cast<SearchNode*>(VANTU_MALLOC(kMemNavigation, sizeof(SearchNode) * size_t(maxNodes)));
    m_BucketHeads = static_cast<uint16_t*>(VANTU_MALLOC(kMemNavigation, sizeof(uint16_t) * size_t(hashSize)));
    m_NextInBucket =
        static_cast<uint16_t*>(VANTU_MALLOC(kMemNavigation, sizeof(uint16_t) * size_t(maxNodes)));
    if (!m_Nodes || !m_BucketHeads || !m_NextInBucket)
    {
        destroy();
        return false;
    }
    memset(m_Nodes, 0, sizeof(SearchNode) * size_t(maxNodes));
    memset(m_BucketHeads, 0xFF, sizeof(uint16_t) * size_t(hashSize));
    memset(m_NextInBucket, 0xFF, sizeof(uint16_t) * size_t(maxNodes));
    m_MaxNodes = maxNodes;
    m_HashSize = hashSize;
    m_NodeCount = 0;
    return true;
}

void SearchNodePool::destroy()
{
    VANTU_FREE(kMemNavigation, m_Nodes);
    VANTU_FREE(kMemNavigation, m_BucketHeads);
    VANTU_FREE(kMemNavigation, m_NextInBucket);
    m_Nodes = nullptr;
    m_BucketHeads = nullptr;
    m_NextInBucket = nullptr;
    m_MaxNodes = m_HashSize = m_NodeCount = 0;
}

void SearchNodePool::clear()
{
    // m_NextInBucket may keep old values, because obtainNode writes an entry before its bucket can
    // reach it.
    if (m_BucketHeads)
        memset(m_BucketHeads, 0xFF, sizeof(uint16_t) * size_t(m_HashSize));
    m_NodeCount = 0;
}

SearchNode* SearchNodePool::lookupNode(NavPolyRef ref) const
{
    if (!m_Nodes)
        return nullptr;
    for (uint16_t i = m_BucketHeads[bucketOf(ref, m_HashSize)]; i != kNavNullIndex; i = m_NextInBucket[i])
        if (m_Nodes[i].ref == ref)
            return &m_Nodes[i];
    return nullptr;
}

SearchNode* SearchNodePool::obtainNode(NavPolyRef ref)
{
    if (!m_Nodes)
        return nullptr;
    const uint32_t bucket = bucketOf(ref, m_HashSize);
    for (uint16_t i = m_BucketHeads[bucket]; i != kNavNullIndex; i = m_NextInBucket[i])
        if (m_Nodes[i].ref == ref)
            return &m_Nodes[i];
    if (m_NodeCount >= m_MaxNodes)
        return nullptr;
    const uint16_t index = uint16_t(m_NodeCount++);
    SearchNode& node = m_Nodes[index];
    // pos is not set here: after a clear it still holds the previous search's value until the
    // caller fills it.
    node.cost = 0;
    node.total = 0;
    node.parentAndState = 0;
    node.ref = ref;
    m_NextInBucket[index] = m_BucketHeads[bucket];
    m_BucketHeads[bucket] = index;
    return &node;
}

bool SearchNodeHeap::init(int32_t capacity)
{
    destroy();
    if (capacity < 1)
        return false;
    // The extra slot is needed because push refuses a node only once the size exceeds the
    // capacity.
    m_Heap =
        static_cast<SearchNode**>(VANTU_MALLOC(kMemNavigation, sizeof(SearchNode*) * (size_t(capacity) + 1)));
    if (!m_Heap)
        return false;
    m_Capacity = capacity;
    m_Size = 0;
    return true;
}

void SearchNodeHeap::destroy()
{
    VANTU_FREE(kMemNavigation, m_Heap);
    m_Heap = nullptr;
    m_Capacity = m_Size = 0;
}

void SearchNodeHeap::push(SearchNode* node)
{
    if (m_Size > m_Capacity)
        return;
    ++m_Size;
    siftUp(m_Size - 1, node);
}

SearchNode* SearchNodeHeap::pop()
{
    if (m_Size == 0)
        return nullptr;
    SearchNode* result = m_Heap[0];
    --m_Size;
    if (m_Size > 0)
        siftDown(0, m_Heap[m_Size]);
    return result;
}

// Finds the node by a linear scan and moves it only towards the root, so it suits a total that
// went down, not up.
void SearchNodeHeap::reposition(SearchNode* node)
{
    for (int32_t i = 0; i < m_Size; ++i)
        if (m_Heap[i] == node)
        {
            siftUp(i, node);
            return;
        }
}

void SearchNodeHeap::siftUp(int32_t i, SearchNode* node)
{
    int32_t parent = (i - 1) / 2;
    while (i > 0 && node->total < m_Heap[parent]->total)
    {
        m_Heap[i] = m_Heap[parent];
        i = parent;
        parent = (i - 1) / 2;
    }
    m_Heap[i] = node;
}

// Pulls the smaller child up until the hole reaches a leaf, then lets siftUp raise the node to its
// place.
void SearchNodeHeap::siftDown(int32_t i, SearchNode* node)
{
    int32_t child = i * 2 + 1;
    while (child < m_Size)
    {
        if (child + 1 < m_Size && m_Heap[child + 1]->total < m_Heap[child]->total)
            ++child;
        m_Heap[i] = m_Heap[child];
        i = child;
        child = i * 2 + 1;
    }
    siftUp(i, node);
}
