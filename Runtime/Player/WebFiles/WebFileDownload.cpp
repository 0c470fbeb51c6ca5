/*
 * Decodes web files while their bytes arrive, with one worker thread per download. AppendData cuts
 * the response into chunks on a queue; RunWorker takes them in order, reads the header from the
 * first and feeds the payload to a stream; Update turns the stream's processed size into ready
 * levels on the main thread. A process-wide lock covers the active list, the reference counts and
 * the publishing of the stream pointer, while a mutex per download covers its queue and error
 * text. Waiting for a worker must happen without the process-wide lock, because the worker takes
 * it to publish its stream.
 */
#include "Runtime/Player/WebFiles/WebFileDownload.h"
#include "Runtime/Player/WebFiles/WWW.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Player/WebFiles/CompressedFileStream.h"
#include "Runtime/Player/WebFiles/DiskCacheFileStream.h"
#include "Runtime/Player/WebFiles/UncompressedFileStream.h"

namespace
{
constexpr double kWorkerSleep = 0.05;
// Idle buffers kept for all downloads together: at most 4 of 131072 bytes, 512 KB. Further
// returned buffers are freed.
constexpr size_t kMaxPooledBuffers = 4;
const char kHeaderError[] = "Invalid Vantu Web File (Can't parse header).";

struct DownloadStatics
{
    Mutex lock; // recursive: guards the active list, reference counts and stream creation
    List<WebFileDownload> active;
    Mutex poolMutex;
    std::vector<uint8_t*> pool;
};

DownloadStatics* s_Downloads = nullptr;

void CreateDownloadStatics()
{
    s_Downloads = new DownloadStatics();
}
} // namespace

// A second call does nothing, as the pointer is null by then. Downloads still referenced are
// stopped and unlinked here but not deleted, which is why their destructor checks the pointer
// before touching the list.
void DestroyWebFileDownloadStatics()
{
    if (!s_Downloads)
        return;
    // Workers may need the lock to create their streams: they are waited for without it.
    std::vector<WebFileDownload*> active;
    {
        MutexLock lock(s_Downloads->lock);
        for (auto* node = s_Downloads->active.First(); node != s_Downloads->active.End();
             node = node->GetNext())
            active.push_back(node->GetOwner());
    }
    for (WebFileDownload* download : active)
        download->StopAndWait();
    {
        MutexLock lock(s_Downloads->lock);
        s_Downloads->active.clear();
    }
    for (uint8_t* buffer : s_Downloads->pool)
        VANTU_FREE(kMemFile, buffer);
    delete s_Downloads;
    s_Downloads = nullptr;
}

namespace
{
void* const s_DownloadStatics =
    RegisterRuntimeStaticObject(&s_Downloads, &CreateDownloadStatics, &DestroyWebFileDownloadStatics, 0);
} // namespace

WebFileDownload::WebFileDownload(const char* cacheURL, int32_t cacheVersion, uint32_t expectedCrc)
    : m_CacheURL(cacheURL ? cacheURL : ""), m_CacheVersion(cacheVersion), m_ExpectedCrc(expectedCrc)
{
    {
        MutexLock lock(s_Downloads->lock);
        s_Downloads->active.push_back(m_Link);
    }
    // The thread starts last, since the worker may run at once and reads the members set up before
    // it. The reference count is still 0 here, so the maker must call Retain before anything calls
    // Release.
    m_Thread.SetName("VantuWebFile");
    m_Thread.Run(&WorkerEntry, this);
}

WebFileDownload::~WebFileDownload()
{
    // The worker has to be gone first: it uses the stream and the queue, which are torn down below
    // without a lock.
    StopAndWait();
    delete m_Stream;
    for (const Chunk& chunk : m_Queue)
        GiveBack(chunk.buffer);
    m_Queue.clear();
    if (s_Downloads)
    {
        MutexLock lock(s_Downloads->lock);
        m_Link.RemoveFromList();
    }
}

void WebFileDownload::StopAndWait()
{
    // The worker looks at this flag between chunks, so the wait can include the chunk in hand.
    m_StopRequested.store(true, std::memory_order_release);
    m_Thread.WaitForExit(false);
}

void WebFileDownload::Retain()
{
    MutexLock lock(s_Downloads->lock);
    ++m_References;
}

void WebFileDownload::Release()
{
    bool last;
    {
        MutexLock lock(s_Downloads->lock);
        last = --m_References == 0;
    }
    // Destroyed outside the lock: the worker it waits for may be taking it.
    if (last)
        delete this;
}

