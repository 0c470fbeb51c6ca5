#pragma once
// A downloaded web file being processed while it downloads. The web request hands it the
// response bytes (AppendData); a worker thread of its own parses the header, picks a stream
// and feeds it the payload in 128 KB chunks; the main thread's per-frame update counts the
// levels that are complete and reports readiness.
//
// Reference counted under the process-wide download lock: the web request takes the first
// reference right after creating it, an asset bundle made from it takes another. The asset
// bundle loader reads GetStream() (its entries and their bytes) once IsReady() is true.
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Player/WebFiles/FileStream.h"
#include "Runtime/Player/WebFiles/WebFileHeader.h"

constexpr uint32_t kWebDownloadChunkSize = 0x20000;
constexpr int32_t kMaxChunksInFlight = 9;

class WebFileDownload
{
  public:
    // cacheURL null or empty: the data stays in memory. expectedCrc 0: no check.
    WebFileDownload(const char* cacheURL, int32_t cacheVersion, uint32_t expectedCrc);

    void Retain();
    // Destroys the download when the last reference goes.
    void Release();

    // The bytes that arrived since the previous call; lastData on the final call.
    void AppendData(const uint8_t* data, size_t length, bool lastData);
    bool IsReady() const;
    // Main thread, once per frame through UpdateWebFileDownloads.
    void Update();
    // Waits for the worker to end, then updates.
    void WaitAndUpdate();

    Thread& GetThread() { return m_Thread; }
    // Valid once the header was parsed (the stream exists).
    const WebFileHeader& GetHeader() const { return m_Header; }
    // Null until the header was parsed; owned by the download.
    FileStream* GetStream() const;
    bool HasFailed() const { return m_Failed.load(std::memory_order_acquire); }
    bool IsFinished() const { return m_Finished.load(std::memory_order_acquire); }
    bool HasEnoughLevels() const { return m_EnoughLevels; }
    uint32_t GetLevelsReady() const { return m_LevelsReady; }
    uint32_t GetBytesFed() const { return m_BytesFed.load(std::memory_order_acquire); }
    std::string GetError() const;
    int32_t GetAssetBundle() const { return m_AssetBundle; }
    // The disk cache's name for the files (empty: they stay in memory).
    const std::string& GetCacheURL() const { return m_CacheURL; }
    void SetAssetBundle(int32_t instanceID) { m_AssetBundle = instanceID; }
    bool IsActive() const;

    // Used by the statics' teardown: stop the worker and wait for it.
    void StopAndWait();

  private:
    friend void UpdateWebFileDownloads();
    friend void DestroyWebFileDownloadStatics();

    struct Chunk
    {
        uint32_t length = 0;
        uint8_t* buffer = nullptr;
    };

    ~WebFileDownload();
    enum
    {
        kChunkReady,
        kWaitForData,
        kDataEnded,
    };

    static void* WorkerEntry(void* self);
    void RunWorker();
    int TakeNextChunk(bool allArrived, Chunk& chunk);
    bool ProcessChunk(const Chunk& chunk);
    bool CreateStream();
    void FeedStream(const uint8_t* data, uint32_t length, bool createdNow);
    bool CheckLength();
    void FinishDownload();
    void Fail(const std::string& error);
    uint8_t* TakeBuffer();
    void GiveBack(uint8_t* buffer);
    uint32_t CountCompleteLevels() const;

    ListNode<WebFileDownload> m_Link{this};
    std::atomic<int32_t> m_ChunksInFlight{0};
    std::string m_CacheURL;
    int32_t m_CacheVersion;
    uint32_t m_LevelsReady = 0;
    std::atomic<uint32_t> m_BytesFed{0};
    int32_t m_AssetBundle = 0;
    uint32_t m_ExpectedCrc;
    bool m_EnoughLevels = false;
    bool m_HeaderParsed = false; // worker only
    std::atomic<bool> m_StopRequested{false};
    std::atomic<bool> m_AllDataArrived{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_Failed{false};
    std::string m_Error; // guarded by m_QueueMutex
    WebFileHeader m_Header;
    Thread m_Thread;
    FileStream* m_Stream = nullptr; // set under the download lock
    std::deque<Chunk> m_Queue;
    mutable Mutex m_QueueMutex;
    int32_t m_References = 0;
};

// The player loop's per-frame entry: updates every active download under the download lock.
void UpdateWebFileDownloads();
// How many downloads are in the active list.
int GetActiveWebFileDownloadCount();
