/*
 * Turns a web request's downloaded files into an AssetBundleSource and loads the bundle from it.
 * Uncached requests, and cached ones that fell back to memory, point the entries straight at the
 * stream's blocks; other cached requests read their files back from the cache folder into blocks
 * the owner holds. Both ways end in LoadFromSource, which gives back the reference the owner was
 * created with, so from then on the owner lives through the references the bundle took.
 */
#include "Runtime/Player/Assets/AssetBundleWebSource.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Assets/AssetBundle.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Player/WebFiles/StreamBlocks.h"
#include "Runtime/Player/WebFiles/WebCacheAccess.h"
#include "Runtime/Player/WebFiles/WebFileDownload.h"
#include "Runtime/Player/WebFiles/WWW.h"

// Block index and offset are computed with the stream's block size but followed with the memory
// file's; if the two differed, entries would point at the wrong bytes.
static_assert(kWebStreamBlockSize == SerializedFile::kMemoryBlockSize,
              "memory files read the web streams' blocks in place");

namespace
{
constexpr uint32_t kCacheReadPiece = kWebStreamBlockSize;

bool StreamKeepsDataInMemory(const FileStream* stream)
{
    const int kind = stream ? stream->GetKind() : -1;
    return kind == kFileStreamCompressedMemory || kind == kFileStreamUncompressedMemory;
}

// Holds one reference to the download for as long as anyone holds one of its own.
class DownloadBundleOwner : public AssetBundleSourceOwner
{
  public:
    // The download is retained once here and released once in the destructor, however many
    // references the owner itself gains.
    explicit DownloadBundleOwner(WebFileDownload& download) : m_Download(download) { m_Download.Retain(); }

    // Relaxed order is enough to add a reference, since the caller already holds one. Release()
    // needs acquire-release, so that the thread that deletes sees the writes of the earlier
    // holders.
    void Retain() override { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release() override
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetAssetBundleInstanceID() const override { return m_Download.GetAssetBundle(); }
    void SetAssetBundleInstanceID(int32_t instanceID) override { m_Download.SetAssetBundle(instanceID); }
    bool KeepsDataInMemory() const override { return StreamKeepsDataInMemory(m_Download.GetStream()); }

  protected:
    // Virtual because Release() deletes through this class: a CacheFilesOwner must free its blocks
    // too.
    virtual ~DownloadBundleOwner() { m_Download.Release(); }

  private:
    WebFileDownload& m_Download;
    std::atomic<int32_t> m_References{1};
};

// A cached download's files, read back from its cache folder.
class CacheFilesOwner : public DownloadBundleOwner
{
  public:
    using DownloadBundleOwner::DownloadBundleOwner;
    // Holds whatever kind the download's stream is, because the entries point into m_Files and not
    // into that stream.
    bool KeepsDataInMemory() const override { return true; }

    // The file's bytes in blocks of the owner's; null when it cannot be read whole.
    StreamBlocks* ReadFile(const std::string& path, uint32_t size)
    {
        File file;
        // The size is compared with the directory's before anything is read, so a truncated file
        // is refused.
        if (!IsRegularFile(path) || FileSize(path) != size ||
            !file.Open(path, File::kReadMode, File::kSilent))
            return nullptr;
        std::unique_ptr<StreamBlocks> blocks(new StreamBlocks());
        std::vector<uint8_t> piece(kCacheReadPiece);
        // For an empty file the loop below does not run, and this call alone decides success.
        bool complete = blocks->Write(size, 0, nullptr, 0);
        for (uint32_t offset = 0; complete && offset < size;)
        {
            // A file of two and a half pieces is read as two full ones and a half one; a short
            // read or a failed write ends the loop.
            const uint32_t part = std::min(size - offset, kCacheReadPiece);
            complete = file.Read(int32_t(offset), piece.data(), part) == part &&
                       blocks->Write(size, offset, piece.data(), part);
            offset += part;
        }
        file.Close();
        if (!complete)
            return nullptr;
        // The pointer returned stays valid as m_Files grows, because the vector moves only the
        // unique_ptrs, not the blocks objects.
        m_Files.push_back(std::move(blocks));
        return m_Files.back().get();
    }

