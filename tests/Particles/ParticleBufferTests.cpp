// Particle storage: killing by moving the last particle in, the optional arrays and their
// flags, accumulators, appending, external memory and the double-buffered collision events.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Particles/ParticleBuffer.h"

namespace
{
// n particles whose lifetimes are 0, 1, 2, ... so that each can be told apart.
ParticleBuffer Numbered(size_t n)
{
    ParticleBuffer p;
    p.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        p.lifetime[i] = float(i);
        p.position[i] = Vector3f(float(i), 0, 0);
    }
    return p;
}

// Removes particle i in constant time, without keeping the order. The buffer must not be empty, or
// the unsigned count minus one wraps around. The copy has to come before the resize, while the
// last particle still exists; if i is the last one, it is copied onto itself and then dropped.
void Kill(ParticleBuffer& p, size_t i)
{
    const size_t last = p.GetCount() - 1;
    p.CopyParticle(i, last);
    p.Resize(last);
}
} // namespace

TEST(ParticleBufferTests, KillingMovesTheLastParticleIntoTheSlot)
{
    // Lifetimes 0, 1, 2 become 2, 1 after the first kill. The second kill hits the last slot, so
    // nothing else moves.
    ParticleBuffer p = Numbered(3);
    Kill(p, 0);
    ASSERT_EQ(p.GetCount(), 2u);
    EXPECT_EQ(p.lifetime[0], 2.0f);
    EXPECT_EQ(p.position[0].x, 2.0f);
    Kill(p, 1);
    ASSERT_EQ(p.GetCount(), 1u);
    EXPECT_EQ(p.lifetime[0], 2.0f);
}

TEST(ParticleBufferTests, OptionalArraysStartFilledAndKeepInStep)
{
    ParticleBuffer p = Numbered(10);
    // Enabled after the particles exist, so the array must be sized and filled for all ten at
    // once.
    p.EnableRotationalSpeed();
    ASSERT_EQ(p.rotationalSpeed.size(), 10u);
    for (float v : p.rotationalSpeed)
        EXPECT_EQ(v, 0.0f);
    p.EnableAxisOfRotation();
    p.axisOfRotation[3] = Vector3f(1, 0, 0);
    p.EnableAxisOfRotation();
    EXPECT_EQ(p.axisOfRotation[3].x, 1.0f) << "enabling twice keeps the axes";
    // Particles whose axis was not set get the default one, which points along +y.
    EXPECT_EQ(p.axisOfRotation[0].y, 1.0f);
    p.Resize(25);
    EXPECT_EQ(p.rotationalSpeed.size(), 25u);
    EXPECT_EQ(p.axisOfRotation.size(), 25u);
}

TEST(ParticleBufferTests, LoweringTheAccumulatorCountStopsResizingTheRest)
{
    ParticleBuffer p = Numbered(5);
    p.SetAccumulatorCount(2);
    ASSERT_EQ(p.emitAccumulator[1].size(), 5u);
    EXPECT_EQ(p.emitAccumulator[1][4], 0.0f);
    // Only the first accumulator still follows the count: it grows to 8, while the second keeps
    // its 5 old entries.
    p.SetAccumulatorCount(1);
    p.Resize(8);
    EXPECT_EQ(p.emitAccumulator[0].size(), 8u);
    EXPECT_EQ(p.emitAccumulator[1].size(), 5u);
}

TEST(ParticleBufferTests, SwapAndAppendCarryEveryAttribute)
{
    ParticleBuffer p = Numbered(2);
    p.EnableRotationalSpeed();
    p.rotationalSpeed[0] = 5.0f;
    p.SwapParticles(0, 1);
    EXPECT_EQ(p.lifetime[0], 1.0f);
    EXPECT_EQ(p.rotationalSpeed[1], 5.0f);

    ParticleBuffer more = Numbered(3);
    // The destination is grown before the call: AppendFrom writes from index 2 on, so the source's
    // three particles fill slots 2 to 4 and lifetime 2 ends up in slot 4.
    p.Resize(5);
    p.AppendFrom(more, 2, false, false);
    EXPECT_EQ(p.lifetime[4], 2.0f);
    EXPECT_EQ(p.rotationalSpeed[4], 0.0f) << "a source without the array gives zeros";
}

TEST(ParticleBufferTests, ExternalMemoryHoldsEveryArrayInOneBlock)
{
    // Declared before the buffer that points into it, so it is destroyed after it.
    std::vector<uint8_t> block(ParticleBuffer::GetBytesPerParticle() * 16);
    ParticleBuffer p;
    p.EnableAxisOfRotation();
    p.EnableRotationalSpeed();
    p.SetAccumulatorCount(2);
    // The optional arrays and the accumulator count are chosen first, so that all of them are
    // placed in the block.
    p.UseExternalMemory(block.data(), 16);
    p.Resize(16);
    const uint8_t* begin = block.data();
    const uint8_t* end = begin + block.size();
    for (const void* array : {(const void*)p.position.data(), (const void*)p.emitAccumulator[1].data(),
                              (const void*)p.axisOfRotation.data()})
    {
        EXPECT_GE(static_cast<const uint8_t*>(array), begin);
        EXPECT_LT(static_cast<const uint8_t*>(array), end);
    }
    // The second accumulator lies last, so its 16 entries must end exactly where the block does:
    // 16 · 84 = 1344 bytes.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(p.emitAccumulator[1].data() + 16), end) << "84 bytes a particle";
}

TEST(ParticleBufferTests, CollisionEventListsAlternateAndSortByReceiver)
{
    ParticleCollisionEvents events;
    // Added with the higher receiver first, so the ascending order has to come from the sort.
    events.Add(ParticleCollisionEvent(Vector3f(), Vector3f(), Vector3f(), 1, 30));
    events.Add(ParticleCollisionEvent(Vector3f(), Vector3f(), Vector3f(), 1, 10));
    events.SortCurrent();
    EXPECT_EQ(events.GetCurrent()[0].receiverInstanceID, 10);
    // There are two lists, so the index goes 0, 1, 0. The events of the first list last through
    // one Advance and are gone after the second.
    events.Advance();
    EXPECT_EQ(events.GetCurrentIndex(), 1);
    events.Advance();
    EXPECT_EQ(events.GetCurrentIndex(), 0);
    EXPECT_TRUE(events.GetCurrent().empty()) << "coming back to the first list empties it";
}
