#pragma once
// Marks a file or folder as not to be backed up, as the phone does with an extended attribute
// holding the single byte 1. File systems without user extended attributes refuse it.
#include <string>

namespace Platform
{
// The attribute's name; Linux keeps user attributes in the "user." namespace.
constexpr const char* kExcludeFromBackupAttribute = "user.MobileBackup";

// True when the attribute was set on the path.
bool ExcludeFromBackup(const std::string& path);
} // namespace Platform
