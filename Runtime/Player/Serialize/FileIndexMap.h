#pragma once
// A small sorted map of 32-bit keys to 32-bit values, kept as an array of pairs in key order
// and searched by halving: the persistent manager keeps two per file (a file's file IDs to
// file indices and back), each with as many entries as the file has references.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "Runtime/Core/Utilities/dynamic_array.h"

class FileIndexMap
{
  public:
    typedef std::pair<int32_t, int32_t> Entry;

    FileIndexMap() : m_Entries(kMemSerialization) {}

    // False when the key is absent.
    bool Find(int32_t key, int32_t& value) const
    {
        const Entry* found = LowerBound(key);
        if (found == m_Entries.end() || found->first != key)
            return false;
        value = found->second;
        return true;
    }
    // Inserts at the key's place; a present key keeps its value.
    void Insert(int32_t key, int32_t value)
    {
        const size_t index = size_t(LowerBound(key) - m_Entries.begin());
        if (index < m_Entries.size() && m_Entries[index].first == key)
            return;
        if (!m_Entries.push_back(Entry(key, value)))
            return;
        std::rotate(m_Entries.begin() + index, m_Entries.end() - 1, m_Entries.end());
    }
    void Clear() { m_Entries.clear_dealloc(); }
    size_t Size() const { return m_Entries.size(); }

  private:
    const Entry* LowerBound(int32_t key) const
    {
        return std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                [](const Entry& entry, int32_t k) { return entry.first < k; });
    }

    dynamic_array<Entry> m_Entries;
};