  private:
    std::vector<std::unique_ptr<StreamBlocks>> m_Files;
};

std::vector<FileStreamEntry> CopyEntries(const FileStream& stream)
{
    // Copied under the lock so that callers can walk the entries without holding it. The copies
    // still carry pointers to the stream's blocks, so the download must outlive their use.
    MutexLock lock(stream.GetEntryMutex());
    return std::vector<FileStreamEntry>(stream.GetEntries().begin(), stream.GetEntries().end());
}

// The download's stream, or none.
AssetBundleSource SourceOf(WebFileDownload* download)
{
    if (download)
        return MakeWebStreamBundleSource(*download);
    AssetBundleSource none;
    // The field defaults to true, so a source without a download has to clear it.
    none.hasDirectory = false;
    return none;
}

// Takes over the caller's reference to the owner. It is dropped only after the load, so that the
// bundle can retain the owner first; if the load kept no reference, this release destroys the
// owner and ends its hold on the download.
AssetBundle* LoadFromSource(AssetBundleSource& source, const std::string& name)
{
    AssetBundle* bundle = LoadAssetBundle(&source, name, true);
    if (source.owner)
        source.owner->Release();
    return bundle;
}

// The bundle made earlier from this download, found by the ID its owner stored there; null when
// the ID resolves to nothing or to another kind of object.
AssetBundle* KnownBundle(const WebFileDownload& download)
{
    Object* object = ResolveInstanceID(download.GetAssetBundle());
    return object && object->IsDerivedFrom(ClassID_AssetBundle) ? static_cast<AssetBundle*>(object) : nullptr;
}

// The cached kind's answer: its files from the cache folder they were committed to, unless
// the download fell back to memory.
AssetBundle* LoadCachedAssetBundle(WWW& request)
{
    WebFileDownload* download = request.GetWebStream();
    FileStream* stream = request.GetStreamResult();
    // Failed and unfinished downloads take this way too: their source is marked as having no
    // directory.
    if (!stream || StreamKeepsDataInMemory(stream) || download->HasFailed() || !download->IsFinished())
    {
        AssetBundleSource source = SourceOf(download);
        return LoadFromSource(source, request.GetUrl());
    }
    // Asked before the cache is touched, so a repeated call does not read all the files again.
    if (AssetBundle* known = KnownBundle(*download))
        return known;
    const WebCacheAccess& cache = GetWebCacheAccess();
    const std::string folder =
        cache.GetFolderPath(cache.GetFolderName(request.GetUrl(), request.GetCacheVersion()));
    AssetBundleSource source;
    std::string error;
    if (!MakeWebCacheBundleSource(*download, folder, source, error))
    {
        ErrorString(error.c_str());
        return nullptr;
    }
    return LoadFromSource(source, request.GetUrl());
}
} // namespace

AssetBundleSource MakeWebStreamBundleSource(WebFileDownload& download)
{
    AssetBundleSource source;
    FileStream* stream = download.GetStream();
    // Files of a failed download may be missing or wrong (a CRC mismatch must not load).
    source.hasDirectory = stream && !download.HasFailed() && download.IsFinished();
    // No owner is made in this case, so source.owner stays null and there is nothing to release.
    if (!stream)
        return source;
    for (const FileStreamEntry& entry : CopyEntries(*stream))
    {
        AssetBundleSourceEntry file;
        file.name = entry.name;
        // The memory file starts in the block that holds the entry's first byte.
        if (entry.blocks)
            file.blocks = const_cast<uint8_t**>(entry.blocks + entry.start / kWebStreamBlockSize);
        // With blocks of B bytes, an entry that starts at 2B + 100 gets the table from block 2 on
        // and the offset 100.
        file.offset = entry.start % kWebStreamBlockSize;
        file.size = entry.GetSize();
        source.entries.push_back(file);
    }
    source.owner = new DownloadBundleOwner(download);
    return source;
}

bool MakeWebCacheBundleSource(WebFileDownload& download, const std::string& folder, AssetBundleSource& source,
                              std::string& error)
{
    source = AssetBundleSource();
    FileStream* stream = download.GetStream();
    if (!stream)
    {
        error = "The web request has no downloaded files.";
        return false;
    }
    CacheFilesOwner* owner = new CacheFilesOwner(download);
    for (const FileStreamEntry& entry : CopyEntries(*stream))
    {
        const std::string path = folder + "/" + entry.name;
        // An empty folder must not reach the read: the path would be "/name", at the root of the
        // file system.
        StreamBlocks* blocks = folder.empty() ? nullptr : owner->ReadFile(path, entry.GetSize());
        if (!blocks)
        {
            // Drops the only reference so far, which deletes the owner with the files already read
            // for earlier entries.
            owner->Release();
            source = AssetBundleSource();
            error = FormatString("Couldn't read the cached file '%s'.", path.c_str());
            return false;
        }
        AssetBundleSourceEntry file;
        file.name = entry.name;
        // The offset keeps its default of 0, since each file has blocks of its own and starts at
        // their first byte.
        file.blocks = const_cast<uint8_t**>(blocks->GetTable());
        file.size = entry.GetSize();
        source.entries.push_back(file);
    }
    source.owner = owner;
    return true;
}

AssetBundle* GetAssetBundleFromWebRequest(WWW& request)
{
    if (!request.IsDataReady())
        return nullptr;
    // Reached only when the data is ready, so an earlier call returns null without waiting.
    request.WaitForWebStream();
    if (request.GetKind() == kWebRequestCached)
        return LoadCachedAssetBundle(request);
    WebFileDownload* download = request.GetWebStream();
    AssetBundleSource source = SourceOf(download);
    return LoadFromSource(source, request.GetUrl());
}