FileStream* WebFileDownload::GetStream() const
{
    MutexLock lock(s_Downloads->lock);
    return m_Stream;
}

bool WebFileDownload::IsActive() const
{
    MutexLock lock(s_Downloads->lock);
    return m_Link.IsInList();
}

std::string WebFileDownload::GetError() const
{
    MutexLock lock(m_QueueMutex);
    return m_Error;
}

void WebFileDownload::Fail(const std::string& error)
{
    {
        MutexLock lock(m_QueueMutex);
        // The text is stored before the flag, so a thread that sees HasFailed() finds the message
        // already there.
        m_Error = error;
    }
    m_Failed.store(true, std::memory_order_release);
}

// ----- chunk buffers -----

uint8_t* WebFileDownload::TakeBuffer()
{
    // The network side waits for the worker beyond kMaxChunksInFlight buffers.
    while (m_ChunksInFlight.fetch_add(1) + 1 > kMaxChunksInFlight)
    {
        // The count is raised first and taken back when over the limit: with 9 buffers out, this
        // attempt makes 10 and is undone. A failed or stopped worker frees no more room, so the
        // wait must end with null then.
        m_ChunksInFlight.fetch_sub(1);
        if (HasFailed() || m_StopRequested.load(std::memory_order_acquire))
            return nullptr;
        Thread::Sleep(kWorkerSleep);
    }
    {
        MutexLock lock(s_Downloads->poolMutex);
        if (!s_Downloads->pool.empty())
        {
            uint8_t* buffer = s_Downloads->pool.back();
            s_Downloads->pool.pop_back();
            return buffer;
        }
    }
    uint8_t* buffer = static_cast<uint8_t*>(MemoryAllocate(
        kWebDownloadChunkSize, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (!buffer)
        m_ChunksInFlight.fetch_sub(1);
    return buffer;
}

void WebFileDownload::GiveBack(uint8_t* buffer)
{
    m_ChunksInFlight.fetch_sub(1);
    {
        MutexLock lock(s_Downloads->poolMutex);
        if (s_Downloads->pool.size() < kMaxPooledBuffers)
        {
            s_Downloads->pool.push_back(buffer);
            return;
        }
    }
    VANTU_FREE(kMemFile, buffer);
}

void WebFileDownload::AppendData(const uint8_t* data, size_t length, bool lastData)
{
    // For example, 300000 bytes on an empty queue become chunks of 131072, 131072 and 37856. If
    // the last is still queued when 100000 more arrive, it takes 93216 of them and a new chunk the
    // other 6784.
    while (length > 0)
    {
        Chunk chunk;
        {
            MutexLock lock(m_QueueMutex);
            if (!m_Queue.empty() && m_Queue.back().length < kWebDownloadChunkSize)
            {
                // The part-filled chunk leaves the queue while it is extended, so the copy needs
                // no mutex and the worker cannot take it halfway.
                chunk = m_Queue.back();
                m_Queue.pop_back();
            }
        }
        if (!chunk.buffer && !(chunk.buffer = TakeBuffer()))
            break;
        const uint32_t part = uint32_t(std::min<size_t>(length, kWebDownloadChunkSize - chunk.length));
        memcpy(chunk.buffer + chunk.length, data, part);
        chunk.length += part;
        data += part;
        length -= part;
        MutexLock lock(m_QueueMutex);
        m_Queue.push_back(chunk);
    }
    // Set only after the last chunk is queued; the worker takes an empty queue together with this
    // flag as the end of the response.
    if (lastData)
        m_AllDataArrived.store(true, std::memory_order_release);
}

// ----- worker -----

void* WebFileDownload::WorkerEntry(void* self)
{
    static_cast<WebFileDownload*>(self)->RunWorker();
    return nullptr;
}

int WebFileDownload::TakeNextChunk(bool allArrived, Chunk& chunk)
{
    MutexLock lock(m_QueueMutex);
    if (m_Queue.empty())
        return allArrived ? kDataEnded : kWaitForData;
    // While data is arriving, the last chunk may still be filled.
    if (!allArrived && m_Queue.front().length < kWebDownloadChunkSize)
        return kWaitForData;
    chunk = m_Queue.front();
    m_Queue.pop_front();
    return kChunkReady;
}

void WebFileDownload::RunWorker()
{
    while (!m_StopRequested.load(std::memory_order_acquire))
    {
        // Noted once per round: chunks queued before the flag was set are then all there.
        const bool allArrived = m_AllDataArrived.load(std::memory_order_acquire);
        for (;;)
        {
            Chunk chunk;
            const int next = TakeNextChunk(allArrived, chunk);
            if (next == kWaitForData)
                break;
            if (next == kDataEnded)
            {
                if (CheckLength())
                    FinishDownload();
                return;
            }
            const bool processed = ProcessChunk(chunk);
            GiveBack(chunk.buffer);
            // ProcessChunk has already recorded the error and finished the stream, if there was
            // one.
            if (!processed)
                return;
            if (m_StopRequested.load(std::memory_order_acquire))
                break;
        }
        if (!m_StopRequested.load(std::memory_order_acquire))
            Thread::Sleep(kWorkerSleep);
    }
    // Reached only through a stop request, including the one ProcessChunk makes for an unreadable
    // header, when there is no stream yet.
    if (FileStream* stream = GetStream())
        stream->Finish();
}

bool WebFileDownload::CreateStream()
{
    FileStream* stream = nullptr;
    if (m_Header.compressed)
        stream = m_CacheURL.empty() ? static_cast<FileStream*>(new CompressedFileStreamMemory())
                                    : new CompressedFileStreamDiskCache(m_CacheURL, m_CacheVersion);
    else
    {
        // A stored payload's size follows from the header; one that comes out negative is a lie.
        if (m_Header.completeFileSize < m_Header.headerSize)
            return false;
        // With a complete size of 1000 and a header of 60, the payload is 940. Without the check
        // above, 50 and 60 would wrap around to 4294967286.
        const uint32_t totalSize = m_Header.completeFileSize - m_Header.headerSize;
        stream = m_CacheURL.empty()
                     ? static_cast<FileStream*>(new UncompressedFileStream(totalSize))
                     : new UncompressedFileStreamDiskCache(totalSize, m_CacheURL, m_CacheVersion);
    }
    stream->SetExpectedCrc(m_ExpectedCrc);
    // Published last, so the main thread never sees a stream that lacks its expected CRC.
    MutexLock lock(s_Downloads->lock);
    m_Stream = stream;
    return true;
}

void WebFileDownload::FeedStream(const uint8_t* data, uint32_t length, bool createdNow)
{
    m_Stream->Feed(data, length);
    // Only the first feed can be repeated in another stream: the buffers of earlier chunks have
    // been given back by the time a later one fails.
    if (!m_Stream->HasError() || !createdNow || m_CacheURL.empty())
        return;
    // A disk-cache stream that fails on its first bytes gives way to one in memory: the
    // download still succeeds, only without being cached.
    FileStream* diskStream = m_Stream;
    diskStream->Finish();
    // With the URL empty, CreateStream picks the memory variant.
    m_CacheURL.clear();
    {
        // The pointer is cleared under the lock before the delete, so that Update and GetStream
        // cannot pick up the dying stream.
        MutexLock lock(s_Downloads->lock);
        m_Stream = nullptr;
    }
    delete diskStream;
    CreateStream();
    m_Stream->Feed(data, length);
}

bool WebFileDownload::ProcessChunk(const Chunk& chunk)
{
    const uint8_t* data = chunk.buffer;
    uint32_t length = chunk.length;
    if (!m_HeaderParsed)
    {
        // The header must be complete within the first chunk, which is either full (131072 bytes)
        // or all that the response holds. Anything else is an error, not a reason to wait for
        // more.
        if (ParseWebFileHeader(m_Header, data, data + length) != kWebFileHeaderComplete)
        {
            Fail(kHeaderError);
            m_StopRequested.store(true, std::memory_order_release);
            m_BytesFed.fetch_add(chunk.length);
            return true;
        }
        m_HeaderParsed = true;
        data += m_Header.headerSize;
        length -= m_Header.headerSize;
    }
    bool createdNow = false;
    if (!m_Stream)
    {
        if (!CreateStream())
        {
            Fail(kHeaderError);
            return false;
        }
        createdNow = true;
    }
    FeedStream(data, length, createdNow);
    if (m_Stream->HasError())
    {
        Fail(m_Stream->GetError());
        m_Stream->Finish();
        return false;
    }
    // Counts the whole chunk, header bytes included, unlike the payload length given to the
    // stream.
    m_BytesFed.fetch_add(chunk.length);
    return true;
}

bool WebFileDownload::CheckLength()
{
    if (HasFailed())
        return false;
    // A response that ends before its header (or is empty) has no stream to finish.
    if (!m_Stream)
    {
        Fail(kHeaderError);
        m_Finished.store(true, std::memory_order_release);
        return false;
    }
    // All data has arrived by now, so a payload that is short of the announced size, or had bytes
    // dropped, is an error.
    if (m_Stream->GetProcessedSize() != m_Stream->GetTotalSize() || m_Stream->GetDroppedSize() != 0)
    {
        Fail("Bad file length.");
        m_Finished.store(true, std::memory_order_release);
        m_Stream->Finish();
        return false;
    }
    return true;
}

void WebFileDownload::FinishDownload()
{
    m_Stream->Finish();
    if (m_Stream->HasError())
        Fail(m_Stream->GetError());
    // Set after any failure of the final Finish, so a thread that sees it and then asks
    // HasFailed() gets the final answer.
    m_Finished.store(true, std::memory_order_release);
}

// ----- main thread -----

uint32_t WebFileDownload::CountCompleteLevels() const
{
    const uint32_t levelCount = uint32_t(m_Header.levels.size());
    // Once all of the data has been processed, every level is complete, whatever offsets the
    // header gave.
    if (IsFinished())
        return levelCount;
    const uint32_t processed = m_Stream->GetProcessedSize();
    // Counting resumes at the levels already ready and stops at the first incomplete one. With
    // offsets 1000, 5000 and 9000 and 6000 bytes processed, the count is 2.
    uint32_t count = m_LevelsReady;
    while (count < levelCount && processed >= m_Header.levels[count].completionOffset)
        ++count;
    return count;
}

void WebFileDownload::Update()
{
    MutexLock lock(s_Downloads->lock);
    if (HasFailed() || !m_Stream)
        return;
    const uint32_t count = CountCompleteLevels();
    // A file that requires no level is ready as soon as its directory can be read.
    const bool requirementMet = m_LevelsReady >= m_Header.requiredLevelCount;
    // Goes on only when there are new levels, or when the requirement is met but not yet noted, as
    // with a required count of 0.
    if (count == m_LevelsReady && (m_EnoughLevels || !requirementMet))
        return;
    const int kind = m_Stream->GetKind();
    // Disk-cache streams report no level before the download has finished; then all levels become
    // ready in one update.
    if (kind == kFileStreamCompressedDiskCache || kind == kFileStreamUncompressedDiskCache)
    {
        if (!IsFinished())
            return;
    }
    else
    {
        const bool parsed = kind == kFileStreamCompressedMemory
                                ? static_cast<CompressedFileStreamMemory*>(m_Stream)->ParseDirectoryTolerant()
                                : static_cast<UncompressedFileStream*>(m_Stream)->ParseDirectoryTolerant();
        // Nothing has been recorded yet, so the next update tries the directory again.
        if (!parsed)
            return;
    }
    m_LevelsReady = count;
    if (m_LevelsReady >= m_Header.requiredLevelCount)
        m_EnoughLevels = true;
    // With every level counted there is nothing left to update, so the per-frame pass drops this
    // download.
    if (m_LevelsReady == m_Header.levels.size())
        m_Link.RemoveFromList();
}

bool WebFileDownload::IsReady() const
{
    // A failure counts as ready, so that whoever is waiting stops and can look at the error.
    if (HasFailed())
        return true;
    // With a CRC to check, levels that are already complete are held back until the whole download
    // has finished.
    if (m_ExpectedCrc == 0 || IsFinished())
        return m_EnoughLevels;
    return false;
}

void WebFileDownload::WaitAndUpdate()
{
    // No stop is requested here: unless the worker fails or is stopped, it ends only after
    // AppendData was called with lastData. The lock is not held, as the worker may need it.
    m_Thread.WaitForExit(false);
    Update();
}

void UpdateWebFileDownloads()
{
    // Before the lock: the last release of a request gives up its download too.
    WWW::ProcessDeferredReleases();
    if (!s_Downloads)
        return;
    MutexLock lock(s_Downloads->lock);
    for (auto* node = s_Downloads->active.First(); node != s_Downloads->active.End();)
    {
        // Fetched first, because Update may take the node out of the list.
        auto* next = node->GetNext();
        node->GetOwner()->Update();
        node = next;
    }
}

int GetActiveWebFileDownloadCount()
{
    if (!s_Downloads)
        return 0;
    MutexLock lock(s_Downloads->lock);
    return int(s_Downloads->active.size());
}
