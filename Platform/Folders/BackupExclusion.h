#pragma once
// Marks a file or folder as not to be backed up, as the phone does with an extended attribute
// holding the single byte 1. File systems without user extended attributes refuse it.
#include <cstdint>
#include <string>

namespace Platform
{
// The attribute's name; Linux keeps user attributes in the "user." namespace.
constexpr const char* kExcludeFromBackupAttribute = "user.MobileBackup";

// The attribute call's result: 0 when the attribute was set on the path, -1 when not.
int32_t ExcludeFromBackup(const std::string& path);
} // namespace Platform
