#pragma once
// The searches' fixed-capacity nodes: a pool that maps polygon references to nodes (16-bit
// indices, so at most 65535 nodes) and the open list, a binary min-heap on the nodes' totals.
// Both are allocated once and never allocate while searching.
#include <cstdint>

#include "Runtime/Navigation/NavStatus.h"

constexpr uint32_t kNavNodeOpen = 1u << 30;
constexpr uint32_t kNavNodeClosed = 1u << 31;
constexpr uint32_t kNavNodeParentMask = (1u << 30) - 1;
constexpr uint16_t kNavNullIndex = 0xFFFF;
constexpr int32_t kNavMaxNodes = 65535;

struct SearchNode
{
    float pos[3];
    float cost;
    float total;
    uint32_t parentAndState; // parent index (1-based) in bits 0-29, open bit 30, closed bit 31
    NavPolyRef ref;

    uint32_t parent() const { return parentAndState & kNavNodeParentMask; }
    void setParent(uint32_t index)
    {
        parentAndState = (parentAndState & ~kNavNodeParentMask) | (index & kNavNodeParentMask);
    }
    bool isOpen() const { return (parentAndState & kNavNodeOpen) != 0; }
    bool isClosed() const { return (parentAndState & kNavNodeClosed) != 0; }
};

class SearchNodePool
{
  public:
    SearchNodePool() = default;
    ~SearchNodePool() { destroy(); }
    SearchNodePool(const SearchNodePool&) = delete;
    SearchNodePool& operator=(const SearchNodePool&) = delete;

    // False when the counts are out of range or the memory is not there.
    bool init(int32_t maxNodes, int32_t hashSize);
    void destroy();
    void clear();
    SearchNode* lookupNode(NavPolyRef ref) const;
    SearchNode* obtainNode(NavPolyRef ref);
    uint32_t indexOfNode(const SearchNode* node) const { return node ? uint32_t(node - m_Nodes) + 1 : 0; }
    SearchNode* nodeOfIndex(uint32_t i) const { return i ? &m_Nodes[i - 1] : nullptr; }
    int32_t nodeCount() const { return m_NodeCount; }
    int32_t maxNodes() const { return m_MaxNodes; }
    // The hash buckets, for walking every node: a bucket's first node and the next one in its
    // bucket (0-based node indices, kNavNullIndex at the end).
    int32_t hashSize() const { return m_HashSize; }
    uint16_t bucketHead(int32_t bucket) const { return m_BucketHeads[bucket]; }
    uint16_t nextInBucket(uint16_t index) const { return m_NextInBucket[index]; }
    const SearchNode& nodeAt(uint16_t index) const { return m_Nodes[index]; }

    static uint32_t bucketOf(NavPolyRef ref, int32_t hashSize);

  private:
    SearchNode* m_Nodes = nullptr;
    uint16_t* m_BucketHeads = nullptr;
    uint16_t* m_NextInBucket = nullptr;
    int32_t m_MaxNodes = 0;
    int32_t m_HashSize = 0;
    int32_t m_NodeCount = 0;
};

class SearchNodeHeap
{
  public:
    SearchNodeHeap() = default;
    ~SearchNodeHeap() { destroy(); }
    SearchNodeHeap(const SearchNodeHeap&) = delete;
    SearchNodeHeap& operator=(const SearchNodeHeap&) = delete;

    bool init(int32_t capacity);
    void destroy();
    void clear() { m_Size = 0; }
    // A full heap drops the node (the pool never holds more nodes than the heap's capacity).
    void push(SearchNode* node);
    SearchNode* pop();
    void reposition(SearchNode* node);
    SearchNode* top() const { return m_Heap[0]; }
    bool empty() const { return m_Size == 0; }
    int32_t size() const { return m_Size; }

  private:
    void siftUp(int32_t i, SearchNode* node);
    void siftDown(int32_t i, SearchNode* node);

    SearchNode** m_Heap = nullptr;
    int32_t m_Capacity = 0;
    int32_t m_Size = 0;
};
