// The runtime statics table is process-wide: created once and destroyed once, so it is tested
// in a process of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/ConstantString.h"
#include "Runtime/Core/Utilities/FixedBlockAllocator.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
std::vector<std::string> s_Calls;

// Registered before main, the way engine globals do it.
int s_Object;
int* s_Registered = RegisterRuntimeStaticObject(
    &s_Object, [] { s_Calls.push_back("create late"); }, [] { s_Calls.push_back("destroy late"); }, 5);
void* s_Early = RegisterRuntimeStaticObject(
    nullptr,
    []
    {
        s_Calls.push_back("create early");
        // Registered while creating: created in the same pass, after the sorted ones.
        RegisterRuntimeStaticObject(
            nullptr, [] { s_Calls.push_back("create nested"); }, nullptr, -100);
    },
    [] { s_Calls.push_back("destroy early"); }, -5);
void* s_NoFunctions = RegisterRuntimeStaticObject(nullptr, nullptr, nullptr, 0);
} // namespace

TEST(RuntimeStatics, LifeOfTheTable)
{
    EXPECT_EQ(s_Registered, &s_Object);
    LogCapture log;

    FixedBlockAllocator stray("stray", 16, 256, kMemPoolAlloc);
    EXPECT_FALSE(RegisterFixedBlockAllocator(&stray)); // no registry before creation
    EXPECT_EQ(log.Messages().size(), 1u);
    log.Clear();

    // The common-name table is one of the engine's statics: no name is common before it exists.
    EXPECT_EQ(FindCommonString("TextMesh"), nullptr);
    {
        ConstantString name;
        name.Assign("TextMesh", kMemBaseObject);
        EXPECT_TRUE(name.IsOwned());
    }

    int before = GetRuntimeStaticCount(); // ours and the engine's own, like the allocator registry
    CreateRuntimeStatics();
    ASSERT_NE(FindCommonString("TextMesh"), nullptr);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"create early", "create late", "create nested"}));
    EXPECT_EQ(GetRuntimeStaticCount(), before + 1);

    // The registry owns what is registered and frees it when destroyed (the leak checker
    // watches that these go).
    for (int i = 0; i < 3; ++i)
    {
        void* memory = VANTU_MALLOC(kFixedBlockAllocatorRegistryLabel, sizeof(FixedBlockAllocator));
        FixedBlockAllocator* allocator = new (memory) FixedBlockAllocator("owned", 12, 4096, kMemPoolAlloc);
        allocator->Allocate();
        EXPECT_TRUE(RegisterFixedBlockAllocator(allocator));
    }

    // The table is full at 40; more are refused, not written past its end.
    while (GetRuntimeStaticCount() < kMaxRuntimeStatics)
        RegisterRuntimeStaticObject(nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(log.GetLines().empty());
    int object;
    EXPECT_EQ(RegisterRuntimeStaticObject(&object, nullptr, nullptr, 0), &object);
    EXPECT_EQ(GetRuntimeStaticCount(), kMaxRuntimeStatics);
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Too many runtime statics: the table holds 40 entries"});

    s_Calls.clear();
    DestroyRuntimeStatics();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"destroy late", "destroy early"}));
    EXPECT_FALSE(RegisterFixedBlockAllocator(&stray)); // the registry is gone
    EXPECT_EQ(GetCommonStringTable(), nullptr);
}

int main(int argc, char** argv)
{
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
