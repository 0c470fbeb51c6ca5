// The OpenGL ES 3.0 buffer pool on a 3.0 context: reuse by binding and size, the wait for the
// GPU before reuse, pruning by age and size, and invalidation after a context loss.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GfxDevice/GLESTestContext.h"
#include "Runtime/GfxDevice/GLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Drives a buffer pool through acquire, storage, use, frame advance and release, then judges it by
// pointer identity, by its free and pending counts and by bytes read back through plain GL. Time
// passes only when a test calls AdvanceFrame, so ages are exact frame counts. A buffer released
// too soon after use is counted as pending; one idle for two frames goes to the free list of its
// binding, where a later acquire can find it.
class DataBufferGLES30Test : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GLESTestContext* context = GLESTestContext::Get();
        ASSERT_NE(context, nullptr) << GLESTestContext::Error();
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version || std::string(version).find("OpenGL ES 3") == std::string::npos)
            GTEST_SKIP() << "needs an OpenGL ES 3.0 context";
    }

    // A free buffer of the given capacity (acquired, stored, released unused).
    DataBufferGLES30* Free(int size, int binding)
    {
        DataBufferGLES30* buffer = m_Pool.AcquireBuffer(size, binding);
        buffer->EnsureStorage(size);
        m_Pool.AdvanceFrame(); // never drawn with: frames since rendering grow past 2
        m_Pool.AdvanceFrame();
        buffer->Release();
        return buffer;
    }

    // Built anew with the fixture for each test, so counts and frame numbers do not carry over
    // from another test.
    DataBufferPoolGLES30 m_Pool;
};

TEST_F(DataBufferGLES30Test, AcquisitionTakesTheSmallestFitWithinTwiceTheSize)
{
    // The sizes go in rising order so that each call makes a new buffer. Were 2500 freed first,
    // the request for 1500 would take it, since 2500 is below 2 * 1500 = 3000.
    Free(900, kDynamicVertex);
    DataBufferGLES30* fit = Free(1500, kDynamicVertex);
    Free(2500, kDynamicVertex);
    Free(1500, kStaticIndex);
    // Of the dynamic vertex buffers, 900 is too small and 2500 is not below 2 * 1000, which leaves
    // 1500. The index buffer of 1500 sits in another binding's list.
    EXPECT_EQ(m_Pool.AcquireBuffer(1000, kDynamicVertex), fit);
    fit->Release();
    // A second pool holds the 2500 buffer alone, so refusing it cannot be mistaken for preferring
    // a closer fit.
    DataBufferPoolGLES30 other;
    DataBufferGLES30* big = other.AcquireBuffer(2500, kDynamicVertex);
    big->EnsureStorage(2500);
    other.AdvanceFrame();
    other.AdvanceFrame();
    big->Release();
    DataBufferGLES30* made = other.AcquireBuffer(1000, kDynamicVertex);
    EXPECT_NE(made, big) << "2500 is at least twice 1000: a new buffer is made";
    EXPECT_EQ(made->GetSize(), 1000);
    EXPECT_FALSE(made->HasStorage());
    EXPECT_EQ(other.GetFreeCount(kDynamicVertex), 1u);
    made->Release();
}

TEST_F(DataBufferGLES30Test, ABufferDrawnThisFrameWaitsTwoFramesBeforeReuse)
{
    DataBufferGLES30* buffer = m_Pool.AcquireBuffer(256, kStaticVertex);
    buffer->EnsureStorage(256);
    buffer->RecordRender();
    buffer->Release();
    EXPECT_EQ(m_Pool.GetPendingCount(), 1u);
    m_Pool.AdvanceFrame();
    EXPECT_EQ(m_Pool.GetPendingCount(), 1u);
    m_Pool.AdvanceFrame();
    EXPECT_EQ(m_Pool.GetPendingCount(), 0u);
    EXPECT_EQ(m_Pool.AcquireBuffer(256, kStaticVertex), buffer);
    buffer->Release();
}

