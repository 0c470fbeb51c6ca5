#pragma once
// The engine's view of the platform's key-value preferences: strings, and booleans stored
// as the strings "yes" and "no". Values are saved when the platform synchronises them.
#include <string>

// The string under the key, or "" when the key holds no string.
std::string GetStringPreference(const std::string& key);
void SetStringPreference(const std::string& key, const std::string& value);
// True for exactly "yes", false for exactly "no", else the default.
bool GetBoolPreference(const std::string& key, bool defaultValue);
void SetBoolPreference(const std::string& key, bool value);
