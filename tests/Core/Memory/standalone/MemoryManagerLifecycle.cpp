// The memory manager's life in one process: created by a static initialiser and served by the
// fallback allocator, activated by the main thread's first ThreadInitialize, shut down for good
// by its ThreadCleanup. The tests run in order and share the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "LogCapture.h"

// After shutdown frees are ignored by design, so whatever the test framework releases from then
// on stays allocated: leak reports would only list those blocks.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace
{
const char* OwnerName(const void* p)
{
    BaseAllocator* owner = GetProcessAllocator().GetAllocatorContainingPtr(p);
    return owner ? owner->GetName() : "none";
}

void* Allocate(size_t size, MemoryLabel label)
{
    return MemoryAllocate(size, 16, label, 0, __FILE__, __LINE__);
}

// Allocates during static initialisation, before anything has set the manager up.
struct EarlyUser
{
    bool activeAtStart;
    void* texture;
    int* array;
    std::string* text;
    const char* textureOwner;
    const char* arrayOwner;
    EarlyUser()
    {
        activeAtStart = GetProcessAllocator().IsActive();
        texture = Allocate(100, kMemTexture);
        array = new int[10];
        text = new std::string(300, 'e');
        textureOwner = OwnerName(texture);
        arrayOwner = OwnerName(array);
    }
};
EarlyUser g_Early;

void* HammerOperatorNew(void*)
{
    for (int i = 0; i < 2000; ++i)
    {
        std::vector<std::string> strings(8, std::string(size_t(20 + i % 200), 's'));
        void* temp = Allocate(64, kMemTempAlloc);
        MemoryFree(temp, kMemTempAlloc);
    }
    return nullptr;
}

// Blocks handed out before shutdown that are never returned afterwards.
std::vector<void*>* g_Kept = nullptr;
} // namespace

TEST(MemoryManagerLifecycle, BeforeStartEverythingComesFromTheFallback)
{
    MemoryManager& manager = GetProcessAllocator();
    EXPECT_FALSE(g_Early.activeAtStart);
    EXPECT_STREQ(g_Early.textureOwner, "ALLOC_FALLBACK");
    EXPECT_STREQ(g_Early.arrayOwner, "ALLOC_FALLBACK");
    EXPECT_FALSE(manager.IsActive());
    EXPECT_EQ(manager.GetAllocatorCount(), 0);
    EXPECT_STREQ(manager.GetAllocator(kMemTexture)->GetName(), "ALLOC_FALLBACK");

    for (MemoryLabel label : {kMemTexture, kMemTempAlloc, kMemNewDelete, kMemDefault})
    {
        void* p = Allocate(40, label);
        EXPECT_STREQ(OwnerName(p), "ALLOC_FALLBACK") << label;
        p = MemoryReallocate(p, 4000, 16, label, 0, __FILE__, __LINE__);
        EXPECT_STREQ(OwnerName(p), "ALLOC_FALLBACK") << label;
        MemoryFree(p, label);
    }

    // Unclaimed pointers are ignored silently before the start.
    LogCapture log;
    char* foreign = static_cast<char*>(malloc(32));
    memset(foreign, 1, 32);
    MemoryFree(foreign, kMemDefault);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(foreign[31], 1);
    free(foreign);
}

TEST(MemoryManagerLifecycle, FallbackIsThreadSafeBeforeTheStart)
{
    Thread threads[4];
    for (Thread& thread : threads)
        thread.Run(HammerOperatorNew, nullptr); // no temporary stack can exist yet
    for (Thread& thread : threads)
        thread.WaitForExit();
    EXPECT_FALSE(GetProcessAllocator().IsActive());
}

TEST(MemoryManagerLifecycle, MainThreadStartsTheLabelledAllocators)
{
    MemoryManager& manager = GetProcessAllocator();
    BaseAllocator* fallback = manager.GetFallbackAllocator();
    manager.ThreadInitialize(0);
    ASSERT_TRUE(manager.IsActive());
    EXPECT_EQ(manager.GetAllocatorCount(), 5);
    void* texture = Allocate(100, kMemTexture);
    EXPECT_STREQ(OwnerName(texture), "ALLOC_GFX");
    MemoryFree(texture, kMemTexture);
    EXPECT_STREQ(OwnerName(Allocate(8, kMemStaticString)), "ALLOC_FALLBACK");

    // Blocks from before the start are still found and freed by their owner.
    const size_t before = fallback->GetAllocatedMemorySize();
    MemoryFree(g_Early.texture, kMemTexture);
    delete[] g_Early.array;
    delete g_Early.text;
    EXPECT_EQ(fallback->GetAllocatedMemorySize(),
              before - 100 - 10 * sizeof(int) - sizeof(std::string) - 301);
    // A second call makes no second set of allocators.
    manager.ThreadInitialize(0);
    EXPECT_EQ(manager.GetAllocatorCount(), 5);
    MemoryFree(Allocate(1, kMemTempAlloc), kMemTempAlloc);
}

TEST(MemoryManagerLifecycle, ShutdownLeavesOnlyTheFallback)
{
    MemoryManager& manager = GetProcessAllocator();
    g_Kept = new std::vector<void*>();
    g_Kept->reserve(16);
    void* heapBlock = Allocate(256, kMemDefault);
    void* newBlock = new int[4];
    g_Kept->push_back(heapBlock);
    g_Kept->push_back(newBlock);
    Allocate(200000, kMemTempAlloc); // a live overflow block on the main thread's stack
    BaseAllocator* defaultHeap = manager.GetAllocator(kMemDefault);
    const size_t overflowBefore = defaultHeap->GetAllocatedMemorySize();

    manager.ThreadCleanup();
    EXPECT_FALSE(manager.IsActive());
    EXPECT_EQ(manager.GetAllocatorCount(), 0);
    EXPECT_EQ(manager.GetTempAllocator(), nullptr);
    EXPECT_GT(overflowBefore, 200000u);
    for (MemoryLabel label = 0; label < kMemLabelCount; ++label)
        ASSERT_EQ(manager.GetAllocator(label), manager.GetFallbackAllocator()) << label;

    LogCapture log;
    MemoryFree(heapBlock, kMemDefault); // does nothing, silently
    delete[] static_cast<int*>(newBlock);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(manager.GetAllocatorContainingPtr(heapBlock), nullptr);

    for (MemoryLabel label : {kMemTexture, kMemTempAlloc, kMemNewDelete})
    {
        void* p = Allocate(64, label);
        EXPECT_STREQ(OwnerName(p), "ALLOC_FALLBACK") << label;
        MemoryFree(p, label);
    }
    std::string text(5000, 'z');
    EXPECT_STREQ(OwnerName(text.data()), "ALLOC_FALLBACK");

    // Neither the main thread nor any other gets its allocators back.
    manager.ThreadInitialize(0);
    EXPECT_FALSE(manager.IsActive());
    Thread late;
    late.Run(HammerOperatorNew, nullptr);
    late.WaitForExit();
    EXPECT_FALSE(manager.IsActive());
    EXPECT_EQ(manager.GetAllocatorCount(), 0);
}

int main(int argc, char** argv)
{
    CurrentThread::RecordMainThread();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
