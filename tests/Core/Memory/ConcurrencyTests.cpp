// Many threads allocating and freeing through every route at once: operator new, labelled
// heaps, temporary stacks and the fallback.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
// One per thread. The seed goes in and ok comes out; the test reads ok only after WaitForExit, so
// neither field needs a lock.
struct Worker
{
    unsigned seed;
    bool ok = true;
};

void* WorkerMain(void* user)
{
    Worker& w = *static_cast<Worker*>(user);
    std::mt19937 random(w.seed);
    // The seven entries match the random() % 7 that picks a label below.
    const MemoryLabel labels[] = {kMemDefault,      kMemTexture,  kMemBaseObject, kMemNewDelete,
                                  kMemStaticString, kMemProfiler, kMemTempAlloc};
    struct Block
    {
        unsigned char* p;
        size_t size;
        MemoryLabel label;
        unsigned char fill;
    };
    std::vector<Block> live;
    for (int step = 0; step < 4000; ++step)
    {
        // An empty list forces an allocation, so random() % live.size() further down never divides
        // by zero; 64 live blocks force a release.
        if (live.size() < 64 && (live.empty() || random() % 2))
        {
            const MemoryLabel label = labels[random() % 7];
            // The size is never 0: about one request in sixteen may reach 100000 bytes, the others
            // stay within 1 to 300.
            const size_t size = 1 + random() % (random() % 16 == 0 ? 100000 : 300);
            auto* p = static_cast<unsigned char*>(MemoryAllocate(size, 16, label, 0, __FILE__, __LINE__));
            if (!p)
            {
                w.ok = false;
                continue;
            }
            const unsigned char fill = static_cast<unsigned char>(random());
            memset(p, fill, size);
            live.push_back({p, size, label, fill});
            continue;
        }
        // Temporary memory goes newest first, as its users do; the rest in any order.
        size_t index = random() % live.size();
        if (live.back().label == kMemTempAlloc)
            index = live.size() - 1;
        Block block = live[index];
        // The first and last bytes still hold the fill unless another block overlapped this one or
        // its memory was handed out twice.
        w.ok = w.ok && block.p[0] == block.fill && block.p[block.size - 1] == block.fill;
        if (block.label != kMemTempAlloc && random() % 4 == 0)
        {
            const size_t size = 1 + random() % 2000;
            auto* p = static_cast<unsigned char*>(
                MemoryReallocate(block.p, size, 16, block.label, 0, __FILE__, __LINE__));
            // Checks the last byte both sizes share: going from 300 to 120 bytes looks at index
            // 119.
            w.ok = w.ok && p && p[std::min(size, block.size) - 1] == block.fill;
            // Refilling the whole block keeps the first-and-last-byte check valid for the new
            // size.
            memset(p, block.fill, size);
            live[index].p = p;
            live[index].size = size;
            continue;
        }
        MemoryFree(block.p, block.label);
        live.erase(live.begin() + long(index));
    }
    // Walking backwards releases the temporary blocks newest first.
    for (auto it = live.rbegin(); it != live.rend(); ++it)
        MemoryFree(it->p, it->label);
    std::vector<std::string> strings(200, std::string(100, 'x')); // operator new as libraries use it
    w.ok = w.ok && strings[199][99] == 'x';
    return nullptr;
}
} // namespace

TEST(MemoryConcurrency, EveryRouteIsThreadSafe)
{
    constexpr int kThreads = 6;
    BaseAllocator* gfx = GetProcessAllocator().GetAllocator(kMemTexture);
    // Other code may already hold texture memory, so the final check compares with this baseline
    // and not with zero.
    const size_t gfxBefore = gfx->GetAllocatedMemorySize();
    Worker workers[kThreads];
    Thread threads[kThreads];
    for (int i = 0; i < kThreads; ++i)
    {
        // Fixed seeds 100 to 105 give each thread its own repeatable sequence of requests.
        workers[i].seed = unsigned(100 + i);
        threads[i].Run(WorkerMain, &workers[i]);
    }
    for (int i = 0; i < kThreads; ++i)
    {
        threads[i].WaitForExit();
        EXPECT_TRUE(workers[i].ok) << i;
    }
    EXPECT_EQ(gfx->GetAllocatedMemorySize(), gfxBefore);
}
