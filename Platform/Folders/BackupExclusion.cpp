/*
 * Sets a one-byte attribute on a path, creating it or replacing an existing one.
 */
#include "Platform/Folders/BackupExclusion.h"

#include <sys/xattr.h>

#include <cstdint>

namespace Platform
{
int32_t ExcludeFromBackup(const std::string& path)
{
    const uint8_t value = 1;
    return setxattr(path.c_str(), kExcludeFromBackupAttribute, &value, sizeof(value), 0);
}
} // namespace Platform
