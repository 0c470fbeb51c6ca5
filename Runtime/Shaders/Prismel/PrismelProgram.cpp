/*
 * Keeps the compiled variants of a program and picks the one that best fits a set of keywords,
 * along with parameter lists for fog modes. Program owns its variants and remembers each choice in
 * a hash table keyed by the keyword mask. Adding a variant does not clear that table, so variants
 * belong in before the first lookup. SubProgram asks the device to fill a fog mode's list on
 * demand and falls back to list 0.
 */
#include "Runtime/Shaders/Prismel/PrismelProgram.h"

#include <bit>
#include <cstdint>

#include "Runtime/GfxDevice/GLES/GpuProgram.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace Prismel
{
namespace
{
constexpr size_t kMinCacheCapacity = 32;

size_t HashKey(uint64_t key)
{
    // A 64-bit finaliser mix: every bit of both words reaches the low bits used as the index.
    key ^= key >> 33;
    // Multiplying by an odd constant and these shifts can each be undone modulo 2^64, so different
    // keys stay different until the result is narrowed or masked.
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ull;
    key ^= key >> 33;
    return size_t(key);
}
} // namespace

SubProgram::SubProgram(GpuProgram* gpuProgram, bool supported)
    : SubProgram(gpuProgram, nullptr, false, supported)
{
    // Set after the delegated constructor, which claims ownership: the program is only borrowed
    // here, though the parameter list is still deleted with this object.
    m_OwnsProgram = false;
}

SubProgram::SubProgram(GpuProgram* gpuProgram, GpuProgramParameters* params, bool separateLists,
                       bool supported)
    : m_GpuProgram(gpuProgram), m_Supported(supported), m_OwnsProgram(true)
{
    m_Params[0] = params ? params : new GpuProgramParameters;
    // Without separate lists every slot points at list 0, which is why the destructor compares
    // pointers before deleting.
    for (int i = 1; i < kParameterLists; ++i)
        m_Params[i] = separateLists ? new GpuProgramParameters : m_Params[0];
}

SubProgram::~SubProgram()
{
    if (m_OwnsProgram)
        delete m_GpuProgram;
    // Each distinct list once.
    for (int i = 0; i < kParameterLists; ++i)
        if (i == 0 || m_Params[i] != m_Params[0])
            delete m_Params[i];
}

const GpuProgramParameters* SubProgram::GetParametersForFog(int fogMode)
{
    if (fogMode <= 0 || fogMode >= kParameterLists || !HasSeparateParameterLists() || !m_OwnsProgram ||
        !m_GpuProgram)
        return m_Params[0];
    // The device builds the variant (once) into the parameter list kept for the mode.
    GfxDevice* device = GetGfxDevice();
    if (!device || !device->IsThreadableDevice())
        return m_Params[0];
    // The cast relies on the check above. Any result other than the requested mode means that the
    // variant was not built, and the plain list serves.
    return static_cast<GfxThreadableDevice*>(device)->CreateShaderParameters(this, fogMode) == fogMode
               ? m_Params[fogMode]
               : m_Params[0];
}

bool SubProgram::GetFogVariantParts(int fogMode, GpuProgram*& program, GpuProgramParameters*& params,
                                    ChannelAssigns*& channels)
{
    // On false the three outputs are left untouched.
    if (fogMode <= 0 || fogMode >= kParameterLists || !HasSeparateParameterLists() || !m_OwnsProgram ||
        !m_GpuProgram)
        return false;
    // A fog variant reads the same vertex inputs as the plain program, whose channels stay the
    // variant's; what the device records for the variant is not needed after it is built.
    static ChannelAssigns s_VariantChannels;
    // One object serves all calls, so it is cleared here and its contents last only until the next
    // call.
    s_VariantChannels = ChannelAssigns();
    program = m_GpuProgram;
    params = m_Params[fogMode];
    channels = &s_VariantChannels;
    return true;
}

Program::Program(int reservedVariants, int slot) : m_Slot(slot)
{
    if (reservedVariants > 0)
    {
        m_Variants.reserve(size_t(reservedVariants));
        m_VariantKeywords.reserve(size_t(reservedVariants));
    }
    // The size must be a power of two, because indexes are cut with size - 1.
    m_Cache.assign(kMinCacheCapacity, CacheBucket{kEmptyKey, nullptr});
}

Program::~Program()
{
    for (SubProgram* variant : m_Variants)
        delete variant;
}

// Takes ownership in every case: an unsupported variant is deleted here, so the caller must not
// use the pointer afterwards.
void Program::AddSubProgram(SubProgram* variant, const ShaderKeywordSet& keywords)
{
    if (!variant)
        return;
    m_HasVariants = true;
    if (!variant->IsSupported())
    {
        // One failed variant makes IsSupported false for the whole program, even though the others
        // are kept and can be matched.
        m_HasFailedVariant = true;
        delete variant;
        return;
    }
    m_Variants.push_back(variant);
    m_VariantKeywords.push_back(keywords);
}

bool Program::IsSupported() const
{
    if (m_HasVariants || m_ProgramKind != -1)
        return !m_HasFailedVariant;
    return false;
}

SubProgram* Program::FindClosestMatch(const ShaderKeywordSet& wanted) const
{
    const uint64_t want = wanted.GetMask();
    SubProgram* best = nullptr;
    int bestScore = INT32_MIN;
    for (size_t i = 0; i < m_Variants.size(); ++i)
    {
        const uint64_t have = m_VariantKeywords[i].GetMask();
        // A wanted keyword adds 1 and an unwanted one costs 16. For wanted 0b0011, a variant with
        // 0b0001 scores 1, one with none scores 0 and one with 0b0111 scores 2 - 16 = -14.
        const int score = std::popcount(have & want) - 16 * std::popcount(have & ~want);
        // Strictly greater, so the variant added first wins a tie.
        if (score > bestScore || !best)
        {
            bestScore = score;
            best = m_Variants[i];
        }
    }
    return best;
}

SubProgram* Program::GetMatchingSubProgram(const ShaderKeywordSet& wanted)
{
    if (m_ProgramKind == -1 && m_Variants.empty())
        return nullptr;
    const uint64_t key = wanted.GetMask();
    // The all-ones set marks empty buckets, so it is never cached: it is scored each time.
    if (key == kEmptyKey)
        return FindClosestMatch(wanted);
    const size_t mask = m_Cache.size() - 1;
    size_t index = HashKey(key) & mask;
    // The step grows by one each time: from bucket 5 it goes to 6, 8, 11. In a power-of-two table
    // this reaches every bucket, and the load limit in CacheInsert ensures an empty one ends the
    // search.
    for (size_t probe = 1; m_Cache[index].key != kEmptyKey; ++probe)
    {
        if (m_Cache[index].key == key)
            return m_Cache[index].variant;
        index = (index + probe) & mask;
    }
    SubProgram* found = FindClosestMatch(wanted);
    // A null result is cached too; emptiness is judged by the key, not the variant.
    CacheInsert(key, found);
    return found;
}

void Program::CacheInsert(uint64_t key, SubProgram* variant)
{
    // Keeps the table under half full: 32 buckets hold 15 entries, and the sixteenth gives 16 * 2
    // = 32, so the table grows to 64 first.
    if ((m_CacheEntries + 1) * 2 >= m_Cache.size())
    {
        size_t capacity = kMinCacheCapacity;
        while ((m_CacheEntries + 1) * 2 >= capacity)
            capacity *= 2;
        RebuildCache(capacity);
    }
    const size_t mask = m_Cache.size() - 1;
    size_t index = HashKey(key) & mask;
    // Does not look for the same key, so callers insert only after a failed lookup.
    for (size_t probe = 1; m_Cache[index].key != kEmptyKey; ++probe)
        index = (index + probe) & mask;
    m_Cache[index] = CacheBucket{key, variant};
    ++m_CacheEntries;
}

void Program::RebuildCache(size_t capacity)
{
    std::vector<CacheBucket> old;
    old.swap(m_Cache);
    m_Cache.assign(capacity, CacheBucket{kEmptyKey, nullptr});
    const size_t mask = capacity - 1;
    for (const CacheBucket& bucket : old)
    {
        if (bucket.key == kEmptyKey)
            continue;
        // Positions depend on the capacity, so each entry is placed afresh; the entry count does
        // not change.
        size_t index = HashKey(bucket.key) & mask;
        for (size_t probe = 1; m_Cache[index].key != kEmptyKey; ++probe)
            index = (index + probe) & mask;
        m_Cache[index] = bucket;
    }
}

int Program::ComputeChannelsAndShadowUse()
{
    static const int shadowKeywords[3] = {ShaderKeyword::Create("SHADOWS_DEPTH"),
                                          ShaderKeyword::Create("SHADOWS_SCREEN"),
                                          ShaderKeyword::Create("SHADOWS_CUBE")};
    // Worked out from scratch at each call, from the kept variants only.
    m_UsesShadowKeywords = false;
    int channels = 0;
    for (size_t i = 0; i < m_Variants.size(); ++i)
    {
        for (int keyword : shadowKeywords)
            if (m_VariantKeywords[i].IsEnabled(keyword))
                m_UsesShadowKeywords = true;
        channels |= int(m_Variants[i]->GetChannels().GetSourceMap());
    }
    return channels;
}
} // namespace Prismel
