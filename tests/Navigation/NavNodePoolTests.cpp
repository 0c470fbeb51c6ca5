/*
 * Checks the pool of search nodes, the heap that orders them by total, and the factory that sizes
 * a query's main pool from a node count. Pool nodes are filled, looked up and cleared by polygon
 * reference, while the heap holds pointers to nodes that the test owns.
 */
#include <gtest/gtest.h>

#include "Runtime/Navigation/NavMeshQuery.h"
#include "Runtime/Navigation/NavNodePool.h"

TEST(NavNodePool, FullPoolAndClear)
{
    SearchNodePool pool;
    ASSERT_TRUE(pool.init(64, 32));
    for (NavPolyRef ref = 1; ref <= 64; ++ref)
        ASSERT_NE(pool.obtainNode(ref), nullptr);
    // The 65th reference finds no free node, while a reference already held gets its own node back
    // even from the full pool.
    EXPECT_EQ(pool.obtainNode(65), nullptr);
    EXPECT_EQ(pool.obtainNode(7), pool.lookupNode(7));
    for (NavPolyRef ref = 1; ref <= 64; ++ref)
        EXPECT_NE(pool.lookupNode(ref), nullptr);
    pool.clear();
    EXPECT_EQ(pool.nodeCount(), 0);
    for (NavPolyRef ref = 1; ref <= 64; ++ref)
        EXPECT_EQ(pool.lookupNode(ref), nullptr);
    // Indices count from 1, and a cleared pool hands its nodes out from the start again.
    EXPECT_EQ(pool.indexOfNode(pool.obtainNode(99)), 1u);
    EXPECT_FALSE(pool.init(65536, 32));
}

TEST(NavNodePool, HeapKeepsOrderOfEqualTotalsAndRepositions)
{
    SearchNode nodes[4] = {};
    nodes[0].total = 5;
    nodes[1].total = 5;
    nodes[2].total = 3;
    nodes[3].total = 9;
    SearchNodeHeap heap;
    ASSERT_TRUE(heap.init(8));
    heap.push(&nodes[0]);
    heap.push(&nodes[1]);
    EXPECT_EQ(heap.pop(), &nodes[0]);
    EXPECT_EQ(heap.pop(), &nodes[1]);
    EXPECT_TRUE(heap.empty());

    heap.push(&nodes[2]);
    heap.push(&nodes[0]);
    heap.push(&nodes[3]);
    // A queued node's total may change in place, but reposition has to follow before the next pop.
    nodes[3].total = 1;
    heap.reposition(&nodes[3]);
    EXPECT_EQ(heap.pop(), &nodes[3]);
    EXPECT_EQ(heap.pop(), &nodes[2]);
    EXPECT_EQ(heap.pop(), &nodes[0]);
}

TEST(NavNodePool, QueryNodeCounts)
{
    EXPECT_EQ(createNavMeshQuery(nullptr, 65536), nullptr);
    // A negative count is a query without a main pool, as 0 is.
    for (int32_t nodes : {-1, 0, 1, 3, 65535})
    {
        dtNavMeshQuery* query = createNavMeshQuery(nullptr, nodes);
        EXPECT_NE(query, nullptr) << nodes;
        destroyNavMeshQuery(query);
    }
    // The main pool's buckets: the smallest power of two not below a quarter of the nodes.
    const struct
    {
        int32_t nodes, buckets;
    } buckets[] = {{1, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 4}, {2048, 512}, {2049, 1024}, {65535, 16384}};
    // A quarter of 5 nodes is 1.25, so 2 buckets; a quarter of 2049 is 512.25, so 1024.
    for (const auto& entry : buckets)
    {
        dtNavMeshQuery* query = createNavMeshQuery(nullptr, entry.nodes);
        ASSERT_NE(query, nullptr) << entry.nodes;
        EXPECT_EQ(query->nodePool().hashSize(), entry.buckets) << entry.nodes;
        destroyNavMeshQuery(query);
    }
}
