#pragma once
// OpenGL ES 3.0 buffer objects from one process-wide pool. A buffer given back is kept for a
// later request of the same binding and a similar size, but only once the GPU can no longer be
// reading it; idle buffers are deleted after a number of frames that shrinks with their size.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GLES/GLESIncludes.h"

class DataBufferPoolGLES30;

enum DataBufferBinding
{
    kStaticVertex = 0,
    kDynamicVertex = 1,
    kTransformFeedback = 2,
    kStaticIndex = 3,
    kDynamicIndex = 4,
    kStaticUniform = 5,
    kDynamicUniform = 6,
    kDataBufferBindingCount = 7,
};

class DataBufferGLES30
{
  public:
    DataBufferGLES30(DataBufferPoolGLES30& pool, int size, int binding);
    ~DataBufferGLES30();
    DataBufferGLES30(const DataBufferGLES30&) = delete;
    DataBufferGLES30& operator=(const DataBufferGLES30&) = delete;

    void Upload(int size, const void* data);
    void Recreate(int size) { Upload(size, nullptr); }
    void EnsureStorage(int size);
    void UploadSubData(int offset, int size, const void* data);
    void* MapRange(int offset, int size, GLbitfield access);
    void FlushMappedRange(int offset, int size);
    void Unmap();
    void RecordUpdate();
    void RecordRender();
    bool IsInUse() const;
    void ForgetName() { m_Name = 0; }
    // Gives the buffer back to its pool.
    void Release();

    GLuint GetName() const { return m_Name; }
    int GetSize() const { return m_Size; }
    int GetBinding() const { return m_Binding; }
    GLenum GetTarget() const { return m_Target; }
    GLenum GetUsage() const { return m_Usage; }
    bool HasStorage() const { return m_HasStorage; }
    uint32_t GetRenderFrame() const { return m_RenderFrame; }
    uint32_t GetUpdateFrame() const { return m_UpdateFrame; }

    // The storage now holds size bytes: capacity, storage frame and the allocation report.
    void RecordStorage(int size);

  private:
    DataBufferPoolGLES30& m_Pool;
    GLuint m_Name = 0;
    int m_Size = 0;
    int m_Binding = 0;
    GLenum m_Target = 0;
    GLenum m_Usage = 0;
    bool m_HasStorage = false;
    uint32_t m_StorageFrame = 0;
    uint32_t m_UpdateFrame = 0;
    uint32_t m_RenderFrame = 0;
};

class DataBufferPoolGLES30
{
  public:
    DataBufferPoolGLES30() = default;
    ~DataBufferPoolGLES30();
    DataBufferGLES30* AcquireBuffer(int size, int binding);
    void ReleaseBuffer(DataBufferGLES30* buffer);
    // Once per frame, from the device's frame end.
    void AdvanceFrame();
    // The context's objects are gone: every pooled buffer is forgotten without GL calls.
    void InvalidateAll();

    uint32_t GetFrame() const { return m_Frame; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetFreeCount(int binding) const;

  private:
    void UpdatePendingBuffers();
    void PruneFreeBuffers();
    void InsertFree(DataBufferGLES30* buffer);

    uint32_t m_Frame = 0;
    std::vector<DataBufferGLES30*> m_Pending;
    std::multimap<int, DataBufferGLES30*> m_Free[kDataBufferBindingCount];
};

DataBufferPoolGLES30& GetDataBufferPoolGLES30();
