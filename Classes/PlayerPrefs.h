#pragma once
// The preferences store behind the scripts' preferences and the engine's own stored settings:
// typed values under string keys in the platform's user defaults. Every "@" in a key is stored
// as "_" (stored preferences rely on that mapping), so two keys that differ only there name the
// same entry. A read of a missing key or of a value of another kind answers the default.
#include <string>

bool SetPrefInt(const std::string& key, int value);
bool SetPrefFloat(const std::string& key, float value);
bool SetPrefString(const std::string& key, const std::string& value);
int GetPrefInt(const std::string& key, int defaultValue);
float GetPrefFloat(const std::string& key, float defaultValue);
std::string GetPrefString(const std::string& key, const std::string& defaultValue);
bool HasPrefKey(const std::string& key);
void DeletePrefKey(const std::string& key);
// Writes the preferences to disk; a failure is reported to the log.
void SavePrefs();
// The key as it is stored.
std::string MapPrefKey(const std::string& key);
