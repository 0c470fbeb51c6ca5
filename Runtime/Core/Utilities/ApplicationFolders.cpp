#include "Runtime/Core/Utilities/ApplicationFolders.h"

#include "Platform/Folders/AppBundle.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/Core/Utilities/PathNames.h"

namespace
{
std::string ExistingFolder(int kind)
{
    std::string folder = Platform::GetSearchPathDirectory(kind);
    if (folder.empty() || !CreateDirectoryRecursive(folder))
        return std::string();
    return folder;
}
} // namespace

std::string GetDataPath()
{
    return JoinPath(Platform::GetAppBundlePath(), "Data");
}

std::string GetStreamingAssetsPath()
{
    return JoinPath(GetDataPath(), "Raw");
}

std::string GetPersistentDataPath()
{
    return ExistingFolder(Platform::kDocumentDirectory);
}

std::string GetTemporaryCachePath()
{
    return ExistingFolder(Platform::kCachesDirectory);
}
