#pragma once
// Memory labels: what a block of memory is for. The numbers are part of the engine's
// contract (the out-of-memory report prints the names; objects keep their label in their flags).
#include <cstdint>

typedef int32_t MemoryLabel;

#define VANTU_MEMORY_LABELS(X)                                                                          \
    X(Default) X(Permanent) X(NewDelete) X(MallocFree) X(Thread) X(PVS) X(Manager) X(DynamicGeometry)  \
    X(VertexData) X(ImmediateGeometry) X(Geometry) X(BatchedGeometry) X(Particles) X(Texture) X(Shader) \
    X(TextureCache) X(GfxDevice) X(GfxThread) X(Animation) X(Audio) X(AudioData) X(AudioProcessing)    \
    X(FMOD) X(FMODStream) X(FMODSample) X(FMODExtraDSP) X(Font) X(Physics) X(Serialization) X(Input)   \
    X(IO) X(IO2) X(ThreadStack) X(TextAsset) X(GarbageCollector) X(GLib) X(GLibImage) X(Mono)          \
    X(MonoCode) X(BaseObject) X(Resource) X(Renderer) X(Transform) X(File) X(TempOverflow) X(Network)  \
    X(WebCam) X(Profiler) X(MemoryProfiler) X(MemoryProfilerString) X(Culling) X(Skinning) X(Terrain)  \
    X(Shadow) X(STL) X(String) X(StaticString) X(DynamicArray) X(UTF16String) X(Utility) X(Curl)       \
    X(PoolAlloc) X(Navigation) X(AssetServerCache) X(TypeTree) X(ScriptManager) X(Substance) X(Sprites) \
    X(ClusterRenderer) X(EditorGui) X(EditorUtility) X(VersionControl) X(UndoBuffer) X(Undo)           \
    X(AssetDatabase) X(PreviewImage) X(AssetImporter) X(FBXImporter) X(TempAlloc) X(PS3VideoMemory)    \
    X(PS3RingBuffers) X(PS3RSXBuffers) X(PS3DelayedRelease) X(PSP2GXMBuffers) X(PSP2GXMVertexData)     \
    X(WinRTTLS)

enum MemoryLabelIdentifier : MemoryLabel
{
#define VANTU_LABEL_ENUM(name) kMem##name,
    VANTU_MEMORY_LABELS(VANTU_LABEL_ENUM)
#undef VANTU_LABEL_ENUM
    kMemLabelCount // 86: has no allocator
};

static_assert(kMemTempAlloc == 78 && kMemStaticString == 56 && kMemWinRTTLS == 85 && kMemLabelCount == 86);

// The printed name of a label; labels outside 0..85 print as "Custom".
const char* GetMemoryLabelName(MemoryLabel label);
