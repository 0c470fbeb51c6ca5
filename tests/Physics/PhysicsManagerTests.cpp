// The physics manager's stored form: the fields in their order, the thresholds kept by the
// kit, the solver iteration count clamped when read, and the layer collision matrix.
#include <cstring>

#include "Physics/PhysicsTestSupport.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

namespace
{
// Offsets in the binary form: gravity (12 bytes), the default material (file and path ID),
// bounce threshold, sleep velocity, sleep angular velocity, maximum angular velocity, minimum
// penetration, solver iterations, rays hit triggers, alignment, then the matrix.
constexpr size_t kBounceThreshold = 20;
constexpr size_t kSolverIterations = 40;
constexpr size_t kMatrixCount = 48;

template <class T> T Read(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    T value;
    memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
template <class T> void Write(dynamic_array<uint8_t>& bytes, size_t offset, T value)
{
    memcpy(bytes.data() + offset, &value, sizeof(T));
}

TEST_F(PhysicsFixture, TheStoredFormKeepsItsOrderAndTheKitKeepsTheThresholds)
{
    manager->SetGravity(Vector3f(0, -3, 0));
    manager->SetLayerCollisionMask(2, 0x0F);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*manager, bytes, kReadWriteFromSerializedFile);
    ASSERT_EQ(bytes.size(), kMatrixCount + 4 + 32 * 4);
    EXPECT_EQ(Read<float>(bytes, 4), -3);
    EXPECT_EQ(Read<int32_t>(bytes, kSolverIterations), 6);
    EXPECT_EQ(Read<uint8_t>(bytes, kSolverIterations + 4), 1);
    EXPECT_EQ(Read<int32_t>(bytes, kMatrixCount), 32);
    EXPECT_EQ(Read<uint32_t>(bytes, kMatrixCount + 4 + 2 * 4), 0x0Fu);

    struct Case
    {
        int32_t stored, read;
    } cases[] = {{0, 1}, {500, 100}, {12, 12}};
    for (const Case& c : cases)
    {
        Write<int32_t>(bytes, kSolverIterations, c.stored);
        Write<float>(bytes, kBounceThreshold, 2.5f);
        ReadObjectFromBuffer(*manager, bytes, kReadWriteFromSerializedFile);
        EXPECT_EQ(manager->GetSolverIterationCount(), c.read) << c.stored;
        EXPECT_EQ(Kit::GetParameters(*GetDynamicsScene()).bounceThreshold, 2.5f);
    }
    // The matrix applies only the row of the lower layer of each pair.
    manager->AwakeAfterLoad(0);
    EXPECT_TRUE(Kit::GetGroupCollisionFlag(*GetDynamicsScene(), 2, 3));
    EXPECT_FALSE(Kit::GetGroupCollisionFlag(*GetDynamicsScene(), 2, 4));
    EXPECT_FALSE(Kit::GetGroupCollisionFlag(*GetDynamicsScene(), 4, 2));
    EXPECT_EQ(manager->GetGravity().y, -3);
    manager->Reset();
    EXPECT_EQ(manager->GetLayerCollisionMask(2), 0xFFFFFFFFu);
    // The kit's thresholds outlive the manager: back to the kit's own.
    Kit::GetParameters(*GetDynamicsScene()) = Kit::SceneParameters();
}
} // namespace
