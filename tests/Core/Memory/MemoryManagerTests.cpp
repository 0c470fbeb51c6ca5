/*
 * Checks the process-wide memory manager: which allocator serves each label, how a block finds its
 * way back to its owner, and what is logged when a request fails. Requests go through
 * MemoryAllocate, MemoryReallocate, MemoryFree or operator new, and the tests then ask the manager
 * which allocator contains the pointer. All tests share one manager with the rest of the process,
 * so sizes are compared with a value read beforehand. Tests that expect messages create a
 * LogCapture first and count the lines it collected. The last test covers the separate registry of
 * allocation sites.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "LogCapture.h"

namespace
{
MemoryManager& Manager()
{
    return GetProcessAllocator();
}

const char* OwnerName(const void* p)
{
    BaseAllocator* owner = Manager().GetAllocatorContainingPtr(p);
    // Answers "none" instead of a null pointer, so the string comparisons always have text to work
    // with.
    return owner ? owner->GetName() : "none";
}

void* Allocate(size_t size, MemoryLabel label, size_t alignment = 16, uint32_t options = 0)
{
    return MemoryAllocate(size, alignment, label, options, "Memory/MemoryManagerTests.cpp", 42);
}

// Larger than a header-based heap block can be: fails without asking the system.
constexpr size_t kTooLarge = size_t(1) << 31;

// Rebuilds the overview from the live counters, so call it before anything else changes them. The
// strings built here come from operator new, whose allocator shows 0 in all three columns, so they
// do not disturb the result.
std::string ExpectedOverview()
{
    std::string text = "Memory overview\n\n";
    for (int i = 0; i < Manager().GetAllocatorCount(); ++i)
    {
        const BaseAllocator* a = Manager().GetAllocatorAt(i);
        text += FormatString("\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", a->GetName(),
                             a->GetAllocatedMemorySize(), a->GetPeakAllocatedMemorySize(),
                             a->GetReservedSizeTotal());
    }
    return text;
}
} // namespace

TEST(MemoryManager, BuiltInAllocatorsInListOrder)
{
    ASSERT_TRUE(Manager().IsActive());
    const char* expected[] = {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX",
                              "ALLOC_PROFILER"};
    // The count covers the listed allocators only; the fallback is reached through its own getter,
    // and the temporary stacks are not in the list.
    ASSERT_EQ(Manager().GetAllocatorCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(Manager().GetAllocatorAt(i)->GetName(), expected[i]);
    EXPECT_STREQ(Manager().GetFallbackAllocator()->GetName(), "ALLOC_FALLBACK");
}

TEST(MemoryManager, LabelsRouteToTheirAllocators)
{
    struct Case
    {
        MemoryLabel label;
        const char* allocator;
    } cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"},         {kMemPhysics, "ALLOC_DEFAULT"},
        {kMemTempOverflow, "ALLOC_DEFAULT"},    {kMemWinRTTLS, "ALLOC_DEFAULT"},
        {kMemNewDelete, "IOS new_delete"},      {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemDynamicGeometry, "ALLOC_GFX"},     {kMemVertexData, "ALLOC_GFX"},
        {kMemImmediateGeometry, "ALLOC_GFX"},   {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},     {kMemTexture, "ALLOC_GFX"},
        {kMemParticles, "ALLOC_DEFAULT"},       {kMemProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfiler, "ALLOC_PROFILER"}, {kMemMemoryProfilerString, "ALLOC_PROFILER"},
        {kMemStaticString, "ALLOC_FALLBACK"},   {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
    };
    for (const Case& c : cases)
    {
        // Checks the routing table first, then the owner of a real block, so a label that is
        // looked up correctly but served elsewhere also fails.
        EXPECT_STREQ(Manager().GetAllocator(c.label)->GetName(), c.allocator) << c.label;
        void* p = Allocate(24, c.label);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(OwnerName(p), c.allocator) << c.label;
        MemoryFree(p, c.label);
    }
    // kMemLabelCount is the first value past the valid labels; it and negative values have no
    // allocator.
    EXPECT_EQ(Manager().GetAllocator(kMemLabelCount), nullptr);
    EXPECT_EQ(Manager().GetAllocator(-1), nullptr);
}

TEST(MemoryManager, AlignmentIsAtLeastSixteen)
{
    for (size_t alignment : {1, 4, 8, 16, 32, 64, 256, 4096})
    {
        for (MemoryLabel label : {kMemDefault, kMemNewDelete, kMemStaticString, kMemTempAlloc})
        {
            void* p = Allocate(40, label, alignment);
            ASSERT_NE(p, nullptr);
            // Smaller requests are raised to 16: an alignment of 4 must give a multiple of 16,
            // while 64 must give a multiple of 64.
            EXPECT_EQ(uintptr_t(p) % std::max<size_t>(alignment, 16), 0u) << alignment << " " << label;
            MemoryFree(p, label);
        }
    }
}

TEST(MemoryManager, OperatorNewServesEveryForm)
{
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    // Two zero-size blocks that are alive together must have different addresses.
    EXPECT_NE(a, b);
    EXPECT_STREQ(OwnerName(a), "IOS new_delete");
    EXPECT_GE(Manager().GetAllocatorContainingPtr(a)->GetPtrSize(a), 4u);
    ::operator delete(a);
    ::operator delete(b);

    // An alignment of 128 is above the default for new, so the compiler calls the operator new[]
    // form that takes an alignment.
    struct alignas(128) Wide
    {
        char bytes[128];
    };
    Wide* wide = new Wide[3];
    EXPECT_EQ(uintptr_t(wide) % 128, 0u);
    delete[] wide;
    void* aligned = ::operator new(10, std::align_val_t(512), std::nothrow);
    EXPECT_EQ(uintptr_t(aligned) % 512, 0u);
    ::operator delete(aligned, std::align_val_t(512));
    int* array = new int[5]();
    EXPECT_STREQ(OwnerName(array), "IOS new_delete");
    delete[] array;
    // 1000 characters do not fit in the string object itself, so its buffer has to come from
    // operator new.
    std::string text(1000, 'x');
    EXPECT_STREQ(OwnerName(text.data()), "IOS new_delete");
}

TEST(MemoryManager, NullAndWrongLabelsStillFree)
{
    MemoryFree(nullptr, kMemDefault);
    MemoryFree(nullptr, kMemTempAlloc);
    BaseAllocator* gfx = Manager().GetAllocator(kMemTexture);
    const size_t before = gfx->GetAllocatedMemorySize();
    void* p = Allocate(500, kMemTexture);
    EXPECT_EQ(gfx->GetAllocatedMemorySize(), before + 500);
    // The label is wrong on purpose. The block must still go back to the allocator that contains
    // it, which shows as the texture total falling back to its old value.
    MemoryFree(p, kMemDefault);
    EXPECT_EQ(gfx->GetAllocatedMemorySize(), before);
    BaseAllocator* fallback = Manager().GetFallbackAllocator();
    const size_t fallbackBefore = fallback->GetAllocatedMemorySize();
    void* text = Allocate(64, kMemStaticString);
    EXPECT_EQ(fallback->GetAllocatedMemorySize(), fallbackBefore + 64);
    // The same for a fallback block released with the temporary label: it must not be taken for
    // stack memory.
    MemoryFree(text, kMemTempAlloc);
    EXPECT_EQ(fallback->GetAllocatedMemorySize(), fallbackBefore);
}

TEST(MemoryManager, ReallocateWithinAndAcrossAllocators)
{
    char* p = static_cast<char*>(Allocate(100, kMemDefault));
    for (int i = 0; i < 100; ++i)
        p[i] = char(i);
    p = static_cast<char*>(MemoryReallocate(p, 5000, 16, kMemDefault, 0, __FILE__, __LINE__));
    EXPECT_STREQ(OwnerName(p), "ALLOC_DEFAULT");
    EXPECT_EQ(p[99], char(99));

    BaseAllocator* defaultHeap = Manager().GetAllocator(kMemDefault);
    // Read while p holds 5000 bytes, so moving p to another allocator must lower the total by
    // exactly that.
    const size_t defaultBefore = defaultHeap->GetAllocatedMemorySize();
    char* moved = static_cast<char*>(MemoryReallocate(p, 50, 16, kMemTexture, 0, __FILE__, __LINE__));
    EXPECT_STREQ(OwnerName(moved), "ALLOC_GFX");
    // Only 50 bytes were asked for, so index 49 is the last one that has to survive the move.
    EXPECT_EQ(moved[49], char(49));
    EXPECT_EQ(defaultHeap->GetAllocatedMemorySize(), defaultBefore - 5000);

    char* fromNew = static_cast<char*>(MemoryReallocate(moved, 80, 16, kMemNewDelete, 0, __FILE__, __LINE__));
    EXPECT_STREQ(OwnerName(fromNew), "IOS new_delete");
    EXPECT_EQ(fromNew[49], char(49));
    MemoryFree(fromNew, kMemNewDelete);

    // A null pointer makes the reallocation a plain allocation under the given label.
    void* fresh = MemoryReallocate(nullptr, 30, 16, kMemBaseObject, 0, __FILE__, __LINE__);
    EXPECT_STREQ(OwnerName(fresh), "ALLOC_GAMEOBJECT");
    MemoryFree(fresh, kMemBaseObject);
}

TEST(MemoryManager, ForeignPointersAreReportedAndLeftAlone)
{
    LogCapture log;
    char* foreign = static_cast<char*>(malloc(64));
    memset(foreign, 0x33, 64);
    MemoryFree(foreign, kMemNewDelete);
    // Called through a pointer: the compiler knows the pairing is wrong, which is the point.
    void (*volatile deleteOperator)(void*) noexcept = ::operator delete;
    deleteOperator(foreign);
    MemoryFree(foreign, kMemTempAlloc);
    int onStack = 0;
    MemoryFree(&onStack, kMemDefault);
    EXPECT_EQ(MemoryReallocate(foreign, 128, 16, kMemDefault, 0, __FILE__, __LINE__), nullptr);

    const std::vector<std::string> lines = log.Take();
    // Each of the five calls above logs one line, in call order, so lines[3] is the one for the
    // stack variable.
    ASSERT_EQ(lines.size(), 5u);
    const std::string address = FormatString("%p", static_cast<void*>(foreign));
    EXPECT_EQ(lines[0].rfind("Trying to free a pointer no allocator owns: " + address + " (ignored)", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[3].find(FormatString("%p", static_cast<void*>(&onStack))), std::string::npos);
    // The fill pattern shows that none of the refused calls wrote into the block.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(foreign[i], 0x33);
    free(foreign); // still the C library's, intact
}

TEST(MemoryManager, InvalidLabelsAreReported)
{
    LogCapture log;
    EXPECT_EQ(Allocate(16, kMemLabelCount), nullptr);
    EXPECT_EQ(Allocate(16, -3), nullptr);
    void* p = Allocate(16, kMemDefault);
    // The reallocation fails on the label alone and leaves p allocated, so it can still be freed
    // next.
    EXPECT_EQ(MemoryReallocate(p, 32, 16, 1000, 0, __FILE__, __LINE__), nullptr);
    MemoryFree(p, 500); // reported, and still freed by its owner
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(p), nullptr);
    const std::vector<std::string> lines = log.Take();
    // Two failed allocations, the reallocation and the free give one line each; lines[2] belongs
    // to the reallocation.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("Invalid memory label 86: no allocator serves it", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Invalid memory label -3", 0), 0u);
    EXPECT_EQ(lines[3].rfind("Invalid memory label 500", 0), 0u);
}

TEST(MemoryManager, OutOfMemoryReport)
{
    LogCapture log;
    // The alignment of 4 is passed on purpose: the report must show 16, the value after it was
    // raised.
    EXPECT_EQ(Allocate(kTooLarge, kMemTexture, 4), nullptr);
    const std::vector<std::string> lines = log.Take();
    // The report is printed twice, first as it is and then through the central log, which adds a
    // file name trailer.
    ASSERT_EQ(lines.size(), 2u);
    const std::string expected = "Could not allocate memory: System out of memory!\n"
                                 "Trying to allocate: 2147483648B with 16 alignment. MemoryLabel: Texture\n"
                                 "Allocation happend at: Line:42 in Memory/MemoryManagerTests.cpp\n" +
                                 ExpectedOverview();
    EXPECT_EQ(lines[0], expected);
    EXPECT_NE(lines[0].find("\n[ IOS new_delete ] used: 0B | peak: 0B | reserved: 0B \n"), std::string::npos);
    EXPECT_EQ(lines[1].rfind(expected + "\n \n(Filename: ", 0), 0u)
        << lines[1]; // then through the central log
}

TEST(MemoryManager, OutOfMemoryCanBeSilent)
{
    LogCapture log;
    EXPECT_EQ(Allocate(kTooLarge, kMemDefault, 16, kAllocateOptionReturnNullIfOutOfMemory), nullptr);
    void* p = Allocate(16, kMemDefault);
    EXPECT_EQ(MemoryReallocate(p, kTooLarge, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, "", 0),
              nullptr);
    // Take also empties the capture, so the text checked below comes only from the call without
    // the silent option.
    EXPECT_TRUE(log.Take().empty());
    // Without the option the same failure is reported, with the file and line of this caller.
    EXPECT_EQ(MemoryReallocate(p, kTooLarge, 16, kMemDefault, 0, "file.cpp", 7), nullptr);
    EXPECT_NE(log.Text().find("Allocation happend at: Line:7 in file.cpp\n"), std::string::npos);
    // A failed reallocation does not release the original block, so the caller still has to free
    // it.
    EXPECT_STREQ(OwnerName(p), "ALLOC_DEFAULT"); // the old block stays
    MemoryFree(p, kMemDefault);
}

TEST(MemoryManager, OperatorNewReportsFailureAndAnswersNull)
{
    LogCapture log;
    // 2^46 is 70368744177664, the number expected in the report.
    const size_t huge = size_t(1) << 46;
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    // This form has no std::nothrow, yet it answers null instead of throwing std::bad_alloc, so a
    // caller of plain new can receive null.
    EXPECT_EQ(::operator new[](huge), nullptr);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Trying to allocate: 70368744177664B with 16 alignment. MemoryLabel: NewDelete\n"
                        "Allocation happend at: Line:0 in Overloaded New\n"),
              std::string::npos);
    EXPECT_NE(text.find("Line:0 in Overloaded New[]\n"), std::string::npos);
}

TEST(MemoryManager, TempRequestsTooLargeForTheStackAndHeapReportOnce)
{
    LogCapture log;
    EXPECT_EQ(Allocate(kTooLarge, kMemTempAlloc), nullptr);
    const std::string text = log.Text();
    // The request is tried again under other labels after the stack cannot serve it, and the
    // reports name both TempOverflow and Default.
    EXPECT_NE(text.find("MemoryLabel: TempOverflow\n"), std::string::npos);
    EXPECT_NE(text.find("MemoryLabel: Default\n"), std::string::npos);
}

TEST(MemoryManager, FrameMaintenanceDoesNothingVisible)
{
    void* p = Allocate(16, kMemDefault);
    // Runs with both values of the flag while a block is live; the block must keep its owner.
    Manager().FrameMaintenance(false);
    Manager().FrameMaintenance(true);
    EXPECT_STREQ(OwnerName(p), "ALLOC_DEFAULT");
    MemoryFree(p, kMemDefault);
}

TEST(AllocationSiteRegistry, DuplicatesAreReportedAndKeepTheFirstRecord)
{
    LogCapture log;
    // The key is just a number here; no memory exists at that address and none is needed.
    const uintptr_t key = 0x1234560;
    RegisterAllocationSite(key, 100, 0, "first.cpp", 10);
    RegisterAllocationSite(key, 200, 0, "second.cpp", 20);
    RegisterAllocationSite(key, 300, 0, "third.cpp", 30);
    const std::vector<std::string> lines = log.Take();
    // The first registration is silent and the two repeats log one line each.
    ASSERT_EQ(lines.size(), 2u);
    const std::string address = FormatString("%p", reinterpret_cast<void*>(key));
    // The message puts 0x before the %p text, so the prefix appears twice where %p prints its own.
    EXPECT_EQ(
        lines[0].rfind(
            "allocation 0x" + address +
                " already registered @ first.cpp:l10 size 100; now calling from second.cpp:l20 size 200?",
            0),
        0u)
        << lines[0];
    // The third call is still compared with first.cpp, so the second one did not replace the
    // record.
    EXPECT_NE(lines[1].find("@ first.cpp:l10 size 100; now calling from third.cpp:l30 size 300?"),
              std::string::npos);

    UnregisterAllocationSite(key);
    UnregisterAllocationSite(key); // no longer present: nothing happens
    UnregisterAllocationSite(0);
    RegisterAllocationSite(key, 400, 7, "again.cpp", 1);
    // Registering again without a message proves that the key was really removed, and that
    // removing a missing key or 0 logs nothing.
    EXPECT_TRUE(log.Take().empty());
    // The registry outlives the test, so a key left behind would make a repeated run report a
    // duplicate on its first call.
    UnregisterAllocationSite(key);
}
