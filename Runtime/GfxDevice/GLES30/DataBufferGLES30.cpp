/*
 * Wraps GL buffer objects and recycles them through free lists, one per binding, sorted by size. A
 * released buffer waits in a pending list while its last recorded draw is recent, then moves to a
 * free list, from which it is handed out again or pruned by the per-frame step. Frame numbers
 * stand in for GPU fences, so a draw must be recorded on the buffer before its release. Storage is
 * allocated on first use, and each GL operation binds the buffer and leaves 0 bound at its target.
 */
#include "Runtime/GfxDevice/GLES30/DataBufferGLES30.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Moves small GL names into a high range for the allocation tracker: name 5 becomes 0xC0000005.
// Registering and unregistering must both use this key.
uintptr_t Key(GLuint name)
{
    return uintptr_t(name | 0xC0000000u);
}

GLenum TargetOf(int binding)
{
    switch (binding)
    {
    case kStaticVertex:
    case kDynamicVertex:
        return GL_ARRAY_BUFFER;
    case kTransformFeedback:
        return GL_TRANSFORM_FEEDBACK_BUFFER;
    case kStaticIndex:
    case kDynamicIndex:
        return GL_ELEMENT_ARRAY_BUFFER;
    case kStaticUniform:
    case kDynamicUniform:
        return GL_UNIFORM_BUFFER;
    default:
        PrintConsole("ERROR: Invalid DataBufferGLES30 binding: %d\n", binding);
        return GL_COPY_WRITE_BUFFER;
    }
}

GLenum UsageOf(int binding)
{
    switch (binding)
    {
    case kStaticVertex:
    case kStaticIndex:
    case kStaticUniform:
        return GL_STATIC_DRAW;
    case kDynamicVertex:
    case kDynamicIndex:
    case kDynamicUniform:
        return GL_DYNAMIC_DRAW;
    case kTransformFeedback:
        // The GPU both writes this data and reads it back for drawing, hence COPY rather than
        // DRAW.
        return GL_STATIC_COPY;
    default:
        PrintConsole("ERROR: Invalid DataBufferGLES30 usage: %d\n", binding);
        return GL_DYNAMIC_DRAW;
    }
}
} // namespace

// Only the name is generated here; until the first upload, m_Size is the intended capacity, with
// no storage behind it.
DataBufferGLES30::DataBufferGLES30(DataBufferPoolGLES30& pool, int size, int binding)
    : m_Pool(pool), m_Size(size), m_Binding(binding), m_Target(TargetOf(binding)), m_Usage(UsageOf(binding))
{
    GLES_CHK(glGenBuffers(1, &m_Name));
}

DataBufferGLES30::~DataBufferGLES30()
{
    // A forgotten name is 0, which skips both the tracker and GL.
    if (m_Name)
    {
        UnregisterAllocationSite(Key(m_Name));
        GLES_CHK(glDeleteBuffers(1, &m_Name));
    }
}

void DataBufferGLES30::RecordStorage(int size)
{
    m_Size = size;
    m_StorageFrame = m_Pool.GetFrame();
    m_HasStorage = true;
    // The key stays the same when storage is replaced, so the old record goes before the new size
    // is entered.
    UnregisterAllocationSite(Key(m_Name));
    RegisterAllocationSite(Key(m_Name), size, uintptr_t(this), __FILE__, __LINE__);
}

// Replaces the whole storage, so the capacity becomes exactly `size`, even when that is smaller
// than before. Null data allocates without filling.
void DataBufferGLES30::Upload(int size, const void* data)
{
    GLES_CHK(glBindBuffer(m_Target, m_Name));
    GLES_CHK(glBufferData(m_Target, size, data, m_Usage));
    GLES_CHK(glBindBuffer(m_Target, 0));
    RecordStorage(size);
}

// Grows but never shrinks; growing discards the old contents.
void DataBufferGLES30::EnsureStorage(int size)
{
    if (!m_HasStorage || m_Size < size)
        Upload(size, nullptr);
}

void DataBufferGLES30::UploadSubData(int offset, int size, const void* data)
{
    if (!m_HasStorage)
    {
        // A first write that covers the whole buffer allocates and fills in one call. A partial
        // one first allocates the full m_Size, leaving the bytes outside its range undefined.
        if (offset == 0 && size == m_Size)
        {
            Upload(size, data);
            return;
        }
        Upload(m_Size, nullptr);
    }
    GLES_CHK(glBindBuffer(m_Target, m_Name));
    if (GetGraphicsCaps().gles.writeBuffersThroughMapping)
    {
        // A range the driver refuses to map is not written: the copy needs the memory.
        if (void* mapped = glMapBufferRange(m_Target, offset, size, GL_MAP_WRITE_BIT))
        {
            std::memcpy(mapped, data, size_t(size));
            glUnmapBuffer(m_Target);
        }
    }
    else
        GLES_CHK(glBufferSubData(m_Target, offset, size, data));
    GLES_CHK(glBindBuffer(m_Target, 0));
    m_UpdateFrame = m_Pool.GetFrame();
}

// The mapping belongs to the buffer object, so it survives the unbinding below until Unmap.
// Returns null if the driver refuses.
void* DataBufferGLES30::MapRange(int offset, int size, GLbitfield access)
{
    if (!m_HasStorage)
        Upload(m_Size, nullptr);
    GLES_CHK(glBindBuffer(m_Target, m_Name));
    void* pointer = glMapBufferRange(m_Target, offset, size, access);
    GLES_CHK(glBindBuffer(m_Target, 0));
    return pointer;
}

