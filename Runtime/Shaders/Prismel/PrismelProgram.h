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

namespace Prismel
{
// One variant. The GPU program is the device's object for it (null when the device could not
// create it); whoever creates the variant says whether the device can run it.
class SubProgram : public ::ShaderLabSubProgram
{
  public:
    SubProgram(GpuProgram* gpuProgram, bool supported) : m_GpuProgram(gpuProgram), m_Supported(supported) {}

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    bool IsSupported() const { return m_GpuProgram && m_Supported; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }

  private:
    GpuProgram* m_GpuProgram;
    bool m_Supported;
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
