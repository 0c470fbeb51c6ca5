#pragma once
// The variants of one program slot of one pass, each compiled for a keyword combination, and the
// choice among them for the keywords that are on at draw time. The choice scores every variant
// once per distinct keyword set and caches the answer.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Shaders/DeviceShaderTypes.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ThreadSharedObject.h"

class GpuProgram;
class GpuProgramParameters;

namespace Prismel
{
// One variant. The GPU program is the device's object for it (null when the device could not
// create it); whoever creates the variant says whether the device can run it.
class SubProgram : public ::ShaderLabSubProgram
{
  public:
    // One parameter list per fog mode (0 off, 1-3 the fog modes).
    static constexpr int kParameterLists = 4;

    // A variant whose GPU program is not the variant's to destroy; one parameter list, empty,
    // shared by all four entries.
    SubProgram(GpuProgram* gpuProgram, bool supported);
    // A variant made by the device's program creation: it owns the program. `params` is the list
    // the device filled (null: an empty one). With `separateLists` the four entries are four
    // lists (the device fills the list of a fog mode when it builds that mode's program);
    // otherwise the one list serves all four.
    SubProgram(GpuProgram* gpuProgram, GpuProgramParameters* params, bool separateLists, bool supported);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    // The uniforms, textures and buffers the program reads (the list of fog mode 0).
    const GpuProgramParameters* GetParameters() const { return m_Params[0]; }
    // Entry `i` of the four (0 to 3); the same list for every entry unless the lists are separate.
    GpuProgramParameters* GetParameterList(int i) const { return m_Params[i]; }
    bool HasSeparateParameterLists() const { return m_Params[1] != m_Params[0]; }
    // The parameters to draw with under a fog mode: a GLSL program of the device gets its fog
    // variant (patched and linked on first use, into the list kept for that mode); the plain
    // parameters when the mode is off or the variant cannot be built.
    const GpuProgramParameters* GetParametersForFog(int fogMode);
    // What the device needs to build the fog variant of a mode: the program, the parameter list
    // kept for that mode and room for the variant's channels; false for a variant the device did
    // not make with a list per mode, or a mode other than 1-3.
    bool GetFogVariantParts(int fogMode, GpuProgram*& program, GpuProgramParameters*& params,
                            ChannelAssigns*& channels);
    bool IsSupported() const { return m_GpuProgram && m_Supported; }
    void MarkUnsupported() { m_Supported = false; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }

  private:
    GpuProgram* m_GpuProgram;
    GpuProgramParameters* m_Params[kParameterLists];
    bool m_Supported;
    bool m_OwnsProgram;
    ChannelAssigns m_Channels;
};

class Program : public ThreadSharedObject
{
  public:
    Program(int reservedVariants, int slot);
    ~Program() override;

    // Takes ownership: a variant the device cannot run is destroyed and marks the program failed.
    void AddSubProgram(SubProgram* variant, const ShaderKeywordSet& keywords);
    bool IsSupported() const;
    SubProgram* GetMatchingSubProgram(const ShaderKeywordSet& wanted);
    SubProgram* FindClosestMatch(const ShaderKeywordSet& wanted) const;
    // Recomputes UsesShadowKeywords; returns the union of the variants' source channels.
    int ComputeChannelsAndShadowUse();

    bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }
    int GetProgramKind() const { return m_ProgramKind; }
    void SetProgramKind(int kind) { m_ProgramKind = kind; }
    int GetSlot() const { return m_Slot; }
    size_t GetSubProgramCount() const { return m_Variants.size(); }
    SubProgram* GetSubProgram(size_t i) const { return m_Variants[i]; }
    const ShaderKeywordSet& GetSubProgramKeywords(size_t i) const { return m_VariantKeywords[i]; }
    size_t GetCacheCapacity() const { return m_Cache.size(); }

  private:
    struct CacheBucket
    {
        uint64_t key;
        SubProgram* variant;
    };
    static constexpr uint64_t kEmptyKey = ~uint64_t(0);
    void CacheInsert(uint64_t key, SubProgram* variant);
    void RebuildCache(size_t capacity);

    std::vector<SubProgram*> m_Variants;
    std::vector<ShaderKeywordSet> m_VariantKeywords;
    std::vector<CacheBucket> m_Cache;
    size_t m_CacheEntries = 0;
    int32_t m_ProgramKind = -1;
    int32_t m_Slot;
    bool m_HasVariants = false;
    bool m_HasFailedVariant = false;
    bool m_UsesShadowKeywords = false;
};
} // namespace Prismel
