#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"

#include <cstdio>
#include <new>

#include "Runtime/Core/Utilities/FixedBlockAllocator.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
constexpr uint32_t kEntryChunkSize = 0x8000;

TemporaryRenderTexturePool* g_Pool = nullptr;

FixedBlockAllocator* s_EntryPool = nullptr;
// Once registered, the allocator registry owns the pool and frees it with the statics.
bool s_EntryPoolRegistered = false;
void* s_EntryPoolStatic = RegisterRuntimeStaticObject(
    nullptr, nullptr,
    []
    {
        if (s_EntryPool && !s_EntryPoolRegistered)
        {
            s_EntryPool->~FixedBlockAllocator();
            MemoryFree(s_EntryPool, kFixedBlockAllocatorRegistryLabel);
        }
        s_EntryPool = nullptr;
        s_EntryPoolRegistered = false;
    },
    0);

FixedBlockAllocator* GetEntryPool(size_t entrySize)
{
    if (s_EntryPool)
        return s_EntryPool;
    void* memory = VANTU_MALLOC(kFixedBlockAllocatorRegistryLabel, sizeof(FixedBlockAllocator));
    if (!memory)
        return nullptr;
    s_EntryPool = new (memory) FixedBlockAllocator("mempoolalloc", uint32_t(entrySize), kEntryChunkSize,
                                                   kFixedBlockAllocatorRegistryLabel);
    s_EntryPoolRegistered = RegisterFixedBlockAllocator(s_EntryPool);
    return s_EntryPool;
}

RenderTexture* Resolve(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object && object->IsDerivedFrom(ClassID_RenderTexture) ? static_cast<RenderTexture*>(object)
                                                                  : nullptr;
}

void DestroyTexture(int32_t instanceID)
{
    if (RenderTexture* texture = Resolve(instanceID))
        Object::Delete(texture);
}

RenderTexture* NewRenderTexture()
{
    void* memory = MemoryAllocateNoOptions(sizeof(RenderTexture), kMemTexture, 16, __FILE__, __LINE__);
    if (!memory)
        return nullptr;
    RenderTexture* texture = new (memory) RenderTexture(kMemTexture);
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    return texture;
}
} // namespace

TemporaryRenderTexturePool::~TemporaryRenderTexturePool()
{
    Cleanup();
}

TemporaryRenderTexturePool::FreeEntry* TemporaryRenderTexturePool::NewEntry()
{
    static_assert(sizeof(void*) != 8 || sizeof(FreeEntry) == 16, "a free entry is one 16-byte block");
    FixedBlockAllocator* allocator = GetEntryPool(sizeof(FreeEntry));
    void* block = allocator ? allocator->Allocate() : nullptr;
    return block ? new (block) FreeEntry{0, 0, nullptr} : nullptr;
}

void TemporaryRenderTexturePool::FreeEntryBlock(FreeEntry* entry)
{
    if (s_EntryPool)
        s_EntryPool->Deallocate(entry);
}

int TemporaryRenderTexturePool::GetFreeCount() const
{
    int count = 0;
    for (const FreeEntry* entry = m_FreeHead; entry; entry = entry->next)
        ++count;
    return count;
}

