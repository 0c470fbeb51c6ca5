#pragma once
// The application's information list: the keys the application bundle declares about itself
// (status bar, supported orientations, loading indicator style...). Each key holds a text, an
// integer, a Boolean or a list of texts. The player's bundles declare none, so every key is
// absent unless set before launch.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
bool GetInfoString(const std::string& key, std::string& value);
bool GetInfoInteger(const std::string& key, int32_t& value);
bool GetInfoBool(const std::string& key, bool& value);
bool GetInfoStringList(const std::string& key, std::vector<std::string>& value);

void SetInfoString(const std::string& key, const std::string& value);
void SetInfoInteger(const std::string& key, int32_t value);
void SetInfoBool(const std::string& key, bool value);
void SetInfoStringList(const std::string& key, const std::vector<std::string>& value);
void ClearInfo();
} // namespace Platform
