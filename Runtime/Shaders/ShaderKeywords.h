#pragma once
// Shader keyword names turned into bit indices 0-63 and the 64-bit keyword set. The registry
// starts with the built-in keywords at fixed indices ("SPOT" 0 ... "HDR_LIGHT_PREPASS_ON" 18);
// new names take the next index. Past 64 names a new name gets 64, which names no bit: setting,
// testing or clearing it leaves a set unchanged (the first such refusal is logged). Main thread only.
#include <cstdint>

namespace ShaderKeyword
{
constexpr int kMaxKeywords = 64;
int Create(const char* name);
// Destroys the registry (engine shutdown); the next Create starts it again.
void Cleanup();
// Logs, once per process, that a keyword index naming no bit was used on a set.
void ReportIndexRefused(int index);
} // namespace ShaderKeyword

struct ShaderKeywordSet
{
    // Keyword index i is bit i: 0-31 in the first word, 32-63 in the second.
    uint32_t m_Bits[2] = {0, 0};

    void Enable(int index)
    {
        if (IsValidIndex(index))
            m_Bits[index >> 5] |= 1u << (index & 31);
    }
    void Disable(int index)
    {
        if (IsValidIndex(index))
            m_Bits[index >> 5] &= ~(1u << (index & 31));
    }
    bool IsEnabled(int index) const
    {
        return IsValidIndex(index) && (m_Bits[index >> 5] >> (index & 31)) & 1u;
    }
    void Reset() { m_Bits[0] = m_Bits[1] = 0; }
    uint64_t GetMask() const { return uint64_t(m_Bits[0]) | uint64_t(m_Bits[1]) << 32; }
    static ShaderKeywordSet FromMask(uint64_t mask)
    {
        ShaderKeywordSet set;
        set.m_Bits[0] = uint32_t(mask);
        set.m_Bits[1] = uint32_t(mask >> 32);
        return set;
    }
    bool operator==(const ShaderKeywordSet& other) const
    {
        return m_Bits[0] == other.m_Bits[0] && m_Bits[1] == other.m_Bits[1];
    }

  private:
    static bool IsValidIndex(int index)
    {
        if (index >= 0 && index < ShaderKeyword::kMaxKeywords)
            return true;
        ShaderKeyword::ReportIndexRefused(index);
        return false;
    }
};

// The keyword set the renderer and materials switch keywords in before drawing; pass programs
// pick their variants for it.
ShaderKeywordSet& GetCurrentShaderKeywordSet();