// The offset counts from the start of the mapped range, not of the buffer, and GL requires the
// range to be mapped with GL_MAP_FLUSH_EXPLICIT_BIT.
void DataBufferGLES30::FlushMappedRange(int offset, int size)
{
    GLES_CHK(glBindBuffer(m_Target, m_Name));
    GLES_CHK(glFlushMappedBufferRange(m_Target, offset, size));
    GLES_CHK(glBindBuffer(m_Target, 0));
}

void DataBufferGLES30::Unmap()
{
    GLES_CHK(glBindBuffer(m_Target, m_Name));
    glUnmapBuffer(m_Target);
    GLES_CHK(glBindBuffer(m_Target, 0));
    m_UpdateFrame = m_Pool.GetFrame();
}

void DataBufferGLES30::RecordUpdate()
{
    m_UpdateFrame = m_Pool.GetFrame();
}

void DataBufferGLES30::RecordRender()
{
    m_RenderFrame = m_Pool.GetFrame();
}

bool DataBufferGLES30::IsInUse() const
{
    // A buffer drawn in frame 10 is in use during frames 10 and 11 and free from 12. Unsigned
    // subtraction keeps this right when the counter wraps.
    return m_Pool.GetFrame() - m_RenderFrame < 2u;
}

// The caller must drop its pointer afterwards, as the pool may delete the buffer or hand it to
// someone else.
void DataBufferGLES30::Release()
{
    m_Pool.ReleaseBuffer(this);
}

DataBufferPoolGLES30::~DataBufferPoolGLES30()
{
    InvalidateAll();
}

DataBufferGLES30* DataBufferPoolGLES30::AcquireBuffer(int size, int binding)
{
    if (binding >= 0 && binding < kDataBufferBindingCount)
    {
        std::multimap<int, DataBufferGLES30*>& free = m_Free[binding];
        auto found = free.lower_bound(size);
        // The smallest sufficient buffer is taken only if it is under twice the request: 1000
        // bytes accepts 1000 to 1999. The 64-bit product cannot overflow. A reused buffer keeps
        // its old contents and storage.
        if (found != free.end() && int64_t(found->first) < int64_t(size) * 2)
        {
            DataBufferGLES30* buffer = found->second;
            free.erase(found);
            return buffer;
        }
    }
    return new DataBufferGLES30(*this, size, binding);
}

void DataBufferPoolGLES30::InsertFree(DataBufferGLES30* buffer)
{
    const int binding = buffer->GetBinding();
    if (binding < 0 || binding >= kDataBufferBindingCount)
    {
        delete buffer; // no free list to keep it in
        return;
    }
    // The key is the size of the last upload, which may differ from the size first requested.
    m_Free[binding].emplace(buffer->GetSize(), buffer);
}

void DataBufferPoolGLES30::ReleaseBuffer(DataBufferGLES30* buffer)
{
    if (!buffer)
        return;
    if (buffer->IsInUse())
        m_Pending.push_back(buffer);
    else
        InsertFree(buffer);
}

void DataBufferPoolGLES30::AdvanceFrame()
{
    // The frame must advance first, so that buffers whose wait ends with this frame are freed now.
    ++m_Frame;
    UpdatePendingBuffers();
    if (m_Frame % 10 == 0)
        PruneFreeBuffers();
}

void DataBufferPoolGLES30::UpdatePendingBuffers()
{
    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES30* buffer = m_Pending[i];
        if (buffer->IsInUse())
        {
            ++i;
            continue;
        }
        // The last entry fills the gap, and `i` stays put so that the moved entry is checked too.
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
        InsertFree(buffer);
    }
}

void DataBufferPoolGLES30::PruneFreeBuffers()
{
    for (std::multimap<int, DataBufferGLES30*>& free : m_Free)
        for (auto it = free.begin(); it != free.end();)
        {
            const float age = float(m_Frame - it->second->GetRenderFrame());
            // Size counts as extra age, up to 50 frames. A tiny buffer goes about 59 frames after
            // its last draw, one of 60000 bytes after about 49, and from 300000 bytes after about
            // 9, each at the next tenth frame.
            const float bias = std::min(float(it->first) * 0.00016666666f, 50.0f);
            if (age + bias >= 59.0f)
            {
                delete it->second;
                it = free.erase(it);
            }
            else
                ++it;
        }
}

// Buffers still held by their owners are in neither list and stay theirs to forget, as
// GLES3VBO::RecreateBuffers does.
void DataBufferPoolGLES30::InvalidateAll()
{
    auto forget = [](DataBufferGLES30* buffer)
    {
        // The tracker key is made from the name, so the record must go before the name is cleared.
        if (buffer->GetName())
            UnregisterAllocationSite(Key(buffer->GetName()));
        buffer->ForgetName();
        delete buffer;
    };
    for (DataBufferGLES30* buffer : m_Pending)
        forget(buffer);
    m_Pending.clear();
    for (std::multimap<int, DataBufferGLES30*>& free : m_Free)
    {
        for (auto& entry : free)
            forget(entry.second);
        free.clear();
    }
}

size_t DataBufferPoolGLES30::GetFreeCount(int binding) const
{
    return binding >= 0 && binding < kDataBufferBindingCount ? m_Free[binding].size() : 0;
}

DataBufferPoolGLES30& GetDataBufferPoolGLES30()
{
    // Never deleted, so objects destroyed at process exit can still release buffers into it.
    static DataBufferPoolGLES30* pool = new DataBufferPoolGLES30();
    return *pool;
}
