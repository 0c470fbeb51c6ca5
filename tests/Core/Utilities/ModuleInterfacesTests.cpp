/*
 * Covers the slots through which optional modules are registered and looked up, the box helpers
 * for raycast batches, the colour space query and the order of one interface's virtual functions.
 * The slots and the query are global, so a test that fills one sets it back to null before it
 * ends. The first test relies on that, as it expects the slots it asks for to start out empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Utilities/ModuleInterfaces.h"

namespace
{
struct FakeAudio : IAudio
{
    // The counter lives outside the object, so the test can tell whether registering another
    // module destroyed this one.
    explicit FakeAudio(int* destroyed) : destroyed(destroyed) {}
    ~FakeAudio() override { ++*destroyed; }
    void SetPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    int* destroyed;
};
struct FakePhysics : IPhysics
{
};
struct FakeTerrain : ITerrainManager
{
};

// The table slot of a virtual member function under the Itanium C++ ABI (Linux): its member
// pointer holds one plus the slot's byte offset in the table; -1 for a non-virtual one.
template <class Member> long VirtualSlot(Member member)
{
    // Mirrors the two words of a member function pointer; the assertion below stops the build
    // where the sizes differ.
    struct
    {
        uintptr_t pointer;
        ptrdiff_t adjust;
    } raw;
    static_assert(sizeof(member) == sizeof(raw));
    std::memcpy(&raw, &member, sizeof(raw));
    // Slot 2 lies 16 bytes into the table and is stored as 17, so (17 - 1) / 8 gives 2.
    return (raw.pointer & 1) ? long((raw.pointer - 1) / sizeof(void*)) : -1;
}

RaycastBatchSegment Segment(Vector3f start, Vector3f end)
{
    return RaycastBatchSegment{7, start, end};
}
} // namespace

TEST(ModuleInterfacesTests, AbsentModulesAnswerNullAndRegisteringReplacesWithoutDestroying)
{
    EXPECT_EQ(GetAudioModule(), nullptr);
    EXPECT_EQ(GetPhysicsModule(), nullptr);
    EXPECT_EQ(GetRaycastInterface(), nullptr);
    EXPECT_EQ(GetPhysics2DModule(), nullptr);
    EXPECT_EQ(GetTerrainManager(), nullptr);
    EXPECT_EQ(GetAnimationInterface(), nullptr);
    EXPECT_EQ(GetAnimationStateNetworkProvider(), nullptr);

    int destroyed = 0;
    FakeAudio first(&destroyed), second(&destroyed);
    SetAudioModule(&first);
    EXPECT_EQ(GetAudioModule(), &first);
    SetAudioModule(&second);
    EXPECT_EQ(GetAudioModule(), &second);
    EXPECT_EQ(destroyed, 0);
    SetAudioModule(nullptr);
    EXPECT_EQ(GetAudioModule(), nullptr);

    // Each slot is its own.
    FakePhysics physics;
    FakeTerrain terrain;
    SetPhysicsModule(&physics);
    SetTerrainManager(&terrain);
    EXPECT_EQ(GetPhysicsModule(), &physics);
    EXPECT_EQ(GetTerrainManager(), &terrain);
    EXPECT_EQ(GetRaycastInterface(), nullptr);
    SetPhysicsModule(nullptr);
    SetTerrainManager(nullptr);
}

TEST(ModuleInterfacesTests, BatchBoundsSpanEveryPointAndAnEmptyBatchOverlapsNothing)
{
    const RaycastBatchSegment batch[] = {Segment({1, 2, 3}, {-1, 5, 0}), Segment({4, -2, 1}, {0, 0, 9})};
    MinMaxBox box = ComputeRaycastBatchBounds(batch, 2);
    // The ends of a segment come in no set order, so both count for both bounds: x takes -1 from
    // the first segment's end and 4 from the second one's start.
    EXPECT_EQ(box.minimum, Vector3f(-1, -2, 0));
    EXPECT_EQ(box.maximum, Vector3f(4, 5, 9));

    MinMaxBox empty = ComputeRaycastBatchBounds(nullptr, 0);
    EXPECT_TRUE(std::isinf(empty.minimum.x) && empty.minimum.x > 0);
    EXPECT_TRUE(std::isinf(empty.maximum.z) && empty.maximum.z < 0);
    // The inverted box as a segment from +inf to -inf overlaps no finite box.
    const CenterExtentBox unit = {Vector3f(0, 0, 0), Vector3f(1, 1, 1)};
    // A marker value: a search that finds nothing must leave it as it is.
    size_t next = 99;
    EXPECT_FALSE(BoxOverlapsAny(Segment(empty.minimum, empty.maximum), &unit, 1, next));
    EXPECT_EQ(next, 99u);
}

TEST(ModuleInterfacesTests, BoxOverlapsAnyFindsTheFirstOverlapAndTouchingCounts)
{
    // The segment spans the box from (0,0,0) to (2,2,2) (centre 1, half-extents 1).
    const RaycastBatchSegment segment = Segment({2, 0, 2}, {0, 2, 0});
    const CenterExtentBox boxes[] = {
        {Vector3f(5, 1, 1), Vector3f(1, 1, 1)},    // 1 apart on x
        {Vector3f(1, 4, 1), Vector3f(0.5f, 1, 1)}, // starts at y = 3, above the top at 2
        {Vector3f(1, 1, 4), Vector3f(1, 1, 2)},    // touches at z = 2
        {Vector3f(1, 1, 1), Vector3f(0.1f, 0.1f, 0.1f)},
    };
    size_t next = 0;
    ASSERT_TRUE(BoxOverlapsAny(segment, boxes, 4, next));
    // The third box spans z from 2 to 6 and touches the segment's box at 2. The result is the
    // index after the hit, so the search can go on from there.
    EXPECT_EQ(next, 3u);
    ASSERT_TRUE(BoxOverlapsAny(segment, boxes + next, 4 - next, next));
    // Counted from the pointer passed in, not from the start of the array: the one box left gives
    // 1, not 4.
    EXPECT_EQ(next, 1u);
    EXPECT_FALSE(BoxOverlapsAny(segment, boxes, 2, next));
}

TEST(ModuleInterfacesTests, ColorSpaceIsUnknownUntilThePlayerSettingsAnswer)
{
    EXPECT_EQ(GetActiveColorSpace(), -1);
    SetColorSpaceQuery([]() -> int32_t { return 1; });
    EXPECT_EQ(GetActiveColorSpace(), 1);
    SetColorSpaceQuery(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);
}

TEST(ModuleInterfacesTests, TheNetworkProvidersOperationsTakeTheFirstThreeSlots)
{
    // A virtual function declared ahead of these three in the interface would shift their slots.
    EXPECT_EQ(VirtualSlot(&IAnimationStateNetworkProvider::GetStateCount), 0);
    EXPECT_EQ(VirtualSlot(&IAnimationStateNetworkProvider::GetStates), 1);
    EXPECT_EQ(VirtualSlot(&IAnimationStateNetworkProvider::SetStates), 2);
}
