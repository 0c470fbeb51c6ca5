#pragma once
// A preferences store kept in memory for tests that run the default game in their own process
// without the platform layer: the game remembers its first-run choices while it starts, and
// the store with nothing installed refuses every write. Installed for the life of the object;
// its end restores the default store.
#include <map>
#include <string>

#include "Runtime/Mono/Bindings/PreferenceStoreInterface.h"

class MemoryPreferenceStore : public PreferenceStoreInterface
{
  public:
    MemoryPreferenceStore() { SetPreferenceStoreInterface(this); }
    ~MemoryPreferenceStore() override { SetPreferenceStoreInterface(nullptr); }
    MemoryPreferenceStore(const MemoryPreferenceStore&) = delete;
    MemoryPreferenceStore& operator=(const MemoryPreferenceStore&) = delete;

    bool SetInt(const std::string& key, int value) override { return Put(key, Value{kInt, value, 0, {}}); }
    bool SetFloat(const std::string& key, float value) override { return Put(key, Value{kFloat, 0, value, {}}); }
    bool SetString(const std::string& key, const std::string& value) override
    {
        return Put(key, Value{kString, 0, 0, value});
    }
    int GetInt(const std::string& key, int defaultValue) override
    {
        const Value* value = Find(key, kInt);
        return value ? value->i : defaultValue;
    }
    float GetFloat(const std::string& key, float defaultValue) override
    {
        const Value* value = Find(key, kFloat);
        return value ? value->f : defaultValue;
    }
    bool GetString(const std::string& key, std::string& value) override
    {
        const Value* found = Find(key, kString);
        if (found)
            value = found->s;
        return found != nullptr;
    }
    bool HasKey(const std::string& key) override { return m_Values.count(key) != 0; }
    void DeleteKey(const std::string& key) override { m_Values.erase(key); }

  private:
    enum Kind
    {
        kInt,
        kFloat,
        kString
    };
    struct Value
    {
        Kind kind;
        int i;
        float f;
        std::string s;
    };
    bool Put(const std::string& key, Value value)
    {
        m_Values[key] = std::move(value);
        return true;
    }
    const Value* Find(const std::string& key, Kind kind) const
    {
        auto found = m_Values.find(key);
        return found != m_Values.end() && found->second.kind == kind ? &found->second : nullptr;
    }
    std::map<std::string, Value> m_Values;
};