RenderTexture* TemporaryRenderTexturePool::GetTempBuffer(int width, int height, int depthFormat,
                                                         int colorFormat, unsigned flags, int readWrite,
                                                         int antiAliasing)
{
    GfxDevice* device = GetGfxDevice();
    const int hdrFormat = device ? device->GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    if (colorFormat == kRTFormatDefault)
        colorFormat = device ? device->GetDefaultRTFormat() : kRTFormatARGB32;
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = hdrFormat;
    const bool cube = (flags & kTempBufferCube) != 0;
    const int dimension = cube ? kTexDimCUBE : kTexDim2D;
    const bool linear = GetActiveColorSpace() == 1;
    const bool sRGBWanted = (readWrite == 2 || (readWrite == 0 && linear)) && colorFormat != hdrFormat;
    // What the texture stores for that wish: sRGB only exists in linear colour space. Free
    // textures are matched against this, not the wish, or in gamma space no sRGB request would
    // ever find one and each would make a new texture.
    const bool sRGBStored = sRGBWanted && linear;

    if (width <= 0 || height <= 0)
    {
        if (cube)
            return nullptr;
        int viewport[4] = {0, 0, 0, 0};
        const RenderTextureCameraServices& cameras = GetRenderTextureCameraServices();
        if (!cameras.getCurrentCameraViewport || !cameras.getCurrentCameraViewport(viewport))
            return nullptr;
        width = width < 0 ? viewport[2] / -width : viewport[2];
        height = height < 0 ? viewport[3] / -height : viewport[3];
    }
    if (cube && (!IsPowerOfTwo(width) || width != height))
        return nullptr;
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;
    const bool extraDepth = (flags & kTempBufferExtraDepth) != 0;
    const bool discardable = (flags & kTempBufferDiscardable) != 0;

    FreeEntry* previous = nullptr;
    for (FreeEntry* entry = m_FreeHead; entry; previous = entry, entry = entry->next)
    {
        RenderTexture* rt = Resolve(entry->instanceID);
        if (!rt || rt->GetDepthFormat() != depthFormat || rt->GetColorFormat() != colorFormat ||
            rt->GetDimension() != dimension || rt->GetSRGBReadWrite() != sRGBStored ||
            rt->GetAntiAliasing() != antiAliasing || rt->GetExtraDepthFlag() != extraDepth ||
            rt->GetWidth() != width || rt->GetHeight() != height)
            continue;
        m_Taken.insert(entry->instanceID);
        (previous ? previous->next : m_FreeHead) = entry->next;
        if (m_FreeTail == entry)
            m_FreeTail = previous;
        FreeEntryBlock(entry);
        rt->GetSettings().Reset();
        rt->GetSettings().m_WrapMode = 1;
        rt->GetSettings().m_Aniso = 0;
        rt->ApplySettings();
        rt->SetDiscardable(discardable);
        if (discardable)
            rt->DiscardContents();
        return rt;
    }

    ++m_CreatedCount;
    RenderTexture* rt = NewRenderTexture();
    if (!rt)
        return nullptr;
    rt->SetHideFlags(4);
    char name[32];
    std::snprintf(name, sizeof name, "TempBuffer %d", m_CreatedCount);
    rt->SetName(name);
    rt->SetWidth(width);
    rt->SetHeight(height);
    rt->SetColorFormat(colorFormat);
    rt->SetDepthFormat(depthFormat);
    rt->SetDimension(dimension);
    rt->SetSRGBReadWrite(sRGBWanted);
    rt->SetAntiAliasing(antiAliasing);
    rt->SetExtraDepthFlag(extraDepth);
    rt->AwakeAfterLoad(4);
    m_Taken.insert(rt->GetInstanceID());
    return rt;
}

void TemporaryRenderTexturePool::ReleaseTempBuffer(RenderTexture* rt)
{
    if (!rt)
        return;
    const int32_t id = rt->GetInstanceID();
    if (m_Taken.erase(id) == 0)
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", id);
        return;
    }
    FreeEntry* entry = NewEntry();
    if (!entry)
    {
        // Without a block to remember it by, the texture cannot wait for reuse.
        Object::Delete(rt);
        return;
    }
    entry->frame = m_Frame;
    entry->instanceID = id;
    (m_FreeTail ? m_FreeTail->next : m_FreeHead) = entry;
    m_FreeTail = entry;
}

void TemporaryRenderTexturePool::GarbageCollect(int maxAge)
{
    // The counter wraps after 2^31 frames: unsigned arithmetic keeps the wrap, and the ages across
    // it, defined.
    m_Frame = int(unsigned(m_Frame) + 1u);
    FreeEntry* previous = nullptr;
    for (FreeEntry* entry = m_FreeHead; entry;)
    {
        FreeEntry* next = entry->next;
        const int age = int(unsigned(m_Frame) - unsigned(entry->frame));
        if (age > maxAge || age < 0)
        {
            (previous ? previous->next : m_FreeHead) = next;
            if (m_FreeTail == entry)
                m_FreeTail = previous;
            const int32_t id = entry->instanceID;
            FreeEntryBlock(entry);
            DestroyTexture(id);
        }
        else
            previous = entry;
        entry = next;
    }
}

void TemporaryRenderTexturePool::Cleanup()
{
    const std::set<int32_t> taken = std::move(m_Taken);
    m_Taken.clear();
    for (int32_t id : taken)
        DestroyTexture(id);
    while (FreeEntry* entry = m_FreeHead)
    {
        m_FreeHead = entry->next;
        const int32_t id = entry->instanceID;
        FreeEntryBlock(entry);
        DestroyTexture(id);
    }
    m_FreeTail = nullptr;
}

TemporaryRenderTexturePool* GetTemporaryRenderTexturePool()
{
    return g_Pool;
}

void CreateTemporaryRenderTexturePool()
{
    if (!g_Pool)
        g_Pool = new TemporaryRenderTexturePool;
}

void DestroyTemporaryRenderTexturePool()
{
    delete g_Pool;
    g_Pool = nullptr;
}

void ReleaseUnusedTemporaryRenderTextures()
{
    if (g_Pool)
        g_Pool->GarbageCollect(15);
}

void ReleaseAllFreeTemporaryRenderTextures()
{
    if (g_Pool)
        g_Pool->GarbageCollect(0);
}
