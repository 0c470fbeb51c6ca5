/*
 * Loads a bulk-data file whole into one 16-byte-aligned allocation that the image owns and frees,
 * or, when streamed, records just the path.
 */
#include "Runtime/Player/Serialize/ResourceImage.h"

#include <algorithm>
#include <climits>

#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"

ResourceImage::ResourceImage(const std::string& path, bool streamed) : m_Path(path)
{
    if (streamed)
        return;
    const size_t size = FileSize(path);
    if (size == 0 && IsRegularFile(path))
        return; // an empty image holds nothing to refer to
    // A size of 0 for something that isn't a regular file, or a size above UINT32_MAX, leaves
    // m_Data null and so takes the failure path below.
    if (size > 0 && size <= UINT32_MAX)
        m_Data = static_cast<uint8_t*>(MemoryAllocate(size, 16, kMemResource, 0, __FILE__, __LINE__));
    if (!m_Data || !ReadFileBytes(path, m_Data, size))
    {
        ReportLogMessage("Resource image couldn't be loaded completely", 0, "", __LINE__, LogModeError, 0, 0);
        MemoryFree(m_Data, kMemResource);
        m_Data = nullptr;
        return;
    }
    m_Size = uint32_t(size);
}

ResourceImage::~ResourceImage()
{
    MemoryFree(m_Data, kMemResource);
}
