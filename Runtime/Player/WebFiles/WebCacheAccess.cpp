#include "Runtime/Player/WebFiles/WebCacheAccess.h"

namespace
{
bool NoFolder(std::string&)
{
    return false;
}
int64_t NoSpace()
{
    return 0;
}
bool NoRoom(uint64_t)
{
    return false;
}
bool NoCacheFolder()
{
    return false;
}
uint64_t NoInfoFile(const std::string&, const std::vector<std::string>&, int64_t)
{
    return 0;
}
std::string NoName(const std::string&, int32_t)
{
    return std::string();
}
std::string NoPath(const std::string&)
{
    return std::string();
}
void NoRecord(const std::string&, uint64_t) {}

WebCacheAccess MakeDefault()
{
    WebCacheAccess access;
    access.CreateTemporaryFolder = &NoFolder;
    access.GetFreeSpace = &NoSpace;
    access.MakeRoom = &NoRoom;
    access.EnsureCacheFolder = &NoCacheFolder;
    access.WriteInfoFile = &NoInfoFile;
    access.GetFolderName = &NoName;
    access.GetFolderPath = &NoPath;
    access.RecordFolder = &NoRecord;
    return access;
}

const WebCacheAccess s_Default = MakeDefault();
const WebCacheAccess* s_Current = &s_Default;
} // namespace

const WebCacheAccess& GetWebCacheAccess()
{
    return *s_Current;
}

void SetWebCacheAccess(const WebCacheAccess* access)
{
    s_Current = access ? access : &s_Default;
}
