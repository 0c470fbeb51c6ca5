#pragma once
// What loading an asset bundle needs of the download it came from: the files of its directory
// with their bytes, and the download itself as a reference-counted owner. A web stream adapts
// to this by listing its entries (the stream's block table, the entry's start offset and its
// size) and by forwarding the owner calls to its download.
#include <cstdint>
#include <string>
#include <vector>

// One file of the bundle. Its bytes lie in blocks of SerializedFile::kMemoryBlockSize bytes,
// starting `offset` bytes into the first block; the blocks belong to the owner.
struct AssetBundleSourceEntry
{
    std::string name;
    uint8_t** blocks = nullptr;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// The download (or stream) that holds the files' bytes. The bundle made from it retains it for
// as long as the bundle lives, and the owner remembers that bundle's instance ID so that asking
// it for its bundle again yields the same object.
class AssetBundleSourceOwner
{
  public:
    virtual void Retain() = 0;
    virtual void Release() = 0;
    virtual int32_t GetAssetBundleInstanceID() const = 0;
    virtual void SetAssetBundleInstanceID(int32_t instanceID) = 0;
    // True for the in-memory streams, whose files the bundle can close on unload.
    virtual bool KeepsDataInMemory() const = 0;

  protected:
    ~AssetBundleSourceOwner() = default;
};

struct AssetBundleSource
{
    // False while the stream's directory has not been read.
    bool hasDirectory = true;
    std::vector<AssetBundleSourceEntry> entries;
    AssetBundleSourceOwner* owner = nullptr;
};