TEST_F(DataBufferGLES30Test, LargeIdleBuffersArePrunedSoonerThanSmallOnes)
{
    DataBufferGLES30* large = m_Pool.AcquireBuffer(600000, kDynamicVertex);
    DataBufferGLES30* small = m_Pool.AcquireBuffer(100, kDynamicIndex);
    large->RecordRender();
    small->RecordRender();
    large->Release();
    small->Release();
    for (int frame = 0; frame < 10; ++frame)
        m_Pool.AdvanceFrame();
    EXPECT_EQ(m_Pool.GetFreeCount(kDynamicVertex), 0u) << "age 10 + bias 50 reaches 59";
    EXPECT_EQ(m_Pool.GetFreeCount(kDynamicIndex), 1u);
    // The count goes on from 10, making 60 advances in all. The small buffer has to get there by
    // age: 10 frames fall short of 59, 60 do not.
    for (int frame = 10; frame < 60; ++frame)
        m_Pool.AdvanceFrame();
    EXPECT_EQ(m_Pool.GetFreeCount(kDynamicIndex), 0u);
}

TEST_F(DataBufferGLES30Test, UploadsReachTheBufferAndInvalidationDeletesNothing)
{
    DataBufferGLES30* buffer = m_Pool.AcquireBuffer(16, kStaticVertex);
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    buffer->UploadSubData(0, 16, bytes); // no storage yet, whole capacity: one glBufferData
    EXPECT_TRUE(buffer->HasStorage());
    const uint8_t patch[4] = {99, 98, 97, 96};
    buffer->UploadSubData(4, 4, patch);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->GetName());
    const uint8_t* mapped =
        static_cast<const uint8_t*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, 16, GL_MAP_READ_BIT));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped[0], 1);
    EXPECT_EQ(mapped[4], 99);
    EXPECT_EQ(mapped[8], 9);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    uint8_t* write = static_cast<uint8_t*>(buffer->MapRange(0, 16, GL_MAP_WRITE_BIT));
    ASSERT_NE(write, nullptr);
    std::memset(write, 7, 16);
    buffer->Unmap();
    buffer->UploadSubData(12, 4, patch);
    // Taken before the pool forgets the buffer: the test needs the name to check the GL object
    // afterwards and to delete it.
    const GLuint name = buffer->GetName();
    // Without these frames the release would leave the buffer pending, and the empty free list
    // below would prove nothing about InvalidateAll.
    m_Pool.AdvanceFrame();
    m_Pool.AdvanceFrame();
    buffer->Release();
    m_Pool.InvalidateAll();
    EXPECT_EQ(m_Pool.GetFreeCount(kStaticVertex), 0u);
    EXPECT_TRUE(glIsBuffer(name)) << "the forgotten buffer was not deleted";
    glDeleteBuffers(1, &name);
}

// With the capability set, a range is written by mapping it: the bytes land at the offset, the
// rest stays, and the write counts as this frame's update.
TEST_F(DataBufferGLES30Test, RangeWritesThroughMappingLandAtTheirOffset)
{
    GLESCapabilities& gles = GetGraphicsCaps().gles;
    const bool saved = gles.writeBuffersThroughMapping;
    gles.writeBuffersThroughMapping = true;
    DataBufferGLES30* buffer = m_Pool.AcquireBuffer(16, kDynamicVertex);
    const uint8_t zeros[16] = {};
    buffer->Upload(16, zeros);
    // Moves past the frame of the full upload, so the update frame can equal the current one only
    // if the range write recorded it.
    m_Pool.AdvanceFrame();
    const uint8_t patch[4] = {5, 6, 7, 8};
    buffer->UploadSubData(8, 4, patch);
    // Put back before the checks, because a failed ASSERT returns from the body at once and would
    // leave the global flag set for later tests.
    gles.writeBuffersThroughMapping = saved;
    EXPECT_EQ(buffer->GetUpdateFrame(), m_Pool.GetFrame());
    glBindBuffer(GL_ARRAY_BUFFER, buffer->GetName());
    const uint8_t* mapped =
        static_cast<const uint8_t*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, 16, GL_MAP_READ_BIT));
    ASSERT_NE(mapped, nullptr);
    const uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(mapped, expected, 16), 0);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    buffer->Release();
}

TEST_F(DataBufferGLES30Test, AnInvalidBindingStillMakesABuffer)
{
    DataBufferGLES30* buffer = m_Pool.AcquireBuffer(8, 9);
    EXPECT_EQ(buffer->GetTarget(), GLenum(GL_COPY_WRITE_BUFFER));
    EXPECT_EQ(buffer->GetUsage(), GLenum(GL_DYNAMIC_DRAW));
    buffer->Release(); // no free list: deleted
}
} // namespace
