#pragma once
// A file beside a serialized file that holds bulk data (large arrays, streamed audio) which
// objects refer to by offset instead of storing it inline. The ".resG" and ".res" images are
// read whole into one aligned allocation, so object data can point into them; the streamed
// ".resS" image keeps only its path and is read by whoever streams it.
#include <cstdint>
#include <string>

enum ResourceImageSlot
{
    kResourceImageGPU = 0,    // ".resG"
    kResourceImageCPU = 1,    // ".res"
    kResourceImageStream = 2, // ".resS"
    kResourceImageCount = 3,
};

class ResourceImage
{
  public:
    // A non-streamed image that cannot be read completely is reported and holds nothing
    // (size 0), so that no object refers into bytes that were never read.
    ResourceImage(const std::string& path, bool streamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }

  private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    std::string m_Path;
};

// Where a field's bulk data lies in a streamed image.
struct StreamedDataRef
{
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string path;
};
