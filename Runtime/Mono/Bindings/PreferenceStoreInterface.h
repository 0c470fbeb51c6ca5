#pragma once
// What the scripts' PlayerPrefs class needs of the platform layer's preferences store: typed
// values under string keys, kept until deleted and written to storage on request. The keys
// arrive as the script gave them; the store maps them. The platform layer installs its store;
// until then the default stores nothing: every write is refused and every read answers the
// default.
//
// Main thread only.
#include <string>

class PreferenceStoreInterface
{
  public:
    virtual ~PreferenceStoreInterface() = default;
    // False when the value was not stored.
    virtual bool SetInt(const std::string& key, int value) { return false; }
    virtual bool SetFloat(const std::string& key, float value) { return false; }
    virtual bool SetString(const std::string& key, const std::string& value) { return false; }
    // A missing key or a value of another kind answers the default.
    virtual int GetInt(const std::string& key, int defaultValue) { return defaultValue; }
    virtual float GetFloat(const std::string& key, float defaultValue) { return defaultValue; }
    // False, leaving value alone, when the key holds no string: the caller keeps its own
    // default, which for a script may be null rather than any text.
    virtual bool GetString(const std::string& key, std::string& value) { return false; }
    virtual bool HasKey(const std::string& key) { return false; }
    virtual void DeleteKey(const std::string& key) {}
    virtual void Save() {}
};

// Never null.
PreferenceStoreInterface& GetPreferenceStoreInterface();
// Null restores the default.
void SetPreferenceStoreInterface(PreferenceStoreInterface* implementation);
