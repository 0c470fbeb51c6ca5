/*
 * Tests temporary memory that is served from a separate stack on each engine thread, reached
 * through one process-wide TLSAllocator. Requests go through MemoryAllocate with the temp label,
 * land on the calling thread's stack, spill to the default heap when it is full, and use that heap
 * directly on threads that have no stack. Two helpers run a body on an engine Thread or on a bare
 * pthread and join it before returning, so results can be passed back through captured locals.
 * Several tests expect the main thread's stack to be empty again at the end, which requires
 * earlier users of it to have freed their blocks.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Threads/Thread.h"
#include "LogCapture.h"

namespace
{
TLSAllocator<StackAllocator>& Temp()
{
    return *GetProcessAllocator().GetTempAllocator();
}

BaseAllocator& DefaultHeap()
{
    return *GetProcessAllocator().GetAllocator(kMemDefault);
}

void* TempAlloc(size_t size)
{
    // Goes through the manager instead of the stack, so the choice between stack and default heap
    // is tested as well.
    return MemoryAllocate(size, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
}

// The callback takes a single void pointer, so the body travels as the address of the local
// parameter. Waiting for the thread before returning keeps that parameter alive while it is in
// use.
template <typename Body> void RunOnEngineThread(Body body)
{
    Thread thread;
    thread.Run(
        [](void* user) -> void*
        {
            (*static_cast<Body*>(user))();
            return nullptr;
        },
        &body);
    thread.WaitForExit();
}

// Starts the thread with pthread_create directly, so none of the set-up done by the engine's
// Thread class runs. The function has to return void because ASSERT_EQ leaves it with a plain
// return.
template <typename Body> void RunOnForeignThread(Body body)
{
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, nullptr,
                  [](void* user) -> void*
                  {
                      (*static_cast<Body*>(user))();
                      return nullptr;
                  },
                  &body),
              0);
    pthread_join(thread, nullptr);
}
} // namespace

TEST(TLSAllocator, MainThreadHasTheLargeStack)
{
    StackAllocator* stack = Temp().GetCurrentAllocator();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetBlockSize(), 131072u);
    EXPECT_STREQ(stack->GetName(), "ALLOC_TEMP_THREAD");
    EXPECT_STREQ(Temp().GetName(), "ALLOC_TEMP_THREAD");
    void* p = TempAlloc(64);
    EXPECT_EQ(stack->GetLastAlloc(), p);
    // The manager names the TLS allocator as the owner, not the stack behind it, so a free reaches
    // whichever stack belongs to the calling thread.
    EXPECT_EQ(GetProcessAllocator().GetAllocatorContainingPtr(p), &Temp());
    EXPECT_EQ(Temp().GetPtrSize(p), 64u);
    MemoryFree(p, kMemTempAlloc);
    EXPECT_EQ(stack->GetLastAlloc(), nullptr);
}

TEST(TLSAllocator, EveryEngineThreadGetsItsOwnStack)
{
    constexpr int kThreads = 4;
    StackAllocator* mainStack = Temp().GetCurrentAllocator();
    const size_t reservedBefore = Temp().GetReservedSizeTotal();
    // Together with release this forms a barrier: the workers count themselves in and then wait,
    // so all four stacks exist at the same moment. Without it an early worker could exit and its
    // stack's address or memory be reused by a later one.
    std::atomic<int> ready{0};
    std::atomic<bool> release{false};
    StackAllocator* stacks[kThreads] = {};
    size_t reservedWhileRunning = 0;
    struct Worker
    {
        StackAllocator** slot;
        std::atomic<int>* ready;
        std::atomic<bool>* release;
        // A plain bool is enough, because the main thread reads it after joining the worker.
        bool ok = false;
    } workers[kThreads];
    Thread threads[kThreads];
    for (int i = 0; i < kThreads; ++i)
    {
        workers[i] = Worker{&stacks[i], &ready, &release};
        threads[i].Run(
            [](void* user) -> void*
            {
                Worker& w = *static_cast<Worker*>(user);
                StackAllocator* stack = GetProcessAllocator().GetTempAllocator()->GetCurrentAllocator();
                *w.slot = stack;
                char* p = static_cast<char*>(TempAlloc(1000));
                memset(p, 1, 1000);
                w.ok = stack && stack->GetBlockSize() == 65536 && stack->GetLastAlloc() == p &&
                       GetProcessAllocator().GetAllocatorContainingPtr(p) ==
                           GetProcessAllocator().GetTempAllocator();
                // Counted after the slot is filled and the block allocated, so the main thread's
                // reading below sees the thread fully set up.
                w.ready->fetch_add(1);
                while (!w.release->load())
                    Thread::Sleep(0.001);
                // Freed on the thread that allocated it; the stack has to be empty again before
                // the worker ends.
                MemoryFree(p, kMemTempAlloc);
                w.ok = w.ok && stack->GetLastAlloc() == nullptr;
                return nullptr;
            },
            &workers[i]);
    }
    while (ready.load() < kThreads)
        Thread::Sleep(0.001);
    // Has to be read before release is set, while no worker can have left and given its stack
    // back.
    reservedWhileRunning = Temp().GetReservedSizeTotal();
    release = true;
    for (Thread& thread : threads)
        thread.WaitForExit();

    for (int i = 0; i < kThreads; ++i)
    {
        EXPECT_TRUE(workers[i].ok) << i;
        // By now the stacks are gone, so the pointers are compared as addresses and not followed.
        // As all were alive together, equal addresses would mean a shared stack.
        EXPECT_NE(stacks[i], mainStack);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(stacks[i], stacks[j]);
    }
    // Four stacks of 65536 bytes add 262144 to the total; once the threads have ended it must fall
    // back to the first reading.
    EXPECT_EQ(reservedWhileRunning, reservedBefore + kThreads * 65536);
    EXPECT_EQ(Temp().GetReservedSizeTotal(), reservedBefore);
}

TEST(TLSAllocator, ThreadCleanupReturnsOverflowBlocks)
{
    const size_t before = DefaultHeap().GetAllocatedMemorySize();
    size_t during = 0;
    RunOnEngineThread(
        [&]
        {
            TempAlloc(100);
            TempAlloc(70000); // larger than the thread's stack
            // Small enough for the stack, but it lies above an overflow block and so goes to the
            // heap too.
            TempAlloc(10);
            during = DefaultHeap().GetAllocatedMemorySize();
        });
    EXPECT_GT(during, before);
    // The body frees none of its three blocks, so the clean-up at thread exit has to return them.
    EXPECT_EQ(DefaultHeap().GetAllocatedMemorySize(), before);
}

TEST(TLSAllocator, ThreadWithoutAStackUsesTheDefaultHeap)
{
    bool ok = false;
    RunOnForeignThread(
        [&]
        {
            MemoryManager& manager = GetProcessAllocator();
            void* p = TempAlloc(200);
            // The null test comes first, so a failed allocation ends the chain before the pointer
            // is looked up.
            ok = p && !manager.GetTempAllocator()->IsAssigned() &&
                 manager.GetAllocatorContainingPtr(p) == manager.GetAllocator(kMemDefault);
            void* grown = MemoryReallocate(p, 400, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
            // Reallocation has to keep to the owner of the old block: with no stack assigned, the
            // temp label alone must not lead it to one.
            ok = ok && manager.GetAllocatorContainingPtr(grown) == manager.GetAllocator(kMemDefault);
            const size_t before = manager.GetAllocator(kMemDefault)->GetAllocatedMemorySize();
            MemoryFree(grown, kMemTempAlloc);
            // Exactly the 400 requested bytes leave the count, which shows that the free reached
            // the default heap.
            ok = ok && manager.GetAllocator(kMemDefault)->GetAllocatedMemorySize() == before - 400;
        });
    EXPECT_TRUE(ok);
}

TEST(TLSAllocator, TempMemoryIsNotFoundOnAnotherThread)
{
    void* mine = TempAlloc(32);
    // Starts as true, so a body that did not run would fail the test instead of passing it.
    bool foundElsewhere = true;
    // The lookup consults the calling thread's stack and not those of other threads, so temp
    // memory has to be freed where it was allocated.
    RunOnEngineThread([&] { foundElsewhere = GetProcessAllocator().GetTempAllocator()->Contains(mine); });
    EXPECT_FALSE(foundElsewhere);
    EXPECT_TRUE(Temp().Contains(mine));
    MemoryFree(mine, kMemTempAlloc);
}

TEST(TLSAllocator, ReallocateMovesBetweenStackAndHeap)
{
    char* p = static_cast<char*>(TempAlloc(100));
    memset(p, 9, 100);
    // 200000 bytes exceed the main thread's 131072-byte stack, so the block has to leave it and
    // take its 100 bytes along.
    char* grown = static_cast<char*>(MemoryReallocate(p, 200000, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[99], 9);
    EXPECT_TRUE(Temp().Contains(grown)); // an overflow block of the stack
    MemoryFree(grown, kMemTempAlloc);
    // An empty chain shows that the original block inside the stack was released by the move as
    // well.
    EXPECT_EQ(Temp().GetCurrentAllocator()->GetLastAlloc(), nullptr);
}

TEST(TLSAllocator, OnlyOneInstanceIsAllowed)
{
    // Declared outside the inner scope, so messages from both construction and destruction of the
    // second instance are captured.
    LogCapture log;
    {
        TLSAllocator<StackAllocator> second("second");
    }
    // Searching backwards from position 0 can match at the start alone, so this tests that the log
    // begins with the text.
    EXPECT_EQ(log.Text().rfind(
                  "Only one instance of the TLS allocator is allowed because of TLS implementation", 0),
              0u);
}
