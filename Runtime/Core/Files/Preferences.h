#pragma once
// The engine's view of the platform's key-value preferences: strings, integers, and booleans
// stored as the strings "yes" and "no". Values are saved when the platform synchronises them.
#include <cstdint>
#include <string>

// The string under the key, or "" when the key holds no string.
std::string GetStringPreference(const std::string& key);
void SetStringPreference(const std::string& key, const std::string& value);
// True for exactly "yes", false for exactly "no", else the default.
bool GetBoolPreference(const std::string& key, bool defaultValue);
void SetBoolPreference(const std::string& key, bool value);
// The integer under the key, or the default when the key holds no integer.
int32_t GetIntPreference(const std::string& key, int32_t defaultValue);
void SetIntPreference(const std::string& key, int32_t value);
